/*
 * Drives a message pane over a document's log and checks that it follows the newest message, keeps
 * its scroll ranges right, moves its highlight and prints. Every test starts with a new document,
 * whose log already holds one greeting, so row counts are one higher than the messages a test
 * adds. Changes go in through the document, and the view answers in two steps: it scrolls at once,
 * but repaints only when events are processed. Scroll positions are therefore often checked
 * straight after a call, and paints only later.
 */
#include "gui/support/ViewTestSupport.h"

#include "panes/CMessageView.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPaintEvent>
#include <QPrinter>
#include <QScrollBar>
#include <QTest>

#include <memory>

using namespace viewtest;

namespace {
// The one message a new document starts with. It takes row 0 until the log is cleared.
const char* const kGreeting = "Message view. Messages from the directory will be printed here.";

// Notes the last message at every repaint of the last row's band: the text
// that repaint drew there.
class CLastRowPaints : public QObject {
public:
    // Registers itself on the viewport, and Qt drops the filter when this object is destroyed. The
    // document is kept by reference and must outlive it.
    CLastRowPaints(QWidget* viewport, const CQuorDoc& doc, const QRect& band)
        : m_doc(doc)
        , m_band(band)
    {
        viewport->installEventFilter(this);
    }
    // An event filter runs before the widget handles the event, so the text is read just before it
    // is drawn. No event can change the document in between.
    bool eventFilter(QObject*, QEvent* event) override
    {
        // QRegion::contains with a rectangle is true for any overlap, so a repaint of part of the
        // band is noted too.
        if (event->type() == QEvent::Paint && static_cast<QPaintEvent*>(event)->region().contains(m_band))
            m_strLastPainted = m_doc.GetLastMessage();
        // Returning true would swallow the event, and the viewport would never paint.
        return false;
    }
    std::string m_strLastPainted;

private:
    const CQuorDoc& m_doc;
    // In viewport coordinates, so it marks the last row only at the scroll position it was
    // computed for.
    QRect m_band;
};

}  // namespace

class CMessageViewTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void showsTheLogFromTheTop();
    void followsTheLastMessage();
    void aRunningLineShowsItsLastText();
    void longerLastMessageWidensTheScrollRange();
    void followsTheLastMessageWhenAScrollBarAppears();
    void clearingTheLogShowsAnEmptyPaneAtTheTop();
    void listChangesAreIgnored();
    void keysMoveTheHighlight_data();
    void keysMoveTheHighlight();
    void clicksHighlightAMessage();
    void pageAndSideKeysScrollOnlyWhatDoesNotFit();
    void rowsFromTheLimitOnShowTooManyRows();
    void printsThePagesOfTheLog();

private:
    void AddMessages(int count);

    std::unique_ptr<CConfigFixture> m_config;
    std::unique_ptr<CQuorDoc> m_doc;
    std::unique_ptr<CMessageView> m_view;
    // The row height in pixels, measured anew in init for each view.
    int m_h = 0;
};

void CMessageViewTest::initTestCase()
{
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
}

void CMessageViewTest::init()
{
    m_config = std::make_unique<CConfigFixture>();
    m_doc = std::make_unique<CQuorDoc>();
    QVERIFY(m_doc->OnNewDocument());
    m_view = std::make_unique<CMessageView>(m_doc.get());
    m_h = QFontMetrics(m_view->font()).height();
    // Eight and a half rows.
    m_view->resize(600, 8 * m_h + m_h / 2 + 2 * m_view->frameWidth());
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
}

void CMessageViewTest::cleanup()
{
    // The view reads from the document, so it is destroyed first.
    m_view.reset();
    m_doc.reset();
    m_config.reset();
}

void CMessageViewTest::AddMessages(int count)
{
    // With the greeting in row 0, message i of the first call lands in row i + 1.
    for (int i = 0; i < count; ++i)
        m_doc->AddMessage("Found " + std::to_string(i) + " matches.");
}

void CMessageViewTest::showsTheLogFromTheTop()
{
    std::vector<CDrawnText> drawn;
    QCOMPARE(DrawnTexts(m_view->viewport(), &drawn), QStringList{QString::fromLatin1(kGreeting)});
    // The first row starts at the top left corner, its baseline one ascent down.
    QCOMPARE(drawn[0].m_pos, QPointF(0, QFontMetrics(m_view->font()).ascent()));
}

