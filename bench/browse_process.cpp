// quor_browse: the Browse command without a window, as one whole process.
//
//     quor_browse <host> <port> <base DN>
//
// Starts as the program does (a new document with the shipped attrib.cfg and
// layout.cfg), connects, binds anonymously, requests the document's
// attribute list and browses one level below the base into the document,
// then exits. Nothing goes to standard output. Standard error gets one line
//
//     received=<entries> stored=<entries> rss_before_kB=<n> peak_rss_kB=<n>
//
// where rss_before_kB is the resident size just before the Browse and
// peak_rss_kB the process's peak resident size during it, both as the
// kernel counts them (the peak is reset to the resident size just before
// the Browse, so that the start's own peak does not count). The exit code is 0 when the Browse ended without an error
// line, 1 when it did not, 2 on wrong arguments.

#include "doc/CQuorDoc.h"
#include "session/CLdapSession.h"
#include "session/CSessionHost.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

class CNoWindow : public CSessionHost {
public:
    void PumpMessage() override {}
    int ChooseMatch(const std::string&, const std::vector<std::string>&) override { return -1; }
};

// One "Vm...:" line of /proc/self/status, in kB; -1 when it is missing.
long StatusKilobytes(const std::string& key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.compare(0, key.size(), key) == 0 && line.size() > key.size() && line[key.size()] == ':')
            return std::strtol(line.c_str() + key.size() + 1, nullptr, 10);
    }
    return -1;
}

bool HasErrorLine(const CQuorDoc& doc)
{
    for (const std::string& line : doc.m_messages) {
        if (line.compare(0, 7, "Error: ") == 0)
            return true;
    }
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <host> <port> <base DN>\n", argv[0]);
        return 2;
    }
    CNoWindow window;
    CQuorDoc doc;
    doc.OnNewDocument();
    CLdapSession session(window, doc);
    if (!session.OpenAndBind(argv[1], std::atoi(argv[2]), false, "", "", 0, 0) ||
        !session.SetAttributeList(doc.m_attrNames)) {
        for (const std::string& line : doc.m_messages)
            std::fprintf(stderr, "%s\n", line.c_str());
        return 1;
    }
    // Writing 5 resets the peak to the resident size now.
    std::ofstream("/proc/self/clear_refs") << "5";
    const long before = StatusKilobytes("VmRSS");
    const int received = session.BrowseUnderDN(argv[3]);
    const long peak = StatusKilobytes("VmHWM");
    session.Unbind();
    std::fprintf(stderr, "received=%d stored=%d rss_before_kB=%ld peak_rss_kB=%ld\n", received, doc.m_nEntries,
                 before, peak);
    return HasErrorLine(doc) ? 1 : 0;
}
