/*
 * Runs CPasswordFile::Read over a table of paths and checks either the password it stores or the
 * reason it gives for refusing. A case puts one object, or nothing, at a path in a fresh temporary
 * directory, calls Read once, and then checks the outcome its row expects. The name in the row
 * becomes part of the test name, so it has to be unique and made of letters, digits and
 * underscores.
 */
#include "batch/CPasswordFile.h"
#include "batch/CSecret.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace {

// The table below fills the members by position, so their order must not change alone. Kinds other
// than file ignore content and mode when the path is set up.
struct SFileCase {
    const char* name;
    // What stands at the path: a file of the content and mode, or else.
    enum { file, symlinkToPrivateFile, directory, fifo, missing } kind;
    std::string content;
    mode_t mode;
    bool bTaken;
    // The password taken, or a part of the reason for the refusal.
    std::string expected;
};

class PasswordFile : public ::testing::TestWithParam<SFileCase> {};

} // namespace

TEST_P(PasswordFile, TakesOnlyAPrivateRegularFile)
{
    const SFileCase& c = GetParam();
    const TempDir dir;
    const std::string path = dir / "password";
    switch (c.kind) {
    case SFileCase::file:
        TempDir::Write(path, c.content);
        // chmod is not filtered by the umask. With a umask of 022, a file created with 0620 would
        // lose the very group write bit its case is about.
        ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
        break;
    case SFileCase::symlinkToPrivateFile:
        TempDir::Write(dir / "target", "secret\n");
        // The target would be accepted by itself, so a refusal can only come from the link.
        ASSERT_EQ(::chmod((dir / "target").c_str(), 0600), 0);
        ASSERT_EQ(::symlink((dir / "target").c_str(), path.c_str()), 0);
        break;
    case SFileCase::directory:
        ASSERT_EQ(::mkdir(path.c_str(), 0700), 0);
        break;
    case SFileCase::fifo:
        ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
        break;
    case SFileCase::missing:
        break;
    }

    CSecret password;
    // Old text in the secret lets the refused cases prove that Read empties it rather than leaving
    // it untouched.
    password.Text() = "left from before";
    std::string reason;
    const bool bTaken = CPasswordFile::Read(path, password, reason);
    EXPECT_EQ(bTaken, c.bTaken) << reason;
    if (c.bTaken) {
        EXPECT_EQ(password.Get(), c.expected);
        return;
    }
    EXPECT_EQ(password.Get(), "");
    // The reason names the file, and never the password.
    EXPECT_EQ(reason.rfind("the password file " + path + " ", 0), 0u) << reason;
    EXPECT_NE(reason.find(c.expected), std::string::npos) << reason;
    // An empty string is found at position 0 of every string, so the check below would fail for
    // cases without content.
    if (!c.content.empty()) {
        EXPECT_EQ(reason.find(c.content), std::string::npos) << reason;
    }
}

// 0620 gives the group only the write bit (2) and is taken, while 0640, 0604 and 0644 each set a
// read bit (4) for the group or others. The 4097 bytes are one more than the limit named in the
// reason.
INSTANTIATE_TEST_SUITE_P(
    Files, PasswordFile,
    ::testing::Values(
        SFileCase{"owner_only_one_line_feed_removed", SFileCase::file, "Tekra 2718\n", 0600, true, "Tekra 2718"},
        SFileCase{"without_a_line_feed", SFileCase::file, "Tekra-2718", 0400, true, "Tekra-2718"},
        SFileCase{"only_the_last_line_feed_removed", SFileCase::file, "pw\n\n", 0600, true, "pw\n"},
        SFileCase{"carriage_return_kept", SFileCase::file, "pw\r\n", 0600, true, "pw\r"},
        SFileCase{"blanks_kept", SFileCase::file, " pw \n", 0600, true, " pw "},
        // Only reading counts; writing is for the owner to judge.
        SFileCase{"writable_by_the_group", SFileCase::file, "pw\n", 0620, true, "pw"},
        SFileCase{"readable_by_the_group", SFileCase::file, "Tekra-2718\n", 0640, false, "may be read by others"},
        SFileCase{"readable_by_the_world", SFileCase::file, "Tekra-2718\n", 0604, false, "may be read by others"},
        SFileCase{"readable_by_all", SFileCase::file, "Tekra-2718\n", 0644, false, "may be read by others"},
        SFileCase{"a_line_feed_alone", SFileCase::file, "\n", 0600, false, "holds no password"},
        SFileCase{"empty", SFileCase::file, "", 0600, false, "holds no password"},
        SFileCase{"too_large", SFileCase::file, std::string(4097, 'x'), 0600, false, "larger than 4096 bytes"},
        SFileCase{"symbolic_link", SFileCase::symlinkToPrivateFile, "", 0, false, "is a symbolic link"},
        SFileCase{"directory", SFileCase::directory, "", 0, false, "is not a regular file"},
        // Opened without waiting for a writer.
        SFileCase{"fifo", SFileCase::fifo, "", 0, false, "is not a regular file"},
        SFileCase{"missing", SFileCase::missing, "", 0, false, "can't be opened: No such file or directory"}),
    [](const ::testing::TestParamInfo<SFileCase>& testInfo) { return testInfo.param.name; });
