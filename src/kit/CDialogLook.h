#pragma once

#include <QObject>
#include <QPalette>

class QApplication;

// The look of every dialog and message box of the program: light grey
// (192, 192, 192) with black text, white input fields with black text and
// grey text on disabled controls, whatever palette the desktop gives. The
// whole palette is set on each dialog as it is first polished, so every
// child widget paints with it; the main window and its panes keep the
// desktop's palette. Enter means OK in every dialog: a button other than
// the default one does not become the default when it takes the focus.
// Message boxes keep the default they were given.
class CDialogLook : public QObject {
    Q_OBJECT
public:
    // Gives the application's dialogs this look from now on.
    static void Install(QApplication& application);
    static QPalette Palette();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit CDialogLook(QObject* parent);
};
