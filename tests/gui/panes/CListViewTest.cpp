/*
 * Drives a list pane over a real document with keys, mouse presses, document calls and print jobs,
 * and checks the selection, scroll bars, drawn texts and repainted regions that result. Around
 * every test QtTest runs init and cleanup, so each one gets a fresh configuration, document, host
 * recorder and visible view. Tests fill the document, act on the view or the document, and read
 * back the document's selected row and the name the host was given. Expected positions are
 * computed from font metrics and not written as pixel constants. Repaints are only scheduled by a
 * change, so events must be processed before they are counted.
 */
#include "gui/support/ViewTestSupport.h"

#include "panes/CListView.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QScrollBar>
#include <QTest>

#include <cstdio>
#include <memory>

using namespace viewtest;

// QtTest runs all the slots on one object of this class, so state left in a member carries over
// unless init or cleanup resets it.
class CListViewTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void emptyListShowsItsText();
    void rowsAreIndentedByLevelInNameOrder();
    void rowsAreNotIndentedAsRetrieved();
    void scrollWidthFollowsTheIndentation();
    void deepestIndentationIsMeasuredWithoutOverflow();
    void keysMoveTheSelection_data();
    void keysMoveTheSelection();
    void clickSelectsTheRowUnderIt();
    void clickBelowTheLastRowChangesNothing();
    void selectedRowScrollsFullyIntoView();
    void typingSelectsTheNextMatchingEntry();
    void nothingReactsWhileAnEntryIsEdited();
    void messagesDoNotRepaintTheList();
    void refreshRepaintsOnlyWhatChanged();
    void emptiedListRenewsItsScrollSizes();
    void everyRowIsReachable_data();
    void everyRowIsReachable();
    void printsOnePagePerPageOfRows();
    void printsThePrintersPageRange();
    void previewShowsThePrintedPages();

private:
    void Fill(int count);
    // Makes the viewport rows high, plus part of a row.
    void ShowRows(double rows);
    std::string RowDN(int row) const { return m_doc->GetRowDN(row); }

    // The view is built on a raw pointer to the document, and the document on a pointer to the
    // host. The view must therefore go before the document.
    std::unique_ptr<CConfigFixture> m_config;
    std::unique_ptr<CQuorDoc> m_doc;
    // Held by value, so its address stays the same from test to test while the documents that
    // point to it come and go.
    CRecordingHost m_host;
    std::unique_ptr<CListView> m_view;
};

void CListViewTest::initTestCase()
{
    // One fixed font for the whole run. It has to be set before a view is built, because row
    // height and character width are taken from the view's font.
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
}

void CListViewTest::init()
{
    m_config = std::make_unique<CConfigFixture>();
    m_doc = std::make_unique<CQuorDoc>();
    // Assigning a new recorder clears the last name, the name count and the beep count of the
    // previous test.
    m_host = CRecordingHost();
    m_doc->SetHost(&m_host);
    QVERIFY(m_doc->OnNewDocument());
    m_view = std::make_unique<CListView>(m_doc.get());
    // Half a row extra leaves a partly visible row at the bottom, which the scrolling test needs.
    ShowRows(10.5);
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
}

void CListViewTest::cleanup()
{
    // Released in the reverse order of init: the view first, while its document still exists.
    m_view.reset();
    m_doc.reset();
    m_config.reset();
}

void CListViewTest::ShowRows(double rows)
{
    // The frame lies outside the viewport, so it is added on both sides to leave the viewport
    // exactly the asked height. With rows 15 pixels high, 10.5 rows give 157 pixels, the fraction
    // being cut off.
    const int h = QFontMetrics(m_view->font()).height();
    const int frame = 2 * m_view->frameWidth();
    m_view->resize(500, static_cast<int>(rows * h) + frame);
    QCoreApplication::processEvents();
}

