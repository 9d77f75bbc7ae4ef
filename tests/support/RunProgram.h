#pragma once

#include <string>
#include <vector>

// What a program run to its end gave back.
struct SProgramRun {
    int nExitCode = -1;  // -1 when it could not run or did not exit by itself
    std::string strOutput;
};

// Runs args[0] (a path, or a name looked up in PATH; no shell) with its
// standard input from /dev/null and waits for it. env entries ("NAME=value")
// replace or add to this process's environment. The output is its standard
// output, followed by its standard error as it comes when withErrors (else
// the errors are dropped).
SProgramRun RunProgram(const std::vector<std::string>& args, const std::vector<std::string>& env,
                       bool withErrors);
