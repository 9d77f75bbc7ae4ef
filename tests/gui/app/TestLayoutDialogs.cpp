/*
 * Tests the two layout dialogs and the sort dialog, first alone and then through the main window's
 * commands. The data tables give an opening state and a list of steps, and small helpers turn
 * these into mouse clicks on list lines and numbered buttons. The dialogs are modal, so a test
 * queues its answers with a CModalAnswerer before the call that opens the window, and the queued
 * handler makes the clicks and checks while that call is still running. The main window tests fill
 * a document with three entries, run a command, and then look at the document's fields, its
 * notifications, the drawn texts and the keyboard focus. The last test saves a document with
 * changed layouts and loads it into a second shell.
 */
#include "app/CMainFrame.h"
#include "app/CommandIds.h"
#include "dialogs/CEntryLayoutDlg.h"
#include "dialogs/CListLayoutDlg.h"
#include "dialogs/CSortDlg.h"
#include "doc/CDocObserver.h"
#include "doc/CQuorDoc.h"
#include "gui/support/CModalAnswerer.h"
#include "gui/support/ShellTestSupport.h"
#include "gui/support/ViewTestSupport.h"
#include "panes/CEntryView.h"
#include "panes/CListView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

using namespace CommandIds;
using namespace viewtest;

namespace {

// The order matters: the left list shows the unused names in this order, and a name moved back
// from the right list returns to its place in it.
const std::vector<std::string> kNames = {"objectClass", "commonName,cn", "surname,sn",
                                         "title",       "mail",          "telephoneNumber"};

// The entry dialog shows the layout item "blank" as this line. Lines are found and compared by
// their whole text, so the six leading spaces count.
const QString kBlankLine = QStringLiteral("      (blank)");
const QString kEntryEnd = QStringLiteral("      (end)");
// The list dialog's closing line has no indent, unlike the one in the entry dialog.
const QString kListEnd = QStringLiteral("(end)");
const QString kDN = QStringLiteral("Distinguished name");

// The dialogs and the document keep names as std::string while the tables use QStringList. The
// conversion goes through UTF-8 and keeps order and duplicates, which layouts such as mail, cn,
// mail depend on.
std::vector<std::string> ToStd(const QStringList& list)
{
    std::vector<std::string> result;
    for (const QString& text : list)
        result.push_back(text.toStdString());
    return result;
}

QStringList ToQt(const std::vector<std::string>& list)
{
    QStringList result;
    for (const std::string& text : list)
        result << QString::fromStdString(text);
    return result;
}

QStringList Lines(const QListWidget* list)
{
    QStringList lines;
    for (int row = 0; row < list->count(); ++row)
        lines << list->item(row)->text();
    return lines;
}

QString SelectedLine(const QListWidget* list)
{
    // Gives a null string when no line is selected, which compares equal to the tables' "none".
    const QList<QListWidgetItem*> items = list->selectedItems();
    return items.isEmpty() ? QString() : items.first()->text();
}

// Clicks the line as the user does (with Ctrl on the selected line: no
// line selected), or double-clicks it.
void ClickLine(QListWidget* list, const QString& text, bool bDouble = false,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // With the same text on several lines the first one is clicked. In the layout mail, cn, mail a
    // click on "mail" therefore hits the top line.
    const QList<QListWidgetItem*> found = list->findItems(text, Qt::MatchExactly);
    // On failure the macro returns from this helper only, so a caller that must stop has to ask
    // QTest::currentTestFailed() itself.
    QVERIFY2(!found.isEmpty(), qPrintable(QStringLiteral("no line ") + text + QStringLiteral(" in ") +
                                          list->objectName()));
    // The click goes to a position in the viewport, so the line has to be scrolled into view
    // before its rectangle is taken.
    list->scrollToItem(found.first());
    const QPoint centre = list->visualItemRect(found.first()).center();
    // A double click is a click and then the double click itself.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers, centre);
    if (bDouble)
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, modifiers, centre);
}

// Clicks a radio button or check box on its indicator.
void ClickCheck(QAbstractButton* button)
{
    // The point is half the height in from the left edge, so a button 20 pixels high is clicked at
    // (10, 10). The widget's centre, the default position, can lie beyond the end of a short
    // label.
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(button->height() / 2, button->height() / 2));
}

void ClickButton(QWidget* dialog, int id)
{
    // The dialogs name their buttons by command number, so id 105 looks up "button105". In the
    // layout dialogs 1 is OK, 2 Cancel, 104 Add blank, 105 move right, 106 move left, 107 Help,
    // 118 Show attribute names, 120 Add All, 121 Remove All and 124 Add DN.
    auto* button = dialog->findChild<QAbstractButton*>(QStringLiteral("button%1").arg(id));
    QVERIFY2(button, qPrintable(QStringLiteral("no button %1").arg(id)));
    QTest::mouseClick(button, Qt::LeftButton);
}

// The steps of a table row: "left:<line>" and "right:<line>" click a
// line, "dblleft:" and "dblright:" double-click it, "unselect:right"
// leaves the right list without a selected line, "press:<id>" clicks the
// button.
void RunSteps(CLayoutDlg& dlg, const QStringList& steps)
{
    for (const QString& step : steps) {
        // Splits at the first colon only: "left:title" gives the verb "left" and the argument
        // "title", and further colons would stay in the argument. For "unselect" the argument is
        // not read, as the step works on the right list whatever it says.
        const QString verb = step.section(QLatin1Char(':'), 0, 0);
        const QString arg = step.section(QLatin1Char(':'), 1);
        if (verb == QLatin1String("left"))
            ClickLine(dlg.LeftList(), arg);
        else if (verb == QLatin1String("right"))
            ClickLine(dlg.RightList(), arg);
        else if (verb == QLatin1String("dblleft"))
            ClickLine(dlg.LeftList(), arg, true);
        else if (verb == QLatin1String("dblright"))
            ClickLine(dlg.RightList(), arg, true);
        else if (verb == QLatin1String("unselect"))
            ClickLine(dlg.RightList(), SelectedLine(dlg.RightList()), false, Qt::ControlModifier);
        else if (verb == QLatin1String("press"))
            ClickButton(&dlg, arg.toInt());
        else
            QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
        // A failed check inside ClickLine or ClickButton ends only that helper, so without this
        // test the remaining steps would run on lists in the wrong state.
        if (QTest::currentTestFailed())
            return;
    }
}

// Every notification the document sends: the hint number and whether a
// hint object came with it.
class CNotes : public CDocObserver {
public:
    // Registers itself for its own lifetime. The document must outlive this object, because the
    // destructor calls it again; the tests declare the shell first, so it is destroyed last.
    explicit CNotes(CQuorDoc& doc) : m_doc(doc) { m_doc.AddObserver(this); }
    ~CNotes() override { m_doc.RemoveObserver(this); }
    // A copy would be taken off the document's observers in its destructor without having been
    // added.
    CNotes(const CNotes&) = delete;
    CNotes& operator=(const CNotes&) = delete;
    // Keeps only whether a hint object was there, not the pointer, so the notes hold nothing that
    // could go stale after the call.
    void OnUpdate(int lHint, CHint* pHint) override { m_notes.emplace_back(lHint, pHint != nullptr); }
    // True when at least one notification came without a hint object, even if others had one. With
    // no notifications at all it is false.
    bool HasNoHint() const
    {
        return std::any_of(m_notes.begin(), m_notes.end(), [](const auto& note) { return !note.second; });
    }

    CQuorDoc& m_doc;
    std::vector<std::pair<int, bool>> m_notes;
};

// Three entries below o=Tekra,c=SE; o=Tekra has no surname.
void Fill(CQuorDoc& doc)
{
    doc.InsertEntry(MakeEntry("o=Tekra,c=SE", {{"objectClass", {"organization"}}}), true, false);
    doc.InsertEntry(MakeEntry("cn=Erik Keldorn,o=Tekra,c=SE", {{"sn", {"Keldorn"}},
                                                              {"title", {"Engineer"}},
                                                              {"mail", {"erik@tekra.se"}}}),
                    true, false);
    doc.InsertEntry(MakeEntry("cn=Anna Berg,o=Tekra,c=SE", {{"sn", {"Berg"}}, {"title", {"Manager"}}}), true,
                    false);
    // Inserting must not count as a change in the tests, so that a later IsModified() tells only
    // what the command under test did.
    doc.SetModifiedFlag(false);
}

// Finds the row by its name without attribute types, such as "Erik Keldorn, Tekra, SE", so the
// tests need not know the sort order. Gives -1 when no row has that name, which callers check
// before using it.
int RowNamed(const CQuorDoc& doc, const std::string& ufn)
{
    for (int row = 0; row < doc.m_nEntries; ++row)
        if (doc.GetRowDN(row, false) == ufn)
            return row;
    return -1;
}

// What the list pane should show with the columns surname and the name
// (bSurnameFirst) or the other way round.
QStringList ExpectedRows(const CQuorDoc& doc, bool bSurnameFirst)
{
    QStringList rows;
    for (int row = 0; row < doc.m_nEntries; ++row) {
        // m_order maps a row to the index of its entry, so the expected rows follow the document's
        // current sort order and not the order of insertion.
        const CEntry* entry = doc.GetEntry(doc.m_order[static_cast<std::size_t>(row)]);
        const CAttribValues* sn = entry->FindAttribute("sn");
        // An entry without a surname shows "---", so with the surname first the row of o=Tekra
        // starts with "---, " and Erik's with "Keldorn, ". A found attribute must hold at least
        // one value, as front() needs one.
        const QString surname = sn ? QString::fromStdString(sn->m_values.front()) : QStringLiteral("---");
        const QString name = QString::fromStdString(entry->FormatDN(false, ", "));
        rows << (bSurnameFirst ? surname + QStringLiteral(", ") + name : name + QStringLiteral(", ") + surname);
    }
    return rows;
}

// The layout dialog that a table row names: "list" or "entry".
std::unique_ptr<CLayoutDlg> MakeLayoutDialog(const QString& dialog)
{
    if (dialog == QLatin1String("list"))
        return std::make_unique<CListLayoutDlg>();
    // A name other than "list" gives the entry dialog, so a misspelt table row would not be
    // noticed here.
    return std::make_unique<CEntryLayoutDlg>();
}

// Answers the Entry View Layout dialog: the layout becomes mail, a blank
// row and title.
CModalAnswerer::Handler MailBlankAndTitle()
{
    return CModalAnswerer::OnDialog<CEntryLayoutDlg>([](CEntryLayoutDlg& d) {
        // Remove All leaves just the closing line, and leaves it selected. Each later insertion
        // goes before that line, so mail, the blank row and title end up in the order of the
        // clicks. Add blank depends on this, since it does nothing without a selected line on the
        // right.
        ClickButton(&d, 121);
        ClickLine(d.LeftList(), QStringLiteral("mail"));
        ClickButton(&d, 105);
        ClickButton(&d, 104);
        ClickLine(d.LeftList(), QStringLiteral("title"));
        ClickButton(&d, 105);
        ClickButton(&d, 1);
    });
}

}  // namespace

// Qt Test runs each private slot as a test function, initTestCase first and the others in the
// order of declaration. A slot whose name ends in _data fills the table for the slot of the same
// name without that ending, which then runs once for each row.
class TestLayoutDialogs : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();

    void dialogsCarryTheirTexts_data();
    void dialogsCarryTheirTexts();
    void layoutDialogEdits_data();
    void layoutDialogEdits();
    void helpShowsItsText_data();
    void helpShowsItsText();
    void sortDialogShowsAndReturnsItsSettings();

    void layoutMenuAndItsEnabling();
    void changedColumnOrderRedrawsEveryRow();
    void entryLayoutShowsInTheEntryPane();
    void cancelKeepsTheDocumentsLayouts_data();
    void cancelKeepsTheDocumentsLayouts();
    void sortPassesTheAttributeAsTyped();
    void savedDocumentKeepsTheLayouts();

private:
    // Lives as long as the test object and removes the directory with its contents at the end. The
    // shipped configuration is set up with its path, and the saved document goes there too.
    QTemporaryDir m_dir;
    QString m_configDir;
};

void TestLayoutDialogs::initTestCase()
{
    // When initTestCase fails, Qt Test runs none of the test functions, so a missing directory
    // shows as one failure instead of many.
    QVERIFY(m_dir.isValid());
    UseShippedConfig(m_dir.path(), m_configDir);
}

// ------------------------------------------------------------ the dialogs alone

void TestLayoutDialogs::dialogsCarryTheirTexts_data()
{
    // The values streamed into a row must come in the order and with the types of these columns.
    QTest::addColumn<QString>("dialog");
    // "title" for the caption, "label" for a static text, else the object name.
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("text");
    // The texts contain the "&" mnemonics, because text() returns them as set. Numbers are not
    // shared in meaning between the dialogs: button107 is Help in the layout dialogs and the
    // Distinguished Name choice in the sort dialog.
    const struct {
        const char* dialog;
        const char* control;
        const char* text;
    } rows[] = {
        {"entry", "title", "Entry View Layout"},
        {"entry", "button105", "--&>"},
        {"entry", "button106", "&<--"},
        {"entry", "button1", "OK"},
        {"entry", "button2", "Cancel"},
        {"entry", "button104", "Add &blank"},
        {"entry", "button107", "&Help"},
        {"entry", "button120", "&Add All -->"},
        {"entry", "button121", "<-- &Remove All"},
        {"entry", "label", "A&ttributes"},
        {"entry", "label", "&Selected attributes"},
        {"list", "title", "List View Layout"},
        {"list", "button105", "--&>"},
        {"list", "button106", "&<--"},
        {"list", "button1", "OK"},
        {"list", "button2", "Cancel"},
        {"list", "button107", "&Help"},
        {"list", "button118", "Sho&w attribute names"},
        {"list", "button124", "Add &DN"},
        {"list", "label", "A&ttributes"},
        {"list", "label", "&Selected attributes"},
        {"sort", "title", "Sort entries"},
        {"sort", "button107", "&Distinguished Name"},
        {"sort", "button108", "&By organisation and attribute"},
        {"sort", "button109", "&All entries on attribute"},
        {"sort", "button110", "As &retrieved"},
        {"sort", "button1", "OK"},
        {"sort", "button2", "Cancel"},
    };
    // The row's name is built from all three fields, because dialog and control alone would not
    // tell two "label" rows of the same dialog apart.
    for (const auto& row : rows)
        QTest::addRow("%s %s %s", row.dialog, row.control, row.text)
            << QString::fromLatin1(row.dialog) << QString::fromLatin1(row.control) << QString::fromLatin1(row.text);
}

