// window_browse: one Browse in the real main window, in a process of its
// own, timed until the X server shows the window's final picture.
//
//     window_browse <unit's UFN> <entries>
//
// Starts as the program does (QUOR_INI names the settings; the benchmark
// gives keepConnection=0, so the Browse opens its own connection), waits
// until the window is drawn and idle, puts the UFN in the box and clicks
// Browse. The clock runs from the click until the earliest read-back of the
// list pane's rows from the X server that equals the settled picture (the
// last visible row of the answer drawn, and every row above it): after the
// click the window is read back after every turn of the event loop (during
// the Browse, whose own loop turns at every entry, at most every
// kBrowseReadMs), each read-back with its time; once the picture has stayed
// the same for kStillMs, the clock stops at the first read-back of that
// picture's last run.
//
// Standard error gets one line
//
//     browse_ms=<ms> entries=<n> command_ms=<ms> longest_unanswered_ms=<ms> command_cpu_ms=<ms>
//     readbacks=<n> during_command=<n>
//
// command_ms is the time from the click until the Browse command returned,
// when the window's loop took its own turns again; longest_unanswered_ms the
// longest time in it that the window went without taking its events;
// command_cpu_ms the process's user and system time in it.
//
// The exit code is 0 when the document holds the expected entries, 1 when
// not, 2 on wrong arguments.

#include "app/CMainFrame.h"
#include "app/CQuorApp.h"
#include "app/CommandIds.h"
#include "panes/CSplitter.h"
#include "doc/CQuorDoc.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QHashFunctions>
#include <QElapsedTimer>
#include <QImage>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QThread>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr qint64 kStillMs = 400;
constexpr qint64 kBrowseReadMs = 5;
constexpr qint64 kGiveUpMs = 60000;

struct SReadBack {
    qint64 nanoseconds = 0;
    std::size_t digest = 0;
};

// The list pane's rows as the X server holds them, as a digest of their
// pixels: the part of the window that the Browse's answer fills.
class CListReadBack {
public:
    CListReadBack(QWidget& window, QWidget& rows) : m_window(window), m_rows(rows) {}
    std::size_t operator()() const
    {
        const QPoint at = m_rows.mapTo(&m_window, QPoint(0, 0));
        const QImage image =
            m_window.screen()->grabWindow(m_window.winId(), at.x(), at.y(), m_rows.width(), m_rows.height()).toImage();
        return qHashBits(image.constBits(), static_cast<std::size_t>(image.sizeInBytes()), 29);
    }

private:
    QWidget& m_window;
    QWidget& m_rows;
};

// The time of the first read-back of the last run of equal pictures.
qint64 FirstOfLastPicture(const std::vector<SReadBack>& reads)
{
    std::size_t first = reads.size() - 1;
    while (first > 0 && reads[first - 1].digest == reads.back().digest)
        --first;
    return reads[first].nanoseconds;
}

// Turns the loop until the window's picture has stayed the same for
// kStillMs, about a millisecond between turns; the read-backs are appended
// with their times on the clock. False when it never settled.
bool Settle(const CListReadBack& readBack, const QElapsedTimer& clock, std::vector<SReadBack>& reads)
{
    while (clock.elapsed() < kGiveUpMs) {
        QCoreApplication::processEvents();
        reads.push_back({clock.nsecsElapsed(), readBack()});
        if (reads.back().nanoseconds - FirstOfLastPicture(reads) >= kStillMs * 1000000)
            return true;
        QThread::msleep(1);
    }
    return false;
}

// The process's user and system time so far.
double CpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <unit's UFN> <entries>\n", argv[0]);
        return 2;
    }
    const QString ufn = QString::fromLocal8Bit(argv[1]);
    const int expected = std::atoi(argv[2]);
    // A blinking text cursor would keep the picture from ever settling.
    QApplication::setCursorFlashTime(0);

    CQuorApp quor;
    if (!quor.InitInstance(QStringList{QStringLiteral("quor")}))
        return 1;
    CMainFrame& frame = *quor.GetMainFrame();
    CQuorDoc& doc = *quor.GetDocument();
    QPushButton& browse = *frame.GetBarButton(CommandIds::kBrowse);

    auto* list = qobject_cast<QAbstractScrollArea*>(frame.GetSplitter()->widget(0));
    if (!list) {
        std::fprintf(stderr, "the window has no list pane\n");
        return 1;
    }
    const CListReadBack readBack(frame, *list->viewport());

    frame.GetUFNBox()->setText(ufn);
    std::vector<SReadBack> reads;
    QElapsedTimer idle;
    idle.start();
    if (!Settle(readBack, idle, reads)) {
        std::fprintf(stderr, "the window did not come to rest\n");
        return 1;
    }

    reads.clear();
    QElapsedTimer clock;
    QTimer during;
    during.setInterval(static_cast<int>(kBrowseReadMs));
    during.setTimerType(Qt::PreciseTimer);
    QObject::connect(&during, &QTimer::timeout, [&] { reads.push_back({clock.nsecsElapsed(), readBack()}); });
    const double cpuBefore = CpuSeconds();
    clock.start();
    during.start();
    browse.click();
    during.stop();
    const qint64 commandNs = clock.nsecsElapsed();
    const double commandCpu = CpuSeconds() - cpuBefore;
    const std::size_t readsDuring = reads.size();
    if (!Settle(readBack, clock, reads)) {
        std::fprintf(stderr, "the window did not come to rest after the Browse\n");
        return 1;
    }

    // The read-backs during the command come from a timer: the longest gap
    // between them is the longest the window went without taking its events.
    qint64 previous = 0;
    qint64 longest = 0;
    for (std::size_t i = 0; i <= readsDuring; ++i) {
        const qint64 at = i < readsDuring ? reads[i].nanoseconds : commandNs;
        longest = std::max(longest, at - previous);
        previous = at;
    }
    const double browseMs = static_cast<double>(FirstOfLastPicture(reads)) / 1e6;
    std::fprintf(stderr,
                 "browse_ms=%.2f entries=%d command_ms=%.2f longest_unanswered_ms=%.1f command_cpu_ms=%.2f "
                 "readbacks=%zu during_command=%zu\n",
                 browseMs, doc.m_nEntries, static_cast<double>(commandNs) / 1e6, static_cast<double>(longest) / 1e6,
                 commandCpu * 1000.0, reads.size(), readsDuring);
    return doc.m_nEntries == expected ? 0 : 1;
}