// A country, an organisation and count people below it, in name order.
void CListViewTest::Fill(int count)
{
    // The country becomes row 0 and the organisation row 1, so person i stands in row i + 2.
    m_doc->InsertEntry(MakeEntry("c=SE"), false, false);
    m_doc->InsertEntry(MakeEntry("o=Tekra,c=SE"), false, false);
    for (int i = 0; i < count; ++i) {
        char name[64];
        // Zero padding makes name order equal to number order: 0009 comes before 0010. That holds
        // for four digits, so up to 10000 people.
        std::snprintf(name, sizeof name, "cn=Person %04d,o=Tekra,c=SE", i);
        m_doc->InsertEntry(MakeEntry(name, {{"mail", {"p@tekra.se"}}}), false, false);
    }
    // Written straight to the field, so every filled list starts at row 0 whatever the inserts
    // selected.
    m_doc->m_nSelected = 0;
    m_doc->m_hint.m_bRowsChanged = 1;
    m_doc->UpdateAllViews(0, &m_doc->m_hint);
    // Delivers the pending repaints now, so that a paint counter created after Fill starts from a
    // quiet view.
    QCoreApplication::processEvents();
}

void CListViewTest::emptyListShowsItsText()
{
    std::vector<CDrawnText> drawn;
    QCOMPARE(DrawnTexts(m_view->viewport(), &drawn), QStringList{QStringLiteral("List view. No entries in the list.")});
    // The baseline lies one ascent below the top, which puts the text's upper edge at the
    // viewport's top left corner.
    QCOMPARE(drawn[0].m_pos.x(), 0.0);
    QCOMPARE(drawn[0].m_pos.y(), double(QFontMetrics(m_view->font()).ascent()));
    // The ends of an empty list select nothing.
    QTest::keyClick(m_view.get(), Qt::Key_End);
    QTest::keyClick(m_view.get(), Qt::Key_Home);
    QTest::keyClick(m_view.get(), Qt::Key_Down);
    // The selection reads 0 in an empty list too, so only the untouched count shows that the keys
    // reported no entry.
    QCOMPARE(m_host.m_ufnSets, 0);
    QCOMPARE(int(m_doc->m_nSelected), 0);
    QCoreApplication::processEvents();
    // An empty list has a fixed scroll height of 50 pixels. A viewport taller than that leaves
    // nothing to scroll, hence the lower bound of 0.
    QCOMPARE(m_view->verticalScrollBar()->maximum(), std::max(0, 50 - m_view->viewport()->height()));
}

void CListViewTest::rowsAreIndentedByLevelInNameOrder()
{
    // Inserted children first and out of order, so the expected rows can only come from the
    // document's own sorting, which puts a parent above its children.
    m_doc->InsertEntry(MakeEntry("cn=Bob,o=Tekra,c=SE"), true, false);
    m_doc->InsertEntry(MakeEntry("c=SE"), true, false);
    m_doc->InsertEntry(MakeEntry("cn=Ann,o=Tekra,c=SE"), true, false);
    m_doc->InsertEntry(MakeEntry("o=Tekra,c=SE"), true, false);
    std::vector<CDrawnText> drawn;
    const QStringList texts = DrawnTexts(m_view->viewport(), &drawn);
    QCOMPARE(texts, (QStringList{"SE", "Tekra, SE", "Ann, Tekra, SE", "Bob, Tekra, SE"}));
    const QFontMetrics metrics(m_view->font());
    const int cw = metrics.averageCharWidth();
    // The level is the number of entries above it in the tree: none for the country, two for a
    // person. Each level indents by three average character widths, so at 6 pixels a character a
    // person starts at x = 36.
    const int levels[] = {0, 1, 2, 2};
    for (int row = 0; row < 4; ++row) {
        QCOMPARE(drawn[row].m_pos.x(), double(levels[row] * 3 * cw));
        QCOMPARE(drawn[row].m_pos.y(), double(row * metrics.height() + metrics.ascent()));
    }
}

void CListViewTest::rowsAreNotIndentedAsRetrieved()
{
    m_doc->InsertEntry(MakeEntry("c=SE"), true, false);
    m_doc->InsertEntry(MakeEntry("o=Tekra,c=SE"), true, false);
    m_doc->InsertEntry(MakeEntry("cn=Ann,o=Tekra,c=SE"), true, false);
    // The same three entries have levels 0, 1 and 2, but in retrieval order a parent need not
    // stand above its children, and the rows are drawn without indentation.
    m_doc->ApplySort(SortMode::asRetrieved, "surname,sn", "surname,sn");
    std::vector<CDrawnText> drawn;
    QCOMPARE(DrawnTexts(m_view->viewport(), &drawn).size(), 3);
    for (const CDrawnText& text : drawn)
        QCOMPARE(text.m_pos.x(), 0.0);
    // The scroll width is the longest row alone.
    QCOMPARE(m_doc->GetRowWidth(), int(m_doc->m_nRowWidth));
}

