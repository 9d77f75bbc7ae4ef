/*
 * Binds a listening TCP socket to a loopback port that the system picks and never accepts; for
 * dropsConnects it also fills the listen queue with its own connections.
 */
#include "support/CSilentListener.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

CSilentListener::CSilentListener(Kind kind) : m_nListen(socket(AF_INET, SOCK_STREAM, 0))
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // A queue of one: the system takes one connection more than the backlog.
    const int backlog = kind == dropsConnects ? 0 : 16;
    if (m_nListen < 0 || bind(m_nListen, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(m_nListen, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        listen(m_nListen, backlog) != 0)
        return;
    // Set only once listen has succeeded, so IsListening stays false after any earlier failure.
    m_nPort = ntohs(address.sin_port);
    if (kind != dropsConnects)
        return;
    // Non-blocking, since a connect that finds the queue full would hold up the constructor.
    for (int i = 0; i < 3; ++i) {
        const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
        m_fillers.push_back(fd);
    }
}

CSilentListener::~CSilentListener()
{
    for (const int fd : m_fillers)
        close(fd);
    if (m_nListen >= 0)
        close(m_nListen);
}
