/*
 * Converts dialog units to pixels from the dialog's own font and lays out its controls. Place
 * reads the parent's font and the control's size hint, so set both fonts and the text first;
 * SizeDialog reads the placed geometry, so call it last.
 */
#include "app/CDialogUnits.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QLabel>
#include <QWidget>

QRect CDialogUnits::ToPixels(const QWidget* dialog, int x, int y, int cx, int cy)
{
    const QFontMetrics metrics(dialog->font());
    const int charWidth = qMax(1, metrics.averageCharWidth());
    const int charHeight = qMax(1, metrics.height());
    // Multiplying before dividing keeps the fraction: with an average width of 7, x = 10 gives 70
    // / 4 = 17, not 10.
    return QRect(x * charWidth / 4, y * charHeight / 8, cx * charWidth / 4, cy * charHeight / 8);
}

void CDialogUnits::Place(QWidget* control, int x, int y, int cx, int cy)
{
    QRect rect = ToPixels(control->parentWidget(), x, y, cx, cy);
    if (qobject_cast<QLabel*>(control) || qobject_cast<QAbstractButton*>(control)) {
        const QSize hint = control->sizeHint();
        // A word-wrapped label keeps its given width, as its text can take more lines instead.
        if (!qobject_cast<QLabel*>(control) || !static_cast<QLabel*>(control)->wordWrap())
            rect.setWidth(qMax(rect.width(), hint.width()));
        rect.setHeight(qMax(rect.height(), hint.height()));
    } else {
        rect.setHeight(qMax(rect.height(), control->sizeHint().height()));
    }
    control->setGeometry(rect);
}

void CDialogUnits::SizeDialog(QWidget* dialog, int cx, int cy)
{
    QRect rect = ToPixels(dialog, 0, 0, cx, cy);
    for (const QWidget* child : dialog->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        rect.setWidth(qMax(rect.width(), child->geometry().right() + 8));
        rect.setHeight(qMax(rect.height(), child->geometry().bottom() + 8));
    }
    dialog->setFixedSize(rect.size());
}
