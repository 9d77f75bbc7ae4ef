#pragma once

#include <string>

// Comparisons of UTF-8 text by Unicode rules: the collation of the user's
// locale (LC_ALL, LC_COLLATE or LANG; the root order when none or the C
// locale is set) and full case folding. A byte sequence that is not UTF-8
// compares as the replacement character. Result < 0, 0 or > 0.
//
// The collating order tells letter case apart and breaks its ties by the
// bytes, so identical texts alone compare equal.
int CompareCollateUnicode(const std::string& a, const std::string& b);
int CompareNoCaseUnicode(const std::string& a, const std::string& b);
// text begins with prefix, case ignored.
bool StartsWithNoCaseUnicode(const std::string& text, const std::string& prefix);
