// The reference of the start-up benchmark: the least a Qt Widgets program
// does to show a window, a main window with a label, of the size Quor's
// window has at a user's first start.

#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QMainWindow window;
    window.setCentralWidget(new QLabel(QStringLiteral("A minimal Qt Widgets program")));
    window.setGeometry(4, 5, 540, 470);
    window.show();
    return application.exec();
}
