// Start-up of Quor to its drawn window, as at a user's first start (a new
// settings file, an empty document), against a minimal Qt Widgets program
// (startup_reference) with the same Qt and platform plugin; fresh processes,
// the two alternated.
//
// The clock runs from just before the fork to the first moment the X server
// shows the window's final picture. The benchmark reads the window back from
// the server itself: it finds the child's mapped top-level window (by its
// _NET_WM_PID), reads the window's pixels every kPollMs, and once they have
// not changed for kSettleMs takes them as the final picture; the time is that
// of the earliest read-back equal to it. Then the child gets SIGTERM and must
// exit. The read-backs cost both sides the same.
//
// Prints what is timed, the medians and, for each Quor, the ratio:
//   startup_to_minimal_qt <ratio>  (<program>)
//
// Run it in an X server: xvfb-run -a -s "-screen 0 1280x900x24" startup_bench
// [runs] [quor ...]; without a program named, the Quor that QUOR_PROGRAM
// names or the one built beside the benchmark. The reference is
// QUOR_REFERENCE_PROGRAM or the startup_reference beside it.

#include <xcb/xcb.h>

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kDefaultRuns = 15;
constexpr auto kPollMs = std::chrono::milliseconds(2);
constexpr auto kSettleMs = std::chrono::milliseconds(500);
constexpr auto kGiveUp = std::chrono::seconds(30);
constexpr auto kExitWait = std::chrono::seconds(10);

template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

template <typename T>
Reply<T> Take(T* reply)
{
    return Reply<T>(reply, &std::free);
}

class CXConnection {
public:
    CXConnection()
        : m_pConnection(xcb_connect(nullptr, nullptr))
    {
        if (xcb_connection_has_error(m_pConnection) == 0)
            m_root = xcb_setup_roots_iterator(xcb_get_setup(m_pConnection)).data->root;
    }
    ~CXConnection() { xcb_disconnect(m_pConnection); }
    CXConnection(const CXConnection&) = delete;
    CXConnection& operator=(const CXConnection&) = delete;

    bool IsOpen() const { return m_root != XCB_NONE; }

    // The child's mapped top-level window, if it has one yet.
    std::optional<xcb_window_t> FindWindowOf(pid_t pid)
    {
        const auto tree = Take(xcb_query_tree_reply(m_pConnection, xcb_query_tree(m_pConnection, m_root), nullptr));
        if (!tree)
            return std::nullopt;
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        const int count = xcb_query_tree_children_length(tree.get());
        for (int i = 0; i < count; ++i)
            if (IsViewable(children[i]) && PidOf(children[i]) == pid)
                return children[i];
        return std::nullopt;
    }

    // The window's size and a hash of its pixels; none while it cannot be read.
    std::optional<std::string> Picture(xcb_window_t window)
    {
        const auto geometry =
            Take(xcb_get_geometry_reply(m_pConnection, xcb_get_geometry(m_pConnection, window), nullptr));
        if (!geometry || geometry->width == 0 || geometry->height == 0)
            return std::nullopt;
        const auto image = Take(xcb_get_image_reply(
            m_pConnection,
            xcb_get_image(m_pConnection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, geometry->width, geometry->height,
                          ~0U),
            nullptr));
        if (!image)
            return std::nullopt;
        const std::string_view pixels(reinterpret_cast<const char*>(xcb_get_image_data(image.get())),
                                      static_cast<std::size_t>(xcb_get_image_data_length(image.get())));
        return std::to_string(geometry->width) + "x" + std::to_string(geometry->height) + ":"
               + std::to_string(std::hash<std::string_view>{}(pixels));
    }

private:
    bool IsViewable(xcb_window_t window)
    {
        const auto attributes = Take(xcb_get_window_attributes_reply(
            m_pConnection, xcb_get_window_attributes(m_pConnection, window), nullptr));
        return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    }

    xcb_atom_t PidAtom()
    {
        if (m_pidAtom == XCB_NONE) {
            const char name[] = "_NET_WM_PID";
            const auto atom = Take(xcb_intern_atom_reply(
                m_pConnection, xcb_intern_atom(m_pConnection, 0, sizeof name - 1, name), nullptr));
            if (atom)
                m_pidAtom = atom->atom;
        }
        return m_pidAtom;
    }

    pid_t PidOf(xcb_window_t window)
    {
        const auto property = Take(xcb_get_property_reply(
            m_pConnection, xcb_get_property(m_pConnection, 0, window, PidAtom(), XCB_ATOM_CARDINAL, 0, 1), nullptr));
        if (!property || xcb_get_property_value_length(property.get()) != 4)
            return -1;
        std::uint32_t pid = 0;
        std::memcpy(&pid, xcb_get_property_value(property.get()), sizeof pid);
        return static_cast<pid_t>(pid);
    }

    xcb_connection_t* m_pConnection;
    xcb_window_t m_root = XCB_NONE;
    xcb_atom_t m_pidAtom = XCB_NONE;
};

// A directory of its own for one run's settings file, removed after the run.
class CRunDirectory {
public:
    CRunDirectory()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "quor-startup-XXXXXX").string();
        if (::mkdtemp(pattern.data()))
            m_path = pattern;
    }
    ~CRunDirectory()
    {
        if (!m_path.empty()) {
            std::error_code error;
            std::filesystem::remove_all(m_path, error);
        }
    }
    CRunDirectory(const CRunDirectory&) = delete;
    CRunDirectory& operator=(const CRunDirectory&) = delete;
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

struct SPoll {
    Clock::duration at;
    std::string picture;
};

