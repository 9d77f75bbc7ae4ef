// The order in which a replacement reaches the disk. This program defines
// fsync, fdatasync and the renames itself, so every call of them (the
// library's too) comes here first: each is noted while a test listens, then
// passed on to the C library. It is a program of its own for that reason.

#include "platform/CAtomicFile.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <dlfcn.h>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

std::mutex g_mutex;
// The calls noted on files below this folder; empty when nobody listens.
std::string g_folder;
std::vector<std::string> g_calls;

template <typename Function>
Function Next(const char* name)
{
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

// The name of path below the folder listened to, "" when it is elsewhere;
// the folder itself is ".".
std::string Below(const std::string& path)
{
    if (g_folder.empty() || path.compare(0, g_folder.size(), g_folder) != 0)
        return "";
    if (path.size() == g_folder.size())
        return ".";
    return path[g_folder.size()] == '/' ? path.substr(g_folder.size() + 1) : "";
}

std::string PathOf(int fd)
{
    char target[4096];
    const ssize_t n = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), target, sizeof target);
    return n > 0 ? std::string(target, static_cast<std::size_t>(n)) : "";
}

// A flush noted with what the file held then: a folder as "name/", a file
// with its size.
void NoteFlush(int fd)
{
    const std::lock_guard<std::mutex> lock(g_mutex);
    const std::string name = Below(PathOf(fd));
    struct stat info {};
    if (name.empty() || ::fstat(fd, &info) != 0)
        return;
    g_calls.push_back("flush " + (S_ISDIR(info.st_mode) ? name + "/" : name + " " + std::to_string(info.st_size)));
}

void NoteRename(int fromDir, const char* from, int toDir, const char* to)
{
    const std::lock_guard<std::mutex> lock(g_mutex);
    const auto full = [](int dir, const char* path) {
        if (path[0] == '/' || dir == AT_FDCWD)
            return std::string(path);
        return PathOf(dir) + "/" + path;
    };
    const std::string fromName = Below(full(fromDir, from));
    const std::string toName = Below(full(toDir, to));
    if (!fromName.empty() || !toName.empty())
        g_calls.push_back("rename " + fromName + " " + toName);
}

}  // namespace

extern "C" {

int fsync(int fd)
{
    NoteFlush(fd);
    return Next<int (*)(int)>("fsync")(fd);
}

int fdatasync(int fd)
{
    NoteFlush(fd);
    return Next<int (*)(int)>("fdatasync")(fd);
}

int rename(const char* from, const char* to) noexcept
{
    NoteRename(AT_FDCWD, from, AT_FDCWD, to);
    return Next<int (*)(const char*, const char*)>("rename")(from, to);
}

int renameat(int fromDir, const char* from, int toDir, const char* to) noexcept
{
    NoteRename(fromDir, from, toDir, to);
    return Next<int (*)(int, const char*, int, const char*)>("renameat")(fromDir, from, toDir, to);
}

int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags) noexcept
{
    NoteRename(fromDir, from, toDir, to);
    return Next<int (*)(int, const char*, int, const char*, unsigned)>("renameat2")(fromDir, from, toDir, to, flags);
}

}  // extern "C"

namespace {

// Listens to the calls on the files below one folder for one scope.
class ScopedListener {
public:
    explicit ScopedListener(const std::string& folder)
    {
        const std::lock_guard<std::mutex> lock(g_mutex);
        g_folder = folder;
        g_calls.clear();
    }
    ~ScopedListener()
    {
        const std::lock_guard<std::mutex> lock(g_mutex);
        g_folder.clear();
        g_calls.clear();
    }
    ScopedListener(const ScopedListener&) = delete;
    ScopedListener& operator=(const ScopedListener&) = delete;

    std::vector<std::string> Calls() const
    {
        const std::lock_guard<std::mutex> lock(g_mutex);
        return g_calls;
    }
};

TEST(CAtomicFileFlush, TheNewFileIsOnDiskBeforeItsRenameAndTheRenameAfter)
{
    TempDir dir;
    ASSERT_EQ(::mkdir((dir / "sub").c_str(), 0700), 0);
    const struct {
        const char* what;
        const char* bytes;
    } cases[] = {
        {"a new file", "first content"},
        {"the file replaced", "the second, longer content"},
    };
    // Symbolic links in the temporary folder's path are resolved as the
    // descriptors' paths are.
    const std::string folder = std::filesystem::canonical(dir.Path()).string();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ScopedListener listener(folder);
        ASSERT_TRUE(CAtomicFile::WriteFile(dir / "sub/f", c.bytes));
        const std::vector<std::string> calls = listener.Calls();
        // The temporary file's name, from the first flush; it lies beside
        // the file, as a rename to another folder would not be atomic.
        ASSERT_FALSE(calls.empty());
        const std::string& first = calls.front();
        ASSERT_EQ(first.rfind("flush sub/", 0), 0u) << first;
        const std::string temp = first.substr(6, first.rfind(' ') - 6);
        EXPECT_NE(temp, "sub/f");
        EXPECT_EQ(temp.find('/', 4), std::string::npos) << temp;
        const std::vector<std::string> expected = {
            "flush " + temp + " " + std::to_string(std::string(c.bytes).size()),
            "rename " + temp + " sub/f",
            "flush sub/",
        };
        EXPECT_EQ(calls, expected);
        EXPECT_EQ(TempDir::Read(dir / "sub/f"), c.bytes);
    }
}

}  // namespace
