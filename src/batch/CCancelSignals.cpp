#include "batch/CCancelSignals.h"

#include <ctime>

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM};

} // namespace

CCancelSignals::CCancelSignals()
{
    sigemptyset(&m_signals);
    // The kernel keeps a signal that is held back even when it is ignored.
    for (const int signal : kSignals) {
        struct sigaction current {};
        if (sigaction(signal, nullptr, &current) == 0 && current.sa_handler != SIG_IGN)
            sigaddset(&m_signals, signal);
    }
    // The program has no other thread: the process's signals wait here.
    sigprocmask(SIG_BLOCK, &m_signals, &m_previousMask);
}

CCancelSignals::~CCancelSignals()
{
    // One that is still held back takes its default effect now.
    sigprocmask(SIG_SETMASK, &m_previousMask, nullptr);
}

bool CCancelSignals::TakePending()
{
    const timespec now{0, 0};
    return sigtimedwait(&m_signals, nullptr, &now) > 0;
}

bool CCancelSignals::IsRaised()
{
    if (!m_bRaised && TakePending()) {
        m_bRaised = true;
        // The next one has its default effect, unless the caller held it
        // back itself.
        sigset_t release = m_signals;
        for (const int signal : kSignals)
            if (sigismember(&m_previousMask, signal))
                sigdelset(&release, signal);
        sigprocmask(SIG_UNBLOCK, &release, nullptr);
    }
    return m_bRaised;
}