void CMessageViewTest::followsTheLastMessage()
{
    QScrollBar* bar = m_view->verticalScrollBar();
    const int viewHeight = m_view->viewport()->height();
    for (int i = 0; i < 30; ++i) {
        m_doc->AddMessage("Searching for: " + std::to_string(i));
        const int count = static_cast<int>(m_doc->m_messages.size());
        // Checked after every message without processing events, so the scrolling happens inside
        // AddMessage. With 15-pixel rows the viewport is 127 pixels high: eight messages (120)
        // fit, and the ninth scrolls by 135 - 127 = 8.
        QCOMPARE(bar->value(), std::max(0, count * m_h - viewHeight));
    }
    // Back at the top, the next message still scrolls to the bottom.
    bar->setValue(0);
    m_doc->AddMessage("Waiting for results.");
    m_doc->ReplaceLastMessage("Waiting for results..");
    // The greeting, the thirty messages and this one make 32. Replacing the last message adds no
    // row.
    QCOMPARE(bar->value(), 32 * m_h - viewHeight);
    const QStringList texts = DrawnTexts(m_view->viewport());
    QCOMPARE(texts.last(), QStringLiteral("Waiting for results.."));
}

void CMessageViewTest::aRunningLineShowsItsLastText()
{
    // With the greeting there are 21 messages, so the last one is in row 20.
    AddMessages(20);
    QCoreApplication::processEvents();
    QScrollBar* bar = m_view->verticalScrollBar();
    const int bottom = bar->value();
    // The row's place in the whole log less the scroll position gives its place in the viewport.
    const QRect lastRow(0, 20 * m_h - bottom, m_view->viewport()->width(), m_h);
    CLastRowPaints paints(m_view->viewport(), *m_doc, lastRow);
    for (int added = 1; added <= 300; ++added) {
        m_doc->ReplaceLastMessage("Added " + std::to_string(added) + " entries.");
        // Events run after each change, as they would during a real operation, so the view has the
        // chance to merge or delay repaints. Only the text painted last matters here.
        QCoreApplication::processEvents();
    }
    // However often its count changed, the line is last painted with its last text.
    QTRY_COMPARE(paints.m_strLastPainted, std::string("Added 300 entries."));
    // A replaced text leaves the number of rows, and so the bottom position, unchanged.
    QCOMPARE(bar->value(), bottom);

    // Scrolled away from it, the pane follows the changed line at once.
    bar->setValue(0);
    m_doc->ReplaceLastMessage("Added 301 entries.");
    QCOMPARE(bar->value(), bottom);
    // Waits for the paint, which may come later than the scrolling checked just before.
    QTRY_COMPARE(paints.m_strLastPainted, std::string("Added 301 entries."));
}

void CMessageViewTest::longerLastMessageWidensTheScrollRange()
{
    QCOMPARE(m_view->horizontalScrollBar()->maximum(), 0);
    // Gets the first paints over with, so the counter sees only those of the replaced message.
    QCoreApplication::processEvents();
    CPaintCounter counter(m_view->viewport());
    m_doc->ReplaceLastMessage(std::string(200, 'w'));
    QCoreApplication::processEvents();
    const int cw = QFontMetrics(m_view->font()).averageCharWidth();
    // The greeting fits the pane, but 200 characters do not. Replacing a message must therefore
    // renew the width although the number of messages stays 1.
    QCOMPARE(m_view->horizontalScrollBar()->maximum(), 200 * cw - m_view->viewport()->width());
    QVERIFY(counter.m_paints > 0);
}

void CMessageViewTest::followsTheLastMessageWhenAScrollBarAppears()
{
    // The greeting, twenty messages and a long one.
    AddMessages(20);
    // A row of 307 characters brings up the horizontal scroll bar, which takes height from the
    // viewport. Scrolling by the old height would leave the last row partly behind the bar.
    m_doc->AddMessage("Error: " + std::string(300, 'e'));
    QScrollBar* bar = m_view->verticalScrollBar();
    QVERIFY(m_view->horizontalScrollBar()->isVisible());
    // The viewport height is read now, with the bar already shown. The 22 rows are the greeting,
    // the twenty and the long one.
    QCOMPARE(bar->value(), 22 * m_h - m_view->viewport()->height());
    QCoreApplication::processEvents();
    // The same check once more, because layout work still pending must not move the view away from
    // the bottom.
    QCOMPARE(bar->value(), 22 * m_h - m_view->viewport()->height());
}

