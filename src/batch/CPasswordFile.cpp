#include "batch/CPasswordFile.h"

#include "batch/CSecret.h"
#include "platform/CFileDescriptor.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

std::string Why(const std::string& path, const std::string& what)
{
    return "the password file " + path + " " + what;
}

} // namespace

bool CPasswordFile::Read(const std::string& path, CSecret& password, std::string& reason)
{
    password.Wipe();
    // A link is not followed: the mode that counts is the file's own. A
    // FIFO would block the open, so none waits for a writer.
    const CFileDescriptor file(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (file.Get() < 0) {
        reason = Why(path, errno == ELOOP ? "is a symbolic link" : std::string("can't be opened: ") +
                                                                       std::strerror(errno));
        return false;
    }
    // Asked of the file opened, so that no other can take its place between.
    struct stat st {};
    if (::fstat(file.Get(), &st) != 0) {
        reason = Why(path, std::string("can't be read: ") + std::strerror(errno));
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        reason = Why(path, "is not a regular file");
        return false;
    }
    if ((st.st_mode & (S_IRGRP | S_IROTH)) != 0) {
        reason = Why(path, "may be read by others than its owner; make it private (chmod 600)");
        return false;
    }
    if (st.st_size > kMaxSize) {
        reason = Why(path, "is larger than " + std::to_string(kMaxSize) + " bytes");
        return false;
    }

    std::string& text = password.Text();
    text.resize(static_cast<std::size_t>(st.st_size));
    std::size_t length = 0;
    while (length < text.size()) {
        const ssize_t n = ::read(file.Get(), text.data() + length, text.size() - length);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            password.Wipe();
            reason = Why(path, std::string("can't be read: ") + std::strerror(errno));
            return false;
        }
        if (n == 0)
            break;
        length += static_cast<std::size_t>(n);
    }
    if (length > 0 && text[length - 1] == '\n')
        --length;
    // What is cut off is overwritten before the text gets shorter.
    ::explicit_bzero(text.data() + length, text.size() - length);
    text.resize(length);
    if (text.empty()) {
        reason = Why(path, "holds no password");
        return false;
    }
    return true;
}
