/*
 * Tests the entry form: how an entry's values become rows of labels and boxes, and how edited rows
 * become lists of changes or a new name. For each test init() writes small configuration files and
 * creates a document with one person, Open() builds a view on that document in a given edit mode,
 * and cleanup() takes them down in reverse. The tests then type into the real boxes or set their
 * text, and read the outcome from the view's geometry, its form data and its Build and Validate
 * calls. Many of them need keyboard focus, so Open() waits until the window is active.
 */
#include "gui/support/CModalAnswerer.h"
#include "gui/support/ViewTestSupport.h"

#include "model/Charset.h"
#include "panes/CEditEntryView.h"
#include "support/CScopedCharset.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>

#include <memory>

using namespace viewtest;

namespace {

// One attribute a line: its names separated by commas, its syntax and then the label, which may
// contain spaces. The tests find rows by the short name, such as "sn", but expect the label,
// "Surname", in messages.
const char* const kAttrib = "objectClass ObjectClass Object class\n"
                            "commonName,cn CaseIgnoreString Name\n"
                            "surname,sn CaseIgnoreString Surname\n"
                            "telephoneNumber TelephoneNumber Telephone\n"
                            "postalAddress PostalAddress Postal address\n"
                            "description CaseIgnoreString Notes & remarks\n"
                            "userPassword Password Password\n";
// The person's rows when no template applies.
const char* const kEditable = "cn person*\n\nsn person*\n\ntelephoneNumber person\n\npostalAddress person\n\n"
                              "description person\n\nuserPassword person\n";
const char* const kTypes = "[Person]\ncn\ntop person\n";
// Three rows for a new person. The star marks a row that must be filled in, and the text after "="
// is shown as the row's default.
const char* const kTemplates = "[Person]\ncn*\nsn*\ndescription=Temporary staff\n";

} // namespace

// Every test gets its own configuration, document and view, so text typed in one can't reach the
// next.
class CEditEntryViewTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void rowsShowTheEntrysValues();
    void typingLinesGrowsTheBoxAndMovesTheRowsBelow();
    void onlyTouchedRowsAndTemplateDefaultsCountAsChanged();
    void validateNamesEveryEmptyMandatoryRow();
    void modifyRDNShowsTheOwnRDN();
    void editCommandsActOnTheCurrentRow();
    void focusScrollsTheRowIntoView();
    void t61TextIsShownAndSentConverted();

private:
    // A form for the person in the mode (its type decides the template:
    // "" uses the editable attributes).
    void Open(EditMode mode, const std::string& type = std::string());
    // Gives null for the password row, whose editor is a QLineEdit; use GetEdit() there.
    QPlainTextEdit* Box(int row) const { return qobject_cast<QPlainTextEdit*>(m_view->GetEdit(row)); }
    int Row(const std::string& name) const;
    // The part of a box's height that isn't text, measured on the one-line "sn" box. If a line is
    // 16 pixels and that box 24, it is 8, and a box of two lines should be 40. Valid only while
    // "sn" holds a single line.
    int Allowance() const { return m_view->GetEdit(Row("sn"))->height() - m_view->GetLineHeight(); }

    // Declared in the order of dependence: members are destroyed from the last to the first, so
    // the view goes before the document it points to.
    std::unique_ptr<CConfigFixture> m_config;
    std::unique_ptr<CQuorDoc> m_doc;
    std::unique_ptr<CEditEntryView> m_view;
};

void CEditEntryViewTest::initTestCase()
{
    // Box heights and label widths follow from the font, so it is fixed for all tests.
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
}

void CEditEntryViewTest::init()
{
    // The files are written before the document and the view exist, so that both find them
    // whenever they read them.
    m_config = std::make_unique<CConfigFixture>(kAttrib);
    m_config->Write("edattr.cfg", kEditable);
    m_config->Write("quorobj.cfg", kTypes);
    m_config->Write("templ.cfg", kTemplates);
    m_doc = std::make_unique<CQuorDoc>();
    m_doc->OnNewDocument();
    // The quotes in the DN belong to the stored name and are what the header and RDN tests look
    // for. There is no description, so its row starts out empty.
    m_doc->InsertEntry(MakeEntry("cn=\"Ann Berg\",ou=Tekra,o=VSK,c=SE",
                                 {{"objectClass", {"top", "person"}},
                                  {"cn", {"Ann Berg"}},
                                  {"sn", {"Berg"}},
                                  {"telephoneNumber", {"+46 8 1", "+46 8 2"}},
                                  {"postalAddress", {"Box 1 $ Stockholm", "Storgatan 2 $ 111 22 $ Stockholm"}},
                                  {"userPassword", {"{SSHA}stored"}}}),
                       false, false);
}

