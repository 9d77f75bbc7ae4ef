#pragma once

#include <cstdio>
#include <cstdlib>

// A property of a target that failed: says which and aborts, so that
// libFuzzer keeps the input as a crash.
inline void FuzzRequire(bool bHolds, const char* property)
{
    if (bHolds)
        return;
    std::fprintf(stderr, "Property failed: %s\n", property);
    std::abort();
}
