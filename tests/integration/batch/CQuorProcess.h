#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

// The built program (QUOR_PROGRAM) run as a child process as a script runs
// it: no display (DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM are taken out
// of its environment, so the toolkit could not start), standard input
// empty, standard output and standard error kept in files of a folder.
class CQuorProcess {
public:
    struct SResult {
        // The exit status; -1 when the program did not exit by itself.
        int nStatus = -1;
        std::string strOut;
        std::string strErr;
    };

    CQuorProcess() = default;
    ~CQuorProcess()
    {
        if (m_pid > 0 && !m_bReaped) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    CQuorProcess(const CQuorProcess&) = delete;
    CQuorProcess& operator=(const CQuorProcess&) = delete;

    // ignored: signals the program starts with ignored, as a shell leaves
    // them to a background job; every other one has its default effect.
    bool Start(const std::vector<std::string>& args, const std::string& folder,
               const std::vector<int>& ignored = std::vector<int>())
    {
        m_strOutPath = folder + "/stdout";
        m_strErrPath = folder + "/stderr";
        std::vector<std::string> argStrings{QUOR_PROGRAM};
        argStrings.insert(argStrings.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& arg : argStrings)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (char** entry = environ; *entry; ++entry) {
            const std::string name(*entry, std::strcspn(*entry, "="));
            if (name != "DISPLAY" && name != "WAYLAND_DISPLAY" && name != "QT_QPA_PLATFORM")
                envp.push_back(*entry);
        }
        envp.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, m_strOutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, m_strErrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t defaults;
        sigemptyset(&defaults);
        for (const int signal : {SIGINT, SIGTERM})
            sigaddset(&defaults, signal);
        sigset_t none;
        sigemptyset(&none);
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
        // An ignored signal stays ignored across the start; the test's own
        // disposition comes back at once.
        std::vector<struct sigaction> previous(ignored.size());
        for (std::size_t i = 0; i < ignored.size(); ++i) {
            struct sigaction ignore {};
            ignore.sa_handler = SIG_IGN;
            ::sigaction(ignored[i], &ignore, &previous[i]);
            sigdelset(&defaults, ignored[i]);
        }
        posix_spawnattr_setsigdefault(&attributes, &defaults);
        const bool bStarted = posix_spawn(&m_pid, argv[0], &actions, &attributes, argv.data(), envp.data()) == 0;
        for (std::size_t i = 0; i < ignored.size(); ++i)
            ::sigaction(ignored[i], &previous[i], nullptr);
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
        if (!bStarted)
            m_pid = 0;
        return bStarted;
    }

    pid_t Pid() const { return m_pid; }

    // The program has ended (it is reaped then).
    bool HasEnded()
    {
        if (m_bReaped)
            return true;
        if (::waitpid(m_pid, &m_nWaitStatus, WNOHANG) != m_pid)
            return false;
        m_bReaped = true;
        return true;
    }

    // The program holds the signal back (its SigBlk mask in /proc).
    bool HoldsBack(int signal) const
    {
        std::ifstream status("/proc/" + std::to_string(m_pid) + "/status");
        for (std::string line; std::getline(status, line);) {
            if (line.rfind("SigBlk:", 0) == 0)
                return (std::stoull(line.substr(7), nullptr, 16) & (1ULL << (signal - 1))) != 0;
        }
        return false;
    }

    // Waits until the program has ended, at most timeout; a program still
    // running then is killed and gives -1.
    SResult Wait(std::chrono::seconds timeout = std::chrono::seconds(120))
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (m_pid > 0 && !HasEnded() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        SResult result;
        if (m_pid > 0 && !m_bReaped) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
            m_bReaped = true;
        } else if (m_bReaped && WIFEXITED(m_nWaitStatus)) {
            result.nStatus = WEXITSTATUS(m_nWaitStatus);
        }
        result.strOut = ReadFile(m_strOutPath);
        result.strErr = ReadFile(m_strErrPath);
        return result;
    }

    // Starts the program and waits for its end.
    static SResult Run(const std::vector<std::string>& args, const std::string& folder)
    {
        CQuorProcess process;
        if (!process.Start(args, folder))
            return SResult();
        return process.Wait();
    }

private:
    static std::string ReadFile(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }

    pid_t m_pid = 0;
    bool m_bReaped = false;
    int m_nWaitStatus = 0;
    std::string m_strOutPath;
    std::string m_strErrPath;
};
