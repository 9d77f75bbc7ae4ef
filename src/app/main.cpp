#include "app/CQuorApp.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    CQuorApp quor;
    if (!quor.InitInstance(QApplication::arguments()))
        return 1;
    return application.exec();
}
