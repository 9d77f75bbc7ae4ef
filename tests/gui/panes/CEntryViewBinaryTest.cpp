/*
 * Shows entries with pictures, certificates and other non-text bytes in a visible CEntryView and
 * checks what a user would see, click, copy and print. A test passes its attributes to Insert,
 * which adds one entry to the document and paints the view. The paint leaves a list of value
 * spots, which Spot searches by attribute type and value index. The tests then look at the drawn
 * texts, at pixels of a viewport grab, at the clipboard or at a printed PDF. Spot rectangles are
 * in content coordinates, so Scroll() has to be subtracted before they are used on the viewport.
 */
#include "gui/support/ViewTestSupport.h"
#include "support/CScopedCharset.h"
#include "support/TestCertificate.h"

#include "panes/CEntryView.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QFile>
#include <QImage>
#include <QPrinter>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>

#include <memory>

using namespace viewtest;

namespace {

// Each line gives the type with its aliases, a syntax and the label. The description type has a
// text syntax on purpose, so that the tests can give it bytes that are not text. No line names
// uid, roomNumber, createTimestamp or entryUUID, which therefore appear under their own names.
const char* const kBinaryAttribCfg =
    "objectClass ObjectClass Object class\n"
    "commonName,cn CaseIgnoreString Name\n"
    "mail IA5String E-mail\n"
    "description CaseIgnoreString Description\n"
    "jpegPhoto Binary Photo\n"
    "userCertificate Certificate Certificate\n"
    "audio Audio Sound\n";

// Leaves out mail and objectClass although the configuration above gives them labels, so they can
// only appear through the every-attribute choice.
const char* const kBinaryLayoutCfg =
    "commonName,cn\n"
    "blank\n"
    "jpegPhoto\n"
    "userCertificate\n"
    "audio\n"
    "description\n";

// Has to differ from the pane's background by more than 12 in at least one channel, because the
// tests tell picture from background with NearColour alone.
const QColor kPhotoColour(30, 140, 220);

// A JPEG of one colour.
std::string MakeJpeg(QSize size, const QColor& colour = kPhotoColour)
{
    // A single flat colour stays the same under scaling, so a test may sample any inner pixel of
    // the drawn picture, whatever its size.
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 95);
    return bytes.toStdString();
}

// JPEG keeps a flat colour within a few steps.
bool NearColour(const QColor& a, const QColor& b)
{
    // Each channel is compared by itself: for a photo colour of 30, 140, 220 the accepted ranges
    // are 18 to 42, 128 to 152 and 208 to 232.
    return std::abs(a.red() - b.red()) <= 12 && std::abs(a.green() - b.green()) <= 12 &&
           std::abs(a.blue() - b.blue()) <= 12;
}

} // namespace

// The entry pane's binary values and its every-attribute choices.
class CEntryViewBinaryTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs initTestCase once, and init and cleanup around every test and every data row,
    // so no row sees an entry or selection of the row before.
    void initTestCase();
    void init();
    void cleanup();

    void aPhotoShowsAsItsPicture();
    void aPhotoIsScaledDownNeverUp_data();
    void aPhotoIsScaledDownNeverUp();
    void aSelectedPhotoIsFramedAndCopiesItsSize();
    void aPhotoReachingIntoAScrolledViewIsDrawn();
    void aCertificateShowsSubjectIssuerAndValidity();
    void otherBinaryValuesShowTheirSize_data();
    void otherBinaryValuesShowTheirSize();
    void theChoicesAddTheOtherAttributesByType_data();
    void theChoicesAddTheOtherAttributesByType();
    void printingAPhotoDrawsItOnThePage();

private:
    // The source literals are UTF-8, and the row with invalid UTF-8 depends on this charset too.
    CScopedCharset m_charset{CCharset::utf8};

    void Insert(const std::vector<std::pair<std::string, std::vector<std::string>>>& attributes);
    void Paint();
    // The result is borrowed from the view's own list, and null when no spot matches, so tests
    // verify it before use.
    const CEntryView::CValueSpot* Spot(const std::string& type, int index = 0) const;
    QPoint Scroll() const;
    // The rows of spot's rectangle, in the viewport, whose middle pixel has the photo's colour.
    int PhotoRows(const QImage& shot, const QRect& rect) const;

    // Declared in the order of construction: the view is given a plain pointer to the document, so
    // the document has to outlive it.
    std::unique_ptr<CConfigFixture> m_config;
    std::unique_ptr<CQuorDoc> m_doc;
    std::unique_ptr<CEntryView> m_view;
};

