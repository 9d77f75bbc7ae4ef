#pragma once

#include <QKeySequence>
#include <QList>
#include <QObject>

class QKeyEvent;
class QWidget;

// Gives the window's command keys to the window from its text boxes. A box
// takes some of them as its own editing keys before any shortcut sees them:
// where the desktop's keys are those of X11 a line edit empties itself on
// Ctrl+U, and every box deletes the next word on Ctrl+Del, so a typed
// password went instead of Update sending it. Watching the application's
// events reaches every box of the window, also the edit form's boxes made
// after the window. While its command is disabled a command key does
// nothing, in a box too.
class CCommandKeyFilter : public QObject {
    Q_OBJECT
public:
    // keys: the window's command keys; the clipboard's and Undo's are left
    // out by the window, as the boxes' own keys do what those commands do.
    CCommandKeyFilter(QWidget* window, const QList<QKeySequence>& keys);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool IsTextBoxOfWindow(const QObject* watched) const;
    bool IsCommandKey(const QKeyEvent& event) const;

    QWidget* m_pWindow;
    QList<QKeySequence> m_keys;
};
