#pragma once

#include "platform/CFileDescriptor.h"

#include <QObject>

#include <array>
#include <memory>

class QSocketNotifier;
class QWidget;

// SIGTERM (the session ends) and SIGINT (Ctrl+C in a terminal) close the
// main window as Exit does, so its settings are saved and unsaved changes are
// asked about. The handler only writes a byte into a pipe; the event loop
// reads it. While the window closes for a signal, the signals have their
// default effect again: a second one ends the program at once. A signal
// while Exit's question is open leaves the answer to that question. A
// signal that was ignored when the handler came (SIGINT of a background
// job) stays ignored throughout.
class CTerminationSignals : public QObject {
    Q_OBJECT

public:
    explicit CTerminationSignals(QWidget& window);
    ~CTerminationSignals() override;
    CTerminationSignals(const CTerminationSignals&) = delete;
    CTerminationSignals& operator=(const CTerminationSignals&) = delete;

private:
    CTerminationSignals(QWidget& window, std::array<int, 2> fds);
    // Installs the handler, or gives the signals their default effect.
    void Catch(bool bCatch);
    void OnSignal();

    QWidget& m_window;
    // Whether SIGTERM and SIGINT were ignored before the handler came.
    std::array<bool, 2> m_ignored{};
    CFileDescriptor m_readEnd;
    CFileDescriptor m_writeEnd;
    std::unique_ptr<QSocketNotifier> m_pNotifier;
};
