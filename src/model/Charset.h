#pragma once

#include <string>

// Conversion between the Windows code page (Windows-1252) and the
// directory's T.61 strings. Both read the source up to its first zero byte
// and are lossy: a character without a counterpart becomes "?". The source
// may be the destination.
void AnsiToT61(const std::string& source, std::string& destination);
void T61ToAnsi(const std::string& source, std::string& destination);

// Returning forms of the two conversions.
std::string AnsiToT61(const std::string& source);
std::string T61ToAnsi(const std::string& source);
