/*
 * Checks which bytes a CBatchLog writes to a stream as messages are added to, replaced in and
 * cleared from a CQuorDoc. Each case plays its steps on a new document with the log attached, then
 * compares the stream before and after a final flush, and again once the log is destroyed. The
 * expected texts hold the newest line back until another line or a flush comes, because it may
 * still be replaced.
 */
#include "batch/CBatchLog.h"
#include "doc/CQuorDoc.h"
#include "support/CScopedCharset.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// One change of the log, or a flush of the stream's writer.
struct SStep {
    enum { add, replace, clear, flush } kind;
    std::string text;
};

struct SLogCase {
    const char* name;
    CCharset::Mode mode;
    std::vector<SStep> steps;
    // What the stream holds after the steps and a final flush.
    std::string written;
    // What it held before that flush.
    std::string writtenBefore;
};

class BatchLog : public ::testing::TestWithParam<SLogCase> {};

// The stream's bytes so far.
std::string Contents(std::FILE* stream)
{
    // The position serves as the length, so the stream must stand at its end on entry.
    std::fflush(stream);
    const long end = std::ftell(stream);
    std::string bytes(static_cast<std::size_t>(end), '\0');
    std::rewind(stream);
    const std::size_t n = std::fread(bytes.data(), 1, bytes.size(), stream);
    bytes.resize(n);
    // Back to the end, so that the log's next write appends and the next call measures the full
    // length.
    std::fseek(stream, 0, SEEK_END);
    return bytes;
}

} // namespace

TEST_P(BatchLog, WritesEachLineOnceInItsFinalForm)
{
    const CScopedCharset charset(GetParam().mode);
    CQuorDoc doc;
    doc.OnNewDocument();
    std::FILE* stream = std::tmpfile();
    ASSERT_NE(stream, nullptr);
    {
        // Attached after OnNewDocument, so the greeting is already logged by then. The block ends
        // the log's life before the document's and the stream's.
        CBatchLog log(doc, stream);
        for (const SStep& step : GetParam().steps) {
            switch (step.kind) {
            case SStep::add:
                doc.AddMessage(step.text);
                break;
            case SStep::replace:
                doc.ReplaceLastMessage(step.text);
                break;
            case SStep::clear:
                doc.ClearMessages();
                break;
            case SStep::flush:
                log.Flush();
                break;
            }
        }
        // Contents flushes only the stdio buffer, not the log, so a line that the log still holds
        // is missing here.
        EXPECT_EQ(Contents(stream), GetParam().writtenBefore);
        log.Flush();
        EXPECT_EQ(Contents(stream), GetParam().written);
    }
    // Gone, the writer no longer observes the document.
    doc.AddMessage("after");
    // One message alone could be held back as the newest; the second would push it out if the log
    // still observed.
    doc.AddMessage("and more");
    EXPECT_EQ(Contents(stream), GetParam().written);
    std::fclose(stream);
}

// In the running count case, adding the count releases the Browsing line; both replacements then
// change the held line, so only "Added 3 entries, replaced 1 entries." follows at the flush. In
// the clear case "one" was released by "two", while "two" was still held and is dropped. In t61
// mode the byte F6 comes out as C3 B6, and 80 as E2 82 AC.
INSTANTIATE_TEST_SUITE_P(
    Cases, BatchLog,
    ::testing::Values(
        // The greeting that the new document logged is no line of the run.
        SLogCase{"newest_line_waits_for_the_next", CCharset::utf8,
                 {{SStep::add, "Connecting to the server: h"}, {SStep::add, "Binding to the server."}},
                 "Connecting to the server: h\nBinding to the server.\n", "Connecting to the server: h\n"},
        SLogCase{"running_count_written_once_as_it_ended", CCharset::utf8,
                 {{SStep::add, "Browsing: ou=Tekra"},
                  {SStep::add, "Added 1 entries."},
                  {SStep::replace, "Added 2 entries."},
                  {SStep::replace, "Added 3 entries, replaced 1 entries."}},
                 "Browsing: ou=Tekra\nAdded 3 entries, replaced 1 entries.\n", "Browsing: ou=Tekra\n"},
        SLogCase{"waiting_dots_written_once_when_the_next_line_comes", CCharset::utf8,
                 {{SStep::add, "Waiting for results."},
                  {SStep::replace, "Waiting for results.."},
                  {SStep::replace, "Waiting for results..."},
                  {SStep::add, "Search aborted."}},
                 "Waiting for results...\nSearch aborted.\n", "Waiting for results...\n"},
        SLogCase{"a_flush_writes_the_newest_line_once", CCharset::utf8,
                 {{SStep::add, "Found 2 matches."}, {SStep::flush, ""}, {SStep::add, "Search aborted."}},
                 "Found 2 matches.\nSearch aborted.\n", "Found 2 matches.\n"},
        SLogCase{"lines_written_before_a_clear_stay", CCharset::utf8,
                 {{SStep::add, "one"}, {SStep::add, "two"}, {SStep::clear, ""}, {SStep::add, "three"}},
                 "one\nthree\n", "one\n"},
        SLogCase{"display_text_as_utf8_in_either_mode", CCharset::t61,
                 {{SStep::add, "Searching for: \xF6" "berg"}, {SStep::add, "\x80 5"}},
                 "Searching for: \xC3\xB6" "berg\n\xE2\x82\xAC 5\n", "Searching for: \xC3\xB6" "berg\n"},
        SLogCase{"utf8_display_text_as_it_is", CCharset::utf8, {{SStep::add, "\xD0\x90\xD0\xBD\xD0\xBD\xD0\xB0"}},
                 "\xD0\x90\xD0\xBD\xD0\xBD\xD0\xB0\n", ""}),
    [](const ::testing::TestParamInfo<SLogCase>& testInfo) { return testInfo.param.name; });
