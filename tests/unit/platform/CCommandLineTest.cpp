/*
 * Checks, from tables of inputs and expected results, how a program path, a parameter with "%"
 * placeholders and the selected values become a start command. The same kind of parameter is tried
 * twice: BuildCommandLine gives one string, BuildArguments a list in which a value stays inside
 * the field that holds its placeholder. Word picking, line splitting and the texts for start
 * errors are tested on their own. The calls need no object and no program is started, so the tests
 * share no state and can run in any order.
 */
#include "platform/CCommandLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Fields = std::vector<std::string>;

// A "%" with a digit picks one word, counted from 1; word 0 or a number past the last word gives
// an empty text. In "%%1" the first "%" has no digit behind it, so the whole text goes in, and the
// second "%" is then read afresh with its 1 as the first word. An empty parameter leaves the path
// without a trailing blank, while "%0" keeps the blank, as the parameter itself is not empty.
TEST(CCommandLineTest, BuildsTheCommandLineFromTheParameterAndTheSelectedValues)
{
    const std::string app = "/usr/bin/mailer";
    const struct {
        const char* parameter;
        const char* values;
        const char* expected;
        bool bNamesValues;
    } cases[] = {
        // Without "%" the values are not part of the line (they go to the clipboard).
        {"", "ann@tekra.se", "/usr/bin/mailer", false},
        {"-v", "ann@tekra.se", "/usr/bin/mailer -v", false},
        {"-to %", "ann@tekra.se", "/usr/bin/mailer -to ann@tekra.se", true},
        {"-to %", "ann@tekra.se\r\nbob@tekra.se", "/usr/bin/mailer -to ann@tekra.se\r\nbob@tekra.se", true},
        {"%2", "John Smith", "/usr/bin/mailer Smith", true},
        {"%1", "J Smith", "/usr/bin/mailer J", true},
        {"%0", "John Smith", "/usr/bin/mailer ", true},
        {"%3", "John Smith", "/usr/bin/mailer ", true},
        {"%1-%2.", "John Smith", "/usr/bin/mailer John-Smith.", true},
        // Every digit counts, the last too; a second digit is text.
        {"%9", "a b c d e f g h i j", "/usr/bin/mailer i", true},
        {"%10", "a b c d e f g h i j", "/usr/bin/mailer a0", true},
        {"100%", "John Smith", "/usr/bin/mailer 100John Smith", true},
        // A "%" before anything but a digit takes the whole text; the
        // character after it stays.
        {"%x", "John", "/usr/bin/mailer Johnx", true},
        {"%%1", "John Smith", "/usr/bin/mailer John SmithJohn", true},
        {"-to %", "", "/usr/bin/mailer -to ", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.parameter) + " / " + c.values);
        EXPECT_EQ(CCommandLine::BuildCommandLine(app, c.parameter, c.values), c.expected);
        // The answer depends on the parameter alone: "%0" and "%3" count as naming values even
        // where they insert nothing.
        EXPECT_EQ(CCommandLine::NamesValues(c.parameter), c.bNamesValues);
    }
}

// The parameter as written is split first; a value then fills its field
// and only its field, whatever it holds.
TEST(CCommandLineTest, ValuesNeverSplitJoinOrQuoteArguments)
{
    // With "-to % -v" and an empty value, the split gives three fields first, and filling the
    // second leaves it empty but present, so "-v" is still the fourth argument after the path.
    // Were the value put in before the split, the blanks would run together and the empty argument
    // would be lost.
    const struct {
        const char* parameter;
        std::string values;
        Fields expected;
    } cases[] = {
        {"%", "a\tb", {"/usr/bin/mailer", "a\tb"}},
        {"%", "\t", {"/usr/bin/mailer", "\t"}},
        {"%", "say \"hi there\"", {"/usr/bin/mailer", "say \"hi there\""}},
        {"-to %", "  two  blanks ", {"/usr/bin/mailer", "-to", "  two  blanks "}},
        {"%", "\"", {"/usr/bin/mailer", "\""}},
        {"%", "back\\slash \\\"", {"/usr/bin/mailer", "back\\slash \\\""}},
        {"%", "--delete-all", {"/usr/bin/mailer", "--delete-all"}},
        {"-to % -v", "", {"/usr/bin/mailer", "-to", "", "-v"}},
        {"%", "ann@tekra.se\r\nbob@tekra.se", {"/usr/bin/mailer", "ann@tekra.se\r\nbob@tekra.se"}},
        // The words of %1..%9 are taken from the values as they are.
        {"%2 %1", "\"John Smith\"", {"/usr/bin/mailer", "Smith\"", "\"John"}},
        {"%1", "-rf\t/ x", {"/usr/bin/mailer", "-rf\t/"}},
        {"%1-%2", "a b", {"/usr/bin/mailer", "a-b"}},
        // The parameter's own quotes still group its words.
        {"\"-s %\" \"%2 and %1\"", "x y", {"/usr/bin/mailer", "-s x y", "y and x"}},
        {"-v  --to", "ignored", {"/usr/bin/mailer", "-v", "--to"}},
        {"", "ignored", {"/usr/bin/mailer"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.parameter) + " / " + c.values);
        // The path is an argument of its own and comes first, so an empty parameter still gives a
        // list of one.
        EXPECT_EQ(CCommandLine::BuildArguments("/usr/bin/mailer", c.parameter, c.values), c.expected);
    }
}

