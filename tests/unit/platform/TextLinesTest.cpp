/*
 * Checks how SplitLines cuts text at line feeds, dropping a carriage return just before one or at
 * the end of the text.
 */
#include "platform/TextLines.h"

#include <gtest/gtest.h>

namespace {

TEST(TextLines, SplitLinesDropsOnlyTheLineEnds)
{
    using Lines = std::vector<std::string>;
    const struct {
        const char* what;
        const char* text;
        // An empty list means no lines at all, whereas a list holding "" means one empty line, as
        // "\r\n" gives.
        Lines lines;
    } cases[] = {
        {"empty text", "", {}},
        {"last line without line end", "a\nb", {"a", "b"}},
        {"final line feed adds no line", "a\n", {"a"}},
        {"empty lines kept", "\n\na\n", {"", "", "a"}},
        {"carriage return and line feed", "a\r\nb\r\n", {"a", "b"}},
        {"carriage return at the very end", "a\r", {"a"}},
        {"carriage return inside a line kept", "a\rb\n", {"a\rb"}},
        {"a carriage return alone is an empty line", "\r\n", {""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(SplitLines(c.text), c.lines);
    }
}

} // namespace
