#pragma once

#include <algorithm>

// Binary search for where a new item goes among count sorted names, whose
// order goes level by level from the root: every position between two that
// share their first n levels with the new name shares them too, so no probe
// compares the levels its bounds already showed equal. compare(k, shared) is
// negative when the item sorts before position k, 0 when it is equal,
// positive when after; it is told in shared how many levels position k is
// known to share and sets it to how many it does. Before each probe,
// prefetch(k) is told the two positions the next probe may be at. The first
// probe is at position first (0 to count - 1). Returns the position to
// insert at, or, with bEqual set, the position of the first probe that
// compared equal.
template <class TCompare, class TPrefetch>
int FindInsertPositionByLevels(int count, int first, TCompare compare, TPrefetch prefetch, bool& bEqual)
{
    bEqual = false;
    if (count <= 0)
        return 0;
    int lo = 0;
    int hi = count - 1;
    int mid = first;
    int last = 1;
    // Levels shared with the positions just below lo and just above hi.
    int sharedBelow = 0;
    int sharedAbove = 0;
    for (;;) {
        if (lo < mid)
            prefetch((lo + mid - 1) / 2);
        if (mid < hi)
            prefetch((mid + 1 + hi) / 2);
        int shared = std::min(sharedBelow, sharedAbove);
        last = compare(mid, shared);
        if (last == 0) {
            bEqual = true;
            return mid;
        }
        if (last < 0) {
            hi = mid - 1;
            sharedAbove = shared;
        } else {
            lo = mid + 1;
            sharedBelow = shared;
        }
        if (hi < lo)
            break;
        mid = (lo + hi) / 2;
    }
    return mid + (last > 0 ? 1 : 0);
}

// The same search for items without levels: compare(k) alone, nothing
// fetched ahead.
template <class TCompare>
int FindInsertPosition(int count, int first, TCompare compare, bool& bEqual)
{
    return FindInsertPositionByLevels(
        count, first, [&](int index, int&) { return compare(index); }, [](int) {}, bEqual);
}
