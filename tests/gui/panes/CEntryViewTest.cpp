/*
 * Checks the layout, selection, copying, scrolling and printing of a CEntryView by driving a real,
 * visible widget. Tests insert an entry into the document and paint; the paint positions the texts
 * and leaves the value spots that Spot and Click then look up. DrawnLines turns painted positions
 * back into line numbers and columns, so expected layouts can be written as short strings.
 * Selections are read both from the document and from highlighted pixels. Layout settings have to
 * be changed and rebuilt before the paint that is to show them, and spots have to be looked up
 * again after each paint.
 */
#include "gui/support/ViewTestSupport.h"
#include "support/CScopedCharset.h"

#include "panes/CEntryView.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QMap>
#include <QPrinter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QScreen>
#include <QTest>
#include <QWheelEvent>

#include <algorithm>
#include <cstdlib>

#include <memory>

using namespace viewtest;

// Every test and data row works on its own configuration, document and view, so a test may change
// the layout or font without restoring it.
class CEntryViewTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void noEntryShowsItsText();
    void drawsTheLayoutInLines_data();
    void drawsTheLayoutInLines();
    void aReferralObjectShowsWhereItsSubtreeLives();
    void blankRowsAfterTheNameAddNoLine();
    void clicksSelectValues();
    void copyPutsTheSelectedValuesOnTheClipboard();
    void keysSelectAsClicksDo_data();
    void keysSelectAsClicksDo();
    void keysScrollTheCurrentValueIntoView();
    void aNewSelectedEntryDropsTheSelection();
    void scrollWidthFollowsTheLongerOfValuesAndName();
    void printsEveryPageOfALongEntry();
    void doubleClickAsksToLaunch();
    void drawsOnlyTheVisibleLinesOfManyValues();
    void drawsOnlyTheVisiblePartOfALongValue();
    void scrolledPaintsLookLikeAWholePaint();
    void layoutFontAndSizeChangesAreShown();

private:
    // The entries hold T.61 text, shown through the Windows-1252 tables.
    CScopedCharset m_charset{CCharset::t61};

    // The entry most tests share: two values each for cn, mail, postalAddress and objectClass, and
    // a description that the default layout does not show.
    void InsertAnn();
    // Paints the pane, so that its value spots are those on screen.
    void Paint();
    // Piece picks one line of a value drawn on several lines, counted from 0 at its first line.
    // Returns null when there is no such line.
    const CEntryView::CValueSpot* Spot(const std::string& type, int index, int piece = 0) const;
    void Click(const CEntryView::CValueSpot* spot, Qt::KeyboardModifiers modifiers = {});
    // Runs steps, separated by blanks: a key (Up, Down, Home, End, with
    // "S+" for Shift), a click on a value ("c:" and the type with the
    // value's index after it, "s:" for a Shift-click) or "c:none", a click
    // beside every value.
    void Steps(const QString& steps);
    // "line kind text" for each drawn text: kind D (name), L (label), V (value).
    QStringList DrawnLines();
    // Counts in viewport coordinates. A spot's rectangle can be passed unchanged only while the
    // pane is not scrolled; otherwise it has to be translated by -Scroll() first.
    int HighlightedPixels(const QRect& rect);
    // The layout's items with description last, and an entry holding values there.
    void InsertDescriptions(const std::vector<std::string>& values);
    QPoint Scroll() const;

    // The view keeps using the document it was given, so it is declared after it and goes first.
    std::unique_ptr<CConfigFixture> m_config;
    std::unique_ptr<CQuorDoc> m_doc;
    std::unique_ptr<CEntryView> m_view;
};

void CEntryViewTest::initTestCase()
{
    // Expected positions are computed from font metrics, so the font is fixed before any view is
    // made.
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
}

void CEntryViewTest::init()
{
    // The configuration comes first, then the document, then the view on that document. The wait
    // at the end matters because later tests grab the real screen and send input.
    m_config = std::make_unique<CConfigFixture>();
    m_doc = std::make_unique<CQuorDoc>();
    QVERIFY(m_doc->OnNewDocument());
    m_view = std::make_unique<CEntryView>(m_doc.get());
    m_view->resize(500, 400);
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
}

void CEntryViewTest::cleanup()
{
    // The view points to the document, so it is destroyed first.
    m_view.reset();
    m_doc.reset();
    m_config.reset();
}

void CEntryViewTest::InsertAnn()
{
    // In T.61 the accent byte 0xC2 comes before its letter, so these bytes read "René". The
    // literal is split after it because a hex escape would otherwise take the following "e" as
    // another digit. In an address, " $ " separates the lines.
    m_doc->InsertEntry(MakeEntry("cn=Ann Keldorn,o=Tekra,c=SE",
                                 {{"cn", {"Ann Keldorn", "Ren\xC2" "e Keldorn"}},
                                  {"mail", {"ann@tekra.se", "a.keldorn@tekra.se"}},
                                  {"postalAddress", {"Box 12 $ Town $ Country", "Storgatan 1 $ 111 22 Stockholm"}},
                                  {"description", {"not in the layout"}},
                                  {"objectClass", {"top", "person"}}}),
                       true, false);
    Paint();
}

