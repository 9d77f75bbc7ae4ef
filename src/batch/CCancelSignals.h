#pragma once

#include <csignal>

// SIGINT (Ctrl+C) and SIGTERM while a run without a window waits. They are
// held back rather than handled: a handler would break the library's wait
// off as if the connection had gone. The wait asks IsRaised at every poll
// and cancels itself, so the run ends through its usual path. Once one has
// come, a second one ends the program at once. A signal that was ignored
// when this came (SIGINT of a background job) stays ignored. The previous
// signal mask is back when this goes: a signal still held back then has
// its default effect.
class CCancelSignals {
public:
    CCancelSignals();
    ~CCancelSignals();
    CCancelSignals(const CCancelSignals&) = delete;
    CCancelSignals& operator=(const CCancelSignals&) = delete;

    // One of the signals came since this was made.
    bool IsRaised();

private:
    // Takes a held-back signal; false when none is pending.
    bool TakePending();

    sigset_t m_signals{};
    sigset_t m_previousMask{};
    bool m_bRaised = false;
};
