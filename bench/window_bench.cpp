// Browse of one level of 10,000 entries in the real main window, each run a
// fresh process (window_browse: the window drawn and idle, the unit's name in
// the UFN box, the Browse button clicked, the clock stopped when the X server
// shows the final picture), against ldapsearch listing the same level with
// the same attributes into a file, as a fresh process too. The two take
// turns, one pair after the other, on one server: the test suite's sample
// directory (CSampleDirectory) loaded with two units of the same people, one
// in the order of their names (the document's order) and one shuffled; slapd
// answers in the order it loaded them.
//
//     window_bench [runs] [window_browse]
//
// runs: the pairs per unit (default 11). window_browse: the program to time
// (default: the one built beside this one; also QUOR_WINDOW_BROWSE), so that
// an older build can be measured against the same server and reference.
// Settings: keepConnection=0 (the Browse connects and binds itself, as
// ldapsearch does), no size or time limit.
//
// Prints for each unit the medians of both (and of the time until the Browse
// command returned and its processor time, for comparison, ldapsearch's
// processor time, and the longest time over all runs that the window went
// without taking its events), the ratio of the medians and the
// median of the pairs' ratios. Run it under Xvfb (xvfb-run -a): the read-back
// needs an X server.

#include "ChildProcess.h"
#include "PeopleLdif.h"
#include "RequestedTypes.h"
#include "doc/CQuorDoc.h"
#include "platform/CConfigDir.h"
#include "support/CSampleDirectory.h"
#include "support/TempDir.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kEntries = 10000;

struct SUnit {
    const char* name;
    bool bShuffled;
};
constexpr SUnit kUnits[] = {{"Ordered", false}, {"Shuffled", true}};

std::string BaseOf(const SUnit& unit)
{
    return std::string("ou=") + unit.name + ",o=Bench,c=SE";
}

void WriteLdif(const std::string& path)
{
    std::ofstream out(path);
    PeopleLdif::WriteOrganisation(out);
    for (const SUnit& unit : kUnits) {
        out << "dn: " << BaseOf(unit) << "\nobjectClass: organizationalUnit\nou: " << unit.name << "\n\n";
        PeopleLdif::WritePeople(out, BaseOf(unit), kEntries, unit.bShuffled);
    }
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n == 0 ? 0 : (n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2);
}

// window_browse's report: the time to the picture and the command's own
// time, the longest time the window went without taking its events and the
// command's processor time, in ms; false when it is not there.
bool ReadReport(const std::string& reportPath, double& pictureMs, double& commandMs, double& unansweredMs,
                double& cpuMs)
{
    std::ifstream in(reportPath);
    std::string line;
    while (std::getline(in, line)) {
        int entries = 0;
        if (std::sscanf(line.c_str(), "browse_ms=%lf entries=%d command_ms=%lf longest_unanswered_ms=%lf command_cpu_ms=%lf",
                        &pictureMs, &entries, &commandMs, &unansweredMs, &cpuMs) == 5 &&
            entries == kEntries)
            return true;
    }
    return false;
}

} // namespace

int main(int argc, char* argv[])
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 11;
    const char* fromEnv = std::getenv("QUOR_WINDOW_BROWSE");
    const std::string program =
        argc > 2 ? argv[2] : fromEnv && *fromEnv ? fromEnv : CConfigDir::ExecutableDir() + "/window_browse";

    const TempDir work;
    WriteLdif(work / "units.ldif");
    CSampleDirectory directory(work / "units.ldif");
    if (!directory.IsRunning()) {
        std::fprintf(stderr, "the directory did not start: %s\n", directory.ErrorText().c_str());
        return 1;
    }
    TempDir::Write(work / "QUOR.INI", "[Configuration]\nserver=" + directory.Host() + "\nport=" +
                                          std::to_string(directory.Port()) +
                                          "\nkeepConnection=0\nsizeLimit=0\ntimeLimit=0\n");
    setenv("QUOR_INI", (work / "QUOR.INI").c_str(), 1);
    const std::vector<std::string> types = RequestedTypes(CQuorDoc().m_attrNames);

    std::printf("window Browse of %d entries (%s, click to the final picture read back from the X server) "
                "vs ldapsearch -s one of the same attributes into a file (whole process); %d pairs, medians\n",
                kEntries, program.c_str(), runs);
    for (const SUnit& unit : kUnits) {
        const std::vector<std::string> quor = {program, std::string(unit.name) + ", Bench, SE",
                                               std::to_string(kEntries)};
        std::vector<std::string> ldapsearch = {"ldapsearch", "-x", "-LLL", "-H", directory.Url(), "-b",
                                               BaseOf(unit), "-s", "one"};
        ldapsearch.insert(ldapsearch.end(), types.begin(), types.end());
        // One untimed run of each, so that both meet the unit in the server's caches.
        ChildProcess::Run(ldapsearch, work / "ldapsearch.out", work / "ldapsearch.err");
        ChildProcess::Run(quor, work / "quor.out", work / "quor.err");

        std::vector<double> quorMs, commandMs, cpuMs, ldapsearchMs, ldapsearchCpuMs, ratios;
        double longestUnanswered = 0;
        for (int run = 0; run < runs; ++run) {
            double reference = 0;
            double window = -1;
            double command = -1;
            double unanswered = 0;
            double cpu = 0;
            double referenceCpu = 0;
            for (int turn = 0; turn < 2; ++turn) {
                if ((turn == 0) == (run % 2 == 0)) {
                    if (ChildProcess::Run(quor, work / "quor.out", work / "quor.err").nExitCode != 0 ||
                        !ReadReport(work / "quor.err", window, command, unanswered, cpu))
                        window = -1;
                } else {
                    const ChildProcess::SRun one =
                        ChildProcess::Run(ldapsearch, work / "ldapsearch.out", work / "ldapsearch.err");
                    if (one.nExitCode != 0) {
                        std::fprintf(stderr, "ldapsearch failed\n");
                        return 1;
                    }
                    reference = one.seconds * 1000.0;
                    referenceCpu = one.cpuSeconds * 1000.0;
                }
            }
            if (window < 0) {
                std::fprintf(stderr, "%s did not list the %d entries of %s\n", program.c_str(), kEntries,
                             BaseOf(unit).c_str());
                return 1;
            }
            quorMs.push_back(window);
            commandMs.push_back(command);
            cpuMs.push_back(cpu);
            ldapsearchCpuMs.push_back(referenceCpu);
            longestUnanswered = std::max(longestUnanswered, unanswered);
            ldapsearchMs.push_back(reference);
            ratios.push_back(window / reference);
        }
        std::printf("%-8s (%s order): window %.1f ms (the command itself %.1f ms, processor %.1f ms), "
                    "ldapsearch %.1f ms (processor %.1f ms), window_to_ldapsearch %.3f (median of pair ratios %.3f), "
                    "longest_unanswered_ms %.1f\n",
                    unit.name, unit.bShuffled ? "shuffled" : "name", Median(quorMs), Median(commandMs), Median(cpuMs),
                    Median(ldapsearchMs), Median(ldapsearchCpuMs), Median(quorMs) / Median(ldapsearchMs),
                    Median(ratios), longestUnanswered);
        std::fflush(stdout);
    }
    return 0;
}
