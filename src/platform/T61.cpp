#include "platform/T61.h"

#include <algorithm>
#include <cstring>

namespace {

// A Windows letter from 0xC0 to 0xFF written as a T.61 non-spacing mark and
// its ASCII base letter; a zero mark means the byte has no such pair.
struct Accented {
    unsigned char mark;
    char base;
};

constexpr unsigned char kGrave = 0xC1;
constexpr unsigned char kAcute = 0xC2;
constexpr unsigned char kCircumflex = 0xC3;
constexpr unsigned char kTilde = 0xC4;
constexpr unsigned char kDiaeresis = 0xC8;
constexpr unsigned char kRing = 0xCA;
constexpr unsigned char kCedilla = 0xCB;
constexpr unsigned char kDoubleAcute = 0xCD;

constexpr Accented kAccented[64] = {
    {kGrave, 'A'},      {kAcute, 'A'},      {kCircumflex, 'A'}, {kTilde, 'A'},      // C0-C3
    {kDiaeresis, 'A'},  {kRing, 'A'},       {0, 0},             {kCedilla, 'C'},    // C4-C7
    {kGrave, 'E'},      {kAcute, 'E'},      {kCircumflex, 'E'}, {kDiaeresis, 'E'},  // C8-CB
    {kGrave, 'I'},      {kAcute, 'I'},      {kCircumflex, 'I'}, {kDiaeresis, 'I'},  // CC-CF
    {0, 0},             {kTilde, 'N'},      {kGrave, 'O'},      {kAcute, 'O'},      // D0-D3
    {kCircumflex, 'O'}, {kTilde, 'O'},      {kDiaeresis, 'O'},  {0, 0},             // D4-D7
    {0, 0},             {kGrave, 'U'},      {kAcute, 'U'},      {kCircumflex, 'U'}, // D8-DB
    {kDiaeresis, 'U'},  {kAcute, 'Y'},      {0, 0},             {0, 0},             // DC-DF
    {kGrave, 'a'},      {kAcute, 'a'},      {kCircumflex, 'a'}, {kTilde, 'a'},      // E0-E3
    {kDiaeresis, 'a'},  {kRing, 'a'},       {0, 0},             {kCedilla, 'c'},    // E4-E7
    {kGrave, 'e'},      {kAcute, 'e'},      {kCircumflex, 'e'}, {kDiaeresis, 'e'},  // E8-EB
    {kGrave, 'i'},      {kAcute, 'i'},      {kCircumflex, 'i'}, {kDiaeresis, 'i'},  // EC-EF
    {0, 0},             {kTilde, 'n'},      {kGrave, 'o'},      {kAcute, 'o'},      // F0-F3
    {kCircumflex, 'o'}, {kTilde, 'o'},      {kDiaeresis, 'o'},  {0, 0},             // F4-F7
    {0, 0},             {kGrave, 'u'},      {kAcute, 'u'},      {kCircumflex, 'u'}, // F8-FB
    {kDiaeresis, 'u'},  {kAcute, 'y'},      {0, 0},             {kDiaeresis, 'y'},  // FC-FF
};

struct ByteMap {
    unsigned char from;
    unsigned char to;
};

// Windows bytes from 0x7F upward with a single T.61 code.
constexpr ByteMap kAnsiSingles[] = {
    {0x8C, 0xEA}, {0x91, 0xB9}, {0x92, 0xA9}, {0x93, 0xBA}, {0x94, 0xAA}, {0x99, 0xD4},
    {0x9C, 0xFA}, {0xA9, 0xD3}, {0xAA, 0xE3}, {0xAE, 0xD2}, {0xB9, 0xD1}, {0xBA, 0xEB},
    {0xC6, 0xE1}, {0xD8, 0xE9}, {0xDE, 0xF9}, {0xDF, 0xFB}, {0xE6, 0xF1}, {0xF0, 0xF2},
    {0xF8, 0xF9},
};

// Windows bytes from 0x7F to 0xBF that T.61 has at the same code.
constexpr unsigned char kAnsiKept[] = {
    0xA1, 0xA2, 0xA3, 0xA5, 0xA7, 0xB1, 0xB2, 0xB3, 0xB5, 0xB6, 0xB7, 0xBB, 0xBC, 0xBD, 0xBE, 0xBF,
};

// T.61 single codes from 0xA1 upward that differ in Windows.
constexpr ByteMap kT61Singles[] = {
    {0xA4, '$'},  {0xA6, '#'},  {0xA9, 0x92}, {0xAA, 0x94}, {0xB9, 0x91}, {0xBA, 0x93},
    {0xD1, 0xB9}, {0xD2, 0xAE}, {0xD3, 0xA9}, {0xD4, 0x99}, {0xE1, 0xC6}, {0xE3, 0xAA},
    {0xE9, 0xD8}, {0xEA, 0x8C}, {0xEB, 0xBA}, {0xF1, 0xE6}, {0xF2, 0xF0}, {0xF9, 0xF8},
    {0xFA, 0x9C}, {0xFB, 0xDF}, {0xFE, 0xFE},
};

// T.61 codes from 0xA1 to 0xBF without a Windows character.
constexpr unsigned char kT61Unmapped[] = {0xA8, 0xAC, 0xAD, 0xAE, 0xAF, 0xB0, 0xB4, 0xB8};

template <std::size_t N>
bool FindSingle(const ByteMap (&map)[N], unsigned char from, unsigned char& to)
{
    for (const ByteMap& entry : map) {
        if (entry.from == from) {
            to = entry.to;
            return true;
        }
    }
    return false;
}

template <std::size_t N>
bool Contains(const unsigned char (&bytes)[N], unsigned char value)
{
    for (unsigned char b : bytes) {
        if (b == value)
            return true;
    }
    return false;
}

// The Windows letter that carries mark over base, or "?".
char CombineMark(unsigned char mark, char base)
{
    if (mark == kDoubleAcute)
        mark = kDiaeresis;
    for (int i = 0; i < 64; ++i) {
        if (kAccented[i].mark == mark && kAccented[i].base == base)
            return static_cast<char>(0xC0 + i);
    }
    return '?';
}

// The Windows character of the T.61 character at text[i] (a non-spacing
// mark belongs to the letter after it); i moves to its last byte. False,
// with out "?", when Windows has none.
bool T61Char(std::string_view text, std::size_t& i, char& out)
{
    const auto byte = static_cast<unsigned char>(text[i]);
    unsigned char single = 0;
    out = '?';
    if (byte <= 0x7E)
        out = text[i];
    else if (byte <= 0xA0)
        return false;
    else if (byte >= 0xC0 && byte <= 0xCF) {
        if (i + 1 >= text.size())
            return false;
        out = CombineMark(byte, text[++i]);
        return out != '?';
    } else if (FindSingle(kT61Singles, byte, single))
        out = static_cast<char>(single);
    else if (byte <= 0xBF && !Contains(kT61Unmapped, byte))
        out = text[i];
    else
        return false;
    return true;
}

// The source up to its first zero byte.
std::string UpToZero(const std::string& source)
{
    return std::string(source.c_str(), std::strlen(source.c_str()));
}

} // namespace

