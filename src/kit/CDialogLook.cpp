/*
 * Watches the application's events for the moment a widget is polished, and there gives dialogs a
 * fixed palette and takes auto-default from their ordinary buttons. Install puts a single filter
 * on the application, and Palette builds the colours afresh for each dialog. The events themselves
 * still reach their widgets.
 */
#include "kit/CDialogLook.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QMessageBox>
#include <QPushButton>

CDialogLook::CDialogLook(QObject* parent)
    : QObject(parent)
{
}

void CDialogLook::Install(QApplication& application)
{
    // One filter per application; it is owned by it.
    if (application.findChild<CDialogLook*>(QString(), Qt::FindDirectChildrenOnly))
        return;
    application.installEventFilter(new CDialogLook(&application));
}

QPalette CDialogLook::Palette()
{
    const QColor grey(192, 192, 192);
    const QColor black(Qt::black);
    const QColor white(Qt::white);
    const QColor greyText(109, 109, 109);
    // The constructor takes window text, button, light, dark, mid, text, bright text, base and
    // window, in that order. A colour set without a group overwrites all groups, so the disabled
    // colours have to come last.
    QPalette palette(black, grey, white, QColor(128, 128, 128), QColor(160, 160, 160), black, white, white, grey);
    palette.setColor(QPalette::Midlight, QColor(223, 223, 223));
    palette.setColor(QPalette::Shadow, black);
    palette.setColor(QPalette::AlternateBase, QColor(232, 232, 232));
    palette.setColor(QPalette::Highlight, QColor(0, 0, 128));
    palette.setColor(QPalette::HighlightedText, white);
    palette.setColor(QPalette::ToolTipBase, QColor(255, 255, 225));
    palette.setColor(QPalette::ToolTipText, black);
    palette.setColor(QPalette::PlaceholderText, greyText);
    palette.setColor(QPalette::Link, QColor(0, 0, 255));
    palette.setColor(QPalette::LinkVisited, QColor(128, 0, 128));
    // Disabled controls: grey text, and fields grey like the dialog.
    for (const QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::PlaceholderText})
        palette.setColor(QPalette::Disabled, role, greyText);
    palette.setColor(QPalette::Disabled, QPalette::Base, grey);
    palette.setColor(QPalette::Disabled, QPalette::Highlight, QColor(128, 128, 128));
    return palette;
}

bool CDialogLook::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Polish || !watched->isWidgetType())
        return QObject::eventFilter(watched, event);
    // Message boxes, file and print dialogs are dialogs too.
    if (auto* dialog = qobject_cast<QDialog*>(watched))
        dialog->setPalette(Palette());
    // A button is polished before it first shows, also one added later.
    if (auto* button = qobject_cast<QPushButton*>(watched)) {
        // window() finds the dialog also for a button nested in inner widgets. Qt turns
        // auto-default on by itself for buttons in a dialog, so it has to be cleared here.
        const QWidget* window = button->window();
        if (qobject_cast<const QDialog*>(window) && !qobject_cast<const QMessageBox*>(window) && !button->isDefault())
            button->setAutoDefault(false);
    }
    return QObject::eventFilter(watched, event);
}
