#pragma once

#include <string_view>

// The program's two text orders over display text, by the directory
// character set (see CCharset). The collating one tells letter case apart
// and compares identical texts alone equal; the case-insensitive one does
// not tell case apart. Result < 0, 0 or > 0.
int CompareCollate(std::string_view a, std::string_view b);
int CompareNoCase(std::string_view a, std::string_view b);
// The collating order of two directory texts by their display texts (what
// T61ToAnsi gives), without building them.
int CompareDirectoryCollate(std::string_view a, std::string_view b);
