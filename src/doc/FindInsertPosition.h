#pragma once

// Binary search for where a new item goes among count sorted positions.
// compare(k) is negative when the item sorts before position k, 0 when it
// is equal, positive when after; the first probe is at position first
// (0 to count - 1). Returns the position to insert at, or, with bEqual set,
// the position of the first probe that compared equal.
template <class TCompare>
int FindInsertPosition(int count, int first, TCompare compare, bool& bEqual)
{
    bEqual = false;
    if (count <= 0)
        return 0;
    int lo = 0;
    int hi = count - 1;
    int mid = first;
    int last = 1;
    for (;;) {
        last = compare(mid);
        if (last == 0) {
            bEqual = true;
            return mid;
        }
        if (last < 0)
            hi = mid - 1;
        else
            lo = mid + 1;
        if (hi < lo)
            break;
        mid = (lo + hi) / 2;
    }
    return mid + (last > 0 ? 1 : 0);
}
