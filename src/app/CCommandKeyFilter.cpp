#include "app/CCommandKeyFilter.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>

CCommandKeyFilter::CCommandKeyFilter(QWidget* window, const QList<QKeySequence>& keys)
    : QObject(window)
    , m_pWindow(window)
    , m_keys(keys)
{
    qApp->installEventFilter(this);
}

bool CCommandKeyFilter::IsTextBoxOfWindow(const QObject* watched) const
{
    if (!qobject_cast<const QLineEdit*>(watched) && !qobject_cast<const QPlainTextEdit*>(watched))
        return false;
    return static_cast<const QWidget*>(watched)->window() == m_pWindow;
}

bool CCommandKeyFilter::IsCommandKey(const QKeyEvent& event) const
{
    // A key of the number pad is its main keyboard's key.
    const QKeySequence key(QKeyCombination(event.modifiers() & ~Qt::KeypadModifier, Qt::Key(event.key())));
    return m_keys.contains(key);
}

bool CCommandKeyFilter::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if ((type != QEvent::ShortcutOverride && type != QEvent::KeyPress) || !IsTextBoxOfWindow(watched) ||
        !IsCommandKey(*static_cast<QKeyEvent*>(event)))
        return QObject::eventFilter(watched, event);
    // The box does not claim the key, so the window's shortcut gets it; the
    // key press follows only when the command is disabled, and goes.
    if (type == QEvent::ShortcutOverride)
        event->ignore();
    else
        event->accept();
    return true;
}
