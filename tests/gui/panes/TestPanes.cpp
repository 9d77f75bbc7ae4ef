/*
 * Checks the window rectangle helpers and the pane splitter. The rectangle tests call
 * CPersistentFrame functions directly, mostly on rows from their _data slots: a rectangle becomes
 * text and back, is cut to a screen area or is moved onto a screen, with no window shown. The
 * splitter tests show a real CSplitter, because focus and pane heights need a laid-out window.
 * Each test builds its own document and widgets, so none depends on another.
 */
#include "doc/CQuorDoc.h"
#include "gui/support/ViewTestSupport.h"
#include "panes/CEntryView.h"
#include "panes/CListView.h"
#include "panes/CMessageView.h"
#include "panes/CPersistentFrame.h"
#include "panes/CSplitter.h"

#include <QLabel>
#include <QtTest>

#include <functional>

namespace {

// A stand-in for the edit form: another view class for the entry pane.
class CFormView : public QLabel {
public:
    explicit CFormView(CQuorDoc* pDoc)
        : m_pDoc(pDoc)
    {
    }
    // Only records the call, so the test can tell that ReplaceView gave the new view its initial
    // update.
    void OnInitialUpdate() { m_bInitialUpdate = true; }
    CQuorDoc* m_pDoc;
    bool m_bInitialUpdate = false;
};

}  // namespace

class TestPanes : public QObject {
    Q_OBJECT
private slots:
    void rectTextRoundTrips_data();
    void rectTextRoundTrips();
    void rectTextIsReadAtFixedPositions();
    void damagedRectTextIsReadWithinBounds_data();
    void damagedRectTextIsReadWithinBounds();
    void rectIsCutToTheScreens_data();
    void rectIsCutToTheScreens();
    void rectOffEveryScreenIsMovedOntoTheNearest_data();
    void rectOffEveryScreenIsMovedOntoTheNearest();
    void replaceViewSwapsOnlyAnotherClass();
    void panesGetTheirHeights();
};

// The text holds left, top, right and bottom, while QRect takes left, top, width and height. In
// the default row 4 + 540 gives 0544 and 5 + 470 gives 0475. A minus sign takes one of the four
// places, so -4 is written -004.
void TestPanes::rectTextRoundTrips_data()
{
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<QString>("text");
    QTest::newRow("default") << QRect(4, 5, 540, 470) << QStringLiteral("0004 0005 0544 0475");
    QTest::newRow("negative left") << QRect(-4, 10, 604, 390) << QStringLiteral("-004 0010 0600 0400");
    QTest::newRow("four digits") << QRect(1200, 0, 8000, 999) << QStringLiteral("1200 0000 9200 0999");
}

void TestPanes::rectTextRoundTrips()
{
    QFETCH(QRect, rect);
    QFETCH(QString, text);
    QCOMPARE(QString::fromStdString(CPersistentFrame::FormatRect(rect)), text);
    QCOMPARE(CPersistentFrame::ParseRect(text.toStdString()), rect);
}

void TestPanes::rectTextIsReadAtFixedPositions()
{
    // Each number is read from its position up to the first non-digit.
    QCOMPARE(CPersistentFrame::ParseRect("10   20   300  400"), QRect(10, 20, 290, 380));
    // The character between two numbers does not matter, only the start positions 0, 5, 10 and 15.
    // Right 3 less left 1 and bottom 4 less top 2 both give 2.
    QCOMPARE(CPersistentFrame::ParseRect("0001x0002x0003x0004"), QRect(1, 2, 2, 2));
    // A short text gives zeros for the missing numbers.
    QCOMPARE(CPersistentFrame::ParseRect("0100 0200"), QRect(100, 200, -100, -200));
}

// A number beyond a 16-bit window coordinate is read as the end of that
// range, so width and height never overflow.
void TestPanes::damagedRectTextIsReadWithinBounds_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QRect>("rect");
    // The first read sees the whole text and stops at -32768. The second starts at character 5,
    // sees 483648 and stops at 32767. The third sees only the last 8 and the fourth nothing, so
    // the width is 8 + 32768 and the height 0 - 32767.
    QTest::newRow("int minimum") << QStringLiteral("-2147483648") << QRect(-32768, 32767, 32768 + 8, -32767);
    QTest::newRow("beyond int") << QStringLiteral("99999999999999999999") << QRect(32767, 32767, 0, 0);
    // The fourth position falls on the space before the last number, which is skipped; the number
    // is still read and held at 32767.
    QTest::newRow("five digits") << QStringLiteral("0000 0000 65535 65535") << QRect(0, 0, 32767, 32767);
}

