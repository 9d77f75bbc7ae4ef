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
    void Close()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd;
};
