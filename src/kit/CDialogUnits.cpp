/*
 * Keeps each control's rectangle in dialog units as a property on the control itself, and later
 * turns them all into pixels at once. Place and PlaceOkCancel must therefore run before Layout.
 * Layout measures every control first and places them second, because a single tight control
 * enlarges the whole dialog.
 */
#include "kit/CDialogUnits.h"

#include <QAbstractButton>
#include <QDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QRect>
#include <QWidget>

namespace {

const char* const kUnitsProperty = "dialogUnits";

bool HasFixedText(const QWidget* control)
{
    // A wrapping label can break its text to fit, so its width does not count.
    if (const auto* label = qobject_cast<const QLabel*>(control))
        return !label->wordWrap();
    return qobject_cast<const QAbstractButton*>(control) != nullptr;
}

}  // namespace

void CDialogUnits::Place(QWidget* control, int x, int y, int cx, int cy)
{
    control->setProperty(kUnitsProperty, QRect(x, y, cx, cy));
}

void CDialogUnits::PlaceOkCancel(QDialog* dialog, int cancelX, int okX, int y)
{
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), dialog);
    auto* okButton = new QPushButton(QStringLiteral("OK"), dialog);
    okButton->setDefault(true);
    Place(cancel, cancelX, y, 50, 14);
    Place(okButton, okX, y, 50, 14);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(okButton, &QPushButton::clicked, dialog, &QDialog::accept);
}

QLabel* CDialogUnits::Label(const QString& text, QWidget* control)
{
    // control must already have its parent, which the label takes as its own.
    auto* label = new QLabel(text, control->parentWidget());
    label->setBuddy(control);
    return label;
}

void CDialogUnits::Layout(QWidget* dialog, int cx, int cy)
{
    const QFontMetrics metrics(dialog->font());
    const QString alphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // With letters 8 pixels wide on average a unit is 2 pixels wide, and a font height of 16 makes
    // it 2 high. The qMax calls keep both above zero, as they are divisors below.
    const double baseX = qMax(1.0, metrics.horizontalAdvance(alphabet) / 52.0) / 4.0;
    const double baseY = qMax(1, metrics.height()) / 8.0;

    const QList<QWidget*> controls = dialog->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    double scaleX = 1.0;
    double scaleY = 1.0;
    for (const QWidget* control : controls) {
        const QRect units = control->property(kUnitsProperty).toRect();
        // A control without a noted rectangle gives an empty one and is left where it is.
        if (units.isEmpty())
            continue;
        const QSize hint = control->sizeHint();
        // A button of 50 units at 2 pixels has 100; a hint of 120 raises scaleX to 1.2 for all.
        // Input fields count only towards the height.
        if (HasFixedText(control))
            scaleX = qMax(scaleX, hint.width() / (units.width() * baseX));
        scaleY = qMax(scaleY, hint.height() / (units.height() * baseY));
    }
    const double unitX = baseX * scaleX;
    const double unitY = baseY * scaleY;
    for (QWidget* control : controls) {
        const QRect units = control->property(kUnitsProperty).toRect();
        if (units.isEmpty())
            continue;
        control->setGeometry(static_cast<int>(units.x() * unitX), static_cast<int>(units.y() * unitY),
                             static_cast<int>(units.width() * unitX), static_cast<int>(units.height() * unitY));
    }
    dialog->setFixedSize(static_cast<int>(cx * unitX), static_cast<int>(cy * unitY));
}
