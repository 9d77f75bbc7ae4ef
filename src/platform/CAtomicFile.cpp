#include "platform/CAtomicFile.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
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

bool WriteAll(int fd, const std::string& bytes)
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

} // namespace

bool CAtomicFile::WriteFile(const std::string& path, const std::string& bytes)
{
    return Replace(path, bytes) == replaced;
}

CAtomicFile::Result CAtomicFile::Replace(const std::string& path, const std::string& bytes)
{
    int nError = 0;
    return Replace(path, bytes, nError);
}

CAtomicFile::Result CAtomicFile::Replace(const std::string& path, const std::string& bytes, int& nError)
{
    std::string tempPath;
    const int fd = CreateTemp(path, tempPath);
    if (fd < 0) {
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
    if (::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode))
        ok = step(::fchmod(fd, old.st_mode & 07777) == 0);
    ok = ok && step(WriteAll(fd, bytes)) && step(::fsync(fd) == 0);
    ok = step(::close(fd) == 0) && ok;
    ok = ok && step(::rename(tempPath.c_str(), path.c_str()) == 0);
    if (!ok) {
        ::unlink(tempPath.c_str());
        return notWritten;
    }
    // Make the rename itself durable; the new content is in place already.
    const int dirFd = ::open(DirectoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return replaced;
}

bool CAtomicFile::ReadFile(const std::string& path, std::string& bytes)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    std::string content;
    char buffer[65536];
    bool ok = true;
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ok = false;
            break;
        }
        if (n == 0)
            break;
        content.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    if (ok)
        bytes = std::move(content);
    return ok;
}