void TestPanes::damagedRectTextIsReadWithinBounds()
{
    QFETCH(QString, text);
    QFETCH(QRect, rect);
    QCOMPARE(CPersistentFrame::ParseRect(text.toStdString()), rect);
}

// Only the size is cut, to the width and height of the screens' area; the corner stays, even at
// -10. A negative size becomes zero. For two screens the area is their common rectangle, so 5000
// is cut to 3200 while 900 fits and stays.
void TestPanes::rectIsCutToTheScreens_data()
{
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<QRect>("screens");
    QTest::addColumn<QRect>("fitted");
    const QRect screens(0, 0, 1920, 1080);
    QTest::newRow("fits") << QRect(4, 5, 540, 470) << screens << QRect(4, 5, 540, 470);
    QTest::newRow("as large") << QRect(0, 0, 1920, 1080) << screens << QRect(0, 0, 1920, 1080);
    QTest::newRow("too wide and high") << QRect(-10, 20, 32767, 32767) << screens << QRect(-10, 20, 1920, 1080);
    QTest::newRow("negative size") << QRect(100, 200, -100, -200) << screens << QRect(100, 200, 0, 0);
    QTest::newRow("two screens side by side") << QRect(0, 0, 5000, 900) << QRect(-1280, 0, 3200, 1080)
                                              << QRect(0, 0, 3200, 900);
}

void TestPanes::rectIsCutToTheScreens()
{
    QFETCH(QRect, rect);
    QFETCH(QRect, screens);
    QFETCH(QRect, fitted);
    QCOMPARE(CPersistentFrame::FitToScreens(rect, screens), fitted);
}

// A rectangle that overlaps a screen stays where it is, even if only a corner does. Otherwise it
// is shifted just far enough to lie inside the nearest screen, with its size unchanged; one too
// large for that screen is aligned with its left and top edges.
void TestPanes::rectOffEveryScreenIsMovedOntoTheNearest_data()
{
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<QList<QRect>>("screens");
    QTest::addColumn<QRect>("moved");
    // A large screen and a smaller one on its right, tops aligned: below
    // the smaller one lies a gap that neither covers.
    const QList<QRect> two{QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)};
    QTest::newRow("on the first") << QRect(100, 100, 800, 600) << two << QRect(100, 100, 800, 600);
    QTest::newRow("across both") << QRect(1800, 100, 400, 300) << two << QRect(1800, 100, 400, 300);
    QTest::newRow("a corner on the second") << QRect(3100, 1000, 400, 300) << two << QRect(3100, 1000, 400, 300);
    // The second screen is 1030 - 1024 = 6 pixels away, the first 2000 - 1920 = 80, so the second
    // is nearer. The new top is 1024 - 40 = 984.
    QTest::newRow("in the gap below the smaller") << QRect(2000, 1030, 300, 40) << two << QRect(2000, 984, 300, 40);
    QTest::newRow("right of the second") << QRect(4000, 200, 500, 400) << two << QRect(2700, 200, 500, 400);
    QTest::newRow("above and left of the first") << QRect(-900, -700, 600, 400) << two << QRect(0, 0, 600, 400);
    QTest::newRow("far below the first") << QRect(300, 9000, 540, 470) << two << QRect(300, 610, 540, 470);
    QTest::newRow("larger than the nearest") << QRect(3300, 0, 1500, 1100) << two << QRect(1920, 0, 1500, 1100);
    // Two screens with a strip between them that neither covers.
    const QList<QRect> apart{QRect(0, 0, 1000, 800), QRect(1200, 0, 800, 600)};
    QTest::newRow("in the strip, nearer the second") << QRect(1090, 100, 100, 100) << apart
                                                     << QRect(1200, 100, 100, 100);
    // Both screens are 50 pixels away; the tie goes to the first in the list, where 1000 - 100
    // gives 900.
    QTest::newRow("in the strip, as near to both") << QRect(1050, 100, 100, 100) << apart
                                                   << QRect(900, 100, 100, 100);
    QTest::newRow("below the strip") << QRect(1050, 700, 100, 50) << apart << QRect(900, 700, 100, 50);
    QTest::newRow("no screens") << QRect(5000, 5000, 540, 470) << QList<QRect>() << QRect(5000, 5000, 540, 470);
}

