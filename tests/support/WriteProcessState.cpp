// A program for the tests that start programs: it writes what it was given
// besides its arguments to the file its first argument names, one line each:
//   caught: the signals whose action is not the default (ignored or handled)
//   blocked: the signals in its mask
//   open: its open descriptors
// each followed by its numbers, ascending, after a blank. The file is written
// aside and renamed, so it appears complete. It is built without the
// sanitizers: their runtime would set handlers of its own before main.

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <set>
#include <string>

namespace {

std::string CaughtSignals()
{
    std::string line = "caught:";
    for (int signal = 1; signal < NSIG; ++signal) {
        struct sigaction action {};
        // The signals the C library keeps for itself cannot be asked about.
        if (::sigaction(signal, nullptr, &action) != 0)
            continue;
        if (action.sa_handler != SIG_DFL)
            line += " " + std::to_string(signal);
    }
    return line;
}

std::string BlockedSignals()
{
    std::string line = "blocked:";
    sigset_t mask;
    sigemptyset(&mask);
    ::sigprocmask(SIG_SETMASK, nullptr, &mask);
    for (int signal = 1; signal < NSIG; ++signal) {
        if (sigismember(&mask, signal) == 1)
            line += " " + std::to_string(signal);
    }
    return line;
}

// Read before the output file is opened, so it is not among them.
bool OpenDescriptors(std::string& line)
{
    line = "open:";
    DIR* dir = ::opendir("/proc/self/fd");
    if (!dir)
        return false;
    // The folder's own descriptor is listed too.
    const int own = ::dirfd(dir);
    std::set<int> fds;
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] != '.' && std::atoi(entry->d_name) != own)
            fds.insert(std::atoi(entry->d_name));
    }
    ::closedir(dir);
    for (const int fd : fds)
        line += " " + std::to_string(fd);
    return true;
}

}  // namespace

int main(int argc, char* argv[])
{
    if (argc != 2)
        return 2;
    // Asked first: nothing of this program's own is open or set yet.
    std::string open;
    const bool bListed = OpenDescriptors(open);
    const std::string caught = CaughtSignals();
    const std::string blocked = BlockedSignals();
    if (!bListed)
        return 1;
    const std::string target = argv[1];
    const std::string partial = target + ".partial";
    {
        std::ofstream out(partial, std::ios::binary);
        out << caught << '\n' << blocked << '\n' << open << '\n';
        if (!out.flush())
            return 1;
    }
    return std::rename(partial.c_str(), target.c_str()) == 0 ? 0 : 1;
}
