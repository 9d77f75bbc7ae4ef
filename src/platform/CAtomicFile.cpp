#include "platform/CAtomicFile.h"

#include "platform/CFileDescriptor.h"

#include <cerrno>
#include <fcntl.h>
#include <future>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace {

std::string DirectoryOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

bool WriteAll(int fd, std::string_view bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// A new file beside path, created exclusively so that no other file is
// ever overwritten; its name goes into tempPath.
int CreateTemp(const std::string& path, std::string& tempPath)
{
    static unsigned counter = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        tempPath = path + ".tmp" + std::to_string(::getpid()) + "." + std::to_string(++counter);
        const int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// The replaced file's blocks are freed when its last descriptor closes,
// which takes about as long as writing the file did: a thread of its own
// closes it, so the save does not wait. One at a time; the process's end
// waits for the last.
struct SClosing {
    std::mutex mutex;
    std::future<void> last;
};

SClosing& Closing()
{
    static SClosing closing;
    return closing;
}

void CloseInBackground(int fd)
{
    SClosing& closing = Closing();
    const std::lock_guard<std::mutex> lock(closing.mutex);
    try {
        closing.last = std::async(std::launch::async, [fd] { ::close(fd); });
    } catch (const std::system_error&) {
        ::close(fd);
    }
}

} // namespace

void CAtomicFile::WaitForReplacedFiles()
{
    SClosing& closing = Closing();
    const std::lock_guard<std::mutex> lock(closing.mutex);
    if (closing.last.valid())
        closing.last.wait();
}

bool CAtomicFile::WriteFile(const std::string& path, std::string_view bytes)
{
    return Replace(path, bytes) == replaced;
}

CAtomicFile::Result CAtomicFile::Replace(const std::string& path, std::string_view bytes)
{
    int nError = 0;
    return Replace(path, bytes, nError);
}

CAtomicFile::Result CAtomicFile::Replace(const std::string& path, std::string_view bytes, int& nError)
{
    return Replace(path, [bytes](const Writer& write) { return write(bytes); }, nError);
}

CAtomicFile::Result CAtomicFile::Replace(const std::string& path, const std::function<bool(const Writer&)>& produce,
                                         int& nError)
{
    std::string tempPath;
    CFileDescriptor temp(CreateTemp(path, tempPath));
    if (temp.Get() < 0) {
        nError = errno;
        return notCreated;
    }
    // The first step that fails tells why.
    nError = 0;
    const auto step = [&nError](bool ok) {
        if (!ok && nError == 0)
            nError = errno;
        return ok;
    };
    // A replaced file keeps its permissions.
    struct stat old {};
    bool ok = true;
    const bool bReplacing = ::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    if (bReplacing)
        ok = step(::fchmod(temp.Get(), old.st_mode & 07777) == 0);
    std::size_t written = 0;
    const Writer write = [&temp, &written, &step](std::string_view part) {
        if (!step(WriteAll(temp.Get(), part)))
            return false;
        // The part starts on its way to the disk while the next one is
        // made, so that the flush has little left to wait for.
        ::sync_file_range(temp.Get(), static_cast<off_t>(written), static_cast<off_t>(part.size()),
                          SYNC_FILE_RANGE_WRITE);
        written += part.size();
        return true;
    };
    // A producer that gives up sets no error of its own.
    ok = ok && produce(write) && step(::fsync(temp.Get()) == 0);
    ok = step(temp.Close()) && ok;
    // Held open, the file the rename replaces is freed only when it closes.
    CFileDescriptor replacedFile(ok && bReplacing && old.st_nlink == 1
                                     ? ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK)
                                     : -1);
    ok = ok && step(::rename(tempPath.c_str(), path.c_str()) == 0);
    if (!ok) {
        ::unlink(tempPath.c_str());
        return notWritten;
    }
    // Make the rename itself durable; the new content is in place already.
    const CFileDescriptor directory(::open(DirectoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.Get() >= 0)
        ::fsync(directory.Get());
    if (replacedFile.Get() >= 0) {
        CloseInBackground(replacedFile.Get());
        replacedFile.Release();
    }
    return replaced;
}

bool CAtomicFile::ReadFile(const std::string& path, std::string& bytes)
{
    const CFileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    const int fd = file.Get();
    if (fd < 0)
        return false;
    // Read straight into room for the size the file has now, one byte more
    // to see its end; a file that grows meanwhile gets more room.
    struct stat st {};
    const std::size_t expected = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? static_cast<std::size_t>(st.st_size) : 0;
    std::string content(expected + 1, '\0');
    std::size_t done = 0;
    bool ok = true;
    for (;;) {
        if (done == content.size())
            content.resize(2 * content.size() + 65536);
        const ssize_t n = ::read(fd, content.data() + done, content.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ok = false;
            break;
        }
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    if (ok) {
        content.resize(done);
        bytes = std::move(content);
    }
    return ok;
}
