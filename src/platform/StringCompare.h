#pragma once

#include <string>

// The program's two text orders over Windows-1252 bytes. Both compare the
// case-folded text first; the collating one then breaks ties by letter
// case, so identical texts alone compare equal. Result < 0, 0 or > 0.
int CompareCollate(const std::string& a, const std::string& b);
int CompareNoCase(const std::string& a, const std::string& b);
