#pragma once

#include <string>
#include <string_view>

// Comparisons of UTF-8 text by Unicode rules: the collation of the user's
// locale (LC_ALL, LC_COLLATE or LANG; the root order when none or the C
// locale is set) and full case folding. A byte sequence that is not UTF-8
// compares as the replacement character. Result < 0, 0 or > 0.
//
// The collating order tells letter case apart and breaks its ties by the
// bytes, so identical texts alone compare equal.
int CompareCollateUnicode(std::string_view a, std::string_view b);
int CompareNoCaseUnicode(std::string_view a, std::string_view b);
// text begins with prefix, case ignored.
bool StartsWithNoCaseUnicode(const std::string& text, const std::string& prefix);
// text is well-formed UTF-8.
bool IsUtf8(std::string_view text);
