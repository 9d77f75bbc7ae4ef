#pragma once

#include <QRect>

class QWidget;

// Places a dialog's controls by dialog units: a horizontal unit is a quarter
// of the font's average character width, a vertical unit an eighth of its
// height, so the controls keep their relative positions and sizes with any
// font. Labels and buttons are widened when their text needs more room.
class CDialogUnits {
public:
    static QRect ToPixels(const QWidget* dialog, int x, int y, int cx, int cy);
    static void Place(QWidget* control, int x, int y, int cx, int cy);
    static void SizeDialog(QWidget* dialog, int cx, int cy);
};