void CEntryViewTest::Paint()
{
    // The repaint is immediate; the event loop then runs what the paint postponed, such as the new
    // scroll ranges.
    m_view->viewport()->repaint();
    QCoreApplication::processEvents();
}

const CEntryView::CValueSpot* CEntryViewTest::Spot(const std::string& type, int index, int piece) const
{
    for (const auto& spot : m_view->GetValueSpots()) {
        // The counter goes down only when type and index match, because && stops earlier
        // otherwise. For piece 2 of a three-line address the matches see 2, 1 and 0, and the third
        // is returned.
        if (spot->m_strType == type && spot->m_nIndex == index && piece-- == 0)
            return spot.get();
    }
    return nullptr;
}

void CEntryViewTest::Click(const CEntryView::CValueSpot* spot, Qt::KeyboardModifiers modifiers)
{
    // A failed QVERIFY returns from this helper only: the test is marked as failed, but the caller
    // carries on with its next statement.
    QVERIFY(spot);
    const QPoint scroll(m_view->horizontalScrollBar()->value(), m_view->verticalScrollBar()->value());
    // A press without a release is enough, since the pane selects on the press. The Paint that
    // follows makes a new set of spots, so callers look up a spot again for their next click.
    QTest::mousePress(m_view->viewport(), Qt::LeftButton, modifiers, spot->m_rect.center() - scroll);
    Paint();
}

QStringList CEntryViewTest::DrawnLines()
{
    const QFontMetrics metrics(m_view->font());
    const int h = metrics.height();
    const int cw = metrics.averageCharWidth();
    // The value column begins four average characters after the label column's width. The same
    // formula gives the expected scroll widths further down.
    const int valueX = (m_doc->m_nLabelWidth + 4) * cw;
    std::vector<CDrawnText> drawn;
    DrawnTexts(m_view->viewport(), &drawn);
    QStringList lines;
    for (const CDrawnText& text : drawn) {
        const int y = static_cast<int>(text.m_pos.y()) - metrics.ascent() - 10;
        const int x = static_cast<int>(text.m_pos.x());
        const int line = y / h;
        // Text at neither column is marked "?", and text that does not sit exactly on a line gets
        // line -1, so a misplaced text fails the comparison instead of being rounded to its
        // neighbour. This works for an unscrolled pane only.
        const char* kind = x == valueX ? "V" : x != cw ? "?" : line == 0 ? "D" : "L";
        lines << QStringLiteral("%1 %2 %3").arg(y % h == 0 ? line : -1).arg(QLatin1String(kind), text.m_text);
    }
    return lines;
}

int CEntryViewTest::HighlightedPixels(const QRect& rect)
{
    // Only pixels of exactly the highlight colour count, so the blended edges of letters drawn
    // over it are left out. Callers ask for zero or more than zero, not for a certain number.
    const QImage image = m_view->viewport()->grab().toImage();
    const QColor highlight = m_view->palette().color(QPalette::Highlight);
    int count = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            count += image.pixelColor(x, y) == highlight ? 1 : 0;
    return count;
}

void CEntryViewTest::noEntryShowsItsText()
{
    std::vector<CDrawnText> drawn;
    // The comparison is with the full list, so nothing else may be drawn. The text starts in the
    // very corner, without the margins that entry lines have.
    QCOMPARE(DrawnTexts(m_view->viewport(), &drawn), QStringList{QStringLiteral("Entry view. No entry to show.")});
    QCOMPARE(drawn[0].m_pos, QPointF(0, QFontMetrics(m_view->font()).ascent()));
}

void CEntryViewTest::drawsTheLayoutInLines_data()
{
    QTest::addColumn<bool>("showAbsent");
    QTest::addColumn<QStringList>("expected");
    const QStringList name{"0 D Ann Keldorn, Tekra, SE", "2 L Name", "2 V Ann Keldorn", "3 V Ren\u00e9 Keldorn"};
    QTest::newRow("absent attributes hidden")
        << false
        << name + QStringList{"5 L E-mail", "5 V ann@tekra.se", "6 V a.keldorn@tekra.se",
                              "7 L Postal address", "7 V Box 12", "8 V Town", "9 V Country",
                              "11 V Storgatan 1", "12 V 111 22 Stockholm",
                              "14 L Object class", "14 V top", "15 V person"};
    QTest::newRow("absent attributes shown")
        << true
        << name + QStringList{"5 L E-mail", "5 V ann@tekra.se", "6 V a.keldorn@tekra.se",
                              "7 L Telephone",
                              "8 L Postal address", "8 V Box 12", "9 V Town", "10 V Country",
                              "12 V Storgatan 1", "13 V 111 22 Stockholm",
                              "14 L Title",
                              "16 L Object class", "16 V top", "17 V person"};
}

