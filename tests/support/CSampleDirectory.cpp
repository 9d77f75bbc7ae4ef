/*
 * Runs a throwaway slapd or 389 Directory Server for tests, through a shell script per server, and
 * reads the server's log to tell which requests arrived. The constructor makes a temporary
 * directory and calls Start, which takes the process id and ports from files there; the destructor
 * stops the server and removes the directory. Tests may pause, kill or restart the process in
 * between, and a restart asks for the same ports. MarkLog stores a byte offset, and the Received
 * methods parse only what the log gained after it.
 */
#include "CSampleDirectory.h"

#include "RunProgram.h"

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>
#include <tuple>
#include <utility>

namespace {

// The environment overrides the path compiled in; a variable that is set but empty counts as
// unset.
std::string SourceDir()
{
    const char* env = std::getenv("QUOR_SOURCE_DIR");
    return env && *env ? env : QUOR_SOURCE_DIR;
}

std::string Trim(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return std::string();
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// Splits at the first equals sign only, so a DN can be a value: "key = a=b" gives "a=b". The first
// matching line wins, and a missing file or key gives an empty string.
std::string ConfValue(const std::string& path, const std::string& key)
{
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        const auto eq = line.find('=');
        if (eq == std::string::npos || Trim(line).rfind('#', 0) == 0)
            continue;
        if (Trim(line.substr(0, eq)) == key)
            return Trim(line.substr(eq + 1));
    }
    return std::string();
}

// The value of the script's "key=" output line; empty when it has none.
std::string OutputValue(const std::string& output, const std::string& key)
{
    std::istringstream in(output);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(key + "=", 0) == 0)
            return Trim(line.substr(key.size() + 1));
    }
    return std::string();
}

// Returns the bytes from the given offset to the end: with 100 bytes and offset 60, the last 40.
// An offset at or past the end gives an empty string, as does a file that cannot be opened.
std::string ReadFile(const std::string& path, std::size_t from)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::string();
    in.seekg(0, std::ios::end);
    const auto size = static_cast<std::size_t>(in.tellg());
    if (from >= size)
        return std::string();
    in.seekg(static_cast<std::streamoff>(from));
    std::string text(size - from, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    return text;
}

// A file that does not exist yet counts as empty, so a mark set before the log appears covers the
// log from its start.
std::size_t FileSize(const std::string& path)
{
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    return error ? 0 : static_cast<std::size_t>(size);
}

// A zombie counts as gone: nobody may reap the server once its starter exited.
bool ProcessAlive(int pid)
{
    // Signal 0 only probes for the process. The sign test has to come first, since kill() takes 0
    // and negative numbers as process groups, and a probe of 0 would succeed.
    if (pid <= 0 || kill(pid, 0) != 0)
        return false;
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("State:", 0) == 0)
            return line.find('Z') == std::string::npos;
    }
    // Without a readable state line the successful probe decides.
    return true;
}

// True when every thread of the process is stopped (stopped == true) or
// none is (stopped == false); a signal reaches the threads only over time.
bool ThreadsStopped(int pid, bool stopped)
{
    std::error_code error;
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    // If the process is gone, the iterator sets the error and the loop does not run; the return
    // value then says no to either question.
    for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
        std::ifstream stat(task.path() / "stat");
        std::string text;
        std::getline(stat, text);
        // The state follows the parenthesised command name.
        const auto close = text.rfind(')');
        // In "123 (slapd) T 1" the last parenthesis is at index 10 and the state at 12. The search
        // runs from the right because a command name may itself hold a parenthesis.
        if (close == std::string::npos || close + 2 >= text.size())
            continue;
        const char state = text[close + 2];
        // Both T (stopped) and t (stopped by a tracer) count. While one thread is stopped and
        // another still runs, the answer is false for either value of the argument.
        if ((state == 'T' || state == 't') != stopped)
            return false;
    }
    return !error;
}

