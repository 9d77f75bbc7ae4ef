#pragma once

#include <QKeySequence>
#include <QList>
#include <QObject>

class QKeyEvent;
class QWidget;

// Gives the window's command keys to the window from its text boxes. A box
// takes some of them as its own editing keys before any shortcut sees them:
// where the desktop's keys are those of X11 a line edit empties itself on
// Ctrl+U, so a typed password went instead of Update sending it. Watching
// the application's events reaches every box of the window, also the edit
// form's boxes made after the window. While its command is disabled a
// command key does nothing, in a box too. The keys that are the boxes' own
// editing keys as well as a command's go to the box.
class CCommandKeyFilter : public QObject {
    Q_OBJECT
public:
    // commandKeys: the window's keys that a box must not take; boxKeys: the
    // window's keys that stay a box's own.
    CCommandKeyFilter(QWidget* window, const QList<QKeySequence>& commandKeys, const QList<QKeySequence>& boxKeys);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool IsTextBoxOfWindow(const QObject* watched) const;
    static bool IsOneOf(const QKeyEvent& event, const QList<QKeySequence>& keys);

    QWidget* m_pWindow;
    QList<QKeySequence> m_commandKeys;
    QList<QKeySequence> m_boxKeys;
};