std::string Win1252ToT61(const std::string& source)
{
    const std::string text = UpToZero(source);
    std::string result;
    result.reserve(text.size() * 2 + 2);
    for (char ch : text) {
        const auto byte = static_cast<unsigned char>(ch);
        unsigned char single = 0;
        if (byte <= 0x7E)
            result += ch;
        else if (FindSingle(kAnsiSingles, byte, single))
            result += static_cast<char>(single);
        else if (byte <= 0xBF)
            result += Contains(kAnsiKept, byte) ? ch : '?';
        else if (kAccented[byte - 0xC0].mark != 0) {
            result += static_cast<char>(kAccented[byte - 0xC0].mark);
            result += kAccented[byte - 0xC0].base;
        } else
            result += '?';
    }
    return result;
}

std::string T61ToWin1252(const std::string& source)
{
    std::string result;
    result.reserve(std::strlen(source.c_str()) + 1);
    T61ToWin1252(std::string_view(source), result);
    return result;
}

void T61ToWin1252(std::string_view source, std::string& result)
{
    const std::string_view text = source.substr(0, std::min(source.size(), source.find('\0')));
    result.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        char ch = '?';
        T61Char(text, i, ch);
        result += ch;
    }
}

bool IsT61Text(std::string_view source)
{
    for (std::size_t i = 0; i < source.size(); ++i) {
        char ch = '?';
        if (source[i] == '\0' || !T61Char(source, i, ch))
            return false;
    }
    return true;
}