// Checks the condition every 50 ms, for five seconds at most.
template <typename Condition>
bool WaitUntil(Condition condition)
{
    for (int i = 0; i < 100; ++i) {
        // Tested before the first sleep, so a condition that already holds costs no delay.
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

const char* ScriptName(CSampleDirectory::Server server)
{
    return server == CSampleDirectory::ds389 ? "sampledir389.sh" : "sampledir.sh";
}

// Runs the server's script with the given arguments and extra environment
// entries; returns its exit status (-1 when it could not run) and its output.
int RunScript(CSampleDirectory::Server server, const std::vector<std::string>& args,
              const std::vector<std::string>& env, std::string& output)
{
    std::vector<std::string> argStrings{"/bin/sh", SourceDir() + "/tools/" + ScriptName(server)};
    argStrings.insert(argStrings.end(), args.begin(), args.end());
    SProgramRun run = RunProgram(argStrings, env, true);
    output = std::move(run.strOutput);
    return run.nExitCode;
}

// How each server writes its requests and results: slapd's stats log ends
// a search line with the filter, 389 Directory Server's access log follows
// it with the attributes asked for.
struct SLogFormat {
    const char* szSearchResult;  // marks a search's result line
    const char* szAfterFilter;   // what follows the filter's closing quote; nullptr: the line's end
    const char* szAbandon;       // marks an abandon line, before the message id's key
    const char* szAbandonedId;   // the key of the abandoned message id
};

const SLogFormat& LogFormat(CSampleDirectory::Server server)
{
    static const SLogFormat slapdFormat{" SEARCH RESULT ", nullptr, " ABANDON msg=", "msg"};
    // This result marker also fits results of operations other than searches; ReceivedSearches
    // drops those, because their numbers match no search.
    static const SLogFormat dirsrvFormat{" RESULT err=", "\" attrs=", " ABANDON targetop=", "msgid"};
    return server == CSampleDirectory::ds389 ? dirsrvFormat : slapdFormat;
}

// The quoted value after key=" on a log line; a filter, which may hold
// quotes, runs to the quote that the format puts after it.
std::string QuotedField(const std::string& line, const std::string& key, const char* after = nullptr,
                        bool bFilter = false)
{
    // An example with key base: from SRCH base="c=SE" scope=2 it takes c=SE. A plain field ends at
    // the next quote. A filter ends at the given marker, or at the line's last quote when there is
    // no marker or the line lacks it.
    const auto start = line.find(key + "=\"");
    if (start == std::string::npos)
        return std::string();
    const auto from = start + key.size() + 2;
    auto end = std::string::npos;
    if (!bFilter)
        end = line.find('"', from);
    else if (after)
        end = line.find(after, from);
    if (bFilter && end == std::string::npos)
        end = line.rfind('"');
    // With no closing quote the backward search finds the opening one, just before the value; that
    // counts as no value.
    if (end == std::string::npos || end < from)
        return std::string();
    return line.substr(from, end - from);
}

bool IsSearchLine(const std::string& line)
{
    return line.find(" SRCH base=\"") != std::string::npos && line.find(" filter=\"") != std::string::npos;
}

// A search line whose field cannot be read still adds an empty string, so the results for base and
// filter line up by index.
std::vector<std::string> SearchFields(const std::string& log, const std::string& key, const SLogFormat& format,
                                      bool bFilter)
{
    std::vector<std::string> fields;
    std::istringstream in(log);
    std::string line;
    while (std::getline(in, line)) {
        if (IsSearchLine(line))
            fields.push_back(QuotedField(line, key, format.szAfterFilter, bFilter));
    }
    return fields;
}

// The number after " key=" at or after from; -1 when there is none.
long NumberField(const std::string& line, const std::string& key, std::size_t from = 0)
{
    // The leading space makes the key match as a whole word: "op" does not match inside
    // "targetop=". The offset below skips that space, the key and the equals sign.
    const auto start = line.find(" " + key + "=", from);
    if (start == std::string::npos)
        return -1;
    const char* digits = line.c_str() + start + key.size() + 2;
    char* end = nullptr;
    const long value = std::strtol(digits, &end, 10);
    // No digits after the key is reported like a missing key, so 0 always stands for a real number
    // on the line.
    return end == digits ? -1 : value;
}

// The connection and operation numbers of a stats line: together they pair
// a request with its result.
std::pair<long, long> OperationOf(const std::string& line)
{
    return {NumberField(line, "conn"), NumberField(line, "op")};
}

const char* LayoutName(CSampleDirectory::Layout layout)
{
    switch (layout) {
    case CSampleDirectory::deployed:
        return "deployed";
    case CSampleDirectory::deployedStrict:
        return "deployed-strict";
    case CSampleDirectory::sample:
        break;
    }
    return "sample";
}

std::string ConfPath(CSampleDirectory::Layout layout)
{
    // Both deployed layouts read the same configuration file.
    return SourceDir() + (layout == CSampleDirectory::sample ? "/sample/sample.conf" : "/sample/deployed.conf");
}

}  // namespace

CSampleDirectory::CSampleDirectory(const std::string& ldifPath, const std::string& tlsNames)
    : CSampleDirectory(slapd, sample, ldifPath, tlsNames)
{
}

CSampleDirectory::CSampleDirectory(Layout layout, const std::string& tlsNames)
    : CSampleDirectory(slapd, layout, std::string(), tlsNames)
{
}

CSampleDirectory::CSampleDirectory(Server server, Layout layout)
    : CSampleDirectory(server, layout, std::string(), std::string())
{
}

// The other constructors end here. A failure does not throw: it leaves its text in m_strError and
// IsRunning() false, so callers have to check.
CSampleDirectory::CSampleDirectory(Server server, Layout layout, const std::string& ldifPath,
                                   const std::string& tlsNames)
    : m_server(server), m_layout(layout), m_strLdif(ldifPath), m_strTlsNames(tlsNames), m_strHost("127.0.0.1")
{
    const std::string conf = ConfPath(layout);
    m_strBindDN = ConfValue(conf, "binddn");
    m_strPassword = ConfValue(conf, "password");

    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/quor-sampledir-XXXXXX";
    // mkdtemp replaces the X's in place, hence the writable string. On failure m_strDir stays
    // empty, which the destructor and Restart take to mean that there is nothing to stop or start.
    if (!mkdtemp(pattern.data())) {
        m_strError = "cannot create a temporary directory";
        return;
    }
    m_strDir = pattern;
    Start();
}

CSampleDirectory::~CSampleDirectory()
{
    if (m_strDir.empty())
        return;
    // The server has to end before its files are removed. The error code overload keeps a failed
    // removal from throwing out of the destructor.
    Stop();
    std::error_code error;
    std::filesystem::remove_all(m_strDir, error);
}

// The object is built directly in the caller's variable, so no temporary is destroyed on the way,
// which would stop the server.
CSampleDirectory CSampleDirectory::DeployedWith(Layout layout, const std::string& ldifPath)
{
    return CSampleDirectory(slapd, layout, ldifPath, std::string());
}

// Starts each server on first use and hands the same one to every later caller, so a test that
// changes entries here changes them for the others.
CSampleDirectory& CSampleDirectory::Shared(Server server)
{
    if (server == ds389) {
        static CSampleDirectory dirsrv(ds389, sample);
        return dirsrv;
    }
    static CSampleDirectory shared;
    return shared;
}

CSampleDirectory& CSampleDirectory::SharedTls()
{
    static CSampleDirectory shared(std::string(), kLoopbackNames);
    return shared;
}

CSampleDirectory& CSampleDirectory::SharedDeployed(Server server)
{
    if (server == ds389) {
        static CSampleDirectory dirsrv(ds389, deployed);
        return dirsrv;
    }
    static CSampleDirectory shared(deployed);
    return shared;
}

const char* CSampleDirectory::ServerName(Server server)
{
    return server == ds389 ? "389ds" : "slapd";
}

bool CSampleDirectory::Start()
{
    std::vector<std::string> args{"start", std::string("--layout=") + LayoutName(m_layout)};
    if (HasTls())
        args.push_back("--tls=" + m_strTlsNames);
    args.push_back(m_strDir);
    // Once a start has stored its ports, later starts ask for them again, so URLs handed out
    // earlier, for instance in a referral, stay valid.
    if (m_nPort > 0) {
        args.push_back(std::to_string(m_nPort));
        if (m_nLdapsPort > 0)
            args.push_back(std::to_string(m_nLdapsPort));
    }
    std::vector<std::string> env{"SAMPLEDIR_WATCH_PID=" + std::to_string(getpid())};
    if (!m_strLdif.empty())
        env.push_back("SAMPLEDIR_LDIF=" + m_strLdif);
    std::string output;
    const int status = RunScript(m_server, args, env, output);
    if (HasTls())
        m_strCAFile = OutputValue(output, "cafile");
    m_strBase = OutputValue(output, "base");
    // slapd's root DN is the bind DN from the configuration file, whereas the script for 389
    // Directory Server prints its own.
    m_strRootDN = m_server == ds389 ? OutputValue(output, "rootdn") : m_strBindDN;
    // A zero exit status is not enough: the process id and port files must hold positive numbers,
    // and with TLS the CA file must have been named too. Clearing the process id makes IsRunning()
    // false, while ports already known are kept for another try.
    if (status != 0 || !ReadPidAndPort() || (HasTls() && m_strCAFile.empty())) {
        m_strError = std::string(ScriptName(m_server)) + " start failed (" + std::to_string(status) + "): " + output;
        m_nPid = 0;
        return false;
    }
    m_strError.clear();
    // Skips the lines logged during startup, so that they do not show up among the received
    // requests.
    MarkLog();
    return true;
}

// If the script fails, the process id is kept, so IsRunning() still tells whether the process
// lives.
bool CSampleDirectory::Stop()
{
    std::string output;
    const bool stopped = RunScript(m_server, {"stop", m_strDir}, {}, output) == 0;
    if (stopped)
        m_nPid = 0;
    else
        m_strError = std::string(ScriptName(m_server)) + " stop failed: " + output;
    return stopped;
}

bool CSampleDirectory::ReadPidAndPort()
{
    // Everything is read into locals first, so a failure leaves the members as they were. A
    // missing or empty file becomes 0 and is refused below.
    const int pid =
        std::atoi(Trim(ReadFile(m_strDir + (m_server == ds389 ? "/ns-slapd.pid" : "/slapd.pid"), 0)).c_str());
    const int port = std::atoi(Trim(ReadFile(m_strDir + "/port", 0)).c_str());
    const int ldapsPort = HasTls() ? std::atoi(Trim(ReadFile(m_strDir + "/ldapsport", 0)).c_str()) : 0;
    if (pid <= 0 || port <= 0 || (HasTls() && ldapsPort <= 0))
        return false;
    m_nPid = pid;
    m_nPort = port;
    m_nLdapsPort = ldapsPort;
    return true;
}

std::string CSampleDirectory::LogPath() const
{
    return m_strDir + (m_server == ds389 ? "/access.log" : "/slapd.log");
}

bool CSampleDirectory::IsRunning() const
{
    return ProcessAlive(m_nPid);
}

std::string CSampleDirectory::Url() const
{
    return "ldap://" + m_strHost + ":" + std::to_string(m_nPort) + "/";
}

std::string CSampleDirectory::LdapsUrl() const
{
    return "ldaps://" + m_strHost + ":" + std::to_string(m_nLdapsPort) + "/";
}

bool CSampleDirectory::Pause()
{
    // IsRunning() also guards the signal: with a process id of 0, kill() would stop the test's own
    // process group. The wait matters because a thread not yet stopped could still answer a
    // request.
    return IsRunning() && kill(m_nPid, SIGSTOP) == 0 && WaitUntil([this] { return ThreadsStopped(m_nPid, true); });
}

bool CSampleDirectory::Resume()
{
    return IsRunning() && kill(m_nPid, SIGCONT) == 0 && WaitUntil([this] { return ThreadsStopped(m_nPid, false); });
}

bool CSampleDirectory::Kill()
{
    if (!IsRunning() || kill(m_nPid, SIGKILL) != 0)
        return false;
    // Waits for the process to be gone or a zombie, not merely signalled. The process id and port
    // stay stored, so Restart can use the port again.
    return WaitUntil([this] { return !ProcessAlive(m_nPid); });
}

bool CSampleDirectory::Restart()
{
    if (m_strDir.empty() || m_nPort <= 0)
        return false;
    // After Kill there is no process left, so the stop is skipped and Start runs at once in the
    // same directory.
    if (IsRunning() && !Stop())
        return false;
    return Start();
}

void CSampleDirectory::MarkLog()
{
    m_nLogMark = FileSize(LogPath());
}

std::string CSampleDirectory::LogSinceMark() const
{
    // 389 Directory Server writes a result's line after it has sent the
    // result: the log is read once it has stopped growing.
    if (m_server == ds389) {
        std::size_t size = FileSize(LogPath());
        // Waits 100 ms at least and three seconds at most. Sizes of 500, 620 and 620 end the loop
        // after the second wait.
        for (int i = 0; i < 30; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            const std::size_t now = FileSize(LogPath());
            if (now == size)
                break;
            size = now;
        }
    }
    return ReadFile(LogPath(), m_nLogMark);
}

std::vector<std::string> CSampleDirectory::ReceivedFilters() const
{
    return SearchFields(LogSinceMark(), "filter", LogFormat(m_server), true);
}

std::vector<std::string> CSampleDirectory::ReceivedBases() const
{
    return SearchFields(LogSinceMark(), "base", LogFormat(m_server), false);
}

std::vector<CSampleDirectory::SSearch> CSampleDirectory::ReceivedSearches() const
{
    const SLogFormat& format = LogFormat(m_server);
    std::vector<SSearch> searches;
    // Maps connection and operation to an index, not a pointer, because push_back may move the
    // vector's elements.
    std::map<std::pair<long, long>, std::size_t> byOperation;
    std::istringstream in(LogSinceMark());
    std::string line;
    while (std::getline(in, line)) {
        if (IsSearchLine(line)) {
            SSearch search;
            std::tie(search.nConnection, search.nOperation) = OperationOf(line);
            search.strBase = QuotedField(line, "base");
            search.strFilter = QuotedField(line, "filter", format.szAfterFilter, true);
            // The search for the scope starts at the base's closing quote, so text inside the base
            // DN cannot be taken for it. Without that quote the position is npos and the scope
            // becomes -1.
            search.nScope = static_cast<int>(NumberField(line, "scope", line.find("\" scope=")));
            byOperation[{search.nConnection, search.nOperation}] = searches.size();
            searches.push_back(search);
        } else if (line.find(format.szSearchResult) != std::string::npos) {
            const auto found = byOperation.find(OperationOf(line));
            // A result whose request was logged before the mark, or was no search, has no partner
            // and is skipped. A search without a result line keeps bAnswered as it was created.
            if (found == byOperation.end())
                continue;
            SSearch& search = searches[found->second];
            search.bAnswered = true;
            search.nCode = static_cast<int>(NumberField(line, "err"));
            search.nEntries = static_cast<int>(NumberField(line, "nentries"));
        }
    }
    return searches;
}

std::vector<CSampleDirectory::SAbandon> CSampleDirectory::ReceivedAbandons() const
{
    const SLogFormat& format = LogFormat(m_server);
    std::vector<SAbandon> abandons;
    std::istringstream in(LogSinceMark());
    std::string line;
    while (std::getline(in, line)) {
        const auto at = line.find(format.szAbandon);
        if (at == std::string::npos)
            continue;
        SAbandon abandon;
        std::tie(abandon.nConnection, abandon.nOperation) = OperationOf(line);
        // The message id is looked for from the marker onwards. The operation number stored above
        // is that of the abandon request itself, not of the operation it gives up.
        abandon.nMessageId = NumberField(line, format.szAbandonedId, at);
        abandons.push_back(abandon);
    }
    return abandons;
}
