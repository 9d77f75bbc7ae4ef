/*
 * Makes a server fail in the chosen way and offers the port where a client meets that failure.
 */
#include "support/CFailedServer.h"

#include "support/CSampleDirectory.h"

CFailedServer::CFailedServer(CSampleDirectory& own, Way way) : m_own(own), m_way(way)
{
    switch (way) {
    case killed:
        m_nPort = own.Kill() ? own.Port() : 0;
        break;
    case paused:
        m_nPort = own.Pause() ? own.Port() : 0;
        break;
    case neverAccepts:
    case dropsConnects:
        m_pListener = std::make_unique<CSilentListener>(way == neverAccepts ? CSilentListener::neverAccepts
                                                                            : CSilentListener::dropsConnects);
        m_nPort = m_pListener->Port();
        break;
    }
}

// Undoes only what the constructor did to the borrowed directory, which must therefore outlive
// this object; a silent listener goes with its owner.
CFailedServer::~CFailedServer()
{
    if (m_way == paused)
        m_own.Resume();
    else if (m_way == killed)
        m_own.Restart();
}
