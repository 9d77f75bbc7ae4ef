#pragma once

class QDialog;
class QLabel;
class QString;
class QWidget;

// Places a dialog's controls by dialog units: a horizontal unit is a quarter
// of the font's average character width, a vertical unit an eighth of its
// height. When a label's, check box's or button's text needs more room than
// its units give with the dialog's font, the whole dialog is scaled up
// evenly, so every control keeps its relative position and size.
class CDialogUnits {
public:
    // Notes the control's rectangle in dialog units.
    static void Place(QWidget* control, int x, int y, int cx, int cy);
    // Adds the dialog's Cancel and OK buttons (50 by 14 units) on the row at
    // y: Cancel rejects, OK is the default button and accepts.
    static void PlaceOkCancel(QDialog* dialog, int cancelX, int okX, int y);
    // A label beside control, in the same dialog, that names it: the
    // label's access key gives control the focus.
    static QLabel* Label(const QString& text, QWidget* control);
    // Sets every noted control's geometry and the dialog's fixed size.
    static void Layout(QWidget* dialog, int cx, int cy);
};