void TestLayoutDialogs::dialogsCarryTheirTexts()
{
    QFETCH(QString, dialog);
    QFETCH(QString, control);
    QFETCH(QString, text);
    std::unique_ptr<QDialog> dlg;
    if (dialog == QLatin1String("entry"))
        dlg = std::make_unique<CEntryLayoutDlg>();
    else if (dialog == QLatin1String("list"))
        dlg = std::make_unique<CListLayoutDlg>();
    else
        dlg = std::make_unique<CSortDlg>();

    if (control == QLatin1String("title")) {
        QCOMPARE(dlg->windowTitle(), text);
    } else if (control == QLatin1String("label")) {
        // A label row gives no object name, so the text only has to be among those of the dialog's
        // labels. On failure the joined list shows what was there.
        QStringList labels;
        for (const QLabel* label : dlg->findChildren<QLabel*>())
            labels << label->text();
        QVERIFY2(labels.contains(text), qPrintable(labels.join(QLatin1Char('|'))));
    } else {
        // The default state exists only for push buttons, so the cast below leaves out radio
        // buttons and check boxes. A push button other than button1 must not be the default, or
        // Enter would trigger it in place of OK.
        auto* button = dlg->findChild<QAbstractButton*>(control);
        QVERIFY(button);
        QCOMPARE(button->text(), text);
        // OK is the default button.
        if (auto* push = qobject_cast<QPushButton*>(button))
            QCOMPARE(push->isDefault(), control == QLatin1String("button1"));
    }
}