void TestPanes::rectOffEveryScreenIsMovedOntoTheNearest()
{
    QFETCH(QRect, rect);
    QFETCH(QList<QRect>, screens);
    QFETCH(QRect, moved);
    QCOMPARE(CPersistentFrame::MoveOntoScreens(rect, screens), moved);
}

void TestPanes::replaceViewSwapsOnlyAnotherClass()
{
    // Declared before the splitter, so that the views, which were given its address, are destroyed
    // first.
    CQuorDoc doc;
    doc.OnNewDocument();
    doc.InsertEntry(viewtest::MakeEntry("cn=A,o=B,c=SE"), true, true);
    doc.InsertEntry(viewtest::MakeEntry("cn=C,o=B,c=SE"), true, true);
    doc.SelectRow(1);

    CSplitter splitter;
    splitter.addWidget(new CListView(&doc));
    splitter.addWidget(new CEntryView(&doc));
    splitter.addWidget(new CMessageView(&doc));
    splitter.resize(400, 600);
    splitter.show();
    QVERIFY(QTest::qWaitForWindowExposed(&splitter));
    QPointer<QWidget> entryPane = splitter.widget(1);

    // The class already shown: nothing happens.
    bool bCreated = false;
    QVERIFY(!splitter.ReplaceView<CEntryView>(1, 0, std::function<CEntryView*()>([&] {
        bCreated = true;
        return new CEntryView(&doc);
    }), QSize(400, 200)));
    QVERIFY(!bCreated);
    QCOMPARE(splitter.widget(1), entryPane.data());

    // Another class takes the pane and gets its initial update and the focus.
    splitter.widget(1)->setFocus();
    CFormView* form = nullptr;
    QVERIFY(splitter.ReplaceView<CFormView>(1, 0, std::function<CFormView*()>([&] {
        form = new CFormView(&doc);
        return form;
    }), QSize(400, 200)));
    QCOMPARE(splitter.widget(1), static_cast<QWidget*>(form));
    QVERIFY(form->m_bInitialUpdate);
    QCOMPARE(splitter.focusWidget(), static_cast<QWidget*>(form));
    QCOMPARE(splitter.count(), 3);
    // Runs events while it waits, since the old view may be deleted only after ReplaceView has
    // returned. The guarded pointer turns null when that happens.
    QTRY_VERIFY(entryPane.isNull());

    // And back: the document's entries and selection are as they were.
    QVERIFY(splitter.ReplaceView<CEntryView>(1, 0, std::function<CEntryView*()>([&] {
        return new CEntryView(&doc);
    }), QSize(400, 200)));
    QVERIFY(dynamic_cast<CEntryView*>(splitter.widget(1)));
    QCOMPARE(int(doc.m_nEntries), 2);
    QCOMPARE(int(doc.m_nSelected), 1);
    // Tab goes through the panes from the top down, the new one in its place.
    splitter.widget(0)->setFocus();
    // The key goes to whichever pane has the focus at that moment, so each step starts where the
    // last one ended: 0 to 1, then 1 to 2.
    for (int pane = 1; pane < 3; ++pane) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), splitter.widget(pane));
    }
    QVERIFY(dynamic_cast<CListView*>(splitter.widget(0)));
    QVERIFY(dynamic_cast<CMessageView*>(splitter.widget(2)));
}

void TestPanes::panesGetTheirHeights()
{
    CSplitter splitter;
    for (int i = 0; i < CSplitter::kRows; ++i)
        splitter.addWidget(new QWidget);
    // Without handles the three heights add up to the full 500 pixels, the sum of both expected
    // sets, so the splitter has no space left to spread and the sizes can be compared exactly.
    splitter.setHandleWidth(0);
    splitter.resize(300, 190 + 190 + 120);
    splitter.show();
    QVERIFY(QTest::qWaitForWindowExposed(&splitter));
    // A client height of 555 gives the ideal heights 190, 190 and 120.
    splitter.ResizePanes(555);
    QCOMPARE(splitter.sizes(), (QList<int>{190, 190, 120}));
    // Heights at creation: (530 - 30) split 40 %, 40 %, 20 %.
    splitter.SetInitialHeights(530);
    QCOMPARE(splitter.sizes(), (QList<int>{200, 200, 100}));
    // Below 54 pixels no pane gets a negative height.
    splitter.ResizePanes(20);
    for (const int height : splitter.sizes())
        QVERIFY(height >= 0);
}

QTEST_MAIN(TestPanes)
#include "TestPanes.moc"
