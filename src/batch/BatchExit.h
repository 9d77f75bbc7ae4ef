#pragma once

// The exit statuses of a run without a window.
enum BatchExit : int {
    // The entries are on standard output (a server limit may have cut them:
    // the log says so).
    batchDone = 0,
    // Nothing found, a directory error, or the wait cancelled by a signal.
    batchNotDone = 1,
    // The command line, the settings or the password file do not allow a run.
    batchUsage = 2,
    // A name matched several entries, and there is no one to choose.
    batchSeveralMatches = 3,
};
