/*
 * Starts real helper programs and checks what reached them, their arguments, signal state and open
 * descriptors, or which code is reported when a start fails. A started program is not a child of
 * the test, so its end cannot be waited for: it writes a file, and the fixture polls until that
 * file is there. Each test also checks that no child process is left. Current folder, PATH and
 * signal settings belong to the whole process; scope objects change them and put them back, so
 * these tests must not run side by side in one process.
 */
#include "platform/CProgramStart.h"
#include "platform/CCommandLine.h"

#include "platform/CFileDescriptor.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <set>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The started program is not a child of the test: the go-between is gone
// and nothing is left to reap.
bool HasNoChild()
{
    int status = 0;
    // waitpid gives 0 for a child still running and a process number for one that has ended; only
    // -1 with ECHILD means there is none. WNOHANG keeps the check from blocking on a running
    // child.
    return ::waitpid(-1, &status, WNOHANG) == -1 && errno == ECHILD;
}

// Runs in a folder of its own for one scope.
class ScopedCurrentDir {
public:
    // The old folder is read in the initializer, before the body changes it.
    explicit ScopedCurrentDir(const std::string& path)
        : m_previous(fs::current_path())
    {
        fs::current_path(path);
    }
    // A local object ends before the fixture's members do, so the process has left the temporary
    // folder by the time m_dir is destroyed.
    ~ScopedCurrentDir() { fs::current_path(m_previous); }
    ScopedCurrentDir(const ScopedCurrentDir&) = delete;
    ScopedCurrentDir& operator=(const ScopedCurrentDir&) = delete;

private:
    fs::path m_previous;
};

// Signal actions and a blocked mask of this process for one scope, as a
// program that starts others may have set them.
class ScopedSignals {
public:
    // Handled and ignored signals are both needed: an exec resets handled ones to the default by
    // itself, but ignored ones and the blocked mask pass on to the new program unless they are
    // reset.
    ScopedSignals(const std::vector<int>& handled, const std::vector<int>& ignored, const std::vector<int>& blocked)
    {
        for (const int signal : handled)
            Set(signal, Handler);
        for (const int signal : ignored)
            Set(signal, SIG_IGN);
        sigset_t mask;
        sigemptyset(&mask);
        for (const int signal : blocked)
            sigaddset(&mask, signal);
        ::pthread_sigmask(SIG_BLOCK, &mask, &m_oldMask);
    }
    // The mask goes back first, so a blocked signal that arrived meanwhile is delivered while the
    // actions set here still hold.
    ~ScopedSignals()
    {
        ::pthread_sigmask(SIG_SETMASK, &m_oldMask, nullptr);
        for (const auto& [signal, action] : m_old)
            ::sigaction(signal, &action, nullptr);
    }
    ScopedSignals(const ScopedSignals&) = delete;
    ScopedSignals& operator=(const ScopedSignals&) = delete;

private:
    static void Handler(int) {}
    // Set apart from the constructor because ASSERT_EQ returns from its function and cannot be
    // used in a constructor. When sigaction fails, it returns before the signal is noted, so the
    // destructor does not restore an action it never got.
    void Set(int signal, void (*handler)(int))
    {
        struct sigaction action {};
        action.sa_handler = handler;
        struct sigaction old {};
        ASSERT_EQ(::sigaction(signal, &action, &old), 0) << signal;
        m_old.emplace_back(signal, old);
    }

    // The actions found before, put back in this order. A signal may be listed only once: a second
    // entry would hold the test's own action, and that one would be left in place.
    std::vector<std::pair<int, struct sigaction>> m_old;
    sigset_t m_oldMask {};
};

class CProgramStartTest : public ::testing::Test {
protected:
    // The arguments WriteArgs wrote, once its file is there (it is not
    // waited for, so the test waits for its file).
    std::vector<std::string> WaitForArguments() const
    {
        std::vector<std::string> args;
        const std::string bytes = WaitForOutput();
        std::string::size_type begin = 0;
        // A zero byte ends each argument, so an empty argument survives as "" and blanks or line
        // ends inside one do not split it. Bytes after the last zero byte are dropped.
        for (std::string::size_type end; (end = bytes.find('\0', begin)) != std::string::npos; begin = end + 1)
            args.push_back(bytes.substr(begin, end - begin));
        return args;
    }

