/*
 * Holds one process-wide character set mode and picks by it the conversion, check or comparison
 * that suits a text. In UTF-8 mode directory and display text are the same bytes, so converting
 * between them just hands back a copy; in T.61 mode Windows-1252 is the display form and the
 * middle step towards UTF-8. Setting the mode converts no text already in memory: the Convert
 * functions do that, and they take both modes as arguments instead of using the current one.
 */
#include "platform/CCharset.h"

#include "platform/T61.h"
#include "platform/UnicodeText.h"
#include "platform/Win1252.h"

#include <strings.h>

namespace {

// No lock guards it, so the mode must not change while another thread uses these functions.
CCharset::Mode g_mode = CCharset::utf8;

char AsciiUpper(char c)
{
    // Bytes outside a to z, accented Windows-1252 letters among them, pass through unchanged
    // whatever the locale.
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

} // namespace

CCharset::Mode CCharset::GetMode()
{
    return g_mode;
}

void CCharset::SetMode(Mode mode)
{
    g_mode = mode;
}

const char* CCharset::NameOf(Mode mode)
{
    const char* name = "UTF-8";
    switch (mode) {
    case t61:
        name = "T.61";
        break;
    case utf8:
        break;
    }
    return name;
}

bool CCharset::ModeOfName(const std::string& name, Mode& mode)
{
    // NameOf supplies the spelling both ways, so a new mode has to join this list as well as that
    // switch.
    for (const Mode candidate : {t61, utf8}) {
        if (strcasecmp(name.c_str(), NameOf(candidate)) == 0) {
            mode = candidate;
            return true;
        }
    }
    return false;
}

std::uint16_t CCharset::DocumentSchema()
{
    return g_mode == t61 ? 1 : 2;
}

bool CCharset::ModeOfDocumentSchema(std::uint16_t schema, Mode& mode)
{
    if (schema != 1 && schema != 2)
        return false;
    mode = schema == 1 ? t61 : utf8;
    return true;
}

std::string CCharset::DirectoryToDisplay(const std::string& text)
{
    return g_mode == t61 ? T61ToWin1252(text) : text;
}

std::string CCharset::DisplayToDirectory(const std::string& text)
{
    return g_mode == t61 ? Win1252ToT61(text) : text;
}

std::string CCharset::DisplayToUtf8(std::string_view text)
{
    return g_mode == t61 ? Win1252ToUtf8(text) : std::string(text);
}

std::string CCharset::Utf8ToDisplay(std::string_view text)
{
    return g_mode == t61 ? Utf8ToWin1252(text) : std::string(text);
}

std::string CCharset::DirectoryToUtf8(const std::string& text)
{
    return ConvertDirectoryText(text, g_mode, utf8);
}

bool CCharset::IsDirectoryText(std::string_view text)
{
    return IsDirectoryText(text, g_mode);
}

bool CCharset::IsDirectoryText(std::string_view text, Mode mode)
{
    // A zero byte ends a C string, so text never holds one.
    return mode == t61 ? IsT61Text(text) : text.find('\0') == std::string_view::npos && IsUtf8(text);
}

std::string CCharset::ConvertDirectoryText(const std::string& text, Mode from, Mode to)
{
    if (from == to)
        return text;
    // The two modes differ here, so testing one settles the direction.
    return from == t61 ? Win1252ToUtf8(T61ToWin1252(text)) : Win1252ToT61(Utf8ToWin1252(text));
}

std::string CCharset::ConvertDisplayText(const std::string& text, Mode from, Mode to)
{
    if (from == to)
        return text;
    return from == t61 ? Win1252ToUtf8(text) : Utf8ToWin1252(text);
}

int CCharset::CompareCollate(std::string_view a, std::string_view b)
{
    return g_mode == t61 ? CompareCollateWin1252(a, b) : CompareCollateUnicode(a, b);
}

int CCharset::CompareDirectoryCollate(std::string_view a, std::string_view b)
{
    if (g_mode == utf8)
        return CompareCollateUnicode(a, b);
    // Equal bytes have equal display texts, which saves both conversions.
    if (a == b)
        return 0;
    // Sorting compares the same names over and over: convert into buffers
    // that keep their room.
    thread_local std::string displayA;
    // A pair for each thread, so two threads sorting at once do not overwrite each other's text.
    thread_local std::string displayB;
    T61ToWin1252(a, displayA);
    T61ToWin1252(b, displayB);
    return CompareCollateWin1252(displayA, displayB);
}

int CCharset::CompareNoCase(std::string_view a, std::string_view b)
{
    return g_mode == t61 ? CompareNoCaseWin1252(a, b) : CompareNoCaseUnicode(a, b);
}

bool CCharset::StartsWithNoCase(const std::string& text, const std::string& typed)
{
    // A typed character may take several bytes in UTF-8, so its length is not tested; an empty one
    // matches nothing.
    if (g_mode == utf8)
        return !typed.empty() && StartsWithNoCaseUnicode(text, typed);
    // One byte a character; letters compare by their ASCII case only.
    return !text.empty() && typed.size() == 1 && AsciiUpper(text[0]) == AsciiUpper(typed[0]);
}
