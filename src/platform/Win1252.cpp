/*
 * Converts text between Windows-1252 and UTF-8 and compares Windows-1252 texts. The tables are
 * built at compile time: kHighControls feeds the byte-to-code-point table and is searched for the
 * way back, while kFold maps capitals to small letters for the comparisons. Decoding and encoding
 * meet in single code points, and whatever has no Windows-1252 byte ends as "?".
 */
#include "platform/Win1252.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace {

// Code points of the bytes 0x80 to 0x9F; the undefined ones stand for the
// C1 control of the same value so that every byte survives a round trip.
constexpr std::array<char32_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Outside 0x80 to 0x9F a byte equals its code point, so the table starts as the identity and only
// those 32 entries are replaced.
constexpr std::array<char32_t, 256> MakeTable()
{
    std::array<char32_t, 256> table {};
    for (unsigned i = 0; i < 256; ++i)
        table[i] = i;
    for (unsigned i = 0; i < 32; ++i)
        table[0x80 + i] = kHighControls[i];
    return table;
}

constexpr std::array<char32_t, 256> kTable = MakeTable();

// Three bytes are enough because no code point in kTable exceeds 0xFFFF. The euro sign 0x20AC
// becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Code points from 0x80 to 0x9F must go through the search, since those byte values mostly mean
// other characters: U+0081 is found and kept, but U+0080 is not in the table and gives "?".
char ByteOf(char32_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<char>(c);
    for (unsigned i = 0; i < 32; ++i) {
        if (kHighControls[i] == c)
            return static_cast<char>(0x80 + i);
    }
    return '?';
}

bool IsContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// Decodes one character at pos and advances past it. A malformed sequence
// yields U+FFFD and advances past its longest valid beginning (at least one
// byte), so each broken sequence stands for one character.
char32_t DecodeOne(std::string_view s, std::size_t& pos)
{
    // The caller must make sure that pos is inside s, as this byte is read unchecked.
    const unsigned char lead = static_cast<unsigned char>(s[pos++]);
    if (lead < 0x80)
        return lead;
    int length;
    char32_t c;
    // Limits for the second byte, narrowed after some leads: E0 and F0 would otherwise allow
    // overlong forms, ED surrogates, and F4 values above U+10FFFF.
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        c = lead & 0x0F;
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        c = lead & 0x07;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    } else {
        return 0xFFFD;
    }
    for (int i = 1; i < length; ++i) {
        if (pos >= s.size())
            return 0xFFFD;
        const unsigned char b = static_cast<unsigned char>(s[pos]);
        // The offending byte is not consumed, so it starts the next character: E2 82 41 gives
        // U+FFFD and then "A".
        if (i == 1 ? (b < low || b > high) : !IsContinuation(b))
            return 0xFFFD;
        c = (c << 6) | (b & 0x3F);
        ++pos;
    }
    return c;
}

} // namespace

std::string Win1252ToUtf8(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size());
    for (const char b : bytes)
        AppendUtf8(out, kTable[static_cast<unsigned char>(b)]);
    return out;
}

std::string Utf8ToWin1252(std::string_view utf8)
{
    std::string out;
    // Each decoded character uses at least one byte and yields exactly one, so the result never
    // outgrows this reserve.
    out.reserve(utf8.size());
    std::size_t pos = 0;
    while (pos < utf8.size())
        out += ByteOf(DecodeOne(utf8, pos));
    return out;
}

// ---------------------------------------------------------------- comparisons

namespace {

constexpr std::array<unsigned char, 256> MakeFold()
{
    std::array<unsigned char, 256> fold {};
    for (unsigned i = 0; i < 256; ++i)
        fold[i] = static_cast<unsigned char>(i);
    for (unsigned i = 'A'; i <= 'Z'; ++i)
        fold[i] = static_cast<unsigned char>(i + 0x20);
    // The range stops at 0xDE because 0xDF, the sharp s, has no single-byte capital and must stay
    // as it is.
    for (unsigned i = 0xC0; i <= 0xDE; ++i) {
        if (i != 0xD7) // the multiplication sign has no lower case
            fold[i] = static_cast<unsigned char>(i + 0x20);
    }
    fold[0x8A] = 0x9A; // S caron
    fold[0x8C] = 0x9C; // OE
    fold[0x8E] = 0x9E; // Z caron
    fold[0x9F] = 0xFF; // Y diaeresis
    return fold;
}

constexpr std::array<unsigned char, 256> kFold = MakeFold();

// Compares byte by byte after map, as unsigned values, so bytes from 0x80 up sort after ASCII.
// When one text begins the other, the shorter comes first.
template <class Map>
int CompareBytes(std::string_view a, std::string_view b, Map map)
{
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const int x = map(static_cast<unsigned char>(a[i]));
        const int y = map(static_cast<unsigned char>(b[i]));
        if (x != y)
            return x < y ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

} // namespace

int CompareNoCaseWin1252(std::string_view a, std::string_view b)
{
    return CompareBytes(a, b, [](unsigned char c) { return kFold[c]; });
}

// Case matters only as a tie-break: "a" comes before "B" by the folded bytes, while "abc" and
// "ABC" fold alike and the raw bytes then put "ABC" first.
int CompareCollateWin1252(std::string_view a, std::string_view b)
{
    if (a == b)
        return 0;
    const int folded = CompareNoCaseWin1252(a, b);
    if (folded != 0)
        return folded;
    return CompareBytes(a, b, [](unsigned char c) { return c; });
}
