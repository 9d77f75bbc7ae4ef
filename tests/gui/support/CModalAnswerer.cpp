/*
 * Polls every 20 ms for the active modal window and matches it with the next queued handler.
 * Expect fills the queue, Poll takes from its front and posts the call to the event loop, and
 * eventFilter forgets a window once it is hidden. The static functions only build handlers;
 * nothing is pressed until a window has come.
 */
#include "gui/support/CModalAnswerer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>

namespace {

// A dialog without that button, or one that is no message box, is rejected instead, so that its
// modal loop ends and the test goes on.
CModalAnswerer::Handler PressButton(QMessageBox::StandardButton which)
{
    return [which](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        QAbstractButton* button = box ? box->button(which) : nullptr;
        if (button)
            button->click();
        else if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
    };
}

}  // namespace

CModalAnswerer::CModalAnswerer()
{
    connect(&m_timer, &QTimer::timeout, this, &CModalAnswerer::Poll);
    m_timer.start(20);
}

CModalAnswerer::~CModalAnswerer()
{
    // Stays silent when the test has failed already, since the windows may be missing just because
    // it stopped early.
    if (!m_handlers.empty() && !QTest::currentTestFailed())
        QTest::qFail(qPrintable(QStringLiteral("%1 expected modal window(s) did not come").arg(m_handlers.size())),
                     __FILE__, __LINE__);
}

void CModalAnswerer::Expect(Handler handler)
{
    m_handlers.push_back(std::move(handler));
}

CModalAnswerer::Handler CModalAnswerer::PressOk()
{
    return PressButton(QMessageBox::Ok);
}

CModalAnswerer::Handler CModalAnswerer::PressCancel()
{
    return PressButton(QMessageBox::Cancel);
}

CModalAnswerer::Handler CModalAnswerer::PressYes()
{
    return PressButton(QMessageBox::Yes);
}

CModalAnswerer::Handler CModalAnswerer::PressNo()
{
    return PressButton(QMessageBox::No);
}

CModalAnswerer::Handler CModalAnswerer::PressEnter(bool& bClosed)
{
    return [&bClosed](QWidget* modal) {
        QWidget* focused = modal->focusWidget();
        QTest::keyClick(focused ? focused : modal, Qt::Key_Return);
        // Closing hides the window at once, so its visibility right after the key tells the
        // result.
        bClosed = !modal->isVisible();
        if (!bClosed)
            qobject_cast<QDialog*>(modal)->reject();
    };
}

CModalAnswerer::Handler CModalAnswerer::ChooseFile(const QString& path)
{
    return [path](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        if (!dialog) {
            if (auto* other = qobject_cast<QDialog*>(modal))
                other->reject();
            return;
        }
        // A shown dialog ignores selectFile while its name box has the focus,
        // so the name is typed into the box.
        auto* nameBox = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (nameBox)
            nameBox->setText(QFileInfo(path).absoluteFilePath());
        else
            dialog->selectFile(path);
        // Called by name because accept is protected in QFileDialog.
        QMetaObject::invokeMethod(dialog, "accept");
    };
}

CModalAnswerer::Handler CModalAnswerer::CancelDialog()
{
    return [](QWidget* modal) {
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
    };
}

// The list of handled windows is kept, so one that is still open is not taken for new.
void CModalAnswerer::Clear()
{
    m_handlers.clear();
    m_texts.clear();
    m_unexpected.clear();
}

bool CModalAnswerer::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Hide) {
        // Runs backwards so that a removal does not shift entries still to be visited; windows
        // already deleted are dropped on the way.
        for (qsizetype i = m_handled.size() - 1; i >= 0; --i)
            if (m_handled.at(i) == watched || m_handled.at(i).isNull())
                m_handled.removeAt(i);
        watched->removeEventFilter(this);
        if (watched == m_lastHandled)
            m_lastHandled = nullptr;
    }
    return QObject::eventFilter(watched, event);
}

void CModalAnswerer::Poll()
{
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || modal == m_lastHandled || !modal->isVisible())
        return;
    const bool bHandledBefore = m_handled.contains(modal);
    if (bHandledBefore && m_handlers.empty()) {
        constexpr int kStuckMs = 1000;
        // The first poll that finds the window back only starts the clock. Once 1000 ms have
        // passed, control falls through and the window is closed as unexpected.
        if (m_resurfaced != modal) {
            m_resurfaced = modal;
            m_resurfacedSince.start();
            return;
        }
        if (!m_resurfacedSince.hasExpired(kStuckMs))
            return;
    }
    m_resurfaced = nullptr;
    // The window stays its handler's until it is hidden; shown again, it
    // counts as new.
    m_lastHandled = modal;
    if (!bHandledBefore) {
        m_handled << modal;
        modal->installEventFilter(this);
    }
    auto* box = qobject_cast<QMessageBox*>(modal);
    if (box)
        m_texts << box->text();
    if (m_handlers.empty()) {
        m_unexpected << (modal->windowTitle() + (box ? QStringLiteral(": ") + box->text() : QString()));
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        return;
    }
    // Taken off the queue before it runs, so that a window it opens gets the handler after it.
    Handler handler = std::move(m_handlers.front());
    m_handlers.pop_front();
    // Run outside the timer's own activation, so that a modal window the
    // handler opens (a check's message box) is answered by the next poll.
    QPointer<QWidget> target = modal;
    QMetaObject::invokeMethod(
        this,
        [handler = std::move(handler), target]() {
            // The window may have been deleted between the poll and this call.
            if (target)
                handler(target);
        },
        Qt::QueuedConnection);
}
