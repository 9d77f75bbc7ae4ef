/*
 * Reads the command line first and then ends, runs a batch request without the toolkit, or opens
 * the main window and enters the event loop.
 */
#include "app/CMainFrame.h"
#include "app/CQuorApp.h"
#include "app/CStartOptions.h"
#include "app/CTerminationSignals.h"
#include "batch/CBatchRun.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char* argv[])
{
    CStartOptions options;
    if (!options.Parse(CStartOptions::Arguments(argc, argv)))
        return options.GetExitCode();
    // Find and Browse without a window need no toolkit and no display.
    if (const auto& request = options.BatchRequest())
        return CBatchRun(stdout, stderr).Run(*request);
    QApplication application(argc, argv);
    CQuorApp quor;
    if (!quor.InitInstance(options.DocumentArguments(), options.StartUrl()))
        return 1;
    // Needs the main frame, so it follows InitInstance; declared last, it is destroyed before
    // quor.
    const CTerminationSignals terminationSignals(*quor.GetMainFrame());
    return application.exec();
}