void CEntryViewTest::drawsTheLayoutInLines()
{
    QFETCH(bool, showAbsent);
    QFETCH(QStringList, expected);
    // Set before the entry is inserted, because InsertAnn paints straight away.
    m_doc->m_bShowAbsent = showAbsent ? 1 : 0;
    InsertAnn();
    QCOMPARE(DrawnLines(), expected);
}

void CEntryViewTest::aReferralObjectShowsWhereItsSubtreeLives()
{
    // Read with ManageDsaIT: the layout does not list ref, the pane shows it.
    m_doc->InsertEntry(MakeEntry("ou=Tekra,o=VSK,c=SE",
                                 {{"ou", {"Tekra"}},
                                  {"objectClass", {"referral", "extensibleObject"}},
                                  {"ref", {"ldap://b.example/ou=Tekra,o=VSK,c=SE"}}}),
                       true, false);
    Paint();
    // Referral is added after an empty line below the layout's last attribute. The entry's ou is
    // not in the layout either, but it gets no line of its own: only ref has this treatment here.
    QCOMPARE(DrawnLines(), (QStringList{"0 D Tekra, VSK, SE", "2 L Object class", "2 V referral",
                                        "3 V extensibleObject", "5 L Referral",
                                        "5 V ldap://b.example/ou=Tekra,o=VSK,c=SE"}));
}

void CEntryViewTest::blankRowsAfterTheNameAddNoLine()
{
    m_doc->m_entryLayout = {"blank", "blank", "commonName,cn", "blank", "mail", "blank", "blank"};
    // The document works from a prepared form of the layout, so a change to m_entryLayout has to
    // be followed by this call.
    m_doc->RebuildEntryLayout();
    InsertAnn();
    QCOMPARE(DrawnLines(), (QStringList{"0 D Ann Keldorn, Tekra, SE", "2 L Name", "2 V Ann Keldorn",
                                        "3 V Ren\u00e9 Keldorn", "5 L E-mail", "5 V ann@tekra.se",
                                        "6 V a.keldorn@tekra.se"}));
}

void CEntryViewTest::clicksSelectValues()
{
    InsertAnn();
    // Connected after the insert, so that only signals caused by the clicks below are counted.
    QSignalSpy changes(m_view.get(), &CEntryView::selectedValuesChanged);
    // Spots live until the next paint: keep their rectangles.
    const QRect mail0 = Spot("mail", 0)->m_rect;
    const QRect mail1 = Spot("mail", 1)->m_rect;
    Click(Spot("mail", 1));
    QVERIFY(m_doc->IsValueSelected("mail", 1));
    QVERIFY(!m_doc->IsValueSelected("mail", 0));
    QCOMPARE(m_view->GetClickedAttribute(), std::string("mail"));
    // The rectangles serve as viewport coordinates here because this small entry leaves the pane
    // unscrolled.
    QVERIFY(HighlightedPixels(mail1) > 0);
    QCOMPARE(HighlightedPixels(mail0), 0);

    // Shift adds to the selection. The same value is clicked twice to show that it is neither
    // entered a second time nor taken out again.
    Click(Spot("mail", 0), Qt::ShiftModifier);
    Click(Spot("mail", 0), Qt::ShiftModifier);
    QCOMPARE(m_doc->m_selNames.size(), std::size_t(2));
    QVERIFY(HighlightedPixels(mail0) > 0);
    QVERIFY(HighlightedPixels(mail1) > 0);

    // Any line of an address selects the whole address, and only it.
    const QRect firstAddress = Spot("postalAddress", 0, 0)->m_rect;
    const QRect secondAddressTop = Spot("postalAddress", 1, 0)->m_rect;
    // Piece 1 is the second line of the second address. The click must highlight the address's
    // first line as well, and drop both mail values because Shift is not held.
    Click(Spot("postalAddress", 1, 1));
    // Names and indices are parallel lists: entry i of both together identifies one selected
    // value.
    QCOMPARE(m_doc->m_selNames, std::vector<std::string>{"postalAddress"});
    QCOMPARE(m_doc->m_selIndices, std::vector<std::int16_t>{1});
    QVERIFY(HighlightedPixels(secondAddressTop) > 0);
    QCOMPARE(HighlightedPixels(firstAddress), 0);
    QCOMPARE(HighlightedPixels(mail0), 0);

    // Beside every value: the selection goes.
    QTest::mousePress(m_view->viewport(), Qt::LeftButton, {}, QPoint(m_view->viewport()->width() - 3, 3));
    QVERIFY(!m_doc->HasSelectedValues());
    QCOMPARE(m_view->GetClickedAttribute(), std::string());
    // Five presses so far and five signals, although the repeated Shift-click left the selection
    // at two values.
    QCOMPARE(changes.count(), 5);
    // A second click beside the values changes nothing more.
    QTest::mousePress(m_view->viewport(), Qt::LeftButton, {}, QPoint(m_view->viewport()->width() - 3, 3));
    QCOMPARE(changes.count(), 5);
}

