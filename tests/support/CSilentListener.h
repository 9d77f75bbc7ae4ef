#pragma once

#include <vector>

// A loopback port whose server never serves. It listens but never accepts:
// the system completes every connect, and the client's first request waits
// for ever, as on a server that has stopped. Or, with dropsConnects, its
// listen queue is full before the test starts, so that a further connect
// gets no answer at all, as from a host whose packets are dropped. The
// destructor closes every socket.
class CSilentListener {
public:
    enum Kind { neverAccepts, dropsConnects };

    explicit CSilentListener(Kind kind);
    ~CSilentListener();
    CSilentListener(const CSilentListener&) = delete;
    CSilentListener& operator=(const CSilentListener&) = delete;

    bool IsListening() const { return m_nPort != 0; }
    int Port() const { return m_nPort; }

private:
    int m_nListen = -1;
    int m_nPort = 0;
    // The connections that fill the queue.
    std::vector<int> m_fillers;
};