void CEntryViewBinaryTest::initTestCase()
{
    // One fixed font for the application, set before the first view is made, keeps line heights
    // and text widths from following the desktop's settings.
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
}

void CEntryViewBinaryTest::init()
{
    m_config = std::make_unique<CConfigFixture>(kBinaryAttribCfg, kBinaryLayoutCfg);
    m_doc = std::make_unique<CQuorDoc>();
    QVERIFY(m_doc->OnNewDocument());
    m_view = std::make_unique<CEntryView>(m_doc.get());
    m_view->resize(600, 400);
    m_view->show();
    // Clicks and grabs need a window that is really on screen, so the test waits for its exposure.
    QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
}

void CEntryViewBinaryTest::cleanup()
{
    // Reverse order of init: the view goes while the document it points to still exists.
    m_view.reset();
    m_doc.reset();
    m_config.reset();
}

void CEntryViewBinaryTest::Insert(const std::vector<std::pair<std::string, std::vector<std::string>>>& attributes)
{
    // The name is the same for all tests, since only the attributes matter here. The paint has to
    // follow at once, because spots and scroll ranges come from painting.
    auto entry = MakeEntry("cn=Ann Keldorn,o=Tekra,c=SE", attributes);
    m_doc->InsertEntry(std::move(entry), true, false);
    Paint();
}

void CEntryViewBinaryTest::Paint()
{
    // repaint() draws before it returns; processEvents() then lets work run that the paint left
    // for the event loop, such as setting the scroll sizes.
    m_view->viewport()->repaint();
    QCoreApplication::processEvents();
}

const CEntryView::CValueSpot* CEntryViewBinaryTest::Spot(const std::string& type, int index) const
{
    // The type must match exactly, options such as ";binary" included. A value drawn on several
    // lines has several spots with the same type and index, of which this returns the first.
    for (const auto& spot : m_view->GetValueSpots())
        if (spot->m_strType == type && spot->m_nIndex == index)
            return spot.get();
    return nullptr;
}

QPoint CEntryViewBinaryTest::Scroll() const
{
    return QPoint(m_view->horizontalScrollBar()->value(), m_view->verticalScrollBar()->value());
}

int CEntryViewBinaryTest::PhotoRows(const QImage& shot, const QRect& rect) const
{
    // Samples one column through the middle of the rectangle. QRect::bottom() is the last row
    // itself, hence the <=. Rows outside the grab are skipped: a rectangle from -20 to 19 can
    // count at most 20 rows. A rectangle taller than its picture still gives the picture's own
    // height.
    const QRect shown = rect.translated(-Scroll());
    const int x = shown.left() + shown.width() / 2;
    int rows = 0;
    for (int y = shown.top(); y <= shown.bottom(); ++y)
        rows += y >= 0 && y < shot.height() && NearColour(shot.pixelColor(x, y), kPhotoColour) ? 1 : 0;
    return rows;
}

void CEntryViewBinaryTest::aPhotoShowsAsItsPicture()
{
    Insert({{"cn", {"Ann Keldorn"}}, {"jpegPhoto", {MakeJpeg(QSize(40, 30))}}});
    const CEntryView::CValueSpot* spot = Spot("jpegPhoto");
    QVERIFY(spot);
    QCOMPARE(spot->m_rect.width(), 40);
    const QImage shot = m_view->viewport()->grab().toImage();
    // (20, 15) is the centre of the 40 by 30 picture. The later probe 30 pixels further right
    // lands in column 50, ten beyond the picture's edge.
    const QPoint middle = spot->m_rect.translated(-Scroll()).topLeft() + QPoint(20, 15);
    QVERIFY2(NearColour(shot.pixelColor(middle), kPhotoColour), qPrintable(shot.pixelColor(middle).name()));
    QCOMPARE(PhotoRows(shot, spot->m_rect), 30);
    // Beside the picture the pane is its own colour, and no text stands for the bytes.
    QVERIFY(!NearColour(shot.pixelColor(middle + QPoint(30, 0)), kPhotoColour));
    for (const QString& text : DrawnTexts(m_view->viewport()))
        QVERIFY2(!text.startsWith(QStringLiteral("(binary")), qPrintable(text));
    // The next label starts below the picture.
    QVERIFY(spot->m_rect.height() >= 30);
}

