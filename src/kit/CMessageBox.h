#pragma once

#include <QString>

#include <string>

class QWidget;

// Every message box of the program: the caption "Quor", the text, the
// buttons and no icon, unless a box names a caption and icon of its own.
// Texts may use "\r\n" line ends as the program writes them; they are
// shown as line breaks.
class CMessageBox {
public:
    enum Buttons { ok, okCancel, yesNoCancel };
    enum Answer { answerOk, answerCancel, answerYes, answerNo };
    enum Icon { noIcon, stopIcon };
    // The button that Enter presses: the first (OK or Yes), or Cancel in a
    // box whose OK must not be given by an Enter pressed out of habit.
    enum DefaultButton { firstDefault, cancelDefault };

    // The object name of the box, so tests can tell it from other dialogs.
    static constexpr const char* kObjectName = "QuorMessageBox";

    static Answer Show(QWidget* parent, const QString& text, Buttons buttons = ok,
                       DefaultButton defaultButton = firstDefault);
    static Answer Show(QWidget* parent, const QString& text, const QString& caption, Icon icon, Buttons buttons = ok,
                       DefaultButton defaultButton = firstDefault);
    // The same for the program's display texts.
    static Answer ShowText(QWidget* parent, const std::string& text, Buttons buttons = ok,
                           DefaultButton defaultButton = firstDefault);
};
