/*
 * Parses the options before any Qt object exists, so a rejected command line ends with its own
 * exit code; the signals object lives until the event loop returns.
 */
#include "app/CMainFrame.h"
#include "app/CQuorApp.h"
#include "app/CStartOptions.h"
#include "app/CTerminationSignals.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    CStartOptions options;
    if (!options.Parse(CStartOptions::Arguments(argc, argv)))
        return options.GetExitCode();
    QApplication application(argc, argv);
    CQuorApp quor;
    if (!quor.InitInstance(options.DocumentArguments()))
        return 1;
    const CTerminationSignals terminationSignals(*quor.GetMainFrame());
    return application.exec();
}
