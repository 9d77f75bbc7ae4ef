#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QtTest>

#include <deque>
#include <functional>

class QWidget;

// Answers the program's modal message boxes and dialogs in a GUI test. The
// test queues one handler per modal window it expects, in order; whenever a
// modal window that was not answered yet comes to the top, the next handler
// gets it (also inside the modal loops of a running directory wait). The
// text of every message box that appears is recorded. A modal window for
// which no handler is queued is recorded as unexpected and closed, so a
// test fails instead of hanging. A window that comes back on top when a
// box it opened closes gets the next handler if one is queued; otherwise it
// is left a moment to finish (a file dialog closing after "replace?").
// A handler still queued when the answerer goes fails the test: the window
// it was for never came, so the checks it holds did not run.
class CModalAnswerer : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(QWidget* modal)>;

    CModalAnswerer();
    ~CModalAnswerer() override;

    void Expect(Handler handler);
    // Handlers for message boxes: press the button with this role.
    static Handler PressOk();
    static Handler PressCancel();
    static Handler PressYes();
    static Handler PressNo();
    // A handler for a dialog or message box: Enter, pressed where the
    // keyboard is in it; bClosed says whether that closed the window (if
    // not, it is cancelled so that the test goes on). bClosed must live
    // until the window has come.
    static Handler PressEnter(bool& bClosed);
    // Handlers for file dialogs: choose this path, or cancel.
    static Handler ChooseFile(const QString& path);
    static Handler CancelDialog();
    // A handler for a dialog of class TDialog: act checks and answers it.
    template <class TDialog>
    static Handler OnDialog(std::function<void(TDialog&)> act)
    {
        return [act](QWidget* modal) {
            auto* dialog = qobject_cast<TDialog*>(modal);
            QVERIFY2(dialog, qPrintable(QStringLiteral("unexpected window: ") + modal->windowTitle()));
            act(*dialog);
            // A failed check leaves the dialog open: close it so the test ends.
            if (QTest::currentTestFailed() && dialog->isVisible())
                dialog->reject();
        };
    }

    // Message box texts in the order the boxes appeared.
    const QStringList& Texts() const { return m_texts; }
    // Titles (and texts, for message boxes) of modal windows nobody expected.
    const QStringList& Unexpected() const { return m_unexpected; }
    int Pending() const { return static_cast<int>(m_handlers.size()); }
    void Clear();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Poll();

    QTimer m_timer;
    std::deque<Handler> m_handlers;
    QPointer<QWidget> m_lastHandled;
    // Windows given to a handler and not hidden since.
    QList<QPointer<QWidget>> m_handled;
    // A handled window back on top (a box it opened has closed) with no
    // handler queued, and since when: it is closing itself, or it is stuck.
    QPointer<QWidget> m_resurfaced;
    QElapsedTimer m_resurfacedSince;
    QStringList m_texts;
    QStringList m_unexpected;
};
