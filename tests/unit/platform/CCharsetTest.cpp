/*
 * Pins down how text moves between the directory's form, the display's and UTF-8, in a mode that
 * is either T.61 or UTF-8. Calls that take no mode work in the current one, so their tests first
 * hold a CScopedCharset; calls that name their modes as arguments run without it. The later tests
 * cover comparison: collation, case folding, directory text compared without converting it, and
 * type-ahead matching.
 */
#include "support/CScopedCharset.h"

#include "platform/CCharset.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Only the direction of a comparison is tested, not its size: -7 and -1 both become -1.
int Sign(int value)
{
    return value < 0 ? -1 : value > 0 ? 1 : 0;
}

} // namespace

TEST(CCharset, ModesAreNamedAsTheSettingsFileWritesThem)
{
    const struct {
        const char* name;
        bool bKnown;
        CCharset::Mode mode;
    } cases[] = {
        {"UTF-8", true, CCharset::utf8}, {"utf-8", true, CCharset::utf8}, {"T.61", true, CCharset::t61},
        {"t.61", true, CCharset::t61},   {"", false, CCharset::utf8},     {"latin1", false, CCharset::utf8},
        {"UTF8", false, CCharset::utf8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting from utf8, the t61 rows pass only if the call writes its argument, and the
        // unknown names must end with utf8 still in it.
        CCharset::Mode mode = CCharset::utf8;
        EXPECT_EQ(CCharset::ModeOfName(c.name, mode), c.bKnown);
        EXPECT_EQ(mode, c.mode);
    }
    EXPECT_STREQ(CCharset::NameOf(CCharset::t61), "T.61");
    EXPECT_STREQ(CCharset::NameOf(CCharset::utf8), "UTF-8");
}

// With UTF-8 the directory's text is the display text and the window's.
TEST(CCharset, Utf8TextTravelsUnchanged)
{
    const CScopedCharset charset(CCharset::utf8);
    for (const std::string text : {"Анна Петрова", "Νίκος Παπαδόπουλος", "山田太郎", "Göran Öberg", "plain"}) {
        EXPECT_EQ(CCharset::DirectoryToDisplay(text), text);
        EXPECT_EQ(CCharset::DisplayToDirectory(text), text);
        EXPECT_EQ(CCharset::DisplayToUtf8(text), text);
        EXPECT_EQ(CCharset::Utf8ToDisplay(text), text);
        EXPECT_EQ(CCharset::DirectoryToUtf8(text), text);
    }
    EXPECT_EQ(CCharset::DocumentSchema(), 2);
}

TEST(CCharset, T61TextGoesThroughItsTables)
{
    const CScopedCharset charset(CCharset::t61);
    // T.61 puts the accent byte before its letter: C8 is the diaeresis, so the two bytes C8 and
    // "o" become the single Windows-1252 byte F6, and the way back splits them again.
    EXPECT_EQ(CCharset::DirectoryToDisplay("G\xC8oran"), "G\xF6ran");
    EXPECT_EQ(CCharset::DisplayToDirectory("G\xF6ran"), "G\xC8oran");
    EXPECT_EQ(CCharset::DisplayToUtf8("G\xF6ran"), "Göran");
    // Windows-1252 has no Ж, so its two UTF-8 bytes become a single question mark.
    EXPECT_EQ(CCharset::Utf8ToDisplay("Göran Ж"), "G\xF6ran ?");
    EXPECT_EQ(CCharset::DirectoryToUtf8("G\xC8oran"), "Göran");
    EXPECT_EQ(CCharset::DocumentSchema(), 1);
}

TEST(CCharset, DocumentSchemasNameTheirModes)
{
    // The mode differs from the expected one before both successful calls, so neither check can
    // pass unless the call writes it.
    CCharset::Mode mode = CCharset::utf8;
    EXPECT_TRUE(CCharset::ModeOfDocumentSchema(1, mode));
    EXPECT_EQ(mode, CCharset::t61);
    EXPECT_TRUE(CCharset::ModeOfDocumentSchema(2, mode));
    EXPECT_EQ(mode, CCharset::utf8);
    // Numbers on either side of the known pair and the largest 16-bit value are refused; what mode
    // holds afterwards is not checked.
    for (const std::uint16_t schema : {0, 3, 0xFFFF})
        EXPECT_FALSE(CCharset::ModeOfDocumentSchema(schema, mode)) << schema;
}

// Text of one mode as the other holds it: lossless towards UTF-8, "?" only
// for what T.61 and Windows-1252 cannot hold.
TEST(CCharset, ConvertsTextBetweenTheModes)
{
    // Literals are split where the next letter is a hex digit: in one piece, "\xD6berg" would take
    // the b and e into the escape.
    const struct {
        const char* what;
        std::string directoryT61;
        std::string displayWin1252;
        std::string utf8;
        std::string directoryBack; // the UTF-8 text in T.61
    } cases[] = {
        {"ascii", "Berg", "Berg", "Berg", "Berg"},
        {"diaeresis", "\xC8O" "berg", "\xD6" "berg", "Öberg", "\xC8O" "berg"},
        {"ring and acute", "\xCA" "Asa \xC2" "E", "\xC5sa \xC9", "Åsa É", "\xCA" "Asa \xC2" "E"},
        {"sharp s", "Stra\xFB" "e", "Stra\xDF" "e", "Straße", "Stra\xFB" "e"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Both modes are passed in, so the result must not depend on the current one. The display
        // form that goes with T.61 is Windows-1252.
        EXPECT_EQ(CCharset::ConvertDirectoryText(c.directoryT61, CCharset::t61, CCharset::utf8), c.utf8);
        EXPECT_EQ(CCharset::ConvertDirectoryText(c.utf8, CCharset::utf8, CCharset::t61), c.directoryBack);
        EXPECT_EQ(CCharset::ConvertDisplayText(c.displayWin1252, CCharset::t61, CCharset::utf8), c.utf8);
        EXPECT_EQ(CCharset::ConvertDisplayText(c.utf8, CCharset::utf8, CCharset::t61), c.displayWin1252);
    }
    // One mark stands for one character, not one byte: four Cyrillic letters of 8 bytes give four
    // marks, two Han characters of 6 bytes give two, and the space stays.
    EXPECT_EQ(CCharset::ConvertDirectoryText("Анна 山田", CCharset::utf8, CCharset::t61), "???? ??");
    EXPECT_EQ(CCharset::ConvertDisplayText("Νίκος", CCharset::utf8, CCharset::t61), "?????");
    // With the same mode on both sides the bytes come back as they were, accent byte included.
    EXPECT_EQ(CCharset::ConvertDirectoryText("\xC8O", CCharset::t61, CCharset::t61), "\xC8O");
}

// Names sort by letters in every script (the root order here), not by
// their bytes: É among the E's, Latin before Greek before Cyrillic before Han.
TEST(CCharset, Utf8CollationOrdersByLettersAndTellsCaseApart)
{
    const CScopedCharset charset(CCharset::utf8);
    // The list is strictly ascending, so the indexes give the expected sign for each pair, both
    // ways round and against itself. Accents weigh less than letters: "Émile Zola" precedes "Erik
    // Ek" because m comes before r. Case decides last, lower case first.
    const std::vector<std::string> ordered = {"anna",      "Anna",         "Ek",     "Émile Zola", "Erik Ek",
                                              "Νίκος",     "Анна Петрова", "Петров", "山田太郎"};
    for (std::size_t i = 0; i < ordered.size(); ++i) {
        for (std::size_t j = 0; j < ordered.size(); ++j) {
            const int expected = i < j ? -1 : i > j ? 1 : 0;
            EXPECT_EQ(Sign(CCharset::CompareCollate(ordered[i], ordered[j])), expected)
                << ordered[i] << " / " << ordered[j];
        }
    }
    // Canonically equal spellings are still different texts: the set keeps both.
    EXPECT_NE(CCharset::CompareCollate("\xC3\xA9", "e\xCC\x81"), 0);
    // One spelling is é as a single code point, the other an e with a combining acute. Swapping
    // them must flip the sign, or a sorted container could not rely on the order.
    EXPECT_EQ(Sign(CCharset::CompareCollate("\xC3\xA9", "e\xCC\x81")),
              -Sign(CCharset::CompareCollate("e\xCC\x81", "\xC3\xA9")));
}

TEST(CCharset, Utf8NoCaseFoldsEveryScript)
{
    const CScopedCharset charset(CCharset::utf8);
    // Folding may change the length, as ß equals SS, but accents still count. The punctuation rows
    // fit a comparison in lower case: "_" (5F) lies before "x" (78) though after "X" (58). A text
    // that is the beginning of another sorts first.
    const struct {
        const char* a;
        const char* b;
        int sign;
    } cases[] = {
        {"ПЕТРОВА", "петрова", 0}, {"ΣΟΦΙΑ", "σοφια", 0},    {"STRASSE", "straße", 0},
        {"ÖBERG", "öberg", 0},     {"Émile", "emile", 1},    {"objectClass", "OBJECTCLASS", 0},
        {"a", "b", -1},            {"山田", "山田太郎", -1},   {"[", "A", -1},
        {"_x", "Xy", -1},          {"abc", "ABCD", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        EXPECT_EQ(Sign(CCharset::CompareNoCase(c.a, c.b)), c.sign);
        EXPECT_EQ(Sign(CCharset::CompareNoCase(c.b, c.a)), -c.sign);
    }
}

// Names compare by their display texts; the comparison builds none, so it
// is checked against the display texts built.
class DirectoryCollate : public ::testing::TestWithParam<CCharset::Mode> {};

TEST_P(DirectoryCollate, OrdersAsTheDisplayTexts)
{
    const CScopedCharset charset(GetParam());
    // Some texts end in an accent byte with no letter after it, and some are not valid UTF-8, yet
    // both ways of comparing must agree on them in either mode. The explicit length 3 keeps the
    // bytes after the NUL, where "a\0b" and "a\0c" differ.
    const std::vector<std::string> texts = {
        "Anna", "anna", "\xC8O", "\xC8Oberg", "\xC2" "e", "E\xC2", "\xA0", "?", "A\xC8", std::string("a\0b", 3),
        std::string("a\0c", 3), "a", "\xE1", "Émile", "Ek", "", "\xC8" "A\xC8o",
    };
    for (const std::string& a : texts) {
        for (const std::string& b : texts) {
            EXPECT_EQ(Sign(CCharset::CompareDirectoryCollate(a, b)),
                      Sign(CCharset::CompareCollate(CCharset::DirectoryToDisplay(a), CCharset::DirectoryToDisplay(b))))
                << a << " / " << b;
        }
    }
}

// Runs the pairwise check once in each mode.
INSTANTIATE_TEST_SUITE_P(Modes, DirectoryCollate, ::testing::Values(CCharset::t61, CCharset::utf8));

TEST(CCharset, TypeAheadMatchesTheFirstCharacterIgnoringCase)
{
    // Only case is ignored, not accents: "e" does not find "Émile". In T.61 mode the Windows-1252
    // pair C9 and E9 (É and é) does not match either, though "A" finds "abc". An empty text or
    // nothing typed is no match.
    const struct {
        CCharset::Mode mode;
        const char* text;
        const char* typed;
        bool bMatch;
    } cases[] = {
        {CCharset::utf8, "Анна Петрова", "а", true},  {CCharset::utf8, "Νίκος", "ν", true},
        {CCharset::utf8, "Émile", "é", true},         {CCharset::utf8, "Émile", "e", false},
        {CCharset::utf8, "山田太郎", "山", true},     {CCharset::utf8, "", "a", false},
        {CCharset::utf8, "abc", "", false},           {CCharset::t61, "abc", "A", true},
        {CCharset::t61, "\xC9mile", "\xE9", false},   {CCharset::t61, "", "a", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + c.typed);
        // Built inside the loop because the rows differ in mode.
        const CScopedCharset charset(c.mode);
        EXPECT_EQ(CCharset::StartsWithNoCase(c.text, c.typed), c.bMatch);
    }
}