void CEditEntryViewTest::cleanup()
{
    // The view was given a bare pointer to the document, so it has to go first.
    m_view.reset();
    m_doc.reset();
    m_config.reset();
}

void CEditEntryViewTest::Open(EditMode mode, const std::string& type)
{
    // Mode and type are set before the view is created, since they decide which rows it shows.
    m_doc->m_nEditMode = mode;
    m_doc->m_strEntryType = type;
    // The assignment builds the new view before it deletes the old one. A test that opens a second
    // form therefore resets m_view first.
    m_view = std::make_unique<CEditEntryView>(m_doc.get());
    m_view->resize(600, 400);
    m_view->show();
    m_view->OnInitialUpdate();
    // Focus changes reach the boxes in the active window only.
    m_view->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_view.get()));
}

// The row of the attribute, or -1 if the form doesn't have it. The row numbers follow the order of
// the form's names.
int CEditEntryViewTest::Row(const std::string& name) const
{
    const std::vector<std::string>& names = m_view->GetForm().m_rows.m_names;
    const auto it = std::find(names.begin(), names.end(), name);
    return it == names.end() ? -1 : static_cast<int>(it - names.begin());
}

void CEditEntryViewTest::rowsShowTheEntrysValues()
{
    Open(editModify);
    // One row for each attribute in kEditable, including the description that the entry lacks;
    // objectClass isn't listed there and gets none.
    QCOMPARE(m_view->GetRowCount(), 6);
    QCOMPARE(m_view->GetHeader()->text(), QStringLiteral("Modify Entry: \"Ann Berg\", Tekra, VSK, SE"));
    QCOMPARE(m_view->GetHeader()->pos(), QPoint(10, 4));
    const int lineHeight = m_view->GetLineHeight();
    QCOMPARE(m_view->GetEdit(0)->y(), lineHeight + 12);

    // Several values are lines of one box, sized for them.
    const int phone = Row("telephoneNumber");
    QCOMPARE(Box(phone)->toPlainText(), QStringLiteral("+46 8 1\n+46 8 2"));
    QCOMPARE(m_view->GetEdit(phone)->height(), 2 * lineHeight + Allowance());
    // Postal addresses are lines, a blank line between two of them.
    const int postal = Row("postalAddress");
    QCOMPARE(Box(postal)->toPlainText(), QStringLiteral("Box 1\nStockholm\n\nStorgatan 2\n111 22\nStockholm"));
    // Two lines, a blank one and three lines make six.
    QCOMPARE(m_view->GetEdit(postal)->height(), 6 * lineHeight + Allowance());
    // The password is hidden, on one line.
    auto* password = qobject_cast<QLineEdit*>(m_view->GetEdit(Row("userPassword")));
    QVERIFY(password);
    QCOMPARE(password->echoMode(), QLineEdit::Password);
    QCOMPARE(password->text(), QStringLiteral("{SSHA}stored"));
    QCOMPARE(password->height(), lineHeight + Allowance());
    // A label's "&" is its own text, not an access key.
    QCOMPARE(m_view->GetLabel(Row("description"))->text(), QStringLiteral("Notes && remarks"));

    // Labels on the left, the boxes in one column, 4 pixels between rows.
    for (int row = 0; row < m_view->GetRowCount(); ++row) {
        QCOMPARE(m_view->GetLabel(row)->x(), 10);
        QCOMPARE(m_view->GetEdit(row)->x(), m_view->GetEdit(0)->x());
        QVERIFY(m_view->GetLabel(row)->geometry().right() < m_view->GetEdit(row)->x());
        // QRect::bottom() is the last pixel inside, so the 1 steps to the first free one. A box at
        // 30 with a height of 24 has its bottom at 53, and the next box starts at 58.
        if (row > 0)
            QCOMPARE(m_view->GetEdit(row)->y(), m_view->GetEdit(row - 1)->geometry().bottom() + 1 + 4);
    }
    // Row 5 is the last of the six; the form ends right at its lower edge, with no margin added.
    QCOMPARE(m_view->GetTotalSize().height(), m_view->GetEdit(5)->geometry().bottom() + 1);
    // There is one flag for each row, and showing the stored values must not set any of them.
    QCOMPARE(int(m_view->GetForm().m_modified.size()), m_view->GetRowCount());
    for (const std::uint8_t modified : m_view->GetForm().m_modified)
        QCOMPARE(int(modified), 0);
}

