#pragma once

#include <string>
#include <vector>

// Starts another program with its arguments and does not wait for it: the program is forked twice, so it belongs to no one
// here and leaves no zombie, and is executed directly, never by a shell. A
// name without "/" is looked for in the folders of PATH.
class CProgramStart {
public:
    // True when the program runs; otherwise code tells why: 2 the program
    // was not found, 3 a folder of its path was not, 5 it may not be
    // executed, 8 no memory or processes were left, 11 it is no program;
    // any other failure gives its system error number.
    // args holds the program first, then its arguments.
    static bool Start(const std::vector<std::string>& args, int& code);
};