void TestLayoutDialogs::layoutDialogEdits_data()
{
    // A row gives the layout to open with, the steps to take, and then the state expected just
    // before OK is pressed. "result" is what the dialog hands back afterwards, without the closing
    // line and with blank lines as "blank" again.
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QStringList>("layout");
    QTest::addColumn<QStringList>("steps");
    // The "Unknown attribute type: " boxes before the dialog opens.
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QStringList>("left");
    QTest::addColumn<QStringList>("right");
    QTest::addColumn<QString>("leftSelected");
    QTest::addColumn<QString>("rightSelected");
    // Add DN: 1 enabled, 0 disabled, -1 not in the dialog.
    QTest::addColumn<int>("addDN");
    QTest::addColumn<QStringList>("result");

    const QString oc = QStringLiteral("objectClass");
    const QString cn = QStringLiteral("commonName,cn");
    const QString sn = QStringLiteral("surname,sn");
    const QString title = QStringLiteral("title");
    const QString mail = QStringLiteral("mail");
    const QString phone = QStringLiteral("telephoneNumber");
    const QString blank = QStringLiteral("blank");
    // A null string stands for "no line selected" in the two selection columns.
    const QString none;

    // On opening, the first line on the right is selected and nothing on the left. Later rows
    // build on this when they press a button without clicking on the right first.
    QTest::newRow("opening: unused names left, the layout and its closing line right")
        << "entry" << QStringList{cn, blank, mail} << QStringList{} << QStringList{}
        << QStringList{oc, sn, title, phone} << QStringList{cn, kBlankLine, mail, kEntryEnd} << none << cn << -1
        << QStringList{cn, blank, mail};
    // The title goes in before cn, the line selected on opening, giving title, cn, mail. Moved
    // back, it lands between surname and telephoneNumber as in kNames and is selected there, while
    // the right selection passes to cn, the next line.
    QTest::newRow("move right then left restores the place in the left list")
        << "entry" << QStringList{cn, mail}
        << QStringList{QStringLiteral("left:title"), QStringLiteral("press:105"), QStringLiteral("right:title"),
                       QStringLiteral("press:106")}
        << QStringList{} << QStringList{oc, sn, title, phone} << QStringList{cn, mail, kEntryEnd} << title << cn
        << -1 << QStringList{cn, mail};
    // After the move the closing line is selected, so a further move would append as well. On the
    // left the selection passes to telephoneNumber, the line after the one taken.
    QTest::newRow("nothing selected right: move right appends before the closing line")
        << "entry" << QStringList{cn, mail}
        << QStringList{QStringLiteral("unselect:right"), QStringLiteral("left:title"), QStringLiteral("press:105")}
        << QStringList{} << QStringList{oc, sn, phone} << QStringList{cn, mail, title, kEntryEnd} << phone
        << kEntryEnd << -1 << QStringList{cn, mail, title};
    // This differs from moving right and from Add DN, which both append before the closing line
    // when nothing is selected.
    QTest::newRow("nothing selected right: Add blank does nothing")
        << "entry"
        << QStringList{cn, mail} << QStringList{QStringLiteral("unselect:right"), QStringLiteral("press:104")}
        << QStringList{} << QStringList{oc, sn, title, phone} << QStringList{cn, mail, kEntryEnd} << none << none
        << -1 << QStringList{cn, mail};
    // The first press puts objectClass before mail and selects surname on the left, the second
    // puts surname before mail. As mail stays selected, the result is cn, objectClass, surname,
    // mail in the order of the presses.
    QTest::newRow("repeated moves insert one after another")
        << "entry" << QStringList{cn, mail}
        << QStringList{QStringLiteral("right:mail"), QStringLiteral("left:objectClass"), QStringLiteral("press:105"),
                       QStringLiteral("press:105")}
        << QStringList{} << QStringList{title, phone} << QStringList{cn, oc, sn, mail, kEntryEnd} << title << mail
        << -1 << QStringList{cn, oc, sn, mail};
    // The selection does not step back to the line above when there is no line below the one
    // moved. The name itself goes before cn, the line selected on opening.
    QTest::newRow("the last left line moved leaves nothing selected there")
        << "entry"
        << QStringList{cn} << QStringList{QStringLiteral("left:telephoneNumber"), QStringLiteral("press:105")}
        << QStringList{} << QStringList{oc, sn, title, mail} << QStringList{phone, cn, kEntryEnd} << none << cn << -1
        << QStringList{phone, cn};
    // The first press takes the top mail line and puts the name on the left. The second takes the
    // other one and must find the name already there, so the left list holds mail once.
    QTest::newRow("a name the layout holds twice goes back once")
        << "entry" << QStringList{mail, cn, mail}
        << QStringList{QStringLiteral("right:mail"), QStringLiteral("press:106"), QStringLiteral("right:mail"),
                       QStringLiteral("press:106")}
        << QStringList{} << QStringList{oc, sn, title, mail, phone} << QStringList{cn, kEntryEnd} << mail
        << kEntryEnd << -1 << QStringList{cn};
    // The selection stays on mail, so the second press inserts another blank row before it and not
    // before the first blank.
    QTest::newRow("Add blank inserts before the selected line")
        << "entry" << QStringList{cn, mail}
        << QStringList{QStringLiteral("right:mail"), QStringLiteral("press:104"), QStringLiteral("press:104")}
        << QStringList{}
        << QStringList{oc, sn, title, phone} << QStringList{cn, kBlankLine, kBlankLine, mail, kEntryEnd}
        << none << mail << -1 << QStringList{cn, blank, blank, mail};
    // A blank row is no attribute name, so it has no place in the left list and nothing gets
    // selected there.
    QTest::newRow("a blank line moved left disappears")
        << "entry" << QStringList{cn, blank, mail}
        << QStringList{QStringLiteral("right:") + kBlankLine, QStringLiteral("press:106")} << QStringList{}
        << QStringList{oc, sn, title, phone} << QStringList{cn, mail, kEntryEnd} << none << mail << -1
        << QStringList{cn, mail};
    // Both ways of moving left are tried on the closing line, the button and the double click. It
    // must survive both, because it is the line that insertions at the end go before.
    QTest::newRow("the closing line stays")
        << "entry" << QStringList{cn}
        << QStringList{QStringLiteral("right:") + kEntryEnd, QStringLiteral("press:106"),
                       QStringLiteral("dblright:") + kEntryEnd}
        << QStringList{} << QStringList{oc, sn, title, mail, phone} << QStringList{cn, kEntryEnd} << none << kEntryEnd
        << -1 << QStringList{cn};
    // The four unused names follow cn in the order of the left list. The existing lines keep their
    // places, so the selected blank row is still the selected one.
    QTest::newRow("Add All appends before the closing line, the selection stays")
        << "entry" << QStringList{mail, blank, cn}
        << QStringList{QStringLiteral("right:") + kBlankLine, QStringLiteral("press:120")} << QStringList{}
        << QStringList{} << QStringList{mail, kBlankLine, cn, oc, sn, title, phone, kEntryEnd} << none << kBlankLine
        << -1 << QStringList{mail, blank, cn, oc, sn, title, phone};
    // The names return in the order of kNames, not in the one they had on the right, and the blank
    // row is dropped. The result is an empty layout, since the closing line is no part of it.
    QTest::newRow("Add All then Remove All: known-name order left, only the closing line right")
        << "entry"
        << QStringList{mail, blank, cn} << QStringList{QStringLiteral("press:120"), QStringLiteral("press:121")}
        << QStringList{} << QStringList{oc, cn, sn, title, mail, phone} << QStringList{kEntryEnd} << none << kEntryEnd
        << -1 << QStringList{};
    // The title goes before cn, which gives title, cn. The double click on cn then sends it back
    // to its second place on the left and selects the closing line.
    QTest::newRow("double clicks move")
        << "entry" << QStringList{cn} << QStringList{QStringLiteral("dblleft:title"), QStringLiteral("dblright:") + cn}
        << QStringList{} << QStringList{oc, cn, sn, mail, phone} << QStringList{title, kEntryEnd} << cn << kEntryEnd
        << -1 << QStringList{title};
    // The distinguished name is an unknown item in the entry dialog, although the list dialog
    // accepts it as a column. One box is expected for each unknown item, in the order of the
    // layout.
    QTest::newRow("unknown items: one box each, absent after OK")
        << "entry" << QStringList{cn, QStringLiteral("nosuch"), mail, kDN} << QStringList{}
        << QStringList{QStringLiteral("Unknown attribute type: nosuch"),
                       QStringLiteral("Unknown attribute type: Distinguished name")}
        << QStringList{oc, sn, title, phone} << QStringList{cn, mail, kEntryEnd} << none << cn << -1
        << QStringList{cn, mail};

    QTest::newRow("list: a DN column disables Add DN")
        << "list" << QStringList{kDN, sn} << QStringList{} << QStringList{} << QStringList{oc, cn, title, mail, phone}
        << QStringList{kDN, sn, kListEnd} << none << kDN << 0 << QStringList{kDN, sn};
    QTest::newRow("list: removing the DN column enables Add DN")
        << "list" << QStringList{kDN, sn} << QStringList{QStringLiteral("right:") + kDN, QStringLiteral("press:106")}
        << QStringList{} << QStringList{oc, cn, title, mail, phone} << QStringList{sn, kListEnd} << none << sn << 1
        << QStringList{sn};
    // After the removal surname is selected, so the closing line has to be clicked first. Without
    // that step the column would go before surname instead of after it.
    QTest::newRow("list: adding the DN column back disables Add DN")
        << "list" << QStringList{kDN, sn}
        << QStringList{QStringLiteral("right:") + kDN, QStringLiteral("press:106"), QStringLiteral("right:") + kListEnd,
                       QStringLiteral("press:124")}
        << QStringList{} << QStringList{oc, cn, title, mail, phone} << QStringList{sn, kDN, kListEnd} << none
        << kListEnd << 0 << QStringList{sn, kDN};
    QTest::newRow("list: Add DN with nothing selected goes before the closing line")
        << "list" << QStringList{sn} << QStringList{QStringLiteral("unselect:right"), QStringLiteral("press:124")}
        << QStringList{} << QStringList{oc, cn, title, mail, phone} << QStringList{sn, kDN, kListEnd} << none
        << kListEnd << 0 << QStringList{sn, kDN};
    // The distinguished name is no attribute, so it does not turn up on the left. Its way back is
    // the Add DN button, which must therefore become enabled.
    QTest::newRow("list: a double click takes the DN column away")
        << "list" << QStringList{kDN} << QStringList{QStringLiteral("dblright:") + kDN} << QStringList{}
        << QStringList{oc, cn, sn, title, mail, phone} << QStringList{kListEnd} << none << kListEnd << 1
        << QStringList{};
    // A column has to match the listed name as a whole: "sn" is refused although "surname,sn" is
    // listed, and that name stays on the left. Blank rows exist only in the entry layout.
    QTest::newRow("list: blank and a short name are unknown columns")
        << "list" << QStringList{kDN, blank, QStringLiteral("sn")} << QStringList{}
        << QStringList{QStringLiteral("Unknown attribute type: blank"), QStringLiteral("Unknown attribute type: sn")}
        << QStringList{oc, cn, sn, title, mail, phone} << QStringList{kDN, kListEnd} << none << kDN << 0
        << QStringList{kDN};
}