void CEditEntryViewTest::typingLinesGrowsTheBoxAndMovesTheRowsBelow()
{
    Open(editModify);
    const int lineHeight = m_view->GetLineHeight();
    const int sn = Row("sn");
    const int below = sn + 1;
    // The positions before typing; the checks below compare against these, not against fixed
    // pixels.
    const int height = m_view->GetEdit(sn)->height();
    const int belowTop = m_view->GetEdit(below)->y();
    const int labelTop = m_view->GetLabel(below)->y();
    const int total = m_view->GetTotalSize().height();

    m_view->GetEdit(sn)->setFocus();
    // End puts the caret after "Berg", so Return adds an empty second line and doesn't split the
    // name.
    QTest::keyClick(m_view->GetEdit(sn), Qt::Key_End);
    QTest::keyClick(m_view->GetEdit(sn), Qt::Key_Return);
    QCOMPARE(m_view->GetEdit(sn)->height(), height + lineHeight);
    QCOMPARE(m_view->GetEdit(below)->y(), belowTop + lineHeight);
    QCOMPARE(m_view->GetLabel(below)->y(), labelTop + lineHeight);
    // The last box ended at the total height before, so it must now end one line lower.
    QCOMPARE(m_view->GetEdit(m_view->GetRowCount() - 1)->geometry().bottom() + 1, total + lineHeight);
    QCOMPARE(m_view->GetTotalSize().height(), total + lineHeight);
    QCOMPARE(m_view->GetForm().m_lineCounts[sn], 2);

    // Joins the lines again. The text is back to "Berg", yet the flag checked at the end stays 1:
    // it records that the row was edited, not that it differs.
    QTest::keyClick(m_view->GetEdit(sn), Qt::Key_Backspace);
    QCOMPARE(m_view->GetEdit(sn)->height(), height);
    QCOMPARE(m_view->GetEdit(below)->y(), belowTop);
    QCOMPARE(m_view->GetTotalSize().height(), total);
    // The row was touched, so it takes part in the update.
    QCOMPARE(int(m_view->GetForm().m_modified[sn]), 1);
}

void CEditEntryViewTest::onlyTouchedRowsAndTemplateDefaultsCountAsChanged()
{
    {
        // An untouched row is not sent, however it is shown.
        Open(editModify);
        CEntry deleteList;
        CEntry addList;
        // Starts as true so that the check proves BuildChanges wrote false.
        bool bChanged = true;
        m_view->BuildChanges(deleteList, addList, bChanged);
        QVERIFY(!bChanged);
        // Deleting the second number deletes it alone.
        const int phone = Row("telephoneNumber");
        m_view->GetEdit(phone)->setFocus();
        // The whole text is replaced, but values are compared one by one: "+46 8 1" is in both the
        // entry and the box, so only "+46 8 2" goes into the delete list and nothing into the add
        // list.
        Box(phone)->setPlainText(QStringLiteral("+46 8 1"));
        m_view->BuildChanges(deleteList, addList, bChanged);
        QVERIFY(bChanged);
        QCOMPARE(deleteList.m_attributes.size(), std::size_t(1));
        QCOMPARE(deleteList.m_attributes[0].m_values, std::vector<std::string>{"+46 8 2"});
        QVERIFY(addList.m_attributes.empty());
    }
    m_view.reset();
    {
        // A New form from the template shows its defaults, which count as
        // typed.
        Open(editNew, "Person");
        // The rows now come from the template, three in place of the six editable attributes.
        QCOMPARE(m_view->GetRowCount(), 3);
        const int description = Row("description");
        QCOMPARE(Box(description)->toPlainText(), QStringLiteral("Temporary staff"));
        QCOMPARE(int(m_view->GetForm().m_modified[description]), 1);
        // "sn" has no default in the template, so nothing counts as typed there.
        QCOMPARE(int(m_view->GetForm().m_modified[Row("sn")]), 0);
    }
}

