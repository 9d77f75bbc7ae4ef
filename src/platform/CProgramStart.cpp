#include "platform/CProgramStart.h"

#include "platform/CFileDescriptor.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <linux/close_range.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// The files tried for the program, in order: its own path when it has a
// "/", else the program in each PATH folder (an empty one is the current).
std::vector<std::string> Candidates(const std::string& program)
{
    if (program.find('/') != std::string::npos)
        return {program};
    std::vector<std::string> files;
    if (program.empty())
        return files;
    const char* path = std::getenv("PATH");
    const std::string folders = path ? path : "/bin:/usr/bin";
    std::string::size_type begin = 0;
    for (;;) {
        const std::string::size_type colon = folders.find(':', begin);
        const std::string folder = folders.substr(begin, colon == std::string::npos ? std::string::npos : colon - begin);
        files.push_back((folder.empty() ? std::string(".") : folder) + "/" + program);
        if (colon == std::string::npos)
            return files;
        begin = colon + 1;
    }
}

bool FolderExists(const std::string& path)
{
    const std::string::size_type slash = path.rfind('/');
    const std::string folder = slash == 0 ? std::string("/") : path.substr(0, slash);
    struct stat info {};
    return ::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The code of a failed start from the system's error number.
int CodeOfError(int error, const std::string& program)
{
    const bool bOwnPath = program.find('/') != std::string::npos;
    switch (error) {
    case ENOENT:
        return bOwnPath && !FolderExists(program) ? 3 : 2;
    case ENOTDIR:
        return bOwnPath ? 3 : 2;
    case EACCES:
    case EPERM:
        return 5;
    case ENOMEM:
    case EAGAIN:
        return 8;
    case ENOEXEC:
        return 11;
    default:
        return error;
    }
}

void Report(int fd, int error)
{
    while (::write(fd, &error, sizeof error) < 0 && errno == EINTR) {
    }
}

// The started program's process: the signal state of a new process, no
// descriptor of this program but the error pipe, and each file tried in
// turn as execvp does. Only calls that are safe after a fork.
[[noreturn]] void ExecProgram(const std::vector<char*>& files, char* const argv[], int errorFd)
{
    struct sigaction defaultAction {};
    defaultAction.sa_handler = SIG_DFL;
    for (int signal = 1; signal < NSIG; ++signal)
        ::sigaction(signal, &defaultAction, nullptr);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    // The error pipe is close-on-exec already.
    ::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);

    int error = ENOENT;
    bool bDenied = false;
    for (char* file : files) {
        ::execve(file, argv, environ);
        error = errno;
        if (error == EACCES)
            bDenied = true;
        else if (error != ENOENT && error != ENOTDIR && error != ESTALE && error != ENODEV && error != ETIMEDOUT)
            break;
    }
    if (bDenied && (error == ENOENT || error == ENOTDIR))
        error = EACCES;
    Report(errorFd, error);
    ::_exit(127);
}

}  // namespace

bool CProgramStart::Start(const std::vector<std::string>& arguments, int& code)
{
    std::vector<std::string> args = arguments;
    if (args.empty()) {
        code = 2;
        return false;
    }
    const std::string program = args.front();
    // Everything the new processes need is made here: after the fork only
    // calls that take no lock may run.
    std::vector<std::string> candidates = Candidates(program);
    std::vector<char*> files;
    for (std::string& file : candidates)
        files.push_back(file.data());
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
        code = CodeOfError(errno, program);
        return false;
    }
    CFileDescriptor readEnd(pipeFds[0]);
    CFileDescriptor writeEnd(pipeFds[1]);

    const pid_t child = ::fork();
    if (child < 0) {
        code = CodeOfError(errno, program);
        return false;
    }
    if (child == 0) {
        // The go-between: a session of its own, the program's process, and
        // gone at once, so the program is nobody's child here.
        ::setsid();
        const pid_t grandchild = ::_Fork();
        if (grandchild == 0)
            ExecProgram(files, argv.data(), writeEnd.Get());
        if (grandchild < 0)
            Report(writeEnd.Get(), errno);
        ::_exit(0);
    }
    writeEnd.Close();
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }

    // The pipe closes without a word when the program's exec succeeded.
    int error = 0;
    ssize_t got = 0;
    while ((got = ::read(readEnd.Get(), &error, sizeof error)) < 0 && errno == EINTR) {
    }
    if (got == 0)
        return true;
    // A report is written at once (a pipe never splits so small a write).
    if (got < 0)
        error = errno;
    code = CodeOfError(error, program);
    return false;
}
