#include "platform/CAtomicFile.h"

#include "TempDir.h"

#include <gtest/gtest.h>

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

} // namespace