void CEditEntryViewTest::validateNamesEveryEmptyMandatoryRow()
{
    Open(editNew, "Person");
    CModalAnswerer answerer;
    // The entry's own values fill the rows first.
    Box(Row("cn"))->clear();
    Box(Row("sn"))->clear();
    // The answer is registered first, because ValidateForm() shows its message modally and waits
    // for it.
    answerer.Expect(CModalAnswerer::PressOk());
    QVERIFY(!m_view->ValidateForm());
    // One message names both rows, by their labels and in row order.
    QCOMPARE(answerer.Texts(), QStringList{QStringLiteral("You must fill in: Name, Surname")});
    // The message box took the activation, and focusWidget() reports the box only once the form's
    // window is active again.
    m_view->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_view.get()));
    // The focus goes to the first of the empty rows. It may arrive through later events, so the
    // check is repeated until it holds.
    QTRY_COMPARE(QApplication::focusWidget(), m_view->GetEdit(Row("cn")));
    // Blanks are text.
    Box(Row("cn"))->setPlainText(QStringLiteral(" "));
    Box(Row("sn"))->setPlainText(QStringLiteral("Berg"));
    QVERIFY(m_view->ValidateForm());
    // The successful call must not have opened another message.
    QVERIFY(answerer.Unexpected().isEmpty());
}

void CEditEntryViewTest::modifyRDNShowsTheOwnRDN()
{
    Open(editModifyRDN);
    QCOMPARE(m_view->GetHeader()->text(), QStringLiteral("Modify RDN: \"Ann Berg\", Tekra, VSK, SE"));
    QCOMPARE(m_view->GetRowCount(), 1);
    // The quotes of the stored value are not part of the name.
    QCOMPARE(Box(0)->toPlainText(), QStringLiteral("Ann Berg"));
    std::string newRDN;
    std::string newDN;
    // Set to true for the unchanged case, so that the false below must come from BuildNewRDN.
    bool bChanged = true;
    m_view->BuildNewRDN(newRDN, newDN, bChanged);
    QVERIFY(!bChanged);
    m_view->GetEdit(0)->setFocus();
    Box(0)->setPlainText(QStringLiteral("Berg, Ann"));
    m_view->BuildNewRDN(newRDN, newDN, bChanged);
    QVERIFY(bChanged);
    // The comma is part of the name, so it gets a backslash; unescaped, it would end the RDN and "
    // Ann" would be read as the next part.
    QCOMPARE(newRDN, std::string("cn=Berg\\, Ann"));
    // Only the first part of the DN is replaced; the parents stay as stored.
    QCOMPARE(newDN, std::string("cn=Berg\\, Ann,ou=Tekra,o=VSK,c=SE"));
}

void CEditEntryViewTest::editCommandsActOnTheCurrentRow()
{
    Open(editModify);
    // Text left on the clipboard by another program would make the first paste check fail.
    QApplication::clipboard()->clear();
    const int sn = Row("sn");
    m_view->GetEdit(sn)->setFocus();
    QTRY_COMPARE(m_view->GetCurrentRow(), sn);
    QVERIFY(!m_view->CanCopy());
    QVERIFY(!m_view->CanCut());
    QVERIFY(!m_view->CanUndo());
    // With an empty clipboard the argument alone decides the answer: false with false, true with
    // true.
    QVERIFY(!m_view->CanPaste(false));
    QVERIFY(m_view->CanPaste(true));

    // Copy depends on a selection; a caret in the box was not enough above.
    Box(sn)->selectAll();
    QVERIFY(m_view->CanCopy());
    m_view->OnEditCopy();
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("Berg"));
    m_view->OnEditCut();
    QCOMPARE(Box(sn)->toPlainText(), QString());
    QVERIFY(m_view->CanUndo());
    // Undo brings the text back but leaves the clipboard alone, so it still holds "Berg" for the
    // paste below.
    m_view->OnEditUndo();
    QCOMPARE(Box(sn)->toPlainText(), QStringLiteral("Berg"));
    // End drops any selection, so that the paste appends and does not replace the text.
    QTest::keyClick(m_view->GetEdit(sn), Qt::Key_End);
    m_view->OnEditPaste();
    QCOMPARE(Box(sn)->toPlainText(), QStringLiteral("BergBerg"));

    // The password gives nothing to the clipboard.
    const int password = Row("userPassword");
    m_view->GetEdit(password)->setFocus();
    QTRY_COMPARE(m_view->GetCurrentRow(), password);
    // Everything is selected, so the refusal below comes from the hidden password and not from a
    // missing selection.
    qobject_cast<QLineEdit*>(m_view->GetEdit(password))->selectAll();
    QVERIFY(!m_view->CanCopy());

    // A form without rows offers none of them.
    m_view.reset();
    // An empty list of editable attributes, together with an entry of another class, leaves the
    // form without rows.
    m_config->Write("edattr.cfg", "");
    m_doc = std::make_unique<CQuorDoc>();
    m_doc->InsertEntry(MakeEntry("cn=X,c=SE", {{"objectClass", {"device"}}}), false, false);
    Open(editModify);
    QCOMPARE(m_view->GetRowCount(), 0);
    // Even with true, which was enough on an empty clipboard above, there must be a row to paste
    // into.
    QVERIFY(!m_view->CanPaste(true));
    QVERIFY(!m_view->CanCopy());
    QVERIFY(!m_view->CanUndo());
}

