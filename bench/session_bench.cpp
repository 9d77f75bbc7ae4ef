// Browse of one level of 10,000 entries through the session and the
// document, against ldapsearch listing the same level from the same server.
// The server is the test suite's sample directory (CSampleDirectory) loaded
// with a generated unit. The counters report the wall-time ratio of the two and
// the process's peak resident memory.

#include "doc/CQuorDoc.h"
#include "session/CLdapSession.h"
#include "session/CSessionHost.h"
#include "support/CSampleDirectory.h"
#include "support/TempDir.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr int kEntries = 10000;
const char* const kBase = "ou=Unit,o=Bench,c=SE";

int Run(const std::vector<std::string>& args, const char* outputPath)
{
    std::vector<char*> argv;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputPath, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    int status = -1;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0)
        waitpid(pid, &status, 0);
    posix_spawn_file_actions_destroy(&actions);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The generated unit, written once for the whole run.
std::string WriteLdif(const std::string& dir)
{
    const std::string path = dir + "/unit.ldif";
    std::ofstream out(path);
    out << "dn: c=SE\nobjectClass: country\nc: SE\n\n"
           "dn: o=Bench,c=SE\nobjectClass: organization\no: Bench\n\n"
           "dn: ou=Unit,o=Bench,c=SE\nobjectClass: organizationalUnit\nou: Unit\n\n";
    for (int i = 0; i < kEntries; ++i) {
        const std::string n = std::to_string(100000 + i).substr(1);
        out << "dn: cn=Person " << n << "," << kBase << "\n"
            << "objectClass: inetOrgPerson\n"
            << "cn: Person " << n << "\n"
            << "sn: Surname" << n << "\n"
            << "givenName: Given" << n << "\n"
            << "title: Engineer\n"
            << "telephoneNumber: +46 8 555 " << n << "\n"
            << "mail: person" << n << "@bench.example\n"
            << "postalAddress: Storgatan " << i % 100 << " $ 111 22 Stockholm $ Sweden\n\n";
    }
    return path;
}

// The working folder of the run (the generated data and ldapsearch's
// output), removed at exit.
const std::string& WorkDir()
{
    static const TempDir dir;
    return dir.Path();
}

// The sample directory's server, loaded with the generated unit instead of
// the sample, for the whole run.
CSampleDirectory& Directory()
{
    static CSampleDirectory directory(WriteLdif(WorkDir()));
    return directory;
}

class CNoWindow : public CSessionHost {
public:
    void PumpMessage() override {}
    int ChooseMatch(const std::string&, const std::vector<std::string>&) override { return 0; }
};

double g_sessionSeconds = 0;

double PeakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_SessionBrowseLevel(benchmark::State& state)
{
    if (!Directory().IsRunning()) {
        state.SkipWithError("the directory did not start");
        return;
    }
    CNoWindow window;
    CQuorDoc doc;
    CLdapSession session(window, doc);
    if (!session.OpenAndBind(Directory().Host(), Directory().Port(), false, "", "", 0, 0) ||
        !session.SetAttributeList(doc.m_attrNames)) {
        state.SkipWithError("cannot bind");
        return;
    }
    int received = 0;
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        doc.DeleteContents();
        doc.ClearMessages();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        received = session.BrowseUnderDN(kBase);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    g_sessionSeconds = seconds / static_cast<double>(state.iterations());
    if (received != kEntries)
        state.SkipWithError("the browse did not receive every entry");
    state.counters["entries"] = received;
    state.counters["peak_rss_MB"] = PeakMegabytes();
    session.Unbind();
}
BENCHMARK(BM_SessionBrowseLevel)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_LdapsearchOneLevel(benchmark::State& state)
{
    if (!Directory().IsRunning()) {
        state.SkipWithError("the directory did not start");
        return;
    }
    const std::string url = Directory().Url();
    const std::string output = WorkDir() + "/ldapsearch.out";
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const int rc = Run({"ldapsearch", "-x", "-LLL", "-H", url, "-b", kBase, "-s", "one"}, output.c_str());
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (rc != 0) {
            state.SkipWithError("ldapsearch failed");
            return;
        }
    }
    const double ldapsearchSeconds = seconds / static_cast<double>(state.iterations());
    if (g_sessionSeconds > 0)
        state.counters["session_to_ldapsearch"] = g_sessionSeconds / ldapsearchSeconds;
}
BENCHMARK(BM_LdapsearchOneLevel)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace
