// The Find of keldorn,tekra,vsk,se over a slow link (CDelayedLink: every
// chunk held 25 ms in each direction) to the sample directory, as the
// window's Find does it when it keeps no connection (keepConnection=0): the
// session connects, binds, reads the root DSE, resolves the name, reads the
// entry and unbinds. It runs headless through CLdapSession, the session the
// window's Find uses, in this process, with a new connection per Find.
//
// Timed: from the Find's start to the end of its Unbind. Against: what the
// same Find had to wait for on that link, measured in the same run by the
// relay: one round trip for the TCP connect (twice the delay) plus, for
// each request, the time from its leaving the client to the arrival of its
// final response. The ratio shows what the session adds between round trips.
//
// The relay sends each chunk as soon as it is due (TCP_NODELAY), as slapd
// and libldap do on their own sockets: a relay that let the kernel hold a
// small chunk until the previous one is acknowledged would add the
// receiver's delayed acknowledgement (40 ms) to some round trips, which is
// the relay's doing, not the link's or the session's.
//
// Prints the requests of one Find, then the medians of find_ms and
// round_trips_ms, and the median of the per-run ratios. An argument sets the
// number of runs (15). With FIND_BENCH_GAPS set in the environment, each
// run's time line is printed too: for each request the time the client took
// after the previous answer before it sent it (gap) and its round trip (rt).

#include "CDelayedLink.h"
#include "doc/CQuorDoc.h"
#include "session/CLdapSession.h"
#include "session/CSessionHost.h"
#include "support/CSampleDirectory.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr const char* kName = "keldorn,tekra,vsk,se";
constexpr std::chrono::milliseconds kDelay{25};
// The window's defaults: size and time limit, approximate matching.
constexpr int kSizeLimit = 500;
constexpr int kTimeLimit = 60;
constexpr bool kUseApprox = true;

class CNoWindow : public CSessionHost {
public:
    void PumpMessage() override {}
    int ChooseMatch(const std::string&, const std::vector<std::string>&) override { return -1; }
};

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n == 0 ? 0 : (n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2);
}

double Milliseconds(CDelayedLink::Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

const char* OperationName(int op)
{
    switch (op) {
    case 0x60:
        return "bind";
    case 0x63:
        return "search";
    case 0x42:
        return "unbind";
    case 0x50:
        return "abandon";
    default:
        return "other";
    }
}

} // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    CSampleDirectory directory;
    if (!directory.IsRunning()) {
        std::fprintf(stderr, "find_bench: the sample directory did not start: %s\n", directory.ErrorText().c_str());
        return 1;
    }
    CDelayedLink link(directory.Host(), directory.Port(), kDelay);
    if (link.Port() == 0) {
        std::fprintf(stderr, "find_bench: the relay did not start\n");
        return 1;
    }

    CNoWindow window;
    CQuorDoc doc;
    doc.OnNewDocument();
    CLdapSession session(window, doc);

    std::vector<double> finds;
    std::vector<double> roundTrips;
    std::vector<double> ratios;
    std::size_t requests = 0;
    // One Find first, untimed, so that the server has its pages in memory.
    for (int run = -1; run < runs; ++run) {
        doc.ClearMessages();
        const auto start = CDelayedLink::Clock::now();
        bool bFound = session.OpenAndBind("127.0.0.1", link.Port(), false, "", "", kSizeLimit, kTimeLimit) &&
                      session.SetAttributeList(doc.m_attrNames) && session.SearchFor(kUseApprox, kName);
        session.Unbind();
        const auto end = CDelayedLink::Clock::now();
        CDelayedLink::SConnection connection;
        if (!bFound || !link.TakeConnection(connection, std::chrono::seconds(30))) {
            std::fprintf(stderr, "find_bench: the Find failed:\n");
            for (const std::string& line : doc.m_messages)
                std::fprintf(stderr, "  %s\n", line.c_str());
            return 1;
        }
        double waited = Milliseconds(2 * link.Delay());
        for (const CDelayedLink::SRequest& request : connection.requests) {
            if (request.bAnswered)
                waited += Milliseconds(request.answered - request.sent);
        }
        if (std::getenv("FIND_BENCH_GAPS")) {
            auto last = start;
            std::printf("accept +%.2f", Milliseconds(connection.accepted - start));
            last = connection.accepted + 2 * link.Delay();
            for (const CDelayedLink::SRequest& request : connection.requests) {
                std::printf(" | %s gap %.2f rt %.2f", OperationName(request.nOperation), Milliseconds(request.sent - last),
                            request.bAnswered ? Milliseconds(request.answered - request.sent) : 0.0);
                if (request.bAnswered)
                    last = request.answered;
            }
            std::printf(" | end +%.2f\n", Milliseconds(end - last));
        }
        if (run == -1) {
            requests = connection.requests.size();
            std::printf("find_bench: Find of %s, new connection, link delay %lld ms each way, %d runs\n", kName,
                        static_cast<long long>(kDelay.count()), runs);
            std::printf("requests per Find: %zu:", requests);
            for (const CDelayedLink::SRequest& request : connection.requests)
                std::printf(" %s%s", OperationName(request.nOperation), request.bAnswered ? "" : " (no response)");
            std::printf("\n");
            continue;
        }
        finds.push_back(Milliseconds(end - start));
        roundTrips.push_back(waited);
        ratios.push_back(finds.back() / waited);
    }
    std::printf("find_ms        %8.1f  (median; the Find from its start to the end of its Unbind)\n", Median(finds));
    std::printf("round_trips_ms %8.1f  (median; the connect's round trip + each request's, at the relay)\n",
                Median(roundTrips));
    std::printf("find_to_round_trips %.3f  (median of the per-run ratios)\n", Median(ratios));
    return 0;
}
