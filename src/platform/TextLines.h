#pragma once

#include <string>
#include <vector>

// The program's line-oriented text files (the .cfg files, QUOR.INI).

// The lines of text without their line ends: each line ends at a line
// feed, and a carriage return at the end of a line belongs to the line end.
std::vector<std::string> SplitLines(const std::string& text);

// A space or a tab, the blanks that separate the fields of a line.
bool IsBlank(char c);
// The text without the blanks at its two ends.
std::string TrimBlanks(const std::string& text);