    std::string WaitForOutput() const
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // The file's mere existence counts as the sign that it is complete, so a helper must have
        // its text in place when the name appears. After 20 seconds the loop gives up, and the
        // comparison in the test fails instead of hanging.
        while (!fs::exists(m_output) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return TempDir::Read(m_output);
    }

    std::set<std::string> FilesInDir() const
    {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_dir.Path()))
            names.insert(entry.path().filename().string());
        return names;
    }

    TempDir m_dir;
    // The order of these members matters: the path needs m_dir, and the variable needs the path.
    // The started program inherits the variable and learns from it where to write.
    std::string m_output = m_dir / "args";
    ScopedEnv m_env {"QUOR_WRITEARGS_FILE", m_output.c_str()};
};

TEST_F(CProgramStartTest, PassesTheArgumentsAsPlainTextWithoutAShell)
{
    // If a shell took the line, its "touch" commands and the ">" would leave files in the current
    // folder, where FilesInDir would find them.
    ScopedCurrentDir here(m_dir.Path());
    // The helper's path goes in unquoted and is split with the rest, so it must not hold a blank,
    // a tab or a quote.
    const std::string line = std::string(QUOR_WRITEARGS) +
                             " plain \"two words\" $(touch x) ; touch y | touch z * `touch w` > v \"a\r\nb\" $HOME";
    int code = -1;
    ASSERT_TRUE(CProgramStart::Start(CCommandLine::SplitCommandLine(line), code)) << code;
    const std::vector<std::string> expected = {"plain", "two words", "$(touch", "x)", ";", "touch", "y", "|",
                                               "touch", "z", "*", "`touch", "w`", ">", "v", "a\r\nb", "$HOME"};
    EXPECT_EQ(WaitForArguments(), expected);
    // Nothing ran but the program: no file besides its own.
    EXPECT_EQ(FilesInDir(), std::set<std::string>{"args"});
    EXPECT_TRUE(HasNoChild());
}

TEST_F(CProgramStartTest, FindsAProgramWithoutAPathInThePathFolders)
{
    const fs::path program(QUOR_WRITEARGS);
    // A folder earlier on the path whose file of that name may not be run
    // is passed over.
    const std::string denied = m_dir / "denied";
    fs::create_directory(denied);
    TempDir::Write(denied + "/" + program.filename().string(), "#!/bin/sh\n");
    // The search has to get past a missing folder and a file it may not run before it reaches the
    // folder that has the helper.
    const std::string path = "/nonexistent-quor-folder:" + denied + ":" + program.parent_path().string();
    ScopedEnv env("PATH", path.c_str());
    int code = -1;
    ASSERT_TRUE(CProgramStart::Start({program.filename().string(), "found"}, code)) << code;
    EXPECT_EQ(WaitForArguments(), std::vector<std::string>{"found"});
    EXPECT_TRUE(HasNoChild());
}

TEST_F(CProgramStartTest, StartsTheProgramWithDefaultSignalsAndOnlyTheStandardDescriptors)
{
    // Handled and ignored signals at both ends of the range, blocked ones,
    // and descriptors that are not close-on-exec, low and high.
    const ScopedSignals signals({SIGUSR1, SIGTERM}, {SIGHUP, SIGPIPE, SIGSYS, SIGRTMAX}, {SIGUSR2, SIGINT, SIGRTMAX});
    // Opened without O_CLOEXEC on purpose: the descriptor would stay open in the started program
    // unless the start closes it.
    const CFileDescriptor low(::open("/dev/null", O_RDONLY));
    ASSERT_GE(low.Get(), 0);
    // F_DUPFD takes the lowest free number from 512 up, and the copy is not close-on-exec either.
    // It fails if the process may not have that many descriptors.
    const CFileDescriptor high(::fcntl(low.Get(), F_DUPFD, 512));
    ASSERT_GE(high.Get(), 0);
    int code = -1;
    ASSERT_TRUE(CProgramStart::Start({QUOR_WRITESTATE, m_output}, code)) << code;

    // The standard three pass on as this process has them.
    std::string open = "open:";
    // A test runner may have closed one of the three, so the expected text is built from what is
    // open here; with all of them open it is "open: 0 1 2".
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1)
            open += " " + std::to_string(fd);
    }
    EXPECT_EQ(WaitForOutput(), "caught:\nblocked:\n" + open + "\n");
    EXPECT_TRUE(HasNoChild());
}