void CEntryViewTest::copyPutsTheSelectedValuesOnTheClipboard()
{
    InsertAnn();
    QClipboard* clipboard = QGuiApplication::clipboard();
    // A marker text: without a selection Copy must leave the clipboard alone, not empty it.
    clipboard->setText(QStringLiteral("before"));
    QVERIFY(!m_view->CanCopy());
    m_view->Copy();
    QCOMPARE(clipboard->text(), QStringLiteral("before"));

    // Clicked in an order that differs from the drawing order, since the copied text follows the
    // order of the clicks.
    Click(Spot("mail", 1));
    Click(Spot("cn", 1), Qt::ShiftModifier);
    Click(Spot("postalAddress", 0, 2), Qt::ShiftModifier);
    QVERIFY(m_view->CanCopy());
    m_view->Copy();
    // Values are joined by CR LF. The address was clicked on its third line but is copied whole
    // and in its stored form, with " $ " between the lines, and the T.61 accent arrives as a
    // Unicode letter.
    QCOMPARE(clipboard->text(), QStringLiteral("a.keldorn@tekra.se\r\nRen\u00e9 Keldorn\r\nBox 12 $ Town $ Country"));
}

void CEntryViewTest::Steps(const QString& steps)
{
    const QMap<QString, Qt::Key> keys{{QStringLiteral("Up"), Qt::Key_Up},
                                      {QStringLiteral("Down"), Qt::Key_Down},
                                      {QStringLiteral("Home"), Qt::Key_Home},
                                      {QStringLiteral("End"), Qt::Key_End}};
    for (QString step : steps.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (step == QLatin1String("c:none")) {
            // Three pixels in from the right edge and three from the top lies in the margin above
            // the first line, where no value is drawn.
            QTest::mousePress(m_view->viewport(), Qt::LeftButton, {}, QPoint(m_view->viewport()->width() - 3, 3));
        } else if (step.startsWith(QLatin1String("c:")) || step.startsWith(QLatin1String("s:"))) {
            const QString value = step.mid(2);
            // The last character is the index and the rest is the type: "c:mail1" clicks value 1
            // of mail. Only indices from 0 to 9 can be written this way.
            const std::string type = value.chopped(1).toStdString();
            Click(Spot(type, value.right(1).toInt()), step.startsWith(QLatin1Char('s')) ? Qt::ShiftModifier
                                                                                            : Qt::NoModifier);
        } else {
            Qt::KeyboardModifiers modifiers;
            if (step.startsWith(QLatin1String("S+"))) {
                modifiers = Qt::ShiftModifier;
                // Removes the prefix, so that "S+Down" looks up "Down" in the key table and is
                // sent with Shift.
                step = step.mid(2);
            }
            // A misspelt step fails the test and ends this call, so the remaining steps are not
            // run.
            QVERIFY2(keys.contains(step), qPrintable(step));
            QTest::keyClick(m_view.get(), keys.value(step), modifiers);
        }
        // The next step may look up a spot, so each step is painted before it.
        Paint();
    }
}

void CEntryViewTest::keysSelectAsClicksDo_data()
{
    // Each row pairs keys with clicks that must have the same outcome. "Home" and five times
    // "Down" pass cn0, cn1, mail0, mail1 and postalAddress0 to reach postalAddress1: the three
    // lines of the first address are a single stop. "Down Down Up Up Up" goes to cn1, back to cn0,
    // and stays there.
    QTest::addColumn<QString>("keys");
    // The clicks that make the same selection.
    QTest::addColumn<QString>("clicks");
    // Ann's values in drawing order: cn0 cn1 mail0 mail1 postalAddress0
    // postalAddress1 objectClass0 objectClass1.
    const struct {
        const char* name;
        const char* keys;
        const char* clicks;
    } rows[] = {
        {"Down starts at the first value", "Down", "c:cn0"},
        {"Up starts at the last value", "Up", "c:objectClass1"},
        {"Down moves on", "Down Down Down", "c:mail0"},
        {"Up moves back and stops at the first", "Down Down Up Up Up", "c:cn0"},
        {"Down stops at the last", "End Down", "c:objectClass1"},
        {"Home and End", "End Home", "c:cn0"},
        {"an address of several lines is one value", "Home Down Down Down Down Down", "c:postalAddress1"},
        {"Shift+Down adds", "Down S+Down S+Down", "c:cn0 s:cn1 s:mail0"},
        {"Shift+Up adds upwards", "End S+Up", "c:objectClass1 s:objectClass0"},
        {"Shift+End adds the last", "Down S+End", "c:cn0 s:objectClass1"},
        {"keys go on from a click", "c:mail0 Down", "c:mail1"},
        {"Shift+keys add to clicks", "c:cn0 s:postalAddress0 S+Down", "c:cn0 s:postalAddress0 s:postalAddress1"},
        {"a click beside the values starts again", "Down Down c:none Down", "c:cn0"},
    };
    for (const auto& row : rows)
        QTest::newRow(row.name) << QString::fromLatin1(row.keys) << QString::fromLatin1(row.clicks);
}

