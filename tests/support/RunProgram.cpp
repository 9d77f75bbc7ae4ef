/*
 * Starts a program with posix_spawnp, collects its output through a pipe until end of file, and
 * then reaps it for its exit code.
 */
#include "RunProgram.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace {

// This process's environment with the given entries in place of its own.
std::vector<std::string> Environment(const std::vector<std::string>& env)
{
    std::vector<std::string> entries(env);
    for (char** entry = environ; *entry; ++entry) {
        const std::string text(*entry);
        bool replaced = false;
        // Compares up to and including the '=', so an own PATH=x displaces PATH=/bin but leaves
        // PATHS=1 alone.
        for (const auto& own : env)
            replaced = replaced || text.compare(0, own.find('=') + 1, own, 0, own.find('=') + 1) == 0;
        if (!replaced)
            entries.push_back(text);
    }
    return entries;
}

// The pointers lead into the strings' own buffers, so the vector must stay alive and unchanged
// until the spawn is done. The closing null marks the end of the array.
std::vector<char*> Pointers(std::vector<std::string>& strings)
{
    std::vector<char*> pointers;
    for (auto& text : strings)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

}  // namespace

SProgramRun RunProgram(const std::vector<std::string>& args, const std::vector<std::string>& env,
                       bool withErrors)
{
    SProgramRun run;
    int fds[2];
    if (args.empty() || pipe2(fds, O_CLOEXEC) != 0)
        return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // Both pipe ends are close-on-exec; the copy that dup2 makes is not, so it stays open in the
    // program.
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    if (withErrors)
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

    std::vector<std::string> argStrings(args);
    std::vector<std::string> envStrings = Environment(env);
    const std::vector<char*> argv = Pointers(argStrings);
    const std::vector<char*> envp = Pointers(envStrings);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // While this process held a write end, read would never report end of file.
    close(fds[1]);
    if (spawned != 0) {
        close(fds[0]);
        return run;
    }
    char buffer[4096];
    // Read to the end before waiting: a program that fills the pipe blocks until someone reads,
    // and would never exit.
    for (;;) {
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n > 0)
            run.strOutput.append(buffer, static_cast<std::size_t>(n));
        else if (n == 0 || errno != EINTR)
            break;
    }
    close(fds[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    run.nExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}