void CMessageViewTest::clearingTheLogShowsAnEmptyPaneAtTheTop()
{
    AddMessages(40);
    QVERIFY(m_view->verticalScrollBar()->value() > 0);
    m_doc->ClearMessages();
    QCoreApplication::processEvents();
    QCOMPARE(m_view->verticalScrollBar()->value(), 0);
    QCOMPARE(m_view->verticalScrollBar()->maximum(), 0);
    // A cleared log is really empty: unlike a new document, it does not get the greeting back.
    QCOMPARE(DrawnTexts(m_view->viewport()), QStringList());

    // A log begun anew gets its scroll range back, even when it repeats the
    // count and width of the log before the clearing.
    const int cw = QFontMetrics(m_view->font()).averageCharWidth();
    QScrollBar* horizontal = m_view->horizontalScrollBar();
    for (int round = 0; round < 2; ++round) {
        // No events run between clearing and adding, so the view cannot count on a paint of the
        // empty log to notice that it was cleared.
        m_doc->ClearMessages();
        m_doc->AddMessage(std::string(200, 'w'));
        QCoreApplication::processEvents();
        QCOMPARE(horizontal->maximum(), 200 * cw - m_view->viewport()->width());
    }
}

void CMessageViewTest::listChangesAreIgnored()
{
    AddMessages(40);
    QScrollBar* bar = m_view->verticalScrollBar();
    // Away from both the top and the bottom, so either a reset or a jump to the last message would
    // show.
    bar->setValue(m_h * 3);
    QCoreApplication::processEvents();
    CPaintCounter counter(m_view->viewport());
    m_doc->InsertEntry(MakeEntry("o=Tekra,c=SE"), true, false);
    m_doc->InsertEntry(MakeEntry("cn=Ann,o=Tekra,c=SE"), true, false);
    m_doc->SelectRow(0);
    QCoreApplication::processEvents();
    // The document tells its views about list changes too. This pane must neither repaint nor move
    // for them.
    QCOMPARE(counter.m_paints, 0);
    QCOMPARE(bar->value(), m_h * 3);
}

void CMessageViewTest::keysMoveTheHighlight_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("expected");
    // The value -1 means that no message is highlighted. Up leaves it so, while Down starts at the
    // first message.
    QTest::newRow("up with none selected") << -1 << int(Qt::Key_Up) << -1;
    QTest::newRow("down with none selected") << -1 << int(Qt::Key_Down) << 0;
    QTest::newRow("down") << 2 << int(Qt::Key_Down) << 3;
    QTest::newRow("up") << 2 << int(Qt::Key_Up) << 1;
    QTest::newRow("up at the first") << 0 << int(Qt::Key_Up) << 0;
    // Five added messages after the greeting make row 5 the last.
    QTest::newRow("down at the last") << 5 << int(Qt::Key_Down) << 5;
    QTest::newRow("end") << 1 << int(Qt::Key_End) << 5;
    QTest::newRow("home") << 4 << int(Qt::Key_Home) << 0;
}

void CMessageViewTest::keysMoveTheHighlight()
{
    QFETCH(int, start);
    QFETCH(int, key);
    QFETCH(int, expected);
    AddMessages(5);
    m_doc->SelectMessage(start);
    QTest::keyClick(m_view.get(), Qt::Key(key));
    QCOMPARE(int(m_doc->m_nSelectedMessage), expected);
}

void CMessageViewTest::clicksHighlightAMessage()
{
    AddMessages(3);
    QTest::mousePress(m_view->viewport(), Qt::LeftButton, {}, QPoint(300, 2 * m_h + 1));
    QCOMPARE(int(m_doc->m_nSelectedMessage), 2);
    QVERIFY(m_view->hasFocus());
    // Below the last message nothing changes.
    QTest::mousePress(m_view->viewport(), Qt::LeftButton, {}, QPoint(10, 4 * m_h + 2));
    QCOMPARE(int(m_doc->m_nSelectedMessage), 2);
    // The highlight band spans the pane's width.
    const QImage image = m_view->viewport()->grab().toImage();
    const QColor highlight = m_view->palette().color(QPalette::Highlight);
    QCOMPARE(image.pixelColor(image.width() - 2, 2 * m_h + m_h / 2), highlight);
    // The row above is sampled at the same x, which shows that the colour belongs to the
    // highlighted row and not to the whole pane.
    QVERIFY(image.pixelColor(image.width() - 2, 1 * m_h + m_h / 2) != highlight);
    // Clearing the log drops the selection.
    m_doc->ClearMessages();
    QCOMPARE(int(m_doc->m_nSelectedMessage), -1);
}

