// Browse of one level of 10,000 and 30,000 entries without a window, whole
// process against whole process: quor_browse (a new document, connect,
// anonymous bind, the document's attribute list, BrowseUnderDN into the
// document, exit) against ldapsearch listing the same level with the same
// attributes into an LDIF file. The server is the test suite's sample
// directory (CSampleDirectory) loaded with two generated units. Both programs
// are started by this benchmark, in turn, in every iteration; the reported
// time is quor_browse's.
//
// quor_browse is the one built beside this benchmark, or the program the
// environment variable QUOR_BROWSE names (to run this same benchmark against
// another build).
//
// Counters, from the medians of the iterations:
//   process_to_ldapsearch  quor_browse's wall time / ldapsearch's, of the two
//                          runs of one iteration (so both met the same load)
//   cpu_to_ldapsearch      the same for the processes' user and system time
//   growth_to_ldif         quor_browse's peak resident size during the Browse
//                          (VmHWM) minus its resident size just before it (as
//                          it reports them itself) / the bytes of the LDIF
//                          text ldapsearch wrote of the same entries
//   *_peak_rss_MB          each child's peak resident size (wait4)
//
// BM_PagedBrowseProcess: the same for 30,000 entries on a server set up as
// deployed ones are (CSampleDirectory's deployed layout: an answer holds at
// most 500 entries unless paged), quor_browse paging as the program does
// against ldapsearch -E pr=500/noprompt; the people once in the order of
// their names and once shuffled.
//
// QUOR_BROWSE names the quor_browse to run (default: the one built beside
// this benchmark), so that an older build can be measured the same way.

#include "ChildProcess.h"
#include "PeopleLdif.h"
#include "RequestedTypes.h"
#include "doc/CQuorDoc.h"
#include "platform/CConfigDir.h"
#include "support/CSampleDirectory.h"
#include "support/TempDir.h"

#include <benchmark/benchmark.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kSmallUnit = 10000;
constexpr int kLargeUnit = 30000;
constexpr int kPagedUnit = 30000;
const char* const kPagedBase = "ou=Paged,dc=example,dc=org";
const char* const kShuffledBase = "ou=Shuffled,dc=example,dc=org";

std::string BaseOf(int entries)
{
    return "ou=Unit" + std::to_string(entries) + ",o=Bench,c=SE";
}

void WriteUnit(std::ofstream& out, int entries)
{
    const std::string base = BaseOf(entries);
    out << "dn: " << base << "\nobjectClass: organizationalUnit\nou: Unit" << entries << "\n\n";
    PeopleLdif::WritePeople(out, base, entries);
}

// The generated units, written once for the whole run.
std::string WriteLdif(const std::string& dir)
{
    const std::string path = dir + "/units.ldif";
    std::ofstream out(path);
    PeopleLdif::WriteOrganisation(out);
    WriteUnit(out, kSmallUnit);
    WriteUnit(out, kLargeUnit);
    return path;
}

// The working folder of the run (the generated data and the programs'
// output), removed at exit.
const std::string& WorkDir()
{
    static const TempDir dir;
    return dir.Path();
}

// The sample directory's server, loaded with the generated units instead of
// the sample, for the whole run.
CSampleDirectory& Directory()
{
    static CSampleDirectory directory(WriteLdif(WorkDir()));
    return directory;
}

// A deployed layout with the paged units added below its suffix.
CSampleDirectory& PagedDirectory()
{
    static CSampleDirectory directory = [] {
        const std::string path = WorkDir() + "/paged.ldif";
        std::ofstream out(path);
        out << "dn: " << kPagedBase << "\nobjectClass: organizationalUnit\nou: Paged\n\n";
        PeopleLdif::WritePeople(out, kPagedBase, kPagedUnit);
        out << "dn: " << kShuffledBase << "\nobjectClass: organizationalUnit\nou: Shuffled\n\n";
        PeopleLdif::WritePeople(out, kShuffledBase, kPagedUnit, true);
        out.close();
        return CSampleDirectory::DeployedWith(CSampleDirectory::deployed, path);
    }();
    return directory;
}

std::string QuorBrowse()
{
    const char* path = std::getenv("QUOR_BROWSE");
    return path && *path ? path : CConfigDir::ExecutableDir() + "/quor_browse";
}

// quor_browse's own report on standard error.
bool ReadReport(const std::string& path, int& received, int& stored, long& before, long& peak)
{
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return std::sscanf(line.c_str(), "received=%d stored=%d rss_before_kB=%ld peak_rss_kB=%ld", &received, &stored,
                       &before, &peak) == 4;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n == 0 ? 0 : (n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2);
}

long FileSize(const std::string& path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? static_cast<long>(info.st_size) : -1;
}

