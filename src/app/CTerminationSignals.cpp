#include "app/CTerminationSignals.h"

#include <QSocketNotifier>
#include <QWidget>

#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr std::array<int, 2> kSignals{SIGTERM, SIGINT};

// The pipe's write end, for the handler; -1 while no handler is installed.
volatile std::sig_atomic_t g_writeEnd = -1;

extern "C" void OnTerminationSignal(int)
{
    const int savedErrno = errno;
    const char byte = 1;
    // A full pipe already holds a pending close.
    [[maybe_unused]] const ssize_t n = ::write(g_writeEnd, &byte, 1);
    errno = savedErrno;
}

// The pipe's read and write ends, both -1 when it cannot be made.
std::array<int, 2> MakePipe()
{
    int fds[2];
    // Programs started from Quor do not inherit the pipe.
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
        return {-1, -1};
    return {fds[0], fds[1]};
}

} // namespace

CTerminationSignals::CTerminationSignals(QWidget& window)
    : CTerminationSignals(window, MakePipe())
{
}

CTerminationSignals::CTerminationSignals(QWidget& window, std::array<int, 2> fds)
    : m_window(window)
    , m_readEnd(fds[0])
    , m_writeEnd(fds[1])
{
    if (m_readEnd.Get() < 0)
        return;
    for (std::size_t i = 0; i < kSignals.size(); ++i) {
        struct sigaction current {};
        ::sigaction(kSignals[i], nullptr, &current);
        m_ignored[i] = current.sa_handler == SIG_IGN;
    }
    g_writeEnd = m_writeEnd.Get();
    m_pNotifier = std::make_unique<QSocketNotifier>(m_readEnd.Get(), QSocketNotifier::Read);
    connect(m_pNotifier.get(), &QSocketNotifier::activated, this, &CTerminationSignals::OnSignal);
    Catch(true);
}

CTerminationSignals::~CTerminationSignals()
{
    if (m_pNotifier)
        Catch(false);
    g_writeEnd = -1;
}

void CTerminationSignals::Catch(bool bCatch)
{
    struct sigaction action {};
    action.sa_handler = bCatch ? OnTerminationSignal : SIG_DFL;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < kSignals.size(); ++i)
        if (!m_ignored[i])
            ::sigaction(kSignals[i], &action, nullptr);
}

void CTerminationSignals::OnSignal()
{
    char bytes[64];
    while (::read(m_readEnd.Get(), bytes, sizeof bytes) > 0) {
    }
    Catch(false);
    // A close that was refused (Cancel on the question about unsaved
    // changes) leaves the program running, and the signals caught again.
    // So does a window that was closing already (Exit's question is open):
    // close() returns at once, and that question may still be cancelled.
    if (!m_window.close() || m_window.isVisible())
        Catch(true);
}