void CMessageViewTest::pageAndSideKeysScrollOnlyWhatDoesNotFit()
{
    QScrollBar* vertical = m_view->verticalScrollBar();
    QScrollBar* horizontal = m_view->horizontalScrollBar();
    // The greeting alone fits in both directions, so neither key may move anything.
    QTest::keyClick(m_view.get(), Qt::Key_Right);
    QTest::keyClick(m_view.get(), Qt::Key_PageDown);
    QCOMPARE(horizontal->value(), 0);
    QCOMPARE(vertical->value(), 0);

    m_doc->AddMessage(std::string(200, 'w'));
    AddMessages(30);
    const int cw = QFontMetrics(m_view->font()).averageCharWidth();
    QTest::keyClick(m_view.get(), Qt::Key_Right);
    // One step to the side is a twentieth of the content's width, not of the pane's. At 6 pixels a
    // character that is 1200 / 20 = 60.
    QCOMPARE(horizontal->value(), 200 * cw / 20);
    QTest::keyClick(m_view.get(), Qt::Key_Left);
    QCOMPARE(horizontal->value(), 0);
    const int bottom = vertical->value();
    // The whole rows that fit, less one that stays in sight. The height is read after the long
    // message, when the horizontal scroll bar already takes its part.
    const int page = (m_view->viewport()->height() / m_h - 1) * m_h;
    QTest::keyClick(m_view.get(), Qt::Key_PageUp);
    // The step is taken from the bottom position, which need not fall on a row's edge, so one Page
    // Down returns to exactly the same place.
    QCOMPARE(vertical->value(), bottom - page);
    QTest::keyClick(m_view.get(), Qt::Key_PageDown);
    QCOMPARE(vertical->value(), bottom);
    // These keys only scroll. The highlight is left to the arrow keys, Home, End and the mouse.
    QCOMPARE(int(m_doc->m_nSelectedMessage), -1);
}

void CMessageViewTest::rowsFromTheLimitOnShowTooManyRows()
{
    // A log can outgrow the entry set; its rows beyond that bound are not shown.
    const int limit = m_view->RowLimit();
    QCOMPARE(limit, CQuorDoc::kMaxEntries + 1);
    // Six more rows than the limit, counting the greeting, so messages do exist for the notice's
    // row and beyond.
    AddMessages(limit + 5);
    QScrollBar* bar = m_view->verticalScrollBar();
    // Following the last message stops at the end of the scroll range.
    QCOMPARE(bar->maximum(), limit * m_h - m_view->viewport()->height());
    QCOMPARE(bar->value(), bar->maximum());
    std::vector<CDrawnText> drawn;
    const QStringList texts = DrawnTexts(m_view->viewport(), &drawn);
    // Row limit - 1, the last that can be scrolled to, shows the notice in place of its message.
    QCOMPARE(texts.last(), QStringLiteral("Too many rows."));
    QCOMPARE(drawn.back().m_pos.y(), double((limit - 1) * m_h - bar->value() + QFontMetrics(m_view->font()).ascent()));
    // The row above the notice still shows its own message, so the messages up to index limit - 2
    // are readable.
    QCOMPARE(texts[texts.size() - 2], QString::fromStdString(m_doc->m_messages[limit - 2]));

    QTest::keyClick(m_view.get(), Qt::Key_End);
    // End stops at the last readable message, not at the end of the log, and Down does not go past
    // it.
    QCOMPARE(int(m_doc->m_nSelectedMessage), limit - 2);
    QTest::keyClick(m_view.get(), Qt::Key_Down);
    QCOMPARE(int(m_doc->m_nSelectedMessage), limit - 2);
    // A press on the notice's row, which stands for no single message, keeps the highlight.
    QTest::mousePress(m_view->viewport(), Qt::LeftButton, {}, QPoint(5, (limit - 1) * m_h - bar->value() + 1));
    QCOMPARE(int(m_doc->m_nSelectedMessage), limit - 2);
}

void CMessageViewTest::printsThePagesOfTheLog()
{
    AddMessages(150);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("log.pdf"));
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    const int pages = m_view->PrintPages(&printer);
    const int perPage = m_view->GetRowsPerPage();
    // The greeting and 150 messages make 151 rows, rounded up to whole pages. With 60 rows to a
    // page, 210 / 60 gives 3.
    QCOMPARE(pages, (151 + perPage - 1) / perPage);
    QVERIFY(pages >= 2);
    // Counted in the finished file, independently of the number PrintPages returned.
    QCOMPARE(PdfPageCount(path), pages);
}

QTEST_MAIN(CMessageViewTest)
#include "CMessageViewTest.moc"