// A run of blanks separates once and leading blanks are skipped, so word 3 of "  lead   and trail
// " is "trail". Tabs and line ends belong to the word they stand in. Here n is a number and not a
// digit: 10 gives the tenth word, whereas "%10" in a parameter means word 1 followed by "0".
TEST(CCommandLineTest, PicksWordsSeparatedOnlyByBlanks)
{
    const struct {
        const char* text;
        int n;
        const char* expected;
    } cases[] = {
        {"John Smith", 1, "John"},
        {"John Smith", 2, "Smith"},
        {"John Smith", 3, ""},
        {"John Smith", 0, ""},
        {"  lead   and trail  ", 1, "lead"},
        {"  lead   and trail  ", 3, "trail"},
        {"  lead   and trail  ", 4, ""},
        {"tab\tinside word", 1, "tab\tinside"},
        {"first line\r\nsecond line", 2, "line\r\nsecond"},
        {"x", 1, "x"},
        {"a b c", 2, "b"},
        {"w1 w2 w3 w4 w5 w6 w7 w8 w9 w10", 9, "w9"},
        {"w1 w2 w3 w4 w5 w6 w7 w8 w9 w10", 10, "w10"},
        {"", 1, ""},
        {"   ", 1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " #" + std::to_string(c.n));
        EXPECT_EQ(CCommandLine::PickWord(c.text, c.n), c.expected);
    }
}

// Quotes are dropped and only switch grouping on and off, so a quoted run joins the text it
// touches: x"a b"y is one argument. An empty pair still makes an argument, and an unclosed quote
// runs to the end of the line. A backslash escapes nothing: in \" a\b it stays, the quote opens a
// run, and the blank after it becomes part of the argument.
TEST(CCommandLineTest, SplitsAtBlanksAndTabsAndGroupsQuotedRuns)
{
    const struct {
        const char* line;
        Fields expected;
    } cases[] = {
        {"prog", {"prog"}},
        {"  prog   a\tb \t c  ", {"prog", "a", "b", "c"}},
        {"prog \"two words\" c", {"prog", "two words", "c"}},
        {"prog x\"a b\"y", {"prog", "xa by"}},
        {"prog \"\" end", {"prog", "", "end"}},
        {"prog \"runs to the end", {"prog", "runs to the end"}},
        {"prog a\r\nb", {"prog", "a\r\nb"}},
        // A shell's characters are plain text.
        {"prog $(touch x) ; | * `id` > out && $HOME ~ 'q r' \\\" a\\b",
         {"prog", "$(touch", "x)", ";", "|", "*", "`id`", ">", "out", "&&", "$HOME", "~", "'q", "r'", "\\ a\\b"}},
        {"", {}},
        {" \t ", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(CCommandLine::SplitCommandLine(c.line), c.expected);
    }
}

// The texts are compared letter for letter, so a change to one needs the same change here. A code
// that has no text comes back as its decimal number, as 7 and 40 do. Codes 2, 3, 5 and 11 are
// those the program start tests expect for failed starts.
TEST(CCommandLineTest, NamesEveryStartFailure)
{
    const struct {
        int code;
        const char* text;
    } cases[] = {
        {0, "System was out of memory, executabe file corrupt, or relcations invalid"},
        {2, "File was not found."},
        {3, "Path was not found."},
        {5, "Attempt was made to dynamically link to a task, or there was a sharing or network-protection error"},
        {8, "There was insufficient memory to start the application."},
        {11, "Executable file was invalid. Not a Windows app or thera was an error in the .exe"},
        {12, "Application was designed for a differnet operating system"},
        {13, "Application was designed for MS-DOS 4.0"},
        {14, "Type of executable file was unknown"},
        {16, "Attemp was made to load a second instance of an file containing multiple data segments."},
        {20, "DLL file was invalid. One of the DLLs required to run this application was corrupt."},
        {21, "Application requires Microsoft Windows 32-bit extentions."},
        {7, "7"},
        {1, "1"},
        {31, "31"},
        {40, "40"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(CCommandLine::ExecErrorText(c.code), c.text);
    }
}

}  // namespace