void CListViewTest::scrollWidthFollowsTheIndentation()
{
    // Narrow enough for the rows to be wider than the viewport. Otherwise the scroll maximum would
    // be 0 in both sort modes and the comparison would show nothing.
    m_view->resize(120, m_view->height());
    Fill(3);
    const int cw = QFontMetrics(m_view->font()).averageCharWidth();
    QScrollBar* bar = m_view->horizontalScrollBar();
    const int rowChars = m_doc->m_nRowWidth;
    QCOMPARE(int(m_doc->m_nMaxLevel), 2);
    // The range adds the deepest indentation to the longest row, even if these belong to different
    // rows. With 22 characters in the longest row it is 22 + 2 * 3 = 28 character widths, less
    // what the viewport shows.
    QCOMPARE(bar->maximum(), (rowChars + 2 * 3) * cw - m_view->viewport()->width());
    m_doc->ApplySort(SortMode::asRetrieved, "surname,sn", "surname,sn");
    QCoreApplication::processEvents();
    // Without indentation the maximum falls by six character widths, though the entries are the
    // same. Changing the sort mode must therefore renew the scroll sizes.
    QCOMPARE(bar->maximum(), rowChars * cw - m_view->viewport()->width());
    m_doc->ApplySort(SortMode::byDN, "surname,sn", "surname,sn");
    QCoreApplication::processEvents();
    QCOMPARE(bar->maximum(), (rowChars + 2 * 3) * cw - m_view->viewport()->width());
}

// The widest level and step the document's 16-bit fields can hold (a
// document file refuses them) still give a scroll width and an indentation
// that the toolkit can draw: 2^24 pixels, as far as a row goes.
void CListViewTest::deepestIndentationIsMeasuredWithoutOverflow()
{
    Fill(1);
    // Set directly in the fields, past any check. The deepest level times the step is 32767 *
    // 32767 = 1,073,676,289 characters, which at three pixels each no longer fits a 32-bit int.
    m_doc->m_nMaxLevel = 0x7FFF;
    m_doc->m_nIndentStep = 0x7FFF;
    // Index 2 is the person, inserted third and shown third. The organisation keeps level 1.
    m_doc->m_levels[2] = 0x7FFF;
    m_doc->UpdateAllViews(0, &m_doc->m_hint);
    QCoreApplication::processEvents();
    const int farthest = 1 << 24;
    QCOMPARE(m_view->horizontalScrollBar()->maximum(), farthest - m_view->viewport()->width());
    std::vector<CDrawnText> drawn;
    QCOMPARE(DrawnTexts(m_view->viewport(), &drawn).size(), 3);
    // Level 1 with the widest step stays under the bound, so this row must stand at its exact
    // position: 32767 character widths.
    QCOMPARE(drawn[1].m_pos.x(), double(0x7FFF * QFontMetrics(m_view->font()).averageCharWidth()));
    // The person's indentation is far beyond the bound and is cut to it, the same value that
    // limits the scroll width.
    QCOMPARE(drawn[2].m_pos.x(), double(farthest));
}

void CListViewTest::keysMoveTheSelection_data()
{
    // The rows are numbered 0 to 6, since the test fills in five people below the country and the
    // organisation.
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("expected");
    QTest::newRow("down") << 1 << int(Qt::Key_Down) << 2;
    QTest::newRow("up") << 3 << int(Qt::Key_Up) << 2;
    QTest::newRow("up at the first row") << 0 << int(Qt::Key_Up) << 0;
    QTest::newRow("down at the last row") << 6 << int(Qt::Key_Down) << 6;
    QTest::newRow("home") << 4 << int(Qt::Key_Home) << 0;
    QTest::newRow("end") << 2 << int(Qt::Key_End) << 6;
    QTest::newRow("page down keeps the selection") << 2 << int(Qt::Key_PageDown) << 2;
}

