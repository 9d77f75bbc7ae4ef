/*
 * Checks whole-file reading and replacement against real files in a temporary directory, including
 * which step of a failed replacement is reported and with which system error.
 */
#include "platform/CAtomicFile.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>

namespace {

TEST(CAtomicFile, ReadFileGivesEveryByteOrFails)
{
    TempDir dir;
    // The length is given because the content holds a zero byte; the line end and 0xFF show that
    // nothing is translated.
    const std::string content("a\0b\r\n\xff", 6);
    TempDir::Write(dir / "f", content);
    std::string bytes = "unchanged";
    ASSERT_TRUE(CAtomicFile::ReadFile(dir / "f", bytes));
    EXPECT_EQ(bytes, content);
    bytes = "unchanged";
    EXPECT_FALSE(CAtomicFile::ReadFile(dir / "missing", bytes));
    EXPECT_FALSE(CAtomicFile::ReadFile(dir.Path(), bytes));
    // Neither failed read touched the caller's string.
    EXPECT_EQ(bytes, "unchanged");
}

TEST(CAtomicFile, ReplaceTellsWhichStepFailedAndWhy)
{
    TempDir dir;
    ASSERT_EQ(::mkdir((dir / "folder").c_str(), 0700), 0);
    TempDir::Write(dir / "plain", "p");
    // The order matters: the second case needs the file made by the first. The text in what is
    // also the content written.
    const struct {
        const char* what;
        std::string path;
        CAtomicFile::Result result;
        int nError;
    } cases[] = {
        // A new file, then the same name replaced.
        {"new file", dir / "f", CAtomicFile::replaced, 0},
        {"replaced file", dir / "f", CAtomicFile::replaced, 0},
        // No folder to create the new file in.
        {"missing folder", dir / "missing/f", CAtomicFile::notCreated, ENOENT},
        {"file as folder", dir / "plain/f", CAtomicFile::notCreated, ENOTDIR},
        // The new file is written but cannot take the name of a folder.
        {"folder as target", dir / "folder", CAtomicFile::notWritten, EISDIR},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts at a value no case expects, so success has to set it to 0.
        int nError = -1;
        EXPECT_EQ(CAtomicFile::Replace(c.path, c.what, nError), c.result);
        EXPECT_EQ(nError, c.nError);
    }
    EXPECT_EQ(TempDir::Read(dir / "f"), "replaced file");
    // The three are folder, plain and f.
    EXPECT_EQ(dir.Count(), 3u) << "no temporary file is left";
}

} // namespace