void CEntryViewTest::keysSelectAsClicksDo()
{
    QFETCH(QString, keys);
    QFETCH(QString, clicks);
    InsertAnn();
    // The key events are sent to the view, which takes the focus first as it would in use.
    m_view->setFocus();
    QClipboard* clipboard = QGuiApplication::clipboard();

    Steps(keys);
    const std::vector<std::string> names = m_doc->m_selNames;
    const std::vector<std::int16_t> indices = m_doc->m_selIndices;
    const std::string clicked = m_view->GetClickedAttribute();
    // Cleared first, so that an old clipboard text cannot pass for the result of this Copy. The
    // same is done before the second one.
    clipboard->clear();
    m_view->Copy();
    const QString copied = clipboard->text();
    QVERIFY(!copied.isEmpty());

    // The leading click beside the values removes what the keys selected and where they stood, so
    // the clicks start from nothing. The comparison afterwards covers the order of the selected
    // values, not just which ones they are.
    Steps(QStringLiteral("c:none ") + clicks);
    QCOMPARE(m_doc->m_selNames, names);
    QCOMPARE(m_doc->m_selIndices, indices);
    QCOMPARE(m_view->GetClickedAttribute(), clicked);
    clipboard->clear();
    m_view->Copy();
    QCOMPARE(clipboard->text(), copied);
}

void CEntryViewTest::keysScrollTheCurrentValueIntoView()
{
    // 200 lines are far more than the pane of 400 pixels can show, so the last value starts out of
    // view.
    std::vector<std::string> values;
    for (int i = 0; i < 200; ++i)
        values.push_back("Line " + std::to_string(i));
    InsertDescriptions(values);
    m_view->setFocus();
    const auto inView = [this](const CEntryView::CValueSpot* spot) {
        // The visible area in content coordinates, the same ones the spots use. The whole spot has
        // to lie inside it; a value that is partly cut off does not count as in view.
        const QRect shown(Scroll(), m_view->viewport()->size());
        return spot && shown.contains(spot->m_rect);
    };
    // The spot exists although its value is off screen, so this fails on the position and not on a
    // missing spot.
    QVERIFY(!inView(Spot("description", 199)));
    QTest::keyClick(m_view.get(), Qt::Key_End);
    Paint();
    QVERIFY(inView(Spot("description", 199)));
    QVERIFY(Scroll().y() > 0);
    QTest::keyClick(m_view.get(), Qt::Key_Up);
    Paint();
    QVERIFY(inView(Spot("description", 198)));
    QTest::keyClick(m_view.get(), Qt::Key_Home);
    Paint();
    QVERIFY(inView(Spot("cn", 0)));
}

void CEntryViewTest::aNewSelectedEntryDropsTheSelection()
{
    InsertAnn();
    m_doc->InsertEntry(MakeEntry("cn=Bob,o=Tekra,c=SE", {{"cn", {"Bob"}}}), true, false);
    // Row 0 is Ann, the entry inserted first, and row 1 is Bob. Ann has to be current again before
    // one of her mail values can be clicked.
    m_doc->SelectRow(0);
    Paint();
    Click(Spot("mail", 0));
    QVERIFY(m_view->CanCopy());
    // Bob has no mail attribute, so a selection kept from Ann would name a value that the current
    // entry does not have.
    m_doc->SelectRow(1);
    Paint();
    QVERIFY(!m_view->CanCopy());
    // The clicked attribute stays until the next click.
    QCOMPARE(m_view->GetClickedAttribute(), std::string("mail"));
    QCOMPARE(DrawnLines(), (QStringList{"0 D Bob, Tekra, SE", "2 L Name", "2 V Bob"}));
}