void CListViewTest::keysMoveTheSelection()
{
    QFETCH(int, start);
    QFETCH(int, key);
    QFETCH(int, expected);
    Fill(5);
    m_doc->SelectRow(start);
    // SelectRow has already reported the start row. Overwriting the name proves that the key
    // itself reports one, also at the first and last row, where the selection stays where it was.
    m_host.m_ufn = "unchanged";
    QTest::keyClick(m_view.get(), Qt::Key(key));
    QCOMPARE(int(m_doc->m_nSelected), expected);
    // Page Down selects nothing, so no name is expected from it.
    if (key != Qt::Key_PageDown)
        QCOMPARE(m_host.m_ufn, RowDN(expected));
    // Everything fits: Page Down does not scroll.
    QCOMPARE(m_view->verticalScrollBar()->value(), 0);
}

void CListViewTest::clickSelectsTheRowUnderIt()
{
    Fill(5);
    const int h = m_view->GetRowHeight();
    // The middle of row 3, which is the second person. The x position, far from the row's start,
    // plays no part in finding the row.
    QTest::mousePress(m_view->viewport(), Qt::LeftButton, {}, QPoint(200, 3 * h + h / 2));
    QCOMPARE(int(m_doc->m_nSelected), 3);
    QCOMPARE(m_host.m_ufn, std::string("Person 0001, Tekra, SE"));
    QVERIFY(m_view->hasFocus());
    // The last pixel of a row still belongs to it.
    QTest::mousePress(m_view->viewport(), Qt::LeftButton, {}, QPoint(5, 5 * h - 1));
    // The row is the y position divided by the row height, rounded down. With rows of 15 pixels, y
    // = 74 still gives 4, and y = 75 would give 5.
    QCOMPARE(int(m_doc->m_nSelected), 4);
}

void CListViewTest::clickBelowTheLastRowChangesNothing()
{
    Fill(3);
    m_doc->SelectRow(1);
    // SelectRow(1) reported a name of its own, so the count is cleared before the clicks.
    m_host.m_ufnSets = 0;
    const int h = m_view->GetRowHeight();
    // Rows 0 to 4 end at 5 * h. One press falls just below them, the other on the viewport's last
    // pixel.
    QTest::mousePress(m_view->viewport(), Qt::LeftButton, {}, QPoint(10, 5 * h + 1));
    QTest::mousePress(m_view->viewport(), Qt::LeftButton, {}, QPoint(10, m_view->viewport()->height() - 1));
    QCOMPARE(int(m_doc->m_nSelected), 1);
    QCOMPARE(m_host.m_ufnSets, 0);
}

void CListViewTest::selectedRowScrollsFullyIntoView()
{
    Fill(40);
    const int h = m_view->GetRowHeight();
    QScrollBar* bar = m_view->verticalScrollBar();
    const int viewHeight = m_view->viewport()->height();
    // A precondition for the positions below: exactly ten and a half rows, with no horizontal
    // scroll bar taking height.
    QCOMPARE(viewHeight, static_cast<int>(10.5 * h));
    QCOMPARE(bar->maximum(), 42 * h - viewHeight);

    // Row 10 is only half visible: it counts as hidden and becomes the bottom row.
    for (int i = 0; i < 10; ++i)
        QTest::keyClick(m_view.get(), Qt::Key_Down);
    QCOMPARE(int(m_doc->m_nSelected), 10);
    // The view scrolls just far enough for the bottom of row 10 to meet the viewport's bottom.
    // With 15-pixel rows that is 165 - 157 = 8 pixels, not a whole row.
    QCOMPARE(bar->value(), 11 * h - viewHeight);

    QTest::keyClick(m_view.get(), Qt::Key_End);
    QCOMPARE(int(m_doc->m_nSelected), 41);
    QCOMPARE(bar->value(), 42 * h - viewHeight);

    // Moving up past the top row makes the new row the top row.
    const int firstVisible = (bar->value() + h - 1) / h;
    // The division above rounds up, because the topmost row is cut at the end of the list. With
    // 15-pixel rows the bar stands at 630 - 157 = 473, so row 32 is the first whole one. Ten
    // presses from row 41 then reach row 31, at 465.
    for (int row = 41; row >= firstVisible; --row)
        QTest::keyClick(m_view.get(), Qt::Key_Up);
    QCOMPARE(int(m_doc->m_nSelected), firstVisible - 1);
    QCOMPARE(bar->value(), (firstVisible - 1) * h);

    QTest::keyClick(m_view.get(), Qt::Key_Home);
    QCOMPARE(bar->value(), 0);

    // Page Down scrolls one window less one row, and leaves the selection.
    QTest::keyClick(m_view.get(), Qt::Key_PageDown);
    // Ten whole rows fit, so the view moves by nine, and row 9, the last whole row before, is now
    // at the top.
    QCOMPARE(bar->value(), (viewHeight / h - 1) * h);
    QCOMPARE(int(m_doc->m_nSelected), 0);
}

