#pragma once

#include <QDialog>

class QIcon;

// About Quor: the program's icon, name, version and what it does.
class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);

    // The program's icon, drawn at start so no image file is needed.
    static QIcon ProgramIcon();
};