void CEntryViewTest::scrollWidthFollowsTheLongerOfValuesAndName()
{
    const QFontMetrics metrics(m_view->font());
    const int cw = metrics.averageCharWidth();
    const int valueX = (m_doc->m_nLabelWidth + 4) * cw;
    const std::string longValue(150, 'v');
    const std::string longName(150, 'n');
    m_doc->InsertEntry(MakeEntry("cn=" + longName + ",c=SE", {{"cn", {"short"}}}), true, false);
    Paint();
    // The name starts one character in and gets one character of room on its right, hence 2 * cw.
    // The scroll maximum is the content width less the visible width.
    QCOMPARE(m_view->horizontalScrollBar()->maximum(),
             metrics.horizontalAdvance(QString::fromStdString(longName + ", SE")) + 2 * cw - m_view->viewport()->width());
    m_doc->InsertEntry(MakeEntry("cn=short,c=SE", {{"cn", {longValue}}}), true, false);
    Paint();
    // The name is now short and the value decides the width, measured from the value column. The
    // long name of the first entry must have no influence any more.
    const int width = metrics.horizontalAdvance(QString::fromStdString(longValue)) + valueX + cw;
    QCOMPARE(m_view->horizontalScrollBar()->maximum(), width - m_view->viewport()->width());
    // A narrower pane scrolls further.
    m_view->resize(m_view->width() - 100, m_view->height());
    // Only events are processed here, without a forced paint, so the resize alone has to bring the
    // new scroll range.
    QCoreApplication::processEvents();
    QCOMPARE(m_view->horizontalScrollBar()->maximum(), width - m_view->viewport()->width());
    // With the last entry gone nothing is left to scroll to.
    m_doc->RemoveSelectedEntry(false);
    // Two entries were inserted, so it takes two removals to empty the document.
    m_doc->RemoveSelectedEntry(false);
    Paint();
    QCOMPARE(m_view->horizontalScrollBar()->maximum(), 0);
    QCOMPARE(m_view->GetValueSpots().size(), std::size_t(0));
}

void CEntryViewTest::printsEveryPageOfALongEntry()
{
    m_doc->m_entryLayout.push_back("description");
    m_doc->RebuildEntryLayout();
    std::vector<std::string> lines;
    // Enough lines for more than one page; the page arithmetic below rests on this count.
    for (int i = 0; i < 130; ++i)
        lines.push_back("Line " + std::to_string(i));
    m_doc->InsertEntry(MakeEntry("cn=Ann,c=SE", {{"cn", {"Ann"}}, {"description", lines}}), true, false);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("entry.pdf"));
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    // Measured for the printer and not the screen, since the same font has a different pixel
    // height at the printer's resolution.
    const int h = QFontMetrics(m_view->font(), &printer).height();
    // Only whole lines fit on a page, below a margin of 10 device pixels.
    const int perPage = (printer.height() - 10) / h;
    // Name, rule line, cn, the blank before objectClass is not reached, then the description lines.
    const int total = 2 + 1 + 1 + 130;
    const int pages = m_view->PrintPages(&printer);
    // Rounds up: with 60 lines on a page, 134 lines give (134 + 59) / 60 = 3 pages.
    QCOMPARE(pages, (total + perPage - 1) / perPage);
    QVERIFY(pages >= 2);
    // The count that PrintPages returns is checked against the pages really found in the written
    // file.
    QCOMPARE(PdfPageCount(path), pages);
}

void CEntryViewTest::doubleClickAsksToLaunch()
{
    InsertAnn();
    QSignalSpy launches(m_view.get(), &CEntryView::launchApplicationRequested);
    // Copied before the presses because the spot may not survive them. No scroll offset is needed,
    // as the pane stands at its origin.
    const QPoint point = Spot("mail", 0)->m_rect.center();
    // The first click of a double click selects the value under it.
    QTest::mousePress(m_view->viewport(), Qt::LeftButton, {}, point);
    QTest::mouseDClick(m_view->viewport(), Qt::LeftButton, {}, point);
    QCOMPARE(launches.count(), 1);
    QCOMPARE(m_view->GetClickedAttribute(), std::string("mail"));
}

void CEntryViewTest::InsertDescriptions(const std::vector<std::string>& values)
{
    // Added at the end of the layout and rebuilt before the insert, so that the first paint of the
    // entry already shows the descriptions.
    m_doc->m_entryLayout.push_back("description");
    m_doc->RebuildEntryLayout();
    m_doc->InsertEntry(MakeEntry("cn=Ann,c=SE", {{"cn", {"Ann"}}, {"description", values}}), true, false);
    Paint();
    // The scroll sizes are set once the paint is over.
    QCoreApplication::processEvents();
}

QPoint CEntryViewTest::Scroll() const
{
    return QPoint(m_view->horizontalScrollBar()->value(), m_view->verticalScrollBar()->value());
}