void CListViewTest::typingSelectsTheNextMatchingEntry()
{
    m_doc->InsertEntry(MakeEntry("o=Tekra,c=SE"), true, false);
    m_doc->InsertEntry(MakeEntry("cn=Ann,o=Tekra,c=SE"), true, false);
    m_doc->InsertEntry(MakeEntry("cn=Bob,o=Tekra,c=SE"), true, false);
    m_doc->InsertEntry(MakeEntry("cn=Bert,o=Tekra,c=SE"), true, false);
    m_doc->SelectRow(0);
    QTest::keyClick(m_view.get(), 'b');
    // The search follows the rows, not the order of insertion: Bert was added last but sorts
    // before Bob.
    QCOMPARE(m_host.m_ufn, std::string("Bert, Tekra, SE"));
    QTest::keyClick(m_view.get(), 'B');
    // Upper and lower case count the same, and the search goes on after the selected row. Starting
    // at the selected row itself would find Bert again.
    QCOMPARE(m_host.m_ufn, std::string("Bob, Tekra, SE"));
    QCOMPARE(m_host.m_beeps, 0);
    QTest::keyClick(m_view.get(), 'x');
    // Without a match the host beeps once, and the selection and the reported name stay.
    QCOMPARE(m_host.m_beeps, 1);
    QCOMPARE(m_host.m_ufn, std::string("Bob, Tekra, SE"));
}

void CListViewTest::nothingReactsWhileAnEntryIsEdited()
{
    Fill(5);
    m_doc->SelectRow(2);
    m_doc->m_nEditMode = CQuorDoc::editModify;
    m_host.m_ufnSets = 0;
    // A press on the list normally takes the focus. Dropping it first lets the last check show
    // that this press did not.
    m_view->clearFocus();
    const int h = m_view->GetRowHeight();
    QTest::mousePress(m_view->viewport(), Qt::LeftButton, {}, QPoint(10, 4 * h + 2));
    QTest::keyClick(m_view.get(), Qt::Key_Down);
    QTest::keyClick(m_view.get(), Qt::Key_Home);
    // The letter would match the people's names if the search were active.
    QTest::keyClick(m_view.get(), 'p');
    QCOMPARE(int(m_doc->m_nSelected), 2);
    QCOMPARE(m_host.m_ufnSets, 0);
    QVERIFY(!m_view->hasFocus());
}

void CListViewTest::messagesDoNotRepaintTheList()
{
    Fill(3);
    // Created after Fill has processed its events, so paints caused by filling are not counted.
    CPaintCounter counter(m_view->viewport());
    m_doc->AddMessage("Searching for: Ann");
    m_doc->ReplaceLastMessage("Searching for: Ann, Tekra");
    QCoreApplication::processEvents();
    QCOMPARE(counter.m_paints, 0);
    // A counter-check: a change of selection does repaint, so the zero above is not due to a
    // counter that sees nothing.
    m_doc->SelectRow(1);
    QCoreApplication::processEvents();
    QVERIFY(counter.m_paints > 0);
}