void CEntryViewBinaryTest::aPhotoIsScaledDownNeverUp_data()
{
    // The height limit is 96, and the width follows in proportion: 50 by 300 becomes 50 * 96 / 300
    // = 16 wide. The 200 by 96 row sits exactly on the limit and stays as it is.
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QSize>("drawn");
    QTest::newRow("small stays") << QSize(40, 30) << QSize(40, 30);
    QTest::newRow("96 high stays") << QSize(200, 96) << QSize(200, 96);
    QTest::newRow("tall shrinks to 96") << QSize(50, 300) << QSize(16, 96);
    QTest::newRow("large shrinks keeping its shape") << QSize(400, 192) << QSize(200, 96);
}

void CEntryViewBinaryTest::aPhotoIsScaledDownNeverUp()
{
    QFETCH(QSize, size);
    QFETCH(QSize, drawn);
    Insert({{"cn", {"Ann Keldorn"}}, {"jpegPhoto", {MakeJpeg(size)}}});
    const CEntryView::CValueSpot* spot = Spot("jpegPhoto");
    QVERIFY(spot);
    // The width is read from the spot, but the height is measured by colour, since the rectangle
    // may be taller than the picture. One row of difference is allowed for the scaled edge.
    QCOMPARE(spot->m_rect.width(), drawn.width());
    const QImage shot = m_view->viewport()->grab().toImage();
    QVERIFY2(std::abs(PhotoRows(shot, spot->m_rect) - drawn.height()) <= 1,
             qPrintable(QString::number(PhotoRows(shot, spot->m_rect))));
}

void CEntryViewBinaryTest::aSelectedPhotoIsFramedAndCopiesItsSize()
{
    // Kept in a variable because the copied text must name the size of exactly these bytes.
    const std::string jpeg = MakeJpeg(QSize(40, 30));
    Insert({{"cn", {"Ann Keldorn"}}, {"jpegPhoto", {jpeg}}});
    const CEntryView::CValueSpot* spot = Spot("jpegPhoto");
    QVERIFY(spot);
    QTest::mouseClick(m_view->viewport(), Qt::LeftButton, {}, spot->m_rect.center() - Scroll());
    Paint();
    QVERIFY(m_doc->IsValueSelected("jpegPhoto", 0));
    const QImage shot = m_view->viewport()->grab().toImage();
    const QRect shown = spot->m_rect.translated(-Scroll());
    // The frame lies just outside the picture: the pixel one up and one left of its corner has the
    // highlight colour, while the centre keeps the photo's colour.
    const QColor highlight = m_view->palette().color(QPalette::Highlight);
    QCOMPARE(shot.pixelColor(shown.topLeft() - QPoint(1, 1)), highlight);
    QVERIFY(NearColour(shot.pixelColor(shown.topLeft() + QPoint(20, 15)), kPhotoColour));
    // The clipboard gets the size, never the bytes as text.
    QVERIFY(m_view->CanCopy());
    m_view->Copy();
    QCOMPARE(QGuiApplication::clipboard()->text(),
             QStringLiteral("(binary, %1 bytes)").arg(static_cast<qulonglong>(jpeg.size())));
}

