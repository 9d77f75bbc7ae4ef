#pragma once

#include <string>
#include <string_view>

// The conversion tables between Windows-1252 and the T.61 (Teletex) strings
// of X.500 directories, where an accented letter is a non-spacing mark and
// its base letter. Both read the source up to its first zero byte and are
// lossy: a character without a counterpart becomes "?".
std::string Win1252ToT61(const std::string& source);
std::string T61ToWin1252(const std::string& source);
// The same conversion into result, replacing its content, so that a caller
// that converts often can keep one buffer.
void T61ToWin1252(std::string_view source, std::string& result);
// Every character of source has a Windows counterpart in these tables (no
// "?" would stand for it) and it holds no zero byte: it is T.61 text, not
// the bytes of, say, a photo.
bool IsT61Text(std::string_view source);
