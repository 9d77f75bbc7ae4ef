#pragma once

#include <string>

// Between the display text and the directory's text, by the directory
// character set (see CCharset): with T.61, Windows-1252 and T.61 strings,
// read up to the first zero byte and lossy (a character without a
// counterpart becomes "?"); with UTF-8 the text is the same on both sides.
// The source may be the destination.
void AnsiToT61(const std::string& source, std::string& destination);
void T61ToAnsi(const std::string& source, std::string& destination);

// Returning forms of the two conversions.
std::string AnsiToT61(const std::string& source);
std::string T61ToAnsi(const std::string& source);