void CEntryViewBinaryTest::aPhotoReachingIntoAScrolledViewIsDrawn()
{
    // The photo starts above the viewport's top after scrolling; its lower part still shows.
    Insert({{"cn", {"Ann Keldorn"}},
            {"jpegPhoto", {MakeJpeg(QSize(40, 90))}},
            {"description", {"one", "two", "three", "four", "five", "six", "seven", "eight"}}});
    // A viewport this low leaves enough content below for the scrolling that follows. The paints
    // let the scroll range settle after the new size.
    m_view->resize(600, 80);
    Paint();
    Paint();
    const CEntryView::CValueSpot* spot = Spot("jpegPhoto");
    QVERIFY(spot);
    m_view->verticalScrollBar()->setValue(spot->m_rect.top() + 60);
    // A scroll bar cuts a value down to its maximum, so this proves that the eight descriptions
    // made the content long enough. With 60 of the 90 rows scrolled away, viewport row 10 shows
    // photo row 70.
    QCOMPARE(m_view->verticalScrollBar()->value(), spot->m_rect.top() + 60);
    Paint();
    const QImage shot = m_view->viewport()->grab().toImage();
    QVERIFY(NearColour(shot.pixelColor(spot->m_rect.left() + 20, 10), kPhotoColour));
}

void CEntryViewBinaryTest::aCertificateShowsSubjectIssuerAndValidity()
{
    // The subject is encoded with C first but shown with CN first, so the names are drawn in
    // reverse order of their encoding. The second value, "not DER", is no certificate and falls
    // back to its size of 7 bytes.
    const std::string der = testcert::MakeCertificate({{"C", "SE"}, {"CN", "Åsa Öberg"}}, {{"CN", "Tekra CA"}},
                                                      "20260101000000Z", "20280630120000Z");
    Insert({{"cn", {"Ann Keldorn"}}, {"userCertificate;binary", {der, "not DER"}}});
    const QStringList texts = DrawnTexts(m_view->viewport());
    const QStringList expected{QStringLiteral("Subject: CN=Åsa Öberg,C=SE"), QStringLiteral("Issuer: CN=Tekra CA"),
                               QStringLiteral("Valid: 2026-01-01 00:00:00 UTC to 2028-06-30 12:00:00 UTC"),
                               QStringLiteral("(binary, 7 bytes)")};
    const qsizetype first = texts.indexOf(expected.front());
    QVERIFY2(first >= 0, qPrintable(texts.join(QLatin1Char('|'))));
    // Comparing one slice of the list also proves that the four texts are drawn directly after
    // each other and in this order.
    QCOMPARE(texts.mid(first, expected.size()), expected);
    // The three lines are one value: a click on any selects that value.
    int lines = 0;
    // Each line has its own spot with index 0; the fallback text belongs to index 1 and is not
    // counted.
    for (const auto& spot : m_view->GetValueSpots())
        lines += spot->m_strType == "userCertificate;binary" && spot->m_nIndex == 0 ? 1 : 0;
    QCOMPARE(lines, 3);
}

void CEntryViewBinaryTest::otherBinaryValuesShowTheirSize_data()
{
    // Lengths are passed wherever a zero byte would end the literal early, as in "a\0b" with 3. In
    // the UTF-8 row, 0xC3 opens a sequence of two bytes and 0x28 cannot continue it. The bytes
    // decide here, even where the type's syntax is text.
    QTest::addColumn<QString>("type");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QString>("shown");
    QTest::newRow("audio") << QStringLiteral("audio") << QByteArray("RIFF\x01\x02", 6)
                           << QStringLiteral("(binary, 6 bytes)");
    QTest::newRow("photo the image reader refuses")
        << QStringLiteral("jpegPhoto") << QByteArray("\xFF\xD8 not really", 13) << QStringLiteral("(binary, 13 bytes)");
    QTest::newRow("zero byte in a text type") << QStringLiteral("description") << QByteArray("a\0b", 3)
                                              << QStringLiteral("(binary, 3 bytes)");
    QTest::newRow("invalid UTF-8 in a text type") << QStringLiteral("description") << QByteArray("\xC3\x28")
                                                  << QStringLiteral("(binary, 2 bytes)");
    QTest::newRow("one byte") << QStringLiteral("audio") << QByteArray("\x01") << QStringLiteral("(binary, 1 byte)");
    QTest::newRow("text stays text") << QStringLiteral("description") << QByteArray("Åsa") << QStringLiteral("Åsa");
}