void TestLayoutDialogs::layoutDialogEdits()
{
    QFETCH(QString, dialog);
    QFETCH(QStringList, layout);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, boxes);
    QFETCH(QStringList, left);
    QFETCH(QStringList, right);
    QFETCH(QString, leftSelected);
    QFETCH(QString, rightSelected);
    QFETCH(int, addDN);
    QFETCH(QStringList, result);

    CModalAnswerer answerer;
    const std::unique_ptr<CLayoutDlg> dlg = MakeLayoutDialog(dialog);
    // SetUp shows the boxes itself, so their answers have to be queued before it is called.
    for (qsizetype i = 0; i < boxes.size(); ++i)
        answerer.Expect(CModalAnswerer::PressOk());
    dlg->SetUp(kNames, ToStd(layout));
    QCOMPARE(answerer.Texts(), boxes);

    // The handler runs inside DoModal below, while the dialog is open. The captures by reference
    // hold because the test's variables outlive that call.
    answerer.Expect(CModalAnswerer::OnDialog<CLayoutDlg>([&](CLayoutDlg& d) {
        RunSteps(d, steps);
        // Leaves before the lists are compared, so the report names the step that failed and not
        // the differences that follow from it.
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(Lines(d.LeftList()), left);
        QCOMPARE(Lines(d.RightList()), right);
        QCOMPARE(SelectedLine(d.LeftList()), leftSelected);
        QCOMPARE(SelectedLine(d.RightList()), rightSelected);
        // The entry dialog has no such button, so its rows carry -1 and skip the lookup.
        if (addDN >= 0) {
            auto* addButton = d.findChild<QPushButton*>(QStringLiteral("button124"));
            QVERIFY(addButton);
            QCOMPARE(addButton->isEnabled(), addDN == 1);
        }
        ClickButton(&d, 1);
    }));
    QCOMPARE(dlg->DoModal(), int(QDialog::Accepted));
    // Read after OK, this shows how the lines are turned back: for cn, a blank line and the
    // closing line the layout is cn, "blank".
    QCOMPARE(ToQt(dlg->GetLayout()), result);
    QVERIFY2(answerer.Unexpected().isEmpty(), qPrintable(answerer.Unexpected().join(QLatin1Char('|'))));
}

void TestLayoutDialogs::helpShowsItsText_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("text");
    // The whole help text is compared, line breaks included, so a change to the wording in a
    // dialog has to be made here too. The two texts differ in more than the name of the view,
    // hence a full copy for each.
    QTest::newRow("entry") << QStringLiteral("entry")
                           << QStringLiteral(
                                  "Select the attributes that you want to be displayed in the Entry View.\n\n"
                                  "To add a new attribute:\n"
                                  "Mark the attribute in the left list box and press the < --> > button.\n"
                                  "Shortcut: doubleclick the item.\n\n"
                                  "The attibute is inserted before the selected item in the right listbox so you "
                                  "may want to\n"
                                  "select the position first by clicking in the left box.\n\n"
                                  "To delete an attribute:\n"
                                  "Click the item in the right list box and press the < <-- > button.\n"
                                  "Shortcut: doubleclick on the item.\n\n"
                                  "You can insert blank rows by clicking the <Add blank> button. The line is "
                                  "inserted before\n"
                                  "the marked item.\n\n"
                                  "You can remove all selected attributes with the <Remove All> button.\n"
                                  "The <Add All> button will add all attributes to the end.");
    QTest::newRow("list") << QStringLiteral("list")
                          << QStringLiteral(
                                 "Select the attributes that you want to be displayed in the List View.\n\n"
                                 "To add a new attribute:\n"
                                 "Mark the attribute in the left list box and press the < --> > button.\n"
                                 "Shortcut: doubleclick the item.\n\n"
                                 "The attibute is inserted before the selected item in the right listbox so you "
                                 "may want to\n"
                                 "select the position first by clicking in the left list box.\n\n"
                                 "To delete an attribute:\n"
                                 "Click the item in the left list box and press the < <-- > button.\n"
                                 "Shortcut: doubleclick on the item.\n\n"
                                 "By default Distinguished Name is present in the List view. If you remove\n"
                                 "it you can add it with the <Add DN> button");
}

void TestLayoutDialogs::helpShowsItsText()
{
    QFETCH(QString, dialog);
    QFETCH(QString, text);
    CModalAnswerer answerer;
    const std::unique_ptr<CLayoutDlg> dlg = MakeLayoutDialog(dialog);
    dlg->SetUp(kNames, {"mail"});
    QString caption;
    // The three answers are queued in the order in which the windows need them: the dialog, the
    // help box that its button opens, then the dialog again once the box is closed.
    answerer.Expect(CModalAnswerer::OnDialog<CLayoutDlg>([](CLayoutDlg& d) { ClickButton(&d, 107); }));
    // The caption is read before the box is closed. PressOk() returns a handler, which is called
    // here at once with the box.
    answerer.Expect([&caption](QWidget* box) {
        caption = box->windowTitle();
        CModalAnswerer::PressOk()(box);
    });
    // Back in the dialog: the layout is as it was.
    answerer.Expect(CModalAnswerer::OnDialog<CLayoutDlg>([](CLayoutDlg& d) { ClickButton(&d, 1); }));
    QCOMPARE(dlg->DoModal(), int(QDialog::Accepted));
    // Only the help box adds to the texts; the layout dialog, answered twice, leaves nothing
    // there.
    QCOMPARE(answerer.Texts(), QStringList{text});
    QCOMPARE(caption, QStringLiteral("Quor"));
    QCOMPARE(ToQt(dlg->GetLayout()), QStringList{QStringLiteral("mail")});
    QVERIFY(answerer.Unexpected().isEmpty());
}