void CEntryViewTest::drawsOnlyTheVisibleLinesOfManyValues()
{
    std::vector<std::string> values;
    for (int i = 0; i < 10000; ++i)
        values.push_back("Line " + std::to_string(i));
    // With 10000 values, painting all of them would be slow; the test counts the drawn texts to
    // see that the work depends on the pane's height and not on the entry's length.
    InsertDescriptions(values);
    // Every value can be hit, also those off screen.
    QCOMPARE(m_view->GetValueSpots().size(), std::size_t(1 + 10000));
    const int h = QFontMetrics(m_view->font()).height();
    // One more than the whole lines that fit, for a line cut off at the bottom. The 4 added in the
    // checks leaves room for texts such as the name and the labels.
    const int shown = m_view->viewport()->height() / h + 1;
    QStringList drawn = DrawnTexts(m_view->viewport());
    QVERIFY2(drawn.size() <= shown + 4, qPrintable(QString::number(drawn.size())));
    QVERIFY(drawn.contains(QStringLiteral("Ann, SE")));
    QVERIFY(drawn.contains(QStringLiteral("Line 0")));

    m_view->verticalScrollBar()->setValue(m_view->verticalScrollBar()->maximum());
    Paint();
    drawn = DrawnTexts(m_view->viewport());
    QVERIFY2(drawn.size() <= shown + 4, qPrintable(QString::number(drawn.size())));
    QVERIFY(drawn.contains(QStringLiteral("Line 9999")));
    // At the bottom the first lines must no longer be drawn, or the paint would be starting from
    // the top of the entry each time.
    QVERIFY(!drawn.contains(QStringLiteral("Line 0")));
    // Kept as a copy, because Click paints and replaces the spots. It is moved into viewport
    // coordinates before its pixels are counted.
    const QRect last = Spot("description", 9999)->m_rect;
    Click(Spot("description", 9999));
    QVERIFY(m_doc->IsValueSelected("description", 9999));
    QVERIFY(HighlightedPixels(last.translated(-Scroll())) > 0);
}

void CEntryViewTest::drawsOnlyTheVisiblePartOfALongValue()
{
    std::string value;
    // Numbered words make a single line of at least 200000 characters, and the closing "end" gives
    // the far end a text that can be recognised.
    for (int i = 0; value.size() < 200000; ++i)
        value += "word" + std::to_string(i) + " ";
    value += "end";
    InsertDescriptions({value});
    const QFontMetrics metrics(m_view->font());
    const int valueX = (m_doc->m_nLabelWidth + 4) * metrics.averageCharWidth();
    // Measured in pieces: the sum of their widths, within a pixel of the whole line's.
    const int width = Spot("description", 0)->m_rect.width();
    QVERIFY(std::abs(width - metrics.horizontalAdvance(QString::fromStdString(value))) <= 1);
    // Same formula as for a short value: the value column, the text and one character of room to
    // the right.
    QCOMPARE(m_view->horizontalScrollBar()->maximum(),
             width + valueX + metrics.averageCharWidth() - m_view->viewport()->width());

    // Adds up the characters handed to the painter. The limit of 20000 used below is a tenth of
    // the value, so drawing the whole line and leaving the clipping to the painter would fail.
    const auto drawnLength = [this] {
        qsizetype length = 0;
        for (const QString& text : DrawnTexts(m_view->viewport()))
            length += text.size();
        return length;
    };
    QVERIFY2(drawnLength() < 20000, qPrintable(QString::number(drawnLength())));
    // At the far end: the value's last characters, and a click there selects it.
    m_view->horizontalScrollBar()->setValue(m_view->horizontalScrollBar()->maximum());
    Paint();
    QVERIFY2(drawnLength() < 20000, qPrintable(QString::number(drawnLength())));
    const QStringList drawn = DrawnTexts(m_view->viewport());
    QVERIFY(std::any_of(drawn.begin(), drawn.end(), [](const QString& text) { return text.endsWith(" end"); }));
    const QRect rect = Spot("description", 0)->m_rect;
    // Two pixels inside the right edge of a very wide spot: the hit test has to work with content
    // coordinates far beyond the width of the pane.
    const QPoint end(rect.right() - 2, rect.center().y());
    QTest::mousePress(m_view->viewport(), Qt::LeftButton, {}, end - Scroll());
    QVERIFY(m_doc->IsValueSelected("description", 0));
}

