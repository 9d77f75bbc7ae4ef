#pragma once

#include <string>

// The program's two text orders over display text, by the directory
// character set (see CCharset). The collating one tells letter case apart
// and compares identical texts alone equal; the case-insensitive one does
// not tell case apart. Result < 0, 0 or > 0.
int CompareCollate(const std::string& a, const std::string& b);
int CompareNoCase(const std::string& a, const std::string& b);