// Starts the program with a settings file of its own, times it to its final
// picture and ends it; none when it shows no settled window or does not exit.
std::optional<double> TimeStart(CXConnection& x, const std::string& program)
{
    CRunDirectory directory;
    if (directory.Path().empty())
        return std::nullopt;
    const std::string settings = "QUOR_INI=" + directory.Path() + "/QUOR.INI";
    std::vector<char*> env;
    for (char** variable = environ; *variable; ++variable)
        if (std::strncmp(*variable, "QUOR_INI=", 9) != 0)
            env.push_back(*variable);
    env.push_back(const_cast<char*>(settings.c_str()));
    env.push_back(nullptr);
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    // What the child writes is shown only when the run fails.
    const std::string outputPath = directory.Path() + "/output";

    const Clock::time_point start = Clock::now();
    const pid_t pid = ::fork();
    if (pid < 0)
        return std::nullopt;
    if (pid == 0) {
        const int output = ::open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ::dup2(output, STDOUT_FILENO);
        ::dup2(output, STDERR_FILENO);
        ::execve(argv[0], argv, env.data());
        ::_exit(127);
    }

    std::vector<SPoll> polls;
    std::optional<xcb_window_t> window;
    bool exited = false;
    for (Clock::time_point now = start; now - start < kGiveUp; now = Clock::now()) {
        if (::waitpid(pid, nullptr, WNOHANG) == pid) {
            exited = true;
            break;
        }
        if (!window)
            window = x.FindWindowOf(pid);
        if (window) {
            if (auto picture = x.Picture(*window)) {
                const Clock::time_point readAt = Clock::now();
                if (polls.empty() || polls.back().picture != *picture)
                    polls.push_back({readAt - start, std::move(*picture)});
                else if (readAt - start - polls.back().at >= kSettleMs)
                    break;
            }
        }
        std::this_thread::sleep_for(kPollMs);
    }

    bool ended = exited;
    if (!exited) {
        ::kill(pid, SIGTERM);
        for (const Clock::time_point asked = Clock::now(); Clock::now() - asked < kExitWait;) {
            int status = 0;
            if (::waitpid(pid, &status, WNOHANG) == pid) {
                // The minimal program has no handler of its own.
                ended = (WIFEXITED(status) && WEXITSTATUS(status) == 0)
                        || (WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
                exited = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        if (!exited) {
            std::fprintf(stderr, "%s did not exit after SIGTERM\n", program.c_str());
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }
    if (!ended || polls.empty() || Clock::now() - start >= kGiveUp) {
        std::ifstream output(outputPath);
        std::fprintf(stderr, "%s wrote:\n%s\n", program.c_str(),
                     std::string(std::istreambuf_iterator<char>(output), {}).c_str());
        return std::nullopt;
    }
    const std::string& settled = polls.back().picture;
    const auto first = std::find_if(polls.begin(), polls.end(), [&](const SPoll& poll) { return poll.picture == settled; });
    return std::chrono::duration<double, std::milli>(first->at).count();
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::string ProgramPath(const char* variable, const char* self, const char* name)
{
    if (const char* value = std::getenv(variable); value && *value)
        return value;
    return (std::filesystem::absolute(self).parent_path() / name).string();
}

// The user's own settings file, as Quor finds it without QUOR_INI: it must be
// as it was after the runs.
std::string UserSettingsState()
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    const std::string base = config && config[0] == '/' ? config : std::string(home ? home : "") + "/.config";
    struct stat st {};
    if (::stat((base + "/quor/QUOR.INI").c_str(), &st) != 0)
        return "none";
    return std::to_string(st.st_size) + "@" + std::to_string(st.st_mtim.tv_sec) + "."
           + std::to_string(st.st_mtim.tv_nsec);
}

} // namespace

int main(int argc, char* argv[])
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : kDefaultRuns;
    // Every program named, or the one built beside the benchmark; an old
    // build and a new one can so be timed in the same run.
    std::vector<std::string> programs;
    for (int i = 2; i < argc; ++i)
        programs.emplace_back(argv[i]);
    if (programs.empty())
        programs.push_back(ProgramPath("QUOR_PROGRAM", argv[0], "quor"));
    programs.push_back(ProgramPath("QUOR_REFERENCE_PROGRAM", argv[0], "startup_reference"));
    CXConnection x;
    if (!x.IsOpen()) {
        std::fprintf(stderr, "startup_bench needs an X server (xvfb-run -a -s \"-screen 0 1280x900x24\" ...)\n");
        return 2;
    }
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    sched_getaffinity(0, sizeof cpus, &cpus);
    const std::string userSettings = UserSettingsState();

    std::vector<std::vector<double>> times(programs.size());
    for (int i = 0; i < runs; ++i) {
        // The programs take turns, each going first in its own rounds.
        for (std::size_t turn = 0; turn < programs.size(); ++turn) {
            const std::size_t p = (turn + static_cast<std::size_t>(i)) % programs.size();
            const std::optional<double> ms = TimeStart(x, programs[p]);
            if (!ms) {
                std::fprintf(stderr, "%s: no settled window, or no clean exit\n", programs[p].c_str());
                return 1;
            }
            times[p].push_back(*ms);
        }
    }
    if (UserSettingsState() != userSettings) {
        std::fprintf(stderr, "the user's settings file changed during the runs\n");
        return 1;
    }

    std::printf("start-up to the drawn window (fork to the X server's final picture), %d runs each on %d cores\n",
                runs, CPU_COUNT(&cpus));
    const double referenceMedian = Median(times.back());
    std::printf("  %-50s median %7.1f ms (reference)\n", programs.back().c_str(), referenceMedian);
    for (std::size_t p = 0; p + 1 < programs.size(); ++p) {
        const double median = Median(times[p]);
        std::printf("  %-50s median %7.1f ms\n", programs[p].c_str(), median);
        std::printf("startup_to_minimal_qt %.3f  (%s)\n", median / referenceMedian, programs[p].c_str());
    }
    return 0;
}
