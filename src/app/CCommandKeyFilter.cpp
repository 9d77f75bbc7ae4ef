#include "app/CCommandKeyFilter.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>

CCommandKeyFilter::CCommandKeyFilter(QWidget* window, const QList<QKeySequence>& commandKeys,
                                     const QList<QKeySequence>& boxKeys)
    : QObject(window)
    , m_pWindow(window)
    , m_commandKeys(commandKeys)
    , m_boxKeys(boxKeys)
{
    qApp->installEventFilter(this);
}

bool CCommandKeyFilter::IsTextBoxOfWindow(const QObject* watched) const
{
    if (!qobject_cast<const QLineEdit*>(watched) && !qobject_cast<const QPlainTextEdit*>(watched))
        return false;
    return static_cast<const QWidget*>(watched)->window() == m_pWindow;
}

bool CCommandKeyFilter::IsOneOf(const QKeyEvent& event, const QList<QKeySequence>& keys)
{
    // A key of the number pad is its main keyboard's key.
    const QKeySequence key(QKeyCombination(event.modifiers() & ~Qt::KeypadModifier, Qt::Key(event.key())));
    return keys.contains(key);
}

bool CCommandKeyFilter::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if ((type != QEvent::ShortcutOverride && type != QEvent::KeyPress) || !IsTextBoxOfWindow(watched))
        return QObject::eventFilter(watched, event);
    const auto& key = *static_cast<QKeyEvent*>(event);
    // A box's own key: claimed for the box, whose key press then edits it.
    if (type == QEvent::ShortcutOverride && IsOneOf(key, m_boxKeys)) {
        event->accept();
        return true;
    }
    if (!IsOneOf(key, m_commandKeys))
        return QObject::eventFilter(watched, event);
    // The box does not claim the key, so the window's shortcut gets it; the
    // key press follows only when the command is disabled, and goes.
    if (type == QEvent::ShortcutOverride)
        event->ignore();
    else
        event->accept();
    return true;
}
