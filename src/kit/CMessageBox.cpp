/*
 * Builds a message box, waits for its answer and turns the pressed button into an Answer. ShowText
 * converts its text and the short Show fills in caption and icon. Both end in the longer Show,
 * which blocks until the box is closed.
 */
#include "kit/CMessageBox.h"

#include "kit/DisplayText.h"

#include <QMessageBox>
#include <QPushButton>

CMessageBox::Answer CMessageBox::Show(QWidget* parent, const QString& text, Buttons buttons,
                                      DefaultButton defaultButton)
{
    return Show(parent, text, QStringLiteral("Quor"), noIcon, buttons, defaultButton);
}

CMessageBox::Answer CMessageBox::Show(QWidget* parent, const QString& text, const QString& caption, Icon icon,
                                      Buttons buttons, DefaultButton defaultButton)
{
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));

    QMessageBox box(icon == stopIcon ? QMessageBox::Critical : QMessageBox::NoIcon, caption, shown,
                    QMessageBox::NoButton, parent);
    box.setObjectName(QString::fromLatin1(kObjectName));
    // Without this, a text that looks like markup, such as a name containing "<b>", would be shown
    // as rich text.
    box.setTextFormat(Qt::PlainText);
    switch (buttons) {
    case ok:
        box.setStandardButtons(QMessageBox::Ok);
        box.setDefaultButton(QMessageBox::Ok);
        break;
    case okCancel:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::Ok);
        break;
    case yesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::Yes);
        break;
    }
    // Comes after the switch to replace the default set there; a box with OK alone has no Cancel
    // button to choose.
    if (defaultButton == cancelDefault && buttons != ok)
        box.setDefaultButton(QMessageBox::Cancel);
    box.setEscapeButton(buttons == ok ? QMessageBox::Ok : QMessageBox::Cancel);

    switch (box.exec()) {
    case QMessageBox::Ok:
        return answerOk;
    case QMessageBox::Yes:
        return answerYes;
    case QMessageBox::No:
        return answerNo;
    // Cancel and Escape land here; with OK alone there is nothing to cancel, so the answer is OK.
    default:
        return buttons == ok ? answerOk : answerCancel;
    }
}

CMessageBox::Answer CMessageBox::ShowText(QWidget* parent, const std::string& text, Buttons buttons,
                                          DefaultButton defaultButton)
{
    return Show(parent, DisplayToQString(text), buttons, defaultButton);
}