// A file that was found but refused outweighs folders without the program, whichever comes first:
// the code is 5 and not 2. The search has to remember the refusal while it goes on.
TEST_F(CProgramStartTest, ADeniedFileOnThePathIsReportedWhenNoLaterFolderHasTheProgram)
{
    // A file without any execute bit is refused even to root.
    const std::string denied = m_dir / "denied";
    fs::create_directory(denied);
    TempDir::Write(denied + "/quor-test-program", "#!/bin/sh\ntouch made\n");
    const std::string empty = m_dir / "empty";
    fs::create_directory(empty);
    const std::string text = m_dir / "text";
    // A plain file used as a path folder fails in another way than a missing one; that must not
    // replace the refusal found earlier.
    TempDir::Write(text, "");

    const struct {
        const char* name;
        std::string path;
        int code;
    } cases[] = {
        {"a later folder without it", denied + ":" + empty, 5},
        {"a later folder that is missing", denied + ":" + m_dir / "missing", 5},
        {"a later file as folder", denied + ":" + text, 5},
        {"an earlier folder without it", empty + ":" + denied, 5},
        {"only folders without it", empty + ":" + m_dir / "missing", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedEnv env("PATH", c.path.c_str());
        int code = -1;
        EXPECT_FALSE(CProgramStart::Start({"quor-test-program"}, code));
        EXPECT_EQ(code, c.code);
        EXPECT_TRUE(HasNoChild());
    }
    EXPECT_FALSE(fs::exists(m_dir / "made"));
}

TEST_F(CProgramStartTest, ReportsWhyAProgramCouldNotStart)
{
    const std::string text = m_dir / "text";
    TempDir::Write(text, "touch made\n");
    // With the execute bit set, the file gets as far as the exec itself, which rejects it as no
    // program. The C library's execvp would then hand it to a shell, and the "made" file would
    // give that away.
    fs::permissions(text, fs::perms::owner_all);
    const std::string notExecutable = m_dir / "script";
    TempDir::Write(notExecutable, "#!/bin/sh\ntouch made\n");
    fs::permissions(notExecutable, fs::perms::owner_read | fs::perms::owner_write);
    const std::string onlyDenied = m_dir / "path";
    fs::create_directory(onlyDenied);
    TempDir::Write(onlyDenied + "/quor-test-denied", "#!/bin/sh\n");

    const struct {
        const char* name;
        std::string line;
        int code;
    } cases[] = {
        {"not on the path", "quor-test-no-such-program arg", 2},
        {"missing in its folder", m_dir / "missing", 2},
        {"no command line", "  ", 2},
        {"missing folder", m_dir / "missing-folder/program", 3},
        {"a file as folder", text + "/program", 3},
        {"not executable", notExecutable, 5},
        {"a folder", m_dir.Path(), 5},
        {"on the path but not executable", "quor-test-denied", 5},
        // A text file is no program, and no shell takes it over.
        {"text marked executable", text, 11},
    };
    // A relative "touch made" would land in this folder, where the last check looks for it.
    ScopedCurrentDir here(m_dir.Path());
    // The only folder on the path holds just the refused file, so one name gives 5 and an unknown
    // one gives 2.
    ScopedEnv env("PATH", onlyDenied.c_str());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set anew for each case, so the code from the case before cannot pass for this one.
        int code = -1;
        EXPECT_FALSE(CProgramStart::Start(CCommandLine::SplitCommandLine(c.line), code));
        EXPECT_EQ(code, c.code);
        EXPECT_TRUE(HasNoChild());
    }
    EXPECT_FALSE(fs::exists(m_dir / "made"));
}

}  // namespace
