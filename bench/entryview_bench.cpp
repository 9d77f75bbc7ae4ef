// The entry pane with a large entry against the same pane with a small one,
// side by side in one run: a paint of the whole pane, a wheel step down
// (the scroll and the paint of the strip it uncovers), a resize, and the
// selection of the entry with its first paint. The small entry has 60
// values; the large ones 10,000 values or one value of 1 MB. The shipped
// layout.
//
// Prints one line per measure:
//   <measure>_<entry>_to_small <ratio>   (mean time with the large entry / with the small one)
//   <measure>_<entry>_ms <ms>            (mean time with the large entry)
//
// Run it with QT_QPA_PLATFORM=offscreen. An argument sets the number of runs.

#include "doc/CQuorDoc.h"
#include "model/CAttribValues.h"
#include "model/CEntry.h"
#include "panes/CEntryView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QWheelEvent>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

std::unique_ptr<CEntry> MakeEntry(const std::vector<std::string>& descriptions)
{
    auto entry = std::make_unique<CEntry>();
    entry->m_dn.Parse("cn=Ann Berg,ou=Unit,o=Bench,c=SE");
    const std::vector<std::pair<std::string, std::vector<std::string>>> attributes = {
        {"cn", {"Ann Berg"}}, {"mail", {"ann.berg@bench.se"}}, {"telephoneNumber", {"+46 8 555 000 01"}},
        {"description", descriptions}, {"objectClass", {"top", "person"}}};
    for (const auto& [type, values] : attributes) {
        CAttribValues attribute;
        attribute.m_strType = type;
        attribute.m_values = values;
        entry->m_attributes.push_back(std::move(attribute));
    }
    return entry;
}

struct CCase {
    const char* name;
    std::vector<std::string> descriptions;
};

// Mean milliseconds of action over runs, after one run that is not counted.
double MeanMs(int runs, const std::function<void()>& action)
{
    action();
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < runs; ++i)
        action();
    return static_cast<double>(clock.nsecsElapsed()) / 1e6 / runs;
}

struct CTimes {
    double select = 0;
    double paint = 0;
    double wheel = 0;
    double resize = 0;
};

CTimes Measure(const CCase& c, int runs)
{
    CQuorDoc doc;
    doc.OnNewDocument();
    CEntryView view(&doc);
    view.resize(600, 500);
    view.show();
    QCoreApplication::processEvents();
    CTimes times;
    // A new entry of the same content each time: the pane measures it anew.
    times.select = MeanMs(runs, [&] {
        doc.InsertEntry(MakeEntry(c.descriptions), true, false);
        view.viewport()->repaint();
        QCoreApplication::processEvents();
    });
    times.paint = MeanMs(runs, [&] { view.viewport()->repaint(); });
    QPoint position(100, 100);
    times.wheel = MeanMs(runs, [&] {
        QWheelEvent wheel(position, view.viewport()->mapToGlobal(position), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(view.viewport(), &wheel);
        view.viewport()->repaint();
        if (view.verticalScrollBar()->value() == view.verticalScrollBar()->maximum())
            view.verticalScrollBar()->setValue(0);
    });
    int step = 0;
    times.resize = MeanMs(runs, [&] {
        view.resize(600 + (++step % 2) * 40, 500);
        QCoreApplication::processEvents();
        view.viewport()->repaint();
    });
    return times;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    // The small entry, too, is longer than the pane, so that a wheel step scrolls it.
    const auto numbered = [](int count) {
        std::vector<std::string> values;
        for (int i = 0; i < count; ++i)
            values.push_back("Value number " + std::to_string(i) + " of many");
        return values;
    };
    const std::vector<CCase> cases = {
        {"small", numbered(60)},
        {"10000_values", numbered(10000)},
        {"1mb_value", {std::string(1 << 20, 'w')}},
    };
    std::vector<CTimes> times;
    for (const CCase& c : cases)
        times.push_back(Measure(c, runs));
    for (std::size_t i = 1; i < cases.size(); ++i) {
        const auto line = [&](const char* measure, double large, double small) {
            std::printf("%s_%s_to_small %.2f\n", measure, cases[i].name, large / small);
            std::printf("%s_%s_ms %.3f\n", measure, cases[i].name, large);
        };
        line("select", times[i].select, times[0].select);
        line("paint", times[i].paint, times[0].paint);
        line("wheel", times[i].wheel, times[0].wheel);
        line("resize", times[i].resize, times[0].resize);
    }
    return 0;
}