// Times quor_browse against ldapsearch (ldapsearchArgs: the options before
// the attributes) in turns, one pair per iteration.
void CompareProcesses(benchmark::State& state, const CSampleDirectory& directory, const std::string& base,
                      int entries, std::vector<std::string> ldapsearchArgs)
{
    if (!directory.IsRunning()) {
        state.SkipWithError("the directory did not start");
        return;
    }
    const std::vector<std::string> quorArgs = {QuorBrowse(), directory.Host(), std::to_string(directory.Port()),
                                               base};
    const std::vector<std::string> types = RequestedTypes(CQuorDoc().m_attrNames);
    ldapsearchArgs.insert(ldapsearchArgs.end(), types.begin(), types.end());
    const std::string ldif = WorkDir() + "/ldapsearch.ldif";
    const std::string ldapsearchErrors = WorkDir() + "/ldapsearch.err";
    const std::string quorOutput = WorkDir() + "/quor_browse.out";
    const std::string quorReport = WorkDir() + "/quor_browse.err";

    // One untimed run of each, so that both meet a server with the unit in
    // its caches.
    ChildProcess::Run(ldapsearchArgs, ldif, ldapsearchErrors);
    ChildProcess::Run(quorArgs, quorOutput, quorReport);

    std::vector<double> quorSeconds, ldapsearchSeconds, ratios, cpuRatios, quorPeak, ldapsearchPeak, growth;
    bool bQuorFirst = true;
    for (auto _ : state) {
        ChildProcess::SRun quor;
        ChildProcess::SRun reference;
        if (bQuorFirst) {
            quor = ChildProcess::Run(quorArgs, quorOutput, quorReport);
            reference = ChildProcess::Run(ldapsearchArgs, ldif, ldapsearchErrors);
        } else {
            reference = ChildProcess::Run(ldapsearchArgs, ldif, ldapsearchErrors);
            quor = ChildProcess::Run(quorArgs, quorOutput, quorReport);
        }
        bQuorFirst = !bQuorFirst;
        int received = 0;
        int stored = 0;
        long before = 0;
        long peak = 0;
        if (quor.nExitCode != 0 || !ReadReport(quorReport, received, stored, before, peak) || received != entries ||
            stored != entries) {
            state.SkipWithError("quor_browse did not store every entry");
            return;
        }
        if (reference.nExitCode != 0) {
            state.SkipWithError("ldapsearch failed");
            return;
        }
        state.SetIterationTime(quor.seconds);
        quorSeconds.push_back(quor.seconds);
        ldapsearchSeconds.push_back(reference.seconds);
        ratios.push_back(quor.seconds / reference.seconds);
        cpuRatios.push_back(quor.cpuSeconds / reference.cpuSeconds);
        quorPeak.push_back(static_cast<double>(quor.peakKilobytes));
        ldapsearchPeak.push_back(static_cast<double>(reference.peakKilobytes));
        growth.push_back(static_cast<double>(peak - before) * 1024.0);
    }
    const double ldifBytes = static_cast<double>(FileSize(ldif));
    state.counters["entries"] = entries;
    state.counters["quor_ms"] = Median(quorSeconds) * 1000.0;
    state.counters["ldapsearch_ms"] = Median(ldapsearchSeconds) * 1000.0;
    state.counters["process_to_ldapsearch"] = Median(ratios);
    state.counters["cpu_to_ldapsearch"] = Median(cpuRatios);
    state.counters["quor_peak_rss_MB"] = Median(quorPeak) / 1024.0;
    state.counters["ldapsearch_peak_rss_MB"] = Median(ldapsearchPeak) / 1024.0;
    state.counters["ldif_MB"] = ldifBytes / (1024.0 * 1024.0);
    state.counters["browse_growth_MB"] = Median(growth) / (1024.0 * 1024.0);
    state.counters["growth_to_ldif"] = Median(growth) / ldifBytes;
}
void BM_BrowseProcess(benchmark::State& state)
{
    const int entries = static_cast<int>(state.range(0));
    const std::string base = BaseOf(entries);
    CompareProcesses(state, Directory(), base, entries,
                     {"ldapsearch", "-x", "-LLL", "-H", Directory().Url(), "-b", base, "-s", "one"});
}
BENCHMARK(BM_BrowseProcess)
    ->Arg(kSmallUnit)
    ->Arg(kLargeUnit)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(11);

// range(0): 1 for the shuffled unit.
void BM_PagedBrowseProcess(benchmark::State& state)
{
    const std::string base = state.range(0) ? kShuffledBase : kPagedBase;
    state.SetLabel(state.range(0) ? "shuffled" : "name order");
    CompareProcesses(state, PagedDirectory(), base, kPagedUnit,
                     {"ldapsearch", "-x", "-LLL", "-E", "pr=500/noprompt", "-H", PagedDirectory().Url(), "-b", base,
                      "-s", "one"});
}
BENCHMARK(BM_PagedBrowseProcess)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(11);

} // namespace
