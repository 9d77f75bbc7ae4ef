#pragma once

#include "support/CSilentListener.h"

#include <memory>

class CSampleDirectory;

// A server that does not serve, in one of the ways a server of a list may
// fail: the test's own sample directory killed (its port refuses) or paused
// (it takes connections and answers nothing), or a silent listener of
// either kind. The destructor brings the directory back.
class CFailedServer {
public:
    enum Way { killed, paused, neverAccepts, dropsConnects };

    CFailedServer(CSampleDirectory& own, Way way);
    ~CFailedServer();
    CFailedServer(const CFailedServer&) = delete;
    CFailedServer& operator=(const CFailedServer&) = delete;

    // The failed server's port on 127.0.0.1; 0 when it could not be made
    // to fail.
    int Port() const { return m_nPort; }

private:
    CSampleDirectory& m_own;
    Way m_way;
    std::unique_ptr<CSilentListener> m_pListener;
    int m_nPort = 0;
};
