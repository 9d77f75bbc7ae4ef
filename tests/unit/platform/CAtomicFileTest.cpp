#include "platform/CAtomicFile.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

TEST(CAtomicFile, ReadFileGivesEveryByteOrFails)
{
    TempDir dir;
    const std::string content("a\0b\r\n\xff", 6);
    TempDir::Write(dir / "f", content);
    std::string bytes = "unchanged";
    ASSERT_TRUE(CAtomicFile::ReadFile(dir / "f", bytes));
    EXPECT_EQ(bytes, content);
    bytes = "unchanged";
    EXPECT_FALSE(CAtomicFile::ReadFile(dir / "missing", bytes));
    EXPECT_FALSE(CAtomicFile::ReadFile(dir.Path(), bytes));
    EXPECT_EQ(bytes, "unchanged");
}

TEST(CAtomicFile, ReplaceTellsWhichStepFailed)
{
    TempDir dir;
    // A new file, then the same name replaced.
    EXPECT_EQ(CAtomicFile::Replace(dir / "f", "one"), CAtomicFile::replaced);
    EXPECT_EQ(CAtomicFile::Replace(dir / "f", "two"), CAtomicFile::replaced);
    EXPECT_EQ(TempDir::Read(dir / "f"), "two");
    // No folder to create the new file in.
    EXPECT_EQ(CAtomicFile::Replace(dir / "missing/f", "x"), CAtomicFile::notCreated);
    // The new file is written but cannot take the name of a folder.
    ASSERT_EQ(::mkdir((dir / "folder").c_str(), 0700), 0);
    EXPECT_EQ(CAtomicFile::Replace(dir / "folder", "x"), CAtomicFile::notWritten);
    EXPECT_EQ(dir.Count(), 2u) << "no temporary file is left";
}

} // namespace