void CListViewTest::refreshRepaintsOnlyWhatChanged()
{
    Fill(5);
    const int h = m_view->GetRowHeight();
    const int w = m_view->viewport()->width();
    // The pixels of the rows first to last, both included, over the full viewport width.
    const auto band = [h, w](int first, int last) { return QRegion(0, first * h, w, (last - first + 1) * h); };
    // Gives the next move a known old row, and its own repaint is out of the way before counting
    // starts.
    m_doc->SelectRow(1);
    QCoreApplication::processEvents();

    // A selection move: the new and the old selected row.
    CPaintCounter moved(m_view->viewport());
    m_doc->SelectRow(4);
    QCoreApplication::processEvents();
    // Rows 2 and 3 lie between the two but keep their look, so they must not be in the region.
    QCOMPARE(moved.m_region, band(1, 1) + band(4, 4));

    // An entry added in the middle with a row no wider: from its row to the end.
    CPaintCounter added(m_view->viewport());
    // The shorter name sorts before "Person 0000" and becomes row 2, pushing the people down. The
    // list grows from seven to eight rows, so rows 2 to 7 change.
    m_doc->InsertEntry(MakeEntry("cn=Person 0,o=Tekra,c=SE"), true, false);
    QCoreApplication::processEvents();
    // The new entry is selected. The row selected before lies inside the repainted band, so it
    // needs no band of its own.
    QCOMPARE(int(m_doc->m_nSelected), 2);
    QCOMPARE(added.m_region, band(2, 7));

    // A wider row: the whole pane.
    CPaintCounter widened(m_view->viewport());
    // A longer row than the ones before changes the horizontal scroll size, and then repainting
    // from the entry's row down is not enough.
    m_doc->InsertEntry(MakeEntry("cn=" + std::string(60, 'W') + ",o=Tekra,c=SE"), true, false);
    QCoreApplication::processEvents();
    QCOMPARE(widened.m_region, QRegion(m_view->viewport()->rect()));
}

void CListViewTest::emptiedListRenewsItsScrollSizes()
{
    // 120 wide letters make the row wider than the 500-pixel view, so the horizontal maximum is
    // above 0.
    const std::string wide = "cn=" + std::string(120, 'W') + ",o=Tekra,c=SE";
    QScrollBar* bar = m_view->horizontalScrollBar();
    // The second round brings back the same entry with the same width. A view that compared it
    // with the sizes of the first round, and not with those of the empty list, would keep too
    // small a range.
    for (int round = 0; round < 2; ++round) {
        m_doc->InsertEntry(MakeEntry(wide), true, false);
        QCoreApplication::processEvents();
        const int cw = QFontMetrics(m_view->font()).averageCharWidth();
        QCOMPARE(bar->maximum(), m_doc->GetRowWidth() * cw - m_view->viewport()->width());
        // The only entry goes: the empty text with its fixed scroll size.
        m_doc->RemoveSelectedEntry(false);
        QCoreApplication::processEvents();
        QCOMPARE(DrawnTexts(m_view->viewport()), QStringList{QStringLiteral("List view. No entries in the list.")});
        QCoreApplication::processEvents();
        // The empty list's scroll width is 150 pixels, which a view of this width shows whole.
        QCOMPARE(bar->maximum(), std::max(0, 150 - m_view->viewport()->width()));
    }
}

void CListViewTest::everyRowIsReachable_data()
{
    QTest::addColumn<int>("people");
    // Beyond what a 16-bit pixel range could show, and the fullest document
    // (the country and the organization take two rows).
    QTest::newRow("3,000 rows") << 3000;
    // With the country and the organisation this comes to exactly kMaxEntries rows. The smaller
    // case has 3002 rows, which at 15 pixels make 45030, more than the 32767 of a signed 16-bit
    // number.
    QTest::newRow("full document") << CQuorDoc::kMaxEntries - 2;
}

