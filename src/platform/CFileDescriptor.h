#pragma once

#include <unistd.h>

// A file descriptor closed when it goes.
class CFileDescriptor {
public:
    explicit CFileDescriptor(int fd = -1)
        : m_fd(fd)
    {
    }
    ~CFileDescriptor() { Close(); }
    CFileDescriptor(const CFileDescriptor&) = delete;
    CFileDescriptor& operator=(const CFileDescriptor&) = delete;

    int Get() const { return m_fd; }
    // Another owner (a library, say) took the descriptor over.
    void Release() { m_fd = -1; }
    // False when the close itself fails (a write may not have reached the
    // file), with errno telling why.
    bool Close()
    {
        const bool ok = m_fd < 0 || ::close(m_fd) == 0;
        m_fd = -1;
        return ok;
    }

private:
    int m_fd;
};
