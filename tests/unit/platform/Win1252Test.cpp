/*
 * Checks the conversions between Windows-1252 and UTF-8 in both directions. Going to UTF-8 loses
 * nothing, but the way back puts question marks where a character has no byte or the input is
 * malformed.
 */
#include "platform/Win1252.h"

#include <gtest/gtest.h>

namespace {

TEST(Win1252, EveryByteSurvivesTheRoundTrip)
{
    for (int b = 0; b < 256; ++b) {
        SCOPED_TRACE(b);
        // The count constructor also makes a one-byte string for b = 0, which a C string would end
        // at.
        const std::string byte(1, static_cast<char>(b));
        const std::string utf8 = Win1252ToUtf8(byte);
        // Only ASCII stays one byte long in UTF-8; from 0x80 up a character needs at least two.
        EXPECT_EQ(utf8.size() == 1, b < 0x80);
        EXPECT_EQ(Utf8ToWin1252(utf8), byte);
    }
}

TEST(Win1252, BytesMapToTheirCharacters)
{
    const struct {
        unsigned char byte;
        const char* utf8;
    } cases[] = {
        {'A', "A"},
        {0x80, "\u20AC"},
        {0x81, "\u0081"},
        {0x82, "\u201A"},
        {0x8A, "\u0160"},
        {0x8D, "\u008D"},
        {0x8F, "\u008F"},
        {0x90, "\u0090"},
        {0x96, "\u2013"},
        {0x99, "\u2122"},
        {0x9D, "\u009D"},
        {0x9F, "\u0178"},
        {0xA0, "\u00A0"},
        {0xC5, "\u00C5"},
        {0xFF, "\u00FF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.byte));
        EXPECT_EQ(Win1252ToUtf8(std::string(1, static_cast<char>(c.byte))), c.utf8);
    }
    // The lengths are given because the text holds a null byte. The 12 bytes grow to 15: one more
    // for the o umlaut, two more for the euro sign.
    EXPECT_EQ(Win1252ToUtf8(std::string("G\xF6teborg \x80\0x", 12)), std::string("G\u00F6teborg \u20AC\0x", 15));
}

TEST(Win1252, CharactersWithoutAByteAndMalformedInputBecomeQuestionMarks)
{
    // A valid character without a byte gives one mark. In malformed input, a started sequence that
    // could still have been completed gives one mark as a whole, so E2 82 before "z" yields "?z",
    // but E0 80 AF yields three since 80 cannot follow E0.
    const struct {
        const char* what;
        std::string utf8;
        std::string bytes;
    } cases[] = {
        {"C1 control defined elsewhere", "\u0080\u009F", "??"},
        {"Cyrillic", "\u0416x", "?x"},
        {"outside the basic plane", "\U0001F600!", "?!"},
        {"stray continuation byte", "a\x80" "b", "a?b"},
        {"lone lead byte at the end", "a\xC3", "a?"},
        {"truncated three-byte sequence", "\xE2\x82z", "?z"},
        {"overlong slash", "\xC0\xAF", "??"},
        {"overlong three-byte form", "\xE0\x80\xAF", "???"},
        {"surrogate", "\xED\xA0\x80", "???"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", "????"},
        {"invalid lead bytes", "\xF8\xFF", "??"},
        {"lead byte before ASCII", "\xC3" "A", "?A"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Utf8ToWin1252(c.utf8), c.bytes);
    }
}

TEST(Win1252, ConvertsMixedText)
{
    // Characters of one, two and three UTF-8 bytes stand side by side, and each must shrink to a
    // single byte.
    EXPECT_EQ(Utf8ToWin1252("\u0152uvre \u201Cr\u00E9sum\u00E9\u201D \u2014 5\u20AC"),
              "\x8Cuvre \x93r\xE9sum\xE9\x94 \x97 5\x80");
    EXPECT_EQ(Utf8ToWin1252(""), "");
    EXPECT_EQ(Win1252ToUtf8(""), "");
}

} // namespace
