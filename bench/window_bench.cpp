// Browse of one level of 10,000 entries in the real main window, as the
// user starts it (the unit's name in the UFN box, then the Browse button),
// until the list pane has drawn every row; against ldapsearch listing the
// same level with the same attributes, as a whole process writing to a
// file. A timer of 5 ms measures how long the window goes without taking
// its events during the Browse.
//
// Prints one line per ratio:
//   window_to_ldapsearch <ratio>    (mean Browse time / mean ldapsearch time)
//   longest_unanswered_ms <ms>      (the longest gap over all Browses)
//
// Run it under Xvfb for the real window (xvfb-run -a bench/window_bench),
// or with QT_QPA_PLATFORM=offscreen. An argument sets the number of runs.

#include "ChildProcess.h"
#include "PeopleLdif.h"
#include "RequestedTypes.h"
#include "app/CQuorApp.h"
#include "app/CMainFrame.h"
#include "app/CommandIds.h"
#include "doc/CQuorDoc.h"
#include "support/CSampleDirectory.h"
#include "support/TempDir.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kEntries = 10000;
const char* const kBase = "ou=Unit,o=Bench,c=SE";
const char* const kUnitUFN = "Unit, Bench, SE";

void WriteLdif(const std::string& path)
{
    std::ofstream out(path);
    PeopleLdif::WriteOrganisation(out);
    out << "dn: ou=Unit,o=Bench,c=SE\nobjectClass: organizationalUnit\nou: Unit\n\n";
    PeopleLdif::WritePeople(out, kBase, kEntries);
}

// The longest time between two turns of the event loop while it runs.
class CAnswerProbe {
public:
    CAnswerProbe()
    {
        m_timer.setInterval(5);
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Turn(); });
    }
    void Start()
    {
        m_clock.start();
        m_last = 0;
        m_longest = 0;
        m_timer.start();
    }
    void Stop()
    {
        Turn();
        m_timer.stop();
    }
    qint64 LongestMs() const { return m_longest; }

private:
    void Turn()
    {
        const qint64 now = m_clock.elapsed();
        m_longest = std::max(m_longest, now - m_last);
        m_last = now;
    }

    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};

}  // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;

    const TempDir work;
    WriteLdif(work / "unit.ldif");
    CSampleDirectory directory(work / "unit.ldif");
    if (!directory.IsRunning()) {
        std::fprintf(stderr, "the directory did not start: %s\n", directory.ErrorText().c_str());
        return 1;
    }
    TempDir::Write(work / "QUOR.INI", "[Configuration]\nserver=" + directory.Host() + "\nport=" +
                                          std::to_string(directory.Port()) + "\nsizeLimit=0\ntimeLimit=0\n");
    setenv("QUOR_INI", (work / "QUOR.INI").c_str(), 1);

    CQuorApp quor;
    if (!quor.InitInstance(QStringList{QStringLiteral("quor")}))
        return 1;
    CMainFrame& frame = *quor.GetMainFrame();
    CQuorDoc& doc = *quor.GetDocument();
    QPushButton& browse = *frame.GetBarButton(CommandIds::kBrowse);

    std::vector<std::string> ldapsearch = {"ldapsearch", "-x", "-LLL", "-H", directory.Url(), "-b", kBase, "-s",
                                           "one"};
    for (const std::string& type : RequestedTypes(doc.m_attrNames))
        ldapsearch.push_back(type);

    CAnswerProbe probe;
    double windowSeconds = 0;
    double ldapsearchSeconds = 0;
    qint64 longestMs = 0;
    for (int run = 0; run < runs; ++run) {
        doc.OnNewDocument();
        frame.GetUFNBox()->setText(QString::fromLatin1(kUnitUFN));
        QCoreApplication::processEvents();

        QElapsedTimer clock;
        probe.Start();
        clock.start();
        browse.click();
        // The list's repaint is pending until the loop turns once more.
        QCoreApplication::processEvents();
        windowSeconds += static_cast<double>(clock.nsecsElapsed()) / 1e9;
        probe.Stop();
        longestMs = std::max(longestMs, probe.LongestMs());
        if (doc.m_nEntries != kEntries) {
            std::fprintf(stderr, "the browse listed %d entries, not %d\n", doc.m_nEntries, kEntries);
            return 1;
        }

        clock.start();
        if (ChildProcess::Run(ldapsearch, work / "ldapsearch.out", work / "ldapsearch.err").nExitCode != 0) {
            std::fprintf(stderr, "ldapsearch failed\n");
            return 1;
        }
        ldapsearchSeconds += static_cast<double>(clock.nsecsElapsed()) / 1e9;
    }
    windowSeconds /= runs;
    ldapsearchSeconds /= runs;
    std::printf("window_to_ldapsearch %.2f (window %.3f s, ldapsearch %.3f s, %s, %d runs)\n",
                windowSeconds / ldapsearchSeconds, windowSeconds, ldapsearchSeconds,
                qPrintable(QGuiApplication::platformName()), runs);
    std::printf("longest_unanswered_ms %lld\n", static_cast<long long>(longestMs));
    return 0;
}