void TestLayoutDialogs::sortDialogShowsAndReturnsItsSettings()
{
    CModalAnswerer answerer;
    {
        // A new dialog sets no mode.
        CSortDlg dlg;
        answerer.Expect(CModalAnswerer::OnDialog<CSortDlg>([](CSortDlg& d) {
            // The button numbers are the values of m_nSortMode, 0 to 3. With -1 no button is
            // checked, and OK must give the -1 back unchanged instead of picking a mode.
            for (int mode = 0; mode < 4; ++mode)
                QVERIFY(!d.ModeButton(mode)->isChecked());
            QCOMPARE(d.FirstAttrBox()->currentText(), QString());
            ClickButton(&d, 1);
        }));
        QCOMPARE(dlg.DoModal(), int(QDialog::Accepted));
        QCOMPARE(int(dlg.m_nSortMode), -1);
        QCOMPARE(dlg.m_strSortAttr1, std::string());
    }
    CSortDlg dlg;
    dlg.m_names = kNames;
    dlg.m_nSortMode = 1;
    // A name outside kNames, to show that the box takes a stored text even when its list does not
    // contain it.
    dlg.m_strSortAttr1 = "nosuch";
    dlg.m_strSortAttr2 = "title";
    answerer.Expect(CModalAnswerer::OnDialog<CSortDlg>([](CSortDlg& d) {
        for (int mode = 0; mode < 4; ++mode)
            QCOMPARE(d.ModeButton(mode)->isChecked(), mode == 1);
        // The texts as stored, whether listed or not; both lists hold every
        // name in the document's order.
        QCOMPARE(d.FirstAttrBox()->currentText(), QStringLiteral("nosuch"));
        QCOMPARE(d.SecondAttrBox()->currentText(), QStringLiteral("title"));
        for (QComboBox* box : {d.FirstAttrBox(), d.SecondAttrBox()}) {
            QVERIFY(box->isEditable());
            QStringList items;
            for (int i = 0; i < box->count(); ++i)
                items << box->itemText(i);
            QCOMPARE(items, ToQt(kNames));
        }
        ClickCheck(d.ModeButton(3));
        // Typed into the focused box, where a completion would show.
        d.activateWindow();
        // setFocus() gives the keyboard focus only in an active window, and activation comes from
        // the window system with a delay, so the test waits for it.
        QVERIFY(QTest::qWaitForWindowActive(&d));
        d.SecondAttrBox()->setFocus();
        // The box opens with "title" in it, which would otherwise stay in front of the typed
        // letters.
        d.SecondAttrBox()->lineEdit()->clear();
        // "tit" is the beginning of the listed name "title", so a completion at work would change
        // the result to "title".
        QTest::keyClicks(d.SecondAttrBox()->lineEdit(), QStringLiteral("tit"));
        ClickButton(&d, 1);
    }));
    QCOMPARE(dlg.DoModal(), int(QDialog::Accepted));
    QCOMPARE(int(dlg.m_nSortMode), 3);
    QCOMPARE(dlg.m_strSortAttr1, std::string("nosuch"));
    // Typed text is not completed from the list.
    QCOMPARE(dlg.m_strSortAttr2, std::string("tit"));
    QVERIFY(answerer.Unexpected().isEmpty());
}

// ------------------------------------------------------------ through the main window

void TestLayoutDialogs::layoutMenuAndItsEnabling()
{
    CShell shell;
    CMainFrame& f = shell.frame;
    QStringList menus;
    QMenu* layout = nullptr;
    for (QAction* action : f.menuBar()->actions()) {
        menus << action->text();
        if (action->text() == QLatin1String("&Layout"))
            layout = action->menu();
    }
    // indexOf gives -1 for a missing menu. The check asks for more than 0 because the entry before
    // it is read next.
    const qsizetype at = menus.indexOf(QStringLiteral("&Layout"));
    QVERIFY2(at > 0 && layout, qPrintable(menus.join(QLatin1Char('|'))));
    QCOMPARE(menus.at(at - 1), QStringLiteral("&Directory"));
    QCOMPARE(menus.at(at + 1), QStringLiteral("&Configure"));
    QStringList items;
    for (QAction* action : layout->actions())
        items << action->text();
    // Compares the whole list, so an added, missing or reordered item fails as well. The lines
    // after it tie each item to the frame's action for its command, not just to an equal text.
    QCOMPARE(items, (QStringList{QStringLiteral("&Entry View Layout..."), QStringLiteral("&List View Layout..."),
                                 QStringLiteral("&Sort ...")}));
    QCOMPARE(layout->actions().at(0), f.GetAction(kEntryLayout));
    QCOMPARE(layout->actions().at(1), f.GetAction(kListLayout));
    QCOMPARE(layout->actions().at(2), f.GetAction(kSort));
    QCOMPARE(kEntryLayout, 32768);
    QCOMPARE(kListLayout, 32769);
    QCOMPARE(kSort, 32770);

    // Neither while a directory command runs nor while an entry is edited.
    for (std::int16_t CMainFrame::*flag : {&CMainFrame::m_bBusy, &CMainFrame::m_bEditing}) {
        // One flag is set at a time and cleared again, so the second pass shows that m_bEditing
        // alone is enough to disable the commands. The actions are looked at only after
        // UpdateCommandUI() has been called for the new flag value.
        f.*flag = 1;
        f.UpdateCommandUI();
        for (const int id : {kEntryLayout, kListLayout, kSort})
            QVERIFY(!f.GetAction(id)->isEnabled());
        f.*flag = 0;
        f.UpdateCommandUI();
        for (const int id : {kEntryLayout, kListLayout, kSort})
            QVERIFY(f.GetAction(id)->isEnabled());
    }
}

void TestLayoutDialogs::changedColumnOrderRedrawsEveryRow()
{
    CShell shell;
    CQuorDoc& doc = shell.doc;
    CModalAnswerer answerer;
    Fill(doc);
    // The columns are set directly in the document, so the row width and the views have to be
    // brought up to date by hand before anything drawn is compared.
    doc.m_listColumns = {"surname,sn", CQuorDoc::kDistinguishedName};
    doc.RecalcRowWidth();
    doc.UpdateAllViews(0, nullptr);
    QWidget* viewport = shell.frame.GetListView()->viewport();
    QCOMPARE(DrawnTexts(viewport), ExpectedRows(doc, true));

    // The focus starts in the list pane, so finding it in the UFN box at the end shows that the
    // command moved it.
    shell.frame.GetListView()->setFocus();
    CPaintCounter paints(viewport);
    // Set up only after the update above. That call sends no hint object either, and would make
    // HasNoHint() true before the command had run.
    const CNotes notes(doc);
    // Only the order changes: surname goes left and comes back after the name.
    answerer.Expect(CModalAnswerer::OnDialog<CListLayoutDlg>([](CListLayoutDlg& d) {
        ClickLine(d.RightList(), QStringLiteral("surname,sn"));
        ClickButton(&d, 106);
        ClickLine(d.LeftList(), QStringLiteral("surname,sn"));
        // Taking surname away leaves the distinguished name selected. Without this click surname
        // would go back in before it and the order would be the old one.
        ClickLine(d.RightList(), kListEnd);
        ClickButton(&d, 105);
        QCOMPARE(Lines(d.RightList()), (QStringList{kDN, QStringLiteral("surname,sn"), kListEnd}));
        ClickButton(&d, 1);
    }));
    Run(shell.frame, kListLayout);
    QVERIFY(answerer.Unexpected().isEmpty());
    QCOMPARE(ToQt(doc.m_listColumns), (QStringList{kDN, QStringLiteral("surname,sn")}));
    QVERIFY(notes.HasNoHint());
    // Painting waits for the event loop, so the condition is tried repeatedly. The painted region
    // must cover the full viewport, because a new column order changes each row and not only the
    // selected one.
    QTRY_VERIFY(paints.m_region.contains(viewport->rect()));
    QCOMPARE(DrawnTexts(viewport), ExpectedRows(doc, false));
    QVERIFY(doc.IsModified());
    QCOMPARE(shell.frame.focusWidget(), shell.frame.GetUFNBox());

    // Show attribute names: every value with its type.
    answerer.Expect(CModalAnswerer::OnDialog<CListLayoutDlg>([](CListLayoutDlg& d) {
        QVERIFY(!d.ShowNamesBox()->isChecked());
        ClickCheck(d.ShowNamesBox());
        ClickButton(&d, 1);
    }));
    Run(shell.frame, kListLayout);
    QCOMPARE(int(doc.m_bShowTypes), 1);
    // The lookup still works with types switched on, because it asks GetRowDN for the name without
    // them.
    const int erik = RowNamed(doc, "Erik Keldorn, Tekra, SE");
    QVERIFY(erik >= 0);
    // The column "surname,sn" is drawn with the type "sn", the part after the comma.
    QVERIFY(DrawnTexts(viewport).contains(QStringLiteral("cn=Erik Keldorn, o=Tekra, c=SE, sn=Keldorn")));

    // OK without a change leaves the document unmodified.
    doc.SetModifiedFlag(false);
    answerer.Expect(CModalAnswerer::OnDialog<CListLayoutDlg>([](CListLayoutDlg& d) {
        QVERIFY(d.ShowNamesBox()->isChecked());
        ClickButton(&d, 1);
    }));
    Run(shell.frame, kListLayout);
    QVERIFY(!doc.IsModified());
    QVERIFY(answerer.Unexpected().isEmpty());
}

