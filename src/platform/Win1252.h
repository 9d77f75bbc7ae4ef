#pragma once

#include <string>
#include <string_view>

// Windows-1252 bytes (the program's display code page) to and from UTF-8,
// for the boundary with the toolkit, the clipboard and file names. A
// character with no Windows-1252 byte becomes "?"; the five bytes that
// Windows-1252 leaves undefined map to the C1 controls of the same value.
std::string Win1252ToUtf8(std::string_view bytes);
std::string Utf8ToWin1252(std::string_view utf8);

// Two text orders over Windows-1252 bytes. Both compare the case-folded
// text first; the collating one then breaks ties by letter case, so
// identical texts alone compare equal. Result < 0, 0 or > 0.
int CompareCollateWin1252(std::string_view a, std::string_view b);
int CompareNoCaseWin1252(std::string_view a, std::string_view b);