// What a paint leaves on screen after the pane scrolled, step by step and
// in both directions, is what a new pane at that position shows.
void CEntryViewTest::scrolledPaintsLookLikeAWholePaint()
{
    std::vector<std::string> values;
    for (int i = 0; i < 300; ++i)
        values.push_back("Value " + std::to_string(i) + " with text");
    std::string longValue;
    for (int i = 0; i < 1500; ++i)
        longValue += "w" + std::to_string(i) + " ";
    // One long value among the short ones makes the pane scroll sideways too, and it lies near the
    // top where the first moves can show it.
    values[7] = longValue;
    InsertDescriptions(values);
    // A highlighted line has to move along with the text, so a selection is part of the picture.
    Click(Spot("description", 12));
    const auto onScreen = [](CEntryView& view) {
        // The focus mark goes with the window that is active, not with the scrolling.
        view.clearFocus();
        QCoreApplication::processEvents();
        // Takes the pixels that are on the screen. QWidget::grab() would paint the widget anew and
        // so hide strips that scrolling left stale.
        return view.screen()->grabWindow(view.winId()).toImage();
    };
    const auto wheel = [this](QPoint delta, int steps) {
        // Each notch is handled and painted by itself before the next is sent, so mistakes of
        // partial repaints can pile up as they would in use. An angle delta of 120 is one notch of
        // a usual wheel.
        for (int i = 0; i < steps; ++i) {
            const QPoint point(50, 50);
            QWheelEvent event(point, m_view->viewport()->mapToGlobal(point), QPoint(), delta, Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(m_view->viewport(), &event);
            QCoreApplication::processEvents();
        }
    };
    const struct {
        // The moves build on each other, because m_view is kept for all of them. Counted in
        // notches, the vertical position goes 2, 1, 1, 5, 5 and the horizontal one 0, 0, 3, 3, 2,
        // as long as no end is reached.
        const char* what;
        QPoint delta;
        int steps;
    } moves[] = {{"down", {0, -120}, 2}, {"up", {0, 120}, 1}, {"right", {-120, 0}, 3}, {"down again", {0, -120}, 4},
                 {"left", {120, 0}, 1}};
    for (const auto& move : moves) {
        wheel(move.delta, move.steps);
        // A second view on the same document, so it shows the same entry and selection. It has not
        // scrolled through the earlier steps and gives the reference picture.
        CEntryView fresh(m_doc.get());
        fresh.resize(m_view->size());
        fresh.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fresh));
        QCoreApplication::processEvents();
        fresh.horizontalScrollBar()->setValue(m_view->horizontalScrollBar()->value());
        fresh.verticalScrollBar()->setValue(m_view->verticalScrollBar()->value());
        // A scroll bar limits its value to its range. If the new view had other ranges, the two
        // pictures would show different places and comparing them would mean nothing.
        QCOMPARE(Scroll(), QPoint(fresh.horizontalScrollBar()->value(), fresh.verticalScrollBar()->value()));
        QVERIFY2(onScreen(*m_view) == onScreen(fresh), move.what);
    }
}

void CEntryViewTest::layoutFontAndSizeChangesAreShown()
{
    InsertAnn();
    QVERIFY(Spot("mail", 0));
    // A new layout without the mail addresses.
    m_doc->m_entryLayout = {"commonName,cn", "blank", "objectClass"};
    m_doc->RebuildEntryLayout();
    // The document does not repaint views when its layout is rebuilt in this way, so the test
    // sends the notice that makes the view lay out the entry again.
    m_doc->UpdateAllViews(0, nullptr);
    Paint();
    QCOMPARE(DrawnLines(), (QStringList{"0 D Ann Keldorn, Tekra, SE", "2 L Name", "2 V Ann Keldorn",
                                        "3 V Ren\u00e9 Keldorn", "5 L Object class", "5 V top", "6 V person"}));
    // The spots have to follow the new layout as well, or a click could still select a value that
    // is no longer drawn.
    QVERIFY(!Spot("mail", 0));

    // A larger font: lines and spots measured with it.
    QFont font = m_view->font();
    // Twice the size, so that any position still computed with the old metrics is clearly off.
    font.setPointSize(font.pointSize() * 2);
    m_view->setFont(font);
    Paint();
    const QFontMetrics metrics(font);
    QCOMPARE(Spot("objectClass", 1)->m_rect,
             QRect((m_doc->m_nLabelWidth + 4) * metrics.averageCharWidth(), 6 * metrics.height() + 10,
                   metrics.horizontalAdvance(QStringLiteral("person")), metrics.height()));

    // A wider pane: the rule reaches its new right edge.
    m_view->resize(m_view->width() + 200, m_view->height());
    // No forced paint here: the view itself has to draw the part that the resize uncovered.
    QCoreApplication::processEvents();
    const QImage image = m_view->screen()->grabWindow(m_view->winId()).toImage();
    const QPoint ruleEnd = m_view->viewport()->mapTo(m_view.get(), QPoint(m_view->viewport()->width() - 2,
                                                                          metrics.height() + 10));
    QCOMPARE(image.pixelColor(ruleEnd), m_view->palette().color(QPalette::Text));
}

// Provides main with a QApplication, which widgets need. The .moc file has to be included below
// the class because its Q_OBJECT declaration is in this .cpp and not in a header.
QTEST_MAIN(CEntryViewTest)
#include "CEntryViewTest.moc"