void TestLayoutDialogs::entryLayoutShowsInTheEntryPane()
{
    CShell shell;
    CQuorDoc& doc = shell.doc;
    CModalAnswerer answerer;
    Fill(doc);
    // Erik is the entry that has both a title and a mail address, which the order check below
    // needs.
    const int erik = RowNamed(doc, "Erik Keldorn, Tekra, SE");
    QVERIFY(erik >= 0);
    doc.SelectRow(erik);
    CEntryView* view = shell.frame.GetEntryView();
    QVERIFY(view);
    const QStringList before = DrawnTexts(view->viewport());
    // Before the command the title stands above the mail address. The new layout turns this round,
    // so the check at the end cannot pass on the old drawing.
    QVERIFY2(before.indexOf(QStringLiteral("Engineer")) >= 0 &&
                 before.indexOf(QStringLiteral("Engineer")) < before.indexOf(QStringLiteral("erik@tekra.se")),
             qPrintable(before.join(QLatin1Char('|'))));

    shell.frame.GetListView()->setFocus();
    CPaintCounter paints(view->viewport());
    const CNotes notes(doc);
    // The layout becomes mail, a blank row and title.
    answerer.Expect(MailBlankAndTitle());
    Run(shell.frame, kEntryLayout);
    QVERIFY(answerer.Unexpected().isEmpty());
    // The document stores the blank row as the word "blank", not as the line that the dialog shows
    // for it.
    QCOMPARE(ToQt(doc.m_entryLayout),
             (QStringList{QStringLiteral("mail"), QStringLiteral("blank"), QStringLiteral("title")}));
    // The labels run parallel to the layout, one for each item, so the blank row has one too.
    QCOMPARE(ToQt(doc.m_entryLabels), (QStringList{QStringLiteral("E-mail"), QStringLiteral("BLANK"),
                                                   QStringLiteral("Title")}));
    // The selected row is told again, which the entry pane redraws for.
    QCOMPARE(int(doc.m_nSelected), erik);
    // The hint number is the selected row itself and the notification carries a hint object, in
    // contrast to the one without a hint object that a changed column order sends.
    QVERIFY(std::find(notes.m_notes.begin(), notes.m_notes.end(), std::make_pair(erik, true)) != notes.m_notes.end());
    QTRY_VERIFY(paints.m_paints > 0);
    const QStringList after = DrawnTexts(view->viewport());
    const qsizetype mail = after.indexOf(QStringLiteral("erik@tekra.se"));
    const qsizetype title = after.indexOf(QStringLiteral("Engineer"));
    // The second condition also covers a missing title: its index would be -1, which is not
    // greater than that of mail.
    QVERIFY2(mail >= 0 && title > mail, qPrintable(after.join(QLatin1Char('|'))));
    QVERIFY(after.contains(QStringLiteral("E-mail")));
    QVERIFY(doc.IsModified());
    QCOMPARE(shell.frame.focusWidget(), shell.frame.GetUFNBox());
}

void TestLayoutDialogs::cancelKeepsTheDocumentsLayouts_data()
{
    QTest::addColumn<int>("command");
    QTest::newRow("entry view layout") << kEntryLayout;
    QTest::newRow("list view layout") << kListLayout;
}

void TestLayoutDialogs::cancelKeepsTheDocumentsLayouts()
{
    QFETCH(int, command);
    CShell shell;
    CQuorDoc& doc = shell.doc;
    CModalAnswerer answerer;
    Fill(doc);
    // Copies taken before the command runs, since the document itself is what might change.
    const std::vector<std::string> entryLayout = doc.m_entryLayout;
    const std::vector<std::string> columns = doc.m_listColumns;
    shell.frame.GetListView()->setFocus();

    // The handler takes the common base class, so the same edits serve both dialogs.
    answerer.Expect(CModalAnswerer::OnDialog<CLayoutDlg>([](CLayoutDlg& d) {
        // Works on the first line of the right list, which is selected when the dialog opens.
        ClickButton(&d, 106);
        ClickLine(d.LeftList(), QStringLiteral("surname,sn"));
        ClickButton(&d, 105);
        ClickLine(d.LeftList(), QStringLiteral("givenName"), true);
        // Only the list dialog has the Show attribute names box; in the entry dialog the lookup
        // gives null and the click is left out.
        if (auto* box = d.findChild<QCheckBox*>(QStringLiteral("button118")))
            ClickCheck(box);
        ClickButton(&d, 2);
    }));
    Run(shell.frame, command);
    QVERIFY(answerer.Unexpected().isEmpty());
    QCOMPARE(doc.m_entryLayout, entryLayout);
    QCOMPARE(doc.m_listColumns, columns);
    QCOMPARE(int(doc.m_bShowTypes), 0);
    QVERIFY(!doc.IsModified());
    QCOMPARE(shell.frame.focusWidget(), shell.frame.GetUFNBox());
}