void CEditEntryViewTest::focusScrollsTheRowIntoView()
{
    Open(editModify);
    // Too low for six rows, so that the form must scroll; the check of the maximum makes sure that
    // it really can.
    m_view->resize(600, 3 * m_view->GetLineHeight() + 40);
    QScrollBar* bar = m_view->verticalScrollBar();
    QVERIFY(bar->maximum() > 0);
    const int last = m_view->GetRowCount() - 1;
    m_view->GetEdit(last)->setFocus();
    QTRY_COMPARE(m_view->GetCurrentRow(), last);
    // The box's place in the form less the scroll offset is its place in the viewport. A bottom
    // edge at 300 with the bar at 180 is shown at 120.
    const QRect shown = m_view->GetEdit(last)->geometry().translated(0, -bar->value());
    QVERIFY2(shown.bottom() < m_view->viewport()->height(), qPrintable(QString::number(bar->value())));
    // Back in the first row the header shows again.
    m_view->GetEdit(0)->setFocus();
    QTRY_COMPARE(m_view->GetCurrentRow(), 0);
    QCOMPARE(bar->value(), 0);
}

void CEditEntryViewTest::t61TextIsShownAndSentConverted()
{
    // Set before the document and the entry are made, and in force until the end of the test, so
    // that reading, showing and sending all use T.61.
    const CScopedCharset charset(CCharset::t61);
    // Replaces the document from init(), so that this entry is the only one in it.
    m_doc = std::make_unique<CQuorDoc>();
    // T.61: a non-spacing diaeresis (0xC8) before its letter.
    m_doc->InsertEntry(MakeEntry("cn=G\xC8oran \xC8Oberg,ou=Ekonomi,o=VSK,c=SE",
                                 {{"objectClass", {"top", "person"}}, {"sn", {"\xC8Oberg"}}}),
                       false, false);
    Open(editModify);
    // Two stored bytes become one character: 0xC8 and "o" are shown as U+00F6, 0xC8 and "O" as
    // U+00D6.
    QCOMPARE(m_view->GetHeader()->text(), QStringLiteral("Modify Entry: G\u00f6ran \u00d6berg, Ekonomi, VSK, SE"));
    const int sn = Row("sn");
    QCOMPARE(Box(sn)->toPlainText(), QStringLiteral("\u00d6berg"));
    m_view->GetEdit(sn)->setFocus();
    Box(sn)->setPlainText(QStringLiteral("\u00d6berg-\u00c5s"));
    CEntry deleteList;
    CEntry addList;
    bool bChanged = false;
    m_view->BuildChanges(deleteList, addList, bChanged);
    QVERIFY(bChanged);
    // The literal is split after \xD6 because "b" and "e" are hex digits and would be read as part
    // of the escape. The expected value is the typed text converted back to T.61.
    QCOMPARE(addList.m_attributes.at(0).m_values, std::vector<std::string>{AnsiToT61("\xD6" "berg-\xC5s")});
    // The value to delete keeps its stored bytes, as it has to match what the entry holds.
    QCOMPARE(deleteList.m_attributes.at(0).m_values, std::vector<std::string>{"\xC8Oberg"});
}

QTEST_MAIN(CEditEntryViewTest)
#include "CEditEntryViewTest.moc"