void CListViewTest::everyRowIsReachable()
{
    QFETCH(int, people);
    // The last row within the limit is kept for the "Too many rows." notice. One row more than the
    // entry maximum lets a full document show all its entries.
    QCOMPARE(m_view->RowLimit(), CQuorDoc::kMaxEntries + 1);
    Fill(people);
    const int rows = people + 2;
    QCOMPARE(int(m_doc->m_nEntries), rows);
    const int h = m_view->GetRowHeight();
    QScrollBar* bar = m_view->verticalScrollBar();
    QCOMPARE(bar->maximum(), rows * h - m_view->viewport()->height());

    // End selects the last row and scrolls it fully into view.
    QTest::keyClick(m_view.get(), Qt::Key_End);
    QCOMPARE(int(m_doc->m_nSelected), rows - 1);
    QCOMPARE(bar->value(), bar->maximum());
    QCOMPARE(m_host.m_ufn, RowDN(rows - 1));
    std::vector<CDrawnText> drawn;
    const QStringList texts = DrawnTexts(m_view->viewport(), &drawn);
    QVERIFY(!texts.contains(QStringLiteral("Too many rows.")));
    QCOMPARE(texts.last(), QString::fromStdString(m_doc->GetRowText(rows - 1)));
    // Drawn positions are relative to the viewport, so the scroll position is taken off the row's
    // place in the whole list.
    QCOMPARE(drawn.back().m_pos.y(), double((rows - 1) * h - bar->value() + QFontMetrics(m_view->font()).ascent()));
    const QImage image = m_view->viewport()->grab().toImage();
    // Sampled near the right edge at half the row's height, because the highlight spans the pane
    // and not just the text.
    QCOMPARE(image.pixelColor(image.width() - 2, (rows - 1) * h - bar->value() + h / 2),
             m_view->palette().color(QPalette::Highlight));

    // Down stays on it; a click selects the row above it, and one on the
    // last row selects it again.
    QTest::keyClick(m_view.get(), Qt::Key_Down);
    QCOMPARE(int(m_doc->m_nSelected), rows - 1);
    // One pixel below the row's upper edge, again converted from the whole list to the viewport.
    QTest::mouseClick(m_view->viewport(), Qt::LeftButton, {}, QPoint(5, (rows - 2) * h - bar->value() + 1));
    QCOMPARE(int(m_doc->m_nSelected), rows - 2);
    QTest::mouseClick(m_view->viewport(), Qt::LeftButton, {}, QPoint(5, (rows - 1) * h - bar->value() + 1));
    QCOMPARE(int(m_doc->m_nSelected), rows - 1);

    // Back at the top, selecting the last row from the document scrolls to it.
    QTest::keyClick(m_view.get(), Qt::Key_Home);
    QCOMPARE(bar->value(), 0);
    m_doc->SelectRow(rows - 1);
    // Read without processing events: SelectRow has to scroll the view before it returns.
    QCOMPARE(bar->value(), bar->maximum());
}

void CListViewTest::printsOnePagePerPageOfRows()
{
    // 198 people and the two entries above them make 200 rows.
    Fill(198);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("list.pdf"));
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    const int pages = m_view->PrintPages(&printer);
    // Read after PrintPages, since the number of rows on a page depends on the printer.
    const int perPage = m_view->GetRowsPerPage();
    QVERIFY(perPage > 10);
    QCOMPARE(perPage, printer.height() / m_view->GetRowHeight());
    // Rounds up, so a partly filled last page counts. With 60 rows to a page, 259 / 60 gives 4
    // pages.
    QCOMPARE(pages, (200 + perPage - 1) / perPage);
    QVERIFY(pages >= 3);
    QCOMPARE(PdfPageCount(path), pages);
    // The screen's metrics are back after printing.
    QCOMPARE(m_view->GetRowHeight(), QFontMetrics(m_view->font()).height());
}

void CListViewTest::printsThePrintersPageRange()
{
    Fill(198);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("range.pdf"));
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setPrintRange(QPrinter::PageRange);
    // Only page 2 is asked for, and the result counts the pages printed, not those the list would
    // fill.
    printer.setFromTo(2, 2);
    QCOMPARE(m_view->PrintPages(&printer), 1);
    QCOMPARE(PdfPageCount(path), 1);

    // An empty list still prints its one page.
    m_doc->ClearDocument();
    // The list now has a single page. With the range of page 2 still set, that page would fall
    // outside it.
    printer.setPrintRange(QPrinter::AllPages);
    QCOMPARE(m_view->PrintPages(&printer), 1);
}

void CListViewTest::previewShowsThePrintedPages()
{
    Fill(198);
    QPrinter printer;
    QPrintPreviewWidget preview(&printer);
    int printed = 0;
    // The preview asks for its pages through this signal and passes its own printer, so the same
    // PrintPages serves paper and preview.
    connect(&preview, &QPrintPreviewWidget::paintRequested, this,
            [this, &printed](QPrinter* target) { printed = m_view->PrintPages(target); });
    preview.updatePreview();
    // Checked right after updatePreview, which emits the request before it returns.
    QVERIFY(printed >= 3);
    // The preview's page count comes from what was painted, so it also shows that a new page was
    // begun between pages and none after the last.
    QCOMPARE(preview.pageCount(), printed);
}

// Supplies main with a QApplication, which the views need. The test class is defined in a source
// file, so its moc output is included at the end.
QTEST_MAIN(CListViewTest)
#include "CListViewTest.moc"