void TestLayoutDialogs::sortPassesTheAttributeAsTyped()
{
    CShell shell;
    CQuorDoc& doc = shell.doc;
    CModalAnswerer answerer;
    Fill(doc);

    // "surname" is no listed name and no entry's attribute type: the
    // entries without it come in reverse name order.
    answerer.Expect(CModalAnswerer::OnDialog<CSortDlg>([&doc](CSortDlg& d) {
        // A new document starts with mode 0 and with "surname,sn" in both attribute boxes.
        QVERIFY(d.ModeButton(0)->isChecked());
        QCOMPARE(d.FirstAttrBox()->currentText(), QStringLiteral("surname,sn"));
        QCOMPARE(d.SecondAttrBox()->currentText(), QStringLiteral("surname,sn"));
        QCOMPARE(d.SecondAttrBox()->count(), int(doc.m_attrNames.size()));
        ClickCheck(d.ModeButton(2));
        // The box already holds "surname,sn", so it is emptied before typing.
        d.SecondAttrBox()->lineEdit()->clear();
        QTest::keyClicks(d.SecondAttrBox()->lineEdit(), QStringLiteral("surname"));
        ClickButton(&d, 1);
    }));
    Run(shell.frame, kSort);
    QVERIFY(answerer.Unexpected().isEmpty());
    QCOMPARE(int(doc.m_nSortMode), int(SortMode::onAttribute));
    QCOMPARE(doc.m_strSortAttr1, std::string("surname,sn"));
    QCOMPARE(doc.m_strSortAttr2, std::string("surname"));
    // The type to sort by comes from the text as typed. Without a comma it is the text itself,
    // while the listed name "surname,sn" further down gives "sn".
    QCOMPARE(doc.m_strSortType2, std::string("surname"));
    // No entry has an attribute "surname", so all three count as lacking it. Reverse order means
    // that m_order reads 2, 1, 0.
    for (int row = 0; row < doc.m_nEntries; ++row)
        QCOMPARE(int(doc.m_order[static_cast<std::size_t>(row)]), doc.m_nEntries - 1 - row);
    // Sorting changes only the order of the rows and does not mark the document as modified.
    QVERIFY(!doc.IsModified());
    // Null means that no override cursor is left in place after the sort.
    QVERIFY(!QApplication::overrideCursor());

    // The listed name picked: by surname, the entry without one last.
    answerer.Expect(CModalAnswerer::OnDialog<CSortDlg>([](CSortDlg& d) {
        QVERIFY(d.ModeButton(2)->isChecked());
        QCOMPARE(d.SecondAttrBox()->currentText(), QStringLiteral("surname"));
        // Picks the entry by its text, so the test does not depend on its position in the list.
        d.SecondAttrBox()->setCurrentIndex(d.SecondAttrBox()->findText(QStringLiteral("surname,sn")));
        ClickButton(&d, 1);
    }));
    Run(shell.frame, kSort);
    QCOMPARE(doc.m_strSortType2, std::string("sn"));
    QStringList rows;
    for (int row = 0; row < doc.m_nEntries; ++row)
        rows << QString::fromStdString(doc.GetRowDN(row, false));
    // Berg comes before Keldorn, and o=Tekra, which has no surname, follows them.
    QCOMPARE(rows, (QStringList{QStringLiteral("Anna Berg, Tekra, SE"), QStringLiteral("Erik Keldorn, Tekra, SE"),
                                QStringLiteral("Tekra, SE")}));

    // Cancel changes nothing.
    answerer.Expect(CModalAnswerer::OnDialog<CSortDlg>([](CSortDlg& d) {
        ClickCheck(d.ModeButton(3));
        ClickButton(&d, 2);
    }));
    Run(shell.frame, kSort);
    QCOMPARE(int(doc.m_nSortMode), int(SortMode::onAttribute));
    QVERIFY(answerer.Unexpected().isEmpty());
}

void TestLayoutDialogs::savedDocumentKeepsTheLayouts()
{
    const std::string path = m_dir.filePath(QStringLiteral("layouts.qor")).toStdString();
    QStringList rows;
    {
        // This shell is gone before the second one is built, so what the second shows can only
        // come from the saved file. Just the row texts are carried over, in a variable outside the
        // block.
        CShell shell;
        CModalAnswerer answerer;
        Fill(shell.doc);
        answerer.Expect(MailBlankAndTitle());
        Run(shell.frame, kEntryLayout);
        answerer.Expect(CModalAnswerer::OnDialog<CListLayoutDlg>([](CListLayoutDlg& d) {
            ClickLine(d.RightList(), kDN);
            // The distinguished name is the only column at this point, so removing it leaves the
            // closing line selected. Surname and title then go in before that line one after the
            // other.
            ClickButton(&d, 106);
            ClickLine(d.LeftList(), QStringLiteral("surname,sn"));
            ClickButton(&d, 105);
            ClickLine(d.LeftList(), QStringLiteral("title"));
            ClickButton(&d, 105);
            ClickCheck(d.ShowNamesBox());
            ClickButton(&d, 1);
        }));
        Run(shell.frame, kListLayout);
        QVERIFY(answerer.Unexpected().isEmpty());
        QVERIFY(shell.doc.IsModified());
        // Saved with both layouts and the Show attribute names setting changed, so that none of
        // them can pass the checks after loading by being a default.
        QVERIFY(shell.doc.SaveDocument(path));
        for (int row = 0; row < shell.doc.m_nEntries; ++row)
            rows << QString::fromStdString(shell.doc.GetRowText(row));
    }
    CShell shell;
    CModalAnswerer answerer;
    QVERIFY(shell.doc.LoadDocument(path));
    QCOMPARE(ToQt(shell.doc.m_entryLayout),
             (QStringList{QStringLiteral("mail"), QStringLiteral("blank"), QStringLiteral("title")}));
    QCOMPARE(ToQt(shell.doc.m_listColumns), (QStringList{QStringLiteral("surname,sn"), QStringLiteral("title")}));
    QCOMPARE(int(shell.doc.m_bShowTypes), 1);
    QStringList loaded;
    for (int row = 0; row < shell.doc.m_nEntries; ++row)
        loaded << QString::fromStdString(shell.doc.GetRowText(row));
    // Equal row texts in equal order show that the entries, the columns, the types and the sort
    // order all came back.
    QCOMPARE(loaded, rows);
    // A fixed text besides the comparison with the first shell: both columns with their types, as
    // Erik's row should read.
    QVERIFY(loaded.contains(QStringLiteral("sn=Keldorn, title=Engineer")));

    // The dialogs offer the loaded layouts.
    answerer.Expect(CModalAnswerer::OnDialog<CEntryLayoutDlg>([](CEntryLayoutDlg& d) {
        QCOMPARE(Lines(d.RightList()),
                 (QStringList{QStringLiteral("mail"), kBlankLine, QStringLiteral("title"), kEntryEnd}));
        ClickButton(&d, 2);
    }));
    Run(shell.frame, kEntryLayout);
    answerer.Expect(CModalAnswerer::OnDialog<CListLayoutDlg>([](CListLayoutDlg& d) {
        QCOMPARE(Lines(d.RightList()), (QStringList{QStringLiteral("surname,sn"), QStringLiteral("title"), kListEnd}));
        QVERIFY(d.ShowNamesBox()->isChecked());
        // The loaded columns do not include the distinguished name, so it can be added.
        QVERIFY(d.AddDNButton()->isEnabled());
        ClickButton(&d, 2);
    }));
    Run(shell.frame, kListLayout);
    QVERIFY(answerer.Unexpected().isEmpty());
}

// Supplies main() with the application object that the widgets need. The moc output is included
// below because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestLayoutDialogs)
#include "TestLayoutDialogs.moc"
