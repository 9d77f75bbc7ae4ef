#include "gui/support/ViewTestSupport.h"

#include "kit/DisplayText.h"
#include "panes/CEntryView.h"
#include "panes/CListView.h"

#include <QFile>
#include <QGlyphRun>
#include <QRawFont>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QtTest>

#include <memory>

using namespace viewtest;

namespace {

// The names of the sample's entries as the file writes them: folded lines
// joined, a name in base64 ("dn::") decoded.
QStringList SampleNames()
{
    QFile file(QStringLiteral(QUOR_SOURCE_DIR "/sample/sample.ldif"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<QByteArray> lines;
    for (QByteArray line : file.readAll().split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.startsWith(' ') && !lines.isEmpty())
            lines.back() += line.mid(1);
        else
            lines.push_back(line);
    }
    QStringList names;
    for (const QByteArray& line : lines) {
        if (line.startsWith("dn::"))
            names << QString::fromUtf8(QByteArray::fromBase64(line.mid(4).trimmed()));
        else if (line.startsWith("dn:"))
            names << QString::fromUtf8(line.mid(3).trimmed());
    }
    return names;
}

// Names in scripts that the sample lacks, each needing a font of its own.
const char* const kOtherScripts[][2] = {
    {"Korean", "cn=김민준,ou=International,o=VSK,c=SE"},
    {"Devanagari", "cn=राहुल शर्मा,ou=International,o=VSK,c=SE"},
    {"Arabic", "cn=محمد علي,ou=International,o=VSK,c=SE"},
    {"Hebrew", "cn=דוד לוי,ou=International,o=VSK,c=SE"},
    {"Thai", "cn=สมชาย ใจดี,ou=International,o=VSK,c=SE"},
};

// The characters of text that the font, after fallback, draws without a
// glyph, with their code points; empty when each has one. A character
// lacks its glyph when no glyph run covers it, when a run shows it as
// .notdef (glyph 0), or when its run comes from the toolkit's box engine,
// which draws a box for a script no installed font shapes: that engine has
// glyph numbers but no font file, and so no character map, behind them.
QString MissingGlyphs(const QString& text, const QFont& font)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    QStringList missing;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    for (qsizetype end = graphemes.toNextBoundary(); end > start; start = end, end = graphemes.toNextBoundary()) {
        const QString cluster = text.mid(start, end - start);
        const QList<QGlyphRun> runs = layout.glyphRuns(int(start), int(end - start));
        bool drawn = !runs.isEmpty();
        for (const QGlyphRun& run : runs) {
            const QRawFont raw = run.rawFont();
            drawn = drawn && !run.glyphIndexes().isEmpty() && !raw.fontTable("cmap").isEmpty();
            for (const quint32 glyph : run.glyphIndexes())
                drawn = drawn && glyph != 0;
            for (const char32_t c : cluster.toUcs4())
                drawn = drawn && raw.supportsCharacter(c);
        }
        if (drawn)
            continue;
        QStringList points;
        for (const char32_t c : cluster.toUcs4())
            points << QStringLiteral("U+%1").arg(quint32(c), 4, 16, QLatin1Char('0')).toUpper();
        missing << QStringLiteral("\"%1\" (%2) at %3").arg(cluster, points.join(QLatin1Char(' '))).arg(start);
    }
    return missing.join(QStringLiteral(", "));
}

} // namespace

// Every name of the sample, and names in the scripts the sample lacks,
// show in the panes: each character of the text a pane draws for the name
// has a glyph in the pane's font or the font the toolkit falls back to. A
// missing font package fails here, not in a screenshot.
class TestNameGlyphs : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void everyCharacterOfANameHasAGlyph_data();
    void everyCharacterOfANameHasAGlyph();

private:
    std::unique_ptr<CQuorDoc> m_doc;
    std::unique_ptr<CListView> m_list;
    std::unique_ptr<CEntryView> m_entry;
};

void TestNameGlyphs::initTestCase()
{
    // The shipped configuration: the list shows the name column.
    qputenv("QUOR_CONFIG_DIR", QUOR_SOURCE_DIR "/data");
    // The reader finds the sample's names, the one in Japanese among them.
    QVERIFY(SampleNames().contains(QStringLiteral("cn=山田太郎,ou=International,o=VSK,c=SE")));
}

void TestNameGlyphs::init()
{
    m_doc = std::make_unique<CQuorDoc>();
    QVERIFY(m_doc->OnNewDocument());
    m_list = std::make_unique<CListView>(m_doc.get());
    m_entry = std::make_unique<CEntryView>(m_doc.get());
    m_list->resize(600, 200);
    m_entry->resize(600, 200);
}

void TestNameGlyphs::cleanup()
{
    m_entry.reset();
    m_list.reset();
    m_doc.reset();
}

void TestNameGlyphs::everyCharacterOfANameHasAGlyph_data()
{
    QTest::addColumn<QString>("dn");
    for (const QString& name : SampleNames())
        QTest::newRow(name.toUtf8().constData()) << name;
    for (const auto& [script, name] : kOtherScripts)
        QTest::newRow(script) << QString::fromUtf8(name);
}

void TestNameGlyphs::everyCharacterOfANameHasAGlyph()
{
    QFETCH(QString, dn);
    QVERIFY(m_doc->InsertEntry(MakeEntry(QStringToDisplay(dn)), true, false));
    QCOMPARE(m_doc->m_nEntries, 1);
    m_doc->m_nSelected = 0;
    m_doc->m_hint.m_bRowsChanged = 1;
    m_doc->UpdateAllViews(0, &m_doc->m_hint);
    // The list row, "Erik Keldorn, Tekra, VSK, SE", which also heads the
    // entry in the entry pane.
    const QString row = DisplayToQString(m_doc->GetRowText(0));
    QVERIFY(!row.isEmpty());
    for (QAbstractScrollArea* pane : {static_cast<QAbstractScrollArea*>(m_list.get()),
                                      static_cast<QAbstractScrollArea*>(m_entry.get())}) {
        const QString paneName = QString::fromLatin1(pane->metaObject()->className());
        // What the pane paints: the row in pieces, by script and direction.
        const QStringList drawn = DrawnTexts(pane->viewport());
        QCOMPARE(drawn.join(QString()).size(), row.size());
        for (const QString& piece : drawn)
            QVERIFY2(row.contains(piece), qPrintable(paneName + QStringLiteral(" draws ") + piece));
        const QString missing = MissingGlyphs(row, pane->font());
        QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("%1 draws \"%2\" in %3 without glyphs for %4")
                                                   .arg(paneName, row, pane->font().family(), missing)));
    }
}

QTEST_MAIN(TestNameGlyphs)
#include "TestNameGlyphs.moc"
