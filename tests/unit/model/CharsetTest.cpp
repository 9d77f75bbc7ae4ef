/*
 * Checks the conversion between Windows text and T.61 in both directions, byte by byte and for
 * chosen strings. Expected results come from tables kept here, in which an accented letter is one
 * Windows byte but two T.61 bytes, the mark before the base letter. One mark table serves the
 * encoding, decoding and round-trip tests. Each test creates a CScopedCharset before converting,
 * since the functions take no charset argument.
 */
#include "Hex.h"
#include "support/CScopedCharset.h"

#include "model/Charset.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>

namespace {

std::string Byte(int value)
{
    return std::string(1, static_cast<char>(value));
}

// One diacritical mark: the Windows letters that carry it and their base letters.
struct MarkRow {
    int mark;
    const char* windows;
    const char* bases;
};

// The strings in a row run in parallel: for 0xC8, index 9 holds FC and u, so FC corresponds to C8
// 75.
const MarkRow kMarks[] = {
    {0xC1, "\xC0\xC8\xCC\xD2\xD9\xE0\xE8\xEC\xF2\xF9", "AEIOUaeiou"},
    {0xC2, "\xC1\xC9\xCD\xD3\xDA\xDD\xE1\xE9\xED\xF3\xFA\xFD", "AEIOUYaeiouy"},
    {0xC3, "\xC2\xCA\xCE\xD4\xDB\xE2\xEA\xEE\xF4\xFB", "AEIOUaeiou"},
    {0xC4, "\xC3\xD1\xD5\xE3\xF1\xF5", "ANOano"},
    {0xC8, "\xC4\xCB\xCF\xD6\xDC\xE4\xEB\xEF\xF6\xFC\xFF", "AEIOUaeiouy"},
    {0xCA, "\xC5\xE5", "Aa"},
    {0xCB, "\xC7\xE7", "Cc"},
};

// Windows to T.61 for every byte from 1 to 255, built from the conversion's tables.
std::map<int, std::string> ExpectedAnsiToT61()
{
    // Defaults come first and exceptions overwrite them, so the order matters: FC starts as a
    // question mark and the mark loop replaces it with C8 75.
    std::map<int, std::string> expected;
    for (int b = 1; b <= 0x7E; ++b)
        expected[b] = Byte(b);
    for (int b = 0x7F; b <= 0xFF; ++b)
        expected[b] = "?";
    for (int b : {0xA1, 0xA2, 0xA3, 0xA5, 0xA7, 0xB1, 0xB2, 0xB3, 0xB5, 0xB6, 0xB7, 0xBB, 0xBC, 0xBD, 0xBE,
                  0xBF})
        expected[b] = Byte(b);
    const std::pair<int, int> singles[] = {
        {0x8C, 0xEA}, {0x91, 0xB9}, {0x92, 0xA9}, {0x93, 0xBA}, {0x94, 0xAA}, {0x99, 0xD4}, {0x9C, 0xFA},
        {0xA9, 0xD3}, {0xAA, 0xE3}, {0xAE, 0xD2}, {0xB9, 0xD1}, {0xBA, 0xEB}, {0xC6, 0xE1}, {0xD8, 0xE9},
        {0xDE, 0xF9}, {0xDF, 0xFB}, {0xE6, 0xF1}, {0xF0, 0xF2}, {0xF8, 0xF9},
    };
    for (const auto& [windows, t61] : singles)
        expected[windows] = Byte(t61);
    for (const MarkRow& row : kMarks) {
        // The cast to unsigned char below keeps the key between 128 and 255; where char is signed
        // it would otherwise be negative.
        for (std::size_t i = 0; row.windows[i] != 0; ++i)
            expected[static_cast<unsigned char>(row.windows[i])] = Byte(row.mark) + row.bases[i];
    }
    return expected;
}

// T.61 to Windows for every byte from 1 to 255 that is not a mark.
std::map<int, std::string> ExpectedT61ToAnsi()
{
    // C0 to CF are left out because a mark's result depends on the byte after it.
    std::map<int, std::string> expected;
    for (int b = 1; b <= 0x7E; ++b)
        expected[b] = Byte(b);
    for (int b = 0x7F; b <= 0xA0; ++b)
        expected[b] = "?";
    for (int b = 0xA1; b <= 0xBF; ++b)
        expected[b] = Byte(b);
    for (int b : {0xA8, 0xAC, 0xAD, 0xAE, 0xAF, 0xB0, 0xB4, 0xB8})
        expected[b] = "?";
    for (int b = 0xD0; b <= 0xFF; ++b)
        expected[b] = "?";
    // Applied last to override the ranges above: A4 was set to itself and now becomes a dollar
    // sign.
    const std::pair<int, int> singles[] = {
        {0xA4, '$'},  {0xA6, '#'},  {0xA9, 0x92}, {0xAA, 0x94}, {0xB9, 0x91}, {0xBA, 0x93}, {0xD1, 0xB9},
        {0xD2, 0xAE}, {0xD3, 0xA9}, {0xD4, 0x99}, {0xE1, 0xC6}, {0xE3, 0xAA}, {0xE9, 0xD8}, {0xEA, 0x8C},
        {0xEB, 0xBA}, {0xF1, 0xE6}, {0xF2, 0xF0}, {0xF9, 0xF8}, {0xFA, 0x9C}, {0xFB, 0xDF}, {0xFE, 0xFE},
    };
    for (const auto& [t61, windows] : singles)
        expected[t61] = Byte(windows);
    return expected;
}

// What a mark followed by base gives in Windows.
std::string ExpectedMark(int mark, int base)
{
    // 0xCD has no row of its own and borrows that of 0xC8, so CD 6F gives F6 just as C8 6F does.
    const int looked = mark == 0xCD ? 0xC8 : mark;
    for (const MarkRow& row : kMarks) {
        if (row.mark != looked)
            continue;
        for (std::size_t i = 0; row.bases[i] != 0; ++i) {
            if (static_cast<unsigned char>(row.bases[i]) == base)
                return Byte(static_cast<unsigned char>(row.windows[i]));
        }
    }
    // Reached when the mark has no row or the base isn't in it, as with C8 before n.
    return "?";
}

TEST(CharsetTest, AnsiToT61ConvertsEveryByte)
{
    const CScopedCharset charset(CCharset::t61);
    for (const auto& [windows, t61] : ExpectedAnsiToT61())
        EXPECT_EQ(Hex(AnsiToT61(Byte(windows))), Hex(t61)) << "Windows byte " << Hex(Byte(windows));
}

TEST(CharsetTest, T61ToAnsiConvertsEverySingleByte)
{
    const CScopedCharset charset(CCharset::t61);
    for (const auto& [t61, windows] : ExpectedT61ToAnsi())
        EXPECT_EQ(Hex(T61ToAnsi(Byte(t61))), Hex(windows)) << "T.61 byte " << Hex(Byte(t61));
}

TEST(CharsetTest, T61ToAnsiCombinesEveryMarkWithEveryByte)
{
    const CScopedCharset charset(CCharset::t61);
    for (int mark = 0xC0; mark <= 0xCF; ++mark) {
        // Starts at 1 because a zero byte would end the text.
        for (int base = 1; base <= 0xFF; ++base) {
            // The byte after the mark is consumed with it; the text goes on after that.
            EXPECT_EQ(Hex(T61ToAnsi(Byte(mark) + Byte(base) + "z")), Hex(ExpectedMark(mark, base) + "z"))
                << "mark " << Hex(Byte(mark)) << " before " << Hex(Byte(base));
        }
    }
}

TEST(CharsetTest, EveryAccentedLetterSurvivesTheRoundTrip)
{
    const CScopedCharset charset(CCharset::t61);
    for (const MarkRow& row : kMarks) {
        for (std::size_t i = 0; row.windows[i] != 0; ++i) {
            const std::string letter(1, row.windows[i]);
            EXPECT_EQ(Hex(T61ToAnsi(AnsiToT61(letter))), Hex(letter));
        }
    }
}

// back is kept apart from windows because some conversions lose information: DE goes to F9, which
// returns as F8.
struct ConversionCase {
    const char* what;
    std::string windows;
    std::string t61;
    std::string back; // T61ToAnsi of t61
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ConversionCase.
void PrintTo(const ConversionCase& c, std::ostream* os)
{
    *os << c.what;
}

class CharsetCaseTest : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(CharsetCaseTest, ConvertsBothWays)
{
    const CScopedCharset charset(CCharset::t61);
    const ConversionCase& c = GetParam();
    EXPECT_EQ(Hex(AnsiToT61(c.windows)), Hex(c.t61));
    EXPECT_EQ(Hex(T61ToAnsi(c.t61)), Hex(c.back));
}

INSTANTIATE_TEST_SUITE_P(
    EdgeCases, CharsetCaseTest,
    ::testing::Values(
        ConversionCase{"ascii", "cn=Keldorn, o=Tekra ~!@#", "cn=Keldorn, o=Tekra ~!@#", "cn=Keldorn, o=Tekra ~!@#"},
        ConversionCase{"empty", "", "", ""},
        ConversionCase{"Mueller", "M\xFCller", "M\xC8uller", "M\xFCller"},
        ConversionCase{"U diaeresis", "\xDC", "\xC8U", "\xDC"},
        ConversionCase{"typographic quotes", "\x91\x92\x93\x94", "\xB9\xA9\xBA\xAA", "\x91\x92\x93\x94"},
        // Thorn shares its code with o slash, which is what comes back.
        ConversionCase{"capital thorn", "\xDE", "\xF9", "\xF8"},
        ConversionCase{"small thorn", "\xFE", "?", "?"},
        ConversionCase{"currency sign", "\xA4", "?", "?"},
        ConversionCase{"mixed", "\xC5sa \xE7" "a \xC6", "\xCA" "As" "a \xCB" "ca \xE1", "\xC5sa \xE7" "a \xC6"}),
    [](const auto& testInfo) {
        // Test names may hold only letters, digits and underscores, so "U diaeresis" becomes
        // U_diaeresis. Names of new cases must also stay unique.
        std::string name;
        for (const char* p = testInfo.param.what; *p != 0; ++p)
            name += (*p == ' ') ? '_' : *p;
        return name;
    });

TEST(CharsetTest, T61OnlyCodesComeBackAsWindowsSigns)
{
    const CScopedCharset charset(CCharset::t61);
    // The reverse doesn't hold: a Windows dollar sign stays 24 and doesn't become A4.
    EXPECT_EQ(T61ToAnsi("\xA4" "5 \xA6" "1"), "$5 #1");
    EXPECT_EQ(Hex(T61ToAnsi("\xFE")), "FE");
}

TEST(CharsetTest, MarkAtTheEndGivesQuestionMark)
{
    const CScopedCharset charset(CCharset::t61);
    // No base letter follows, so decoding must stop at the end of the text and keep the letters
    // before the mark.
    EXPECT_EQ(T61ToAnsi("Jos\xC2"), "Jos?");
    EXPECT_EQ(T61ToAnsi("\xC8"), "?");
}

TEST(CharsetTest, DoubleAcuteIsShownAsDiaeresis)
{
    const CScopedCharset charset(CCharset::t61);
    EXPECT_EQ(Hex(T61ToAnsi("Erd\xCDos")), Hex("Erd\xF6s"));
    EXPECT_EQ(Hex(T61ToAnsi("\xCDU")), "DC");
    EXPECT_EQ(T61ToAnsi("\xCDn"), "?");
}

TEST(CharsetTest, StopsAtTheFirstZeroByte)
{
    const CScopedCharset charset(CCharset::t61);
    // The explicit length is needed: built from the literal alone, the string would already end at
    // the zero.
    const std::string withZero("ab\0cd", 5);
    EXPECT_EQ(AnsiToT61(withZero), "ab");
    EXPECT_EQ(T61ToAnsi(withZero), "ab");
}

TEST(CharsetTest, SourceMayBeTheDestination)
{
    const CScopedCharset charset(CCharset::t61);
    std::string text = "M\xFCller \xC5";
    // The result is longer than its source, 10 bytes for 8, so writing straight over the source
    // would destroy bytes not yet read.
    AnsiToT61(text, text);
    EXPECT_EQ(Hex(text), Hex("M\xC8uller \xCA" "A"));
    T61ToAnsi(text, text);
    EXPECT_EQ(Hex(text), Hex("M\xFCller \xC5"));
}

} // namespace