void CEntryViewBinaryTest::otherBinaryValuesShowTheirSize()
{
    QFETCH(QString, type);
    QFETCH(QByteArray, value);
    QFETCH(QString, shown);
    Insert({{"cn", {"Ann Keldorn"}}, {type.toStdString(), {value.toStdString()}}});
    QVERIFY2(DrawnTexts(m_view->viewport()).contains(shown), qPrintable(DrawnTexts(m_view->viewport()).join('|')));
    const CEntryView::CValueSpot* spot = Spot(type.toStdString());
    QVERIFY(spot);
    // Copying must give the same text that was drawn, for the size notes as well as for the plain
    // text row.
    QTest::mouseClick(m_view->viewport(), Qt::LeftButton, {}, spot->m_rect.center() - Scroll());
    m_view->Copy();
    QCOMPARE(QGuiApplication::clipboard()->text(), shown);
}

void CEntryViewBinaryTest::theChoicesAddTheOtherAttributesByType_data()
{
    QTest::addColumn<bool>("all");
    QTest::addColumn<bool>("operational");
    QTest::addColumn<QStringList>("labels");
    // The layout's first, then the rest by type, ignoring case; a type
    // attrib.cfg names gets its label, another its own name.
    QTest::newRow("layout only") << false << false << QStringList{"Name", "Description"};
    QTest::newRow("all") << true << false
                         << QStringList{"Name", "Description", "E-mail", "Object class", "roomNumber", "uid"};
    QTest::newRow("operational") << false << true
                                 << QStringList{"Name", "Description", "createTimestamp", "entryUUID"};
    // Both groups merge into one list sorted by type, not by label: "E-mail" comes after entryUUID
    // because it stands for mail.
    QTest::newRow("both") << true << true
                          << QStringList{"Name",       "Description",     "createTimestamp", "entryUUID",
                                         "E-mail", "Object class", "roomNumber",      "uid"};
}

void CEntryViewBinaryTest::theChoicesAddTheOtherAttributesByType()
{
    QFETCH(bool, all);
    QFETCH(bool, operational);
    QFETCH(QStringList, labels);
    // Set before Insert, whose paint already has to use the choices. The attributes are given
    // unsorted, so the order checked is the one the view makes.
    m_view->SetShownAttributes(all, operational);
    Insert({{"uid", {"ann"}},
            {"cn", {"Ann Keldorn"}},
            {"roomNumber", {"12"}},
            {"entryUUID", {"2f1c9a5e-0000-4000-8000-000000000001"}},
            {"mail", {"ann@tekra.se"}},
            {"description", {"Sales"}},
            {"createTimestamp", {"20260101000000Z"}},
            {"objectClass", {"top", "person"}}});
    std::vector<CDrawnText> drawn;
    DrawnTexts(m_view->viewport(), &drawn);
    // Labels start one average character in from the left. The entry's name line starts there too,
    // so it is left out by its text.
    const int labelX = QFontMetrics(m_view->font()).averageCharWidth();
    QStringList shown;
    for (const CDrawnText& text : drawn)
        if (static_cast<int>(text.m_pos.x()) == labelX && !text.m_text.startsWith(QStringLiteral("Ann Keldorn")))
            shown << text.m_text;
    QCOMPARE(shown, labels);
}

void CEntryViewBinaryTest::printingAPhotoDrawsItOnThePage()
{
    Insert({{"cn", {"Ann Keldorn"}}, {"jpegPhoto", {MakeJpeg(QSize(40, 30))}}});
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("entry.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    // The file is read while the printer still exists, so the image has to be in the file by the
    // time PrintPages returns.
    QCOMPARE(m_view->PrintPages(&printer), 1);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The page holds an image, drawn at the printer's resolution.
    QVERIFY(file.readAll().contains("/Subtype /Image"));
}

// Creates the QApplication and runs the slots. The .moc include is needed because the Q_OBJECT
// class is declared in this .cpp.
QTEST_MAIN(CEntryViewBinaryTest)
#include "CEntryViewBinaryTest.moc"
