/*
 * Runs the editing commands of the main window (Modify, Modify RDN, New, Repeat New, Delete,
 * Update, Cancel) and checks the form, the document, the message list and the directory behind
 * them. Every test builds its own CShell and CModalAnswerer, and answers for modal dialogs are
 * queued before the command that opens them. Most tests share one sample server whose changes last
 * from test to test, so a test that alters an entry picks one that others do not rely on
 * unaltered. Tests that need chosen server answers use a scripted responder. Each ends by checking
 * that no unexpected dialog came up.
 */
#include "app/CMainFrame.h"
#include "app/CommandIds.h"
#include "dialogs/CNewEntryDlg.h"
#include "dialogs/CRdnDlg.h"
#include "doc/CQuorDoc.h"
#include "gui/support/CModalAnswerer.h"
#include "gui/support/DirectoryTestSupport.h"
#include "gui/support/ShellTestSupport.h"
#include "kit/DisplayText.h"
#include "panes/CEditEntryView.h"
#include "panes/CEntryView.h"
#include "panes/CListView.h"
#include "gui/support/ViewTestSupport.h"
#include "support/CSampleDirectory.h"
#include "support/CScriptedResponder.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

using namespace CommandIds;

namespace {

// The server logged text since its log mark.
bool LogHas(const CSampleDirectory& dir, const char* text)
{
    // A plain substring search that respects case, so it says something about one command only
    // when MarkLog was called just before that command.
    return dir.LogSinceMark().find(text) != std::string::npos;
}

// A shortcut as the user presses it, in the main window (which a closed
// dialog may have left inactive).
void PressCtrl(CMainFrame& frame, QWidget* widget, Qt::Key key)
{
    frame.activateWindow();
    // When this check fails it returns from this helper only: the key is not sent, the test is
    // marked as failed, and the caller carries on with its next line.
    QVERIFY(QTest::qWaitForWindowActive(&frame));
    QTest::keyClick(widget, key, Qt::ControlModifier);
}

} // namespace

// The editing commands against a real server: each change is checked in
// the directory itself, not only in the document.
class TestEditing : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    // Qt Test calls this before each test function, which gives every test a fresh QUOR.INI.
    void init();

    void editingNeedsABoundUser();
    void modifyDeletesOneValueAndAddsAnother();
    void updateWithoutChangeSendsNothing();
    void modifyRDNRenamesTheEntry();
    void renamingTheBoundEntryMovesTheBindName();
    void newFromATemplateAndRepeatNew();
    void newEscapesTheTypedName();
    void newUnderAPersonAsksFirst();
    void passwordIsSetByTheServerNeverSentAsAValue();
    void deleteRemovesTheEntryOrKeepsItWhenRefused();
    void enterOnTheDeleteQuestionKeepsTheEntry();
    void cancelInTheFormsLeavesNoTrace();
    void cancelWhileAnUpdateWaits();
    void emptyMandatoryRowsStopTheUpdate();
    void ufnBoxShowsAgainWhatItShowedBeforeANewThatWasNotMade();
    void formLeavesTheWindowSizeAsItWas();
    void refusedPasswordStopsTheModifyAndKeepsTheForm();
    void newIntoAFullDocumentStartsNoEdit();
    void deleteInAReorderedListRemovesTheDeletedEntry();

private:
    void UseServer(const CSampleDirectory& dir, const QString& extra = QString());
    // The extra text goes into the file as it stands, so a caller ends each of its lines with a
    // newline.
    void UsePort(int port, const QString& extra = QString());
    // New below the selected entry with the type and the naming value.
    void StartNew(CShell& shell, CModalAnswerer& answerer, const QString& type, const QString& value);

    // Holds QUOR.INI and is removed with the test object, so nothing written here outlives the
    // run.
    QTemporaryDir m_dir;
    QString m_configDir;
    // Shared by the tests that do not start a server of their own. Its content is not reset
    // between them: Susan Browning stays renamed and David Brown stays deleted once their tests
    // have run.
    std::unique_ptr<CSampleDirectory> m_pServer;
};

void TestEditing::initTestCase()
{
    // A failure in this function ends the run early, because Qt Test runs no test functions after
    // a failed initTestCase.
    QVERIFY(m_dir.isValid());
    UseShippedConfig(m_dir.path(), m_configDir);
    // The tests change the directory: a server of their own.
    m_pServer = std::make_unique<CSampleDirectory>();
    QVERIFY2(m_pServer->IsRunning(), m_pServer->ErrorText().c_str());
}

void TestEditing::init()
{
    // Some tests point QUOR.INI at a server or responder that is gone when they end. Writing the
    // shared port again before each test keeps the next one from connecting there.
    UseServer(*m_pServer);
}

// A test that calls this or UsePort itself does so before it builds its CShell, so that the
// settings are in place when the window starts.
void TestEditing::UseServer(const CSampleDirectory& dir, const QString& extra)
{
    UsePort(dir.Port(), extra);
}

void TestEditing::UsePort(int port, const QString& extra)
{
    QFile file(m_dir.filePath(QStringLiteral("QUOR.INI")));
    // Truncate drops what an earlier test wrote, including its extra lines, so a setting such as
    // keepConnection does not leak into the next test.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QStringLiteral("[Configuration]\nserver=127.0.0.1\nport=%1\n%2").arg(port).arg(extra).toUtf8());
}

// Queues the two answers in the order in which New opens its dialogs, type first and naming value
// second, and only then runs the command. A test where New stops earlier, or shows something more,
// queues its answers itself.
void TestEditing::StartNew(CShell& shell, CModalAnswerer& answerer, const QString& type, const QString& value)
{
    // The answer runs later, from inside the command, so the type is captured by value rather than
    // by reference.
    answerer.Expect(CModalAnswerer::OnDialog<CNewEntryDlg>([type](CNewEntryDlg& d) {
        const int index = d.TypeList()->findText(type);
        // findText gives -1 for a type that is not in the list. The check then leaves the answer
        // before accept, so the dialog is not accepted with a wrong type.
        QVERIFY2(index >= 0, qPrintable(type));
        d.TypeList()->setCurrentIndex(index);
        d.accept();
    }));
    answerer.Expect(CModalAnswerer::OnDialog<CRdnDlg>([value](CRdnDlg& d) {
        d.ValueBox()->setText(value);
        d.accept();
    }));
    // Both dialogs have been answered when this returns, so callers can ask for the edit view on
    // the next line.
    Run(shell.frame, kNew);
}

// Walks the commands through three states: an entry shown without a bind, the same entry after the
// bind, and an open form. The same ids are checked in each state, so a rule that enables a command
// too early shows up here.
void TestEditing::editingNeedsABoundUser()
{
    CShell shell;
    CMainFrame& f = shell.frame;
    CModalAnswerer answerer;
    // The entry is found before the bind, so the disabled commands below are due to the missing
    // user and not to an empty document.
    FindName(shell, QStringLiteral("mary jones,sales,acme,gb"));
    QCOMPARE(int(shell.doc.m_nEntries), 1);
    for (const int id : {kModify, kModifyRDN, kNew, kDelete, kRepeatNew, kUpdate})
        QVERIFY2(!f.GetAction(id)->isEnabled(), qPrintable(QString::number(id)));
    // Outside an edit the Update button is hidden, not merely disabled.
    QVERIFY(!f.GetBarButton(kUpdate)->isVisible());

    BindAsAdmin(shell, answerer, *m_pServer);
    // Repeat New and Update are left out here: no New has been made yet that could be repeated,
    // and no form is open.
    for (const int id : {kModify, kModifyRDN, kNew, kDelete})
        QVERIFY2(f.GetAction(id)->isEnabled(), qPrintable(QString::number(id)));
    QCOMPARE(f.GetAction(kModify)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_M));
    QCOMPARE(f.GetAction(kRepeatNew)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_R));
    QCOMPARE(f.GetAction(kUpdate)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_U));
    QCOMPARE(f.GetAction(kDelete)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Delete));

    // While the form shows: Update (menu and button) and Cancel, no second
    // edit, no other directory command.
    Run(f, kModify);
    QVERIFY(f.GetEditView());
    QVERIFY(!f.GetEntryView());
    QVERIFY(f.GetBarButton(kUpdate)->isVisible());
    // Visible and enabled are separate states. While a request waits the button stays in view but
    // is disabled, as cancelWhileAnUpdateWaits checks.
    QVERIFY(f.GetBarButton(kUpdate)->isEnabled());
    QVERIFY(f.GetAction(kUpdate)->isEnabled());
    QVERIFY(f.GetAction(kCancel)->isEnabled());
    for (const int id : {kModify, kModifyRDN, kNew, kDelete, kRepeatNew, kFind, kBrowse, kBindAs, kFileSave,
                         kClearDocument, kDeleteEntry})
        QVERIFY2(!f.GetAction(id)->isEnabled(), qPrintable(QString::number(id)));
    // The list keeps the edited entry selected.
    QCOMPARE(int(shell.doc.m_nEditMode), int(CQuorDoc::editModify));
    // Cancel has to undo all of the state above: the entry view returns, the button hides, the
    // edit mode goes back to editNone and Modify is available again.
    Run(f, kCancel);
    QVERIFY(f.GetEntryView());
    QVERIFY(!f.GetBarButton(kUpdate)->isVisible());
    QCOMPARE(int(shell.doc.m_nEditMode), int(CQuorDoc::editNone));
    QVERIFY(f.GetAction(kModify)->isEnabled());
    QVERIFY(answerer.Unexpected().isEmpty());
}

// Changes two rows of one form, one losing a value and one ending with three, and checks the
// result in three places: the messages, the server and the document's own copy.
void TestEditing::modifyDeletesOneValueAndAddsAnother()
{
    CShell shell;
    CMainFrame& f = shell.frame;
    CModalAnswerer answerer;
    BindAsAdmin(shell, answerer, *m_pServer);
    FindName(shell, QStringLiteral("smith,sales,acme,gb"));
    QCOMPARE(int(shell.doc.m_nEntries), 1);

    // The key is sent to the name box, which shows that the shortcut works while a text field has
    // the focus.
    PressCtrl(f, f.GetUFNBox(), Qt::Key_M);
    CEditEntryView* view = f.GetEditView();
    QVERIFY(view);
    QCOMPARE(view->GetHeader()->text(), QStringLiteral("Modify Entry: Smith, John, Sales, Acme, GB"));
    const int phone = RowOf(*view, "telephoneNumber");
    const int mail = RowOf(*view, "mail");
    QVERIFY(phone >= 0 && mail >= 0);
    // GetRowText joins the values of a row with a carriage return and a line feed, while the tests
    // pass a plain line feed to SetRowText. Each line is one value.
    QCOMPARE(view->GetRowText(phone), std::string("+44 20 7946 0101\r\n+44 7700 900101"));
    // The row had two lines and keeps the first, so +44 7700 900101 is the value to be deleted.
    SetRowText(*view, phone, QStringLiteral("+44 20 7946 0101"));
    SetRowText(*view, mail, QStringLiteral("john.smith@acme.co.uk\nsales@acme.co.uk\njs@acme.co.uk"));
    PressCtrl(f, view->GetEdit(mail), Qt::Key_U);

    QVERIFY2(HasMessage(shell.doc, "Modify OK."), qPrintable(Messages(shell.doc)));
    // After the server accepts the change the entry is read again, and the copy in the document is
    // replaced by what was read. The document check at the end depends on this step.
    QVERIFY(HasMessage(shell.doc, "Reading the entry back."));
    QVERIFY(HasMessage(shell.doc, "Replaced."));
    QVERIFY(f.GetEntryView());
    // Both flags have to be back at 0 once the command has ended.
    QCOMPARE(int(f.m_bEditing), 0);
    QCOMPARE(int(f.m_bUpdating), 0);
    // The comma belongs to the name Smith, John and is escaped. Without the backslash it would end
    // the first part of the DN.
    const CDirectoryEntry entry = ReadDirectly(*m_pServer, QStringLiteral("cn=Smith\\, John,ou=Sales,o=Acme,c=GB"));
    // The map from ReadDirectly is asked with attribute names in lower case, unlike the document,
    // which is asked for telephoneNumber below.
    QCOMPARE(entry.at(QStringLiteral("telephonenumber")), QStringList{QStringLiteral("+44 20 7946 0101")});
    QCOMPARE(entry.at(QStringLiteral("mail")), (QStringList{QStringLiteral("john.smith@acme.co.uk"),
                                                            QStringLiteral("sales@acme.co.uk"),
                                                            QStringLiteral("js@acme.co.uk")}));
    // The document holds what the directory holds now.
    std::vector<std::string> phones;
    shell.doc.GetSelectedEntry()->GetValues("telephoneNumber", phones);
    QCOMPARE(phones, std::vector<std::string>{"+44 20 7946 0101"});
    QVERIFY(answerer.Unexpected().isEmpty());
}

// A form that was opened and walked through but not altered must close on Update without a modify
// request.
void TestEditing::updateWithoutChangeSendsNothing()
{
    CShell shell;
    CMainFrame& f = shell.frame;
    CModalAnswerer answerer;
    BindAsAdmin(shell, answerer, *m_pServer);
    FindName(shell, QStringLiteral("mary jones,sales,acme,gb"));
    Run(f, kModify);
    QVERIFY(f.GetEditView());
    // Focus moves through the rows without touching them.
    f.GetEditView()->GetEdit(0)->setFocus();
    // Leaving a row is a moment at which a form could wrongly count it as changed, so the focus
    // goes through one before Update.
    QTest::keyClick(f.GetEditView()->GetEdit(0), Qt::Key_Tab);
    // Marked after the bind, the search and the opening of the form, so the log examined below
    // covers Update alone.
    m_pServer->MarkLog();
    Click(f, kUpdate);
    // The whole list is compared, not just one message, so any further message fails the test as
    // well.
    QCOMPARE(shell.doc.m_messages, std::vector<std::string>{"No change to the entry."});
    QVERIFY(f.GetEntryView());
    QVERIFY(!LogHas(*m_pServer, "MOD"));
    QVERIFY(answerer.Unexpected().isEmpty());
}

// Modify RDN uses the same edit view as Modify, but with the naming value as its only row. The
// rename is checked on the server under both the old and the new name.
void TestEditing::modifyRDNRenamesTheEntry()
{
    CShell shell;
    CMainFrame& f = shell.frame;
    CModalAnswerer answerer;
    BindAsAdmin(shell, answerer, *m_pServer);
    FindName(shell, QStringLiteral("susan browning,research,acme,gb"));
    Run(f, kModifyRDN);
    CEditEntryView* view = f.GetEditView();
    QVERIFY(view);
    QCOMPARE(view->GetHeader()->text(), QStringLiteral("Modify RDN: Susan Browning, Research, Acme, GB"));
    QCOMPARE(view->GetRowCount(), 1);
    QCOMPARE(view->GetRowText(0), std::string("Susan Browning"));
    SetRowText(*view, 0, QStringLiteral("Susan Browning-Hall"));
    Run(f, kUpdate);
    QVERIFY2(HasMessage(shell.doc, "Modify RDN OK. Changed to: cn=Susan Browning-Hall"), qPrintable(Messages(shell.doc)));
    QVERIFY(HasMessage(shell.doc, "Added."));
    // ReadDirectly returns an empty map for a name that is not there, so this shows that the entry
    // was moved and not copied.
    QVERIFY(ReadDirectly(*m_pServer, QStringLiteral("cn=Susan Browning,ou=Research,o=Acme,c=GB")).empty());
    const CDirectoryEntry renamed =
        ReadDirectly(*m_pServer, QStringLiteral("cn=Susan Browning-Hall,ou=Research,o=Acme,c=GB"));
    QVERIFY(renamed.count(QStringLiteral("cn")));
    // The renamed entry is read back and reported as added, yet the document must still hold one
    // entry: the one under the old name has to go.
    QCOMPARE(int(shell.doc.m_nEntries), 1);
    QCOMPARE(shell.doc.GetRowText(0), std::string("Susan Browning-Hall, Research, Acme, GB"));
    QVERIFY(answerer.Unexpected().isEmpty());
}

// Renames the entry the program is bound as, and checks that the remembered bind name follows and
// that a later command can really use it.
void TestEditing::renamingTheBoundEntryMovesTheBindName()
{
    // The bind identity's own entry changes: a server of this test's own.
    CSampleDirectory own;
    QVERIFY2(own.IsRunning(), own.ErrorText().c_str());
    // Without a kept connection the search at the end has to bind again, which is what brings the
    // new bind name into use.
    UseServer(own, QStringLiteral("keepConnection=0\n"));
    CShell shell;
    CMainFrame& f = shell.frame;
    CModalAnswerer answerer;
    BindAsAdmin(shell, answerer, own);
    FindName(shell, QStringLiteral("quor admin,vsk,se"));
    QCOMPARE(int(shell.doc.m_nEntries), 1);

    // The entry gets the identity's password, so that it can bind under
    // its new name too.
    Run(f, kModify);
    CEditEntryView* view = f.GetEditView();
    QVERIFY(view);
    SetRowText(*view, RowOf(*view, "userPassword"), QString::fromStdString(own.Password()));
    // The password has to be set before the rename, because the bind under the new name relies on
    // it.
    Run(f, kUpdate);
    QVERIFY2(HasMessage(shell.doc, "Password set."), qPrintable(Messages(shell.doc)));

    Run(f, kModifyRDN);
    SetRowText(*f.GetEditView(), 0, QStringLiteral("Quor Keeper"));
    Run(f, kUpdate);
    QVERIFY2(HasMessage(shell.doc, "Modify RDN OK. Changed to: cn=Quor Keeper"), qPrintable(Messages(shell.doc)));
    // Only the first part of the name changes, from cn=Quor Admin to cn=Quor Keeper. The parent
    // o=VSK,c=SE is carried over.
    QCOMPARE(f.m_strBindUser, std::string("cn=Quor Keeper,o=VSK,c=SE"));

    // The next command binds under the new name.
    FindName(shell, QStringLiteral("tekra,vsk,se"));
    QVERIFY2(HasMessage(shell.doc, "Binding to the server as: cn=Quor Keeper,o=VSK,c=SE"),
             qPrintable(Messages(shell.doc)));
    // The binding message tells only that a bind was tried. An entry found and added shows that
    // the server accepted it.
    QVERIFY2(HasMessage(shell.doc, "Added."), qPrintable(Messages(shell.doc)));
    QVERIFY(answerer.Unexpected().isEmpty());
}

// Follows New from the type list to the finished entry, then repeats it with another entry
// selected. The answers are written out here instead of using StartNew, because the test also
// looks at the dialog texts and at an empty name.
void TestEditing::newFromATemplateAndRepeatNew()
{
    CShell shell;
    CMainFrame& f = shell.frame;
    CModalAnswerer answerer;
    BindAsAdmin(shell, answerer, *m_pServer);
    FindName(shell, QStringLiteral("research,acme,gb"));
    // The skeleton counts as an entry while the form is open, and the read-back takes its place
    // instead of adding to it. If this is 1, the count is 2 both during the edit and after Update.
    const int before = shell.doc.m_nEntries;

    answerer.Expect(CModalAnswerer::OnDialog<CNewEntryDlg>([](CNewEntryDlg& d) {
        QCOMPARE(d.ParentLabel()->text(), QStringLiteral("ou=Research, o=Acme, c=GB"));
        // No template is preselected by a user's earlier choice in this new shell, so the list
        // starts on its first row.
        QCOMPARE(d.TypeList()->currentIndex(), 0);
        d.TypeList()->setCurrentIndex(d.TypeList()->findText(QStringLiteral("Employee")));
        d.accept();
    }));
    answerer.Expect(CModalAnswerer::OnDialog<CRdnDlg>([](CRdnDlg& d) {
        QCOMPARE(d.findChild<QLabel*>(QStringLiteral("static132"))->text(),
                 QStringLiteral("New Employee under: ou=Research, o=Acme, c=GB"));
        // OK without a value says what is missing and stays.
        d.accept();
        // The first accept is turned down for want of a value and leaves the dialog open. Only the
        // second one, after the text is set, closes it.
        QVERIFY(d.isVisible());
        d.ValueBox()->setText(QStringLiteral("Tess Tester"));
        d.accept();
    }));
    // This answer is used while the one before it is still running: the first accept in the naming
    // dialog brings up the message about the missing value, and it has to be closed before that
    // handler can go on.
    answerer.Expect(CModalAnswerer::PressOk());
    Run(f, kNew);
    QVERIFY(answerer.Texts().last().endsWith(QStringLiteral(" value is missing.")));
    CEditEntryView* view = f.GetEditView();
    QVERIFY(view);
    QCOMPARE(int(shell.doc.m_nEntries), before + 1);
    QCOMPARE(view->GetHeader()->text(), QStringLiteral("New Entry: Tess Tester, Research, Acme, GB"));
    // The naming row shows the typed value and counts as unchanged.
    const int cn = RowOf(*view, "cn");
    QVERIFY(cn >= 0);
    QCOMPARE(view->GetRowText(cn), std::string("Tess Tester"));
    // The name was already given in the dialog, so the form does not treat the row as the user's
    // edit.
    QCOMPARE(int(view->GetForm().m_modified[cn]), 0);
    SetRowText(*view, RowOf(*view, "sn"), QStringLiteral("Tester"));
    SetRowText(*view, RowOf(*view, "telephoneNumber"), QStringLiteral("+44 1223 496 0299"));
    Run(f, kUpdate);
    QVERIFY2(HasMessage(shell.doc, "New entry added to the catalog."), qPrintable(Messages(shell.doc)));
    QVERIFY(HasMessage(shell.doc, "Added."));
    const CDirectoryEntry created = ReadDirectly(*m_pServer, QStringLiteral("cn=Tess Tester,ou=Research,o=Acme,c=GB"));
    QCOMPARE(created.at(QStringLiteral("sn")), QStringList{QStringLiteral("Tester")});
    QCOMPARE(created.at(QStringLiteral("telephonenumber")), QStringList{QStringLiteral("+44 1223 496 0299")});
    // The object class was not typed anywhere in this test. It comes with the chosen Employee
    // type.
    QVERIFY(created.at(QStringLiteral("objectclass")).contains(QStringLiteral("inetOrgPerson")));
    QCOMPARE(int(shell.doc.m_nEntries), before + 1);

    // Repeat New: the same type under the same parent, whatever is selected.
    FindName(shell, QStringLiteral("mary jones,sales,acme,gb"));
    // Only the naming dialog is expected. If Repeat New asked for the type again, or put the
    // question about creating below a person, the check on unexpected dialogs would fail.
    answerer.Expect(CModalAnswerer::OnDialog<CRdnDlg>([](CRdnDlg& d) {
        d.ValueBox()->setText(QStringLiteral("Tom Tester"));
        d.accept();
    }));
    PressCtrl(f, f.GetUFNBox(), Qt::Key_R);
    view = f.GetEditView();
    QVERIFY(view);
    SetRowText(*view, RowOf(*view, "sn"), QStringLiteral("Tester"));
    Run(f, kUpdate);
    QVERIFY2(HasMessage(shell.doc, "New entry added to the catalog."), qPrintable(Messages(shell.doc)));
    // The new entry lies under Research although Mary Jones of Sales was selected, so the parent
    // came from the earlier New and not from the selection.
    QVERIFY(!ReadDirectly(*m_pServer, QStringLiteral("cn=Tom Tester,ou=Research,o=Acme,c=GB")).empty());
    QVERIFY(answerer.Unexpected().isEmpty());
}

// Uses a name full of characters that have a meaning in a DN: comma, plus and equals sign.
void TestEditing::newEscapesTheTypedName()
{
    CShell shell;
    CMainFrame& f = shell.frame;
    CModalAnswerer answerer;
    BindAsAdmin(shell, answerer, *m_pServer);
    FindName(shell, QStringLiteral("sales,acme,gb"));
    // Taken unescaped, this text would read as a name with a second part x=1 and an extra level
    // o=Other, and the entry would be asked for in another place.
    StartNew(shell, answerer, QStringLiteral("Employee"), QStringLiteral("Doe, Jane+x=1,o=Other"));
    CEditEntryView* view = f.GetEditView();
    QVERIFY(view);
    // On screen the name appears as it was typed. The backslashes are needed only in the DN.
    QCOMPARE(view->GetHeader()->text(), QStringLiteral("New Entry: Doe, Jane+x=1,o=Other, Sales, Acme, GB"));
    SetRowText(*view, RowOf(*view, "sn"), QStringLiteral("Doe"));
    Run(f, kUpdate);
    QVERIFY2(HasMessage(shell.doc, "New entry added to the catalog."), qPrintable(Messages(shell.doc)));
    // Exactly the typed value, below the chosen parent.
    const CDirectoryEntry created =
        ReadDirectly(*m_pServer, QStringLiteral("cn=Doe\\, Jane\\+x\\=1\\,o\\=Other,ou=Sales,o=Acme,c=GB"));
    // The stored value has no backslashes: escaping is part of writing the name and not part of
    // the value.
    QCOMPARE(created.at(QStringLiteral("cn")), QStringList{QStringLiteral("Doe, Jane+x=1,o=Other")});
    QVERIFY(HasMessage(shell.doc, "Added."));
    // The name box puts quotes round a part that contains commas, which sets them apart from the
    // commas between the levels.
    QVERIFY(shell.frame.GetUFNBox()->text().startsWith(QStringLiteral("\"Doe, Jane+x=1,o=Other\"")));
    QVERIFY(answerer.Unexpected().isEmpty());
}

// New below a person puts a question before its first dialog. Cancel there has to end the command
// with the document and the view as they were.
void TestEditing::newUnderAPersonAsksFirst()
{
    CShell shell;
    CMainFrame& f = shell.frame;
    CModalAnswerer answerer;
    BindAsAdmin(shell, answerer, *m_pServer);
    FindName(shell, QStringLiteral("mary jones,sales,acme,gb"));
    // One answer is queued, so the type dialog must not follow once the question is cancelled.
    answerer.Expect(CModalAnswerer::PressCancel());
    Run(f, kNew);
    QCOMPARE(answerer.Texts().last(), QStringLiteral("Do you really want to create a new entry under the PERSON:\n"
                                                     "Mary Jones, Sales, Acme, GB"));
    QCOMPARE(int(shell.doc.m_nEntries), 1);
    QVERIFY(f.GetEntryView());
    // Giving up at the question leaves no parent to repeat. This differs from cancelling in the
    // form, after which Repeat New is available.
    QVERIFY(!f.GetAction(kRepeatNew)->isEnabled());
    QVERIFY(answerer.Unexpected().isEmpty());
}

// Sets a password once with a new entry and once with Modify. Both times the server has to end up
// with a value of its own making, and the typed text must not show in the messages after the
// first.
void TestEditing::passwordIsSetByTheServerNeverSentAsAValue()
{
    CShell shell;
    CMainFrame& f = shell.frame;
    CModalAnswerer answerer;
    BindAsAdmin(shell, answerer, *m_pServer);
    FindName(shell, QStringLiteral("sales,acme,gb"));
    StartNew(shell, answerer, QStringLiteral("Employee"), QStringLiteral("Pat Password"));
    CEditEntryView* view = f.GetEditView();
    QVERIFY(view);
    const int password = RowOf(*view, "userPassword");
    QVERIFY(password >= 0);
    auto* box = qobject_cast<QLineEdit*>(view->GetEdit(password));
    // The cast gives null when the row is some other kind of widget, and the lines below use the
    // pointer.
    QVERIFY(box);
    QCOMPARE(box->echoMode(), QLineEdit::Password);
    // One line high, as a one-line row of any other kind.
    QCOMPARE(box->height(), view->GetEdit(RowOf(*view, "sn"))->height());
    // The text does not begin with a brace, so the check on the stored value can tell the server's
    // hash, which does, from the typed text.
    const QString typed = QStringLiteral("Typed-Secret-42");
    SetRowText(*view, RowOf(*view, "sn"), QStringLiteral("Password"));
    SetRowText(*view, password, typed);
    m_pServer->MarkLog();
    Run(f, kUpdate);
    QVERIFY2(HasMessage(shell.doc, "New entry added to the catalog."), qPrintable(Messages(shell.doc)));
    QVERIFY2(HasMessage(shell.doc, "Password set."), qPrintable(Messages(shell.doc)));
    // The messages are shown to the user, so the typed password must not turn up in them.
    QVERIFY(Messages(shell.doc).indexOf(typed) < 0);
    // The server stored its own hash; the add carried no password.
    const CDirectoryEntry created = ReadDirectly(*m_pServer, QStringLiteral("cn=Pat Password,ou=Sales,o=Acme,c=GB"));
    const QStringList stored = created.at(QStringLiteral("userpassword"));
    // Exactly one value: a second one would mean that the password had been added beside the one
    // the server stored.
    QCOMPARE(stored.size(), 1);
    QVERIFY2(stored.front().startsWith(QLatin1Char('{')) && stored.front() != typed, qPrintable(stored.front()));
    // The log shows an extended operation, which is separate from the add request for the entry
    // itself.
    QVERIFY(LogHas(*m_pServer, "EXT oid=1.3.6.1.4.1.4203.1.11.1"));

    // Changing it again goes the same way.
    Run(f, kModify);
    view = f.GetEditView();
    QVERIFY(view);
    SetRowText(*view, RowOf(*view, "userPassword"), QStringLiteral("Another-Secret-43"));
    Run(f, kUpdate);
    QVERIFY2(HasMessage(shell.doc, "Password set."), qPrintable(Messages(shell.doc)));
    const QStringList changed =
        ReadDirectly(*m_pServer, QStringLiteral("cn=Pat Password,ou=Sales,o=Acme,c=GB")).at(QStringLiteral("userpassword"));
    QCOMPARE(changed.size(), 1);
    // A different hash shows that the second password took effect, and the brace shows that it too
    // was hashed by the server.
    QVERIFY(changed.front() != stored.front() && changed.front().startsWith(QLatin1Char('{')));
    QVERIFY(answerer.Unexpected().isEmpty());
}

// Three deletes in one document: one refused by the server, one cancelled at the question, and one
// carried out while the selection moves.
void TestEditing::deleteRemovesTheEntryOrKeepsItWhenRefused()
{
    CShell shell;
    CMainFrame& f = shell.frame;
    CModalAnswerer answerer;
    BindAsAdmin(shell, answerer, *m_pServer);
    FindName(shell, QStringLiteral("david brown,research,acme,gb"));
    // The unit is found last and is therefore the selected entry when the first Delete runs.
    FindName(shell, QStringLiteral("research,acme,gb"));
    QCOMPARE(int(shell.doc.m_nEntries), 2);

    // A unit with people below it: the server refuses, the entry stays.
    answerer.Expect(CModalAnswerer::PressOk());
    Run(f, kDelete);
    QCOMPARE(answerer.Texts().last(),
             QStringLiteral("Delete Research, Acme, GB from the document and the X.500 directory"));
    QVERIFY2(HasMessage(shell.doc, "Delete: ou=Research,o=Acme,c=GB"), qPrintable(Messages(shell.doc)));
    QVERIFY2(Messages(shell.doc).contains(QStringLiteral("Error: ")), qPrintable(Messages(shell.doc)));
    // A refusal must leave both sides alone. The document drops an entry only after the server has
    // deleted it.
    QCOMPARE(int(shell.doc.m_nEntries), 2);
    QVERIFY(!ReadDirectly(*m_pServer, QStringLiteral("ou=Research,o=Acme,c=GB")).empty());

    // Cancel asks nothing of the server.
    shell.doc.SelectRow(1);
    // The second row holds David Brown. This cancelled attempt leaves him in place for the real
    // delete below.
    answerer.Expect(CModalAnswerer::PressCancel());
    Run(f, kDelete);
    QCOMPARE(int(shell.doc.m_nEntries), 2);

    // The deleted entry leaves the document, even when the list selects
    // another one while the request waits.
    const std::string deleted = shell.doc.GetSelectedEntry()->m_dn.Format(1);
    // The server is held back so that the request stays open long enough for the selection to
    // change under it.
    QVERIFY(m_pServer->Pause());
    // The delete command waits in an event loop, so the timer can fire inside it. The 800 ms have
    // to cover the question and the sending of the request: fired too early, the timer would find
    // m_bUpdating still at 0.
    QTimer::singleShot(800, &f, [&] {
        QCOMPARE(int(f.m_bUpdating), 1);
        shell.doc.SelectRow(0);
        QVERIFY(m_pServer->Resume());
    });
    answerer.Expect(CModalAnswerer::PressOk());
    f.GetListView()->setFocus();
    PressCtrl(f, f.GetListView(), Qt::Key_Delete);
    // Called a second time on purpose. A failed check in the timer returns before its own Resume,
    // and the shared server must not stay paused for the tests that follow.
    QVERIFY(m_pServer->Resume());
    QVERIFY2(HasMessage(shell.doc, "Delete OK."), qPrintable(Messages(shell.doc)));
    QCOMPARE(int(shell.doc.m_nEntries), 1);
    // The entry that remains is not the one noted before the request, so the delete did not follow
    // the selection to row 0.
    QVERIFY(shell.doc.GetEntry(0)->m_dn.Format(1) != deleted);
    QVERIFY(ReadDirectly(*m_pServer, QStringLiteral("cn=David Brown,ou=Research,o=Acme,c=GB")).empty());
    QCOMPARE(int(f.m_bUpdating), 0);
    QVERIFY(answerer.Unexpected().isEmpty());
}

// The question must have Cancel as its default, so that a stray Enter does not delete an entry.
void TestEditing::enterOnTheDeleteQuestionKeepsTheEntry()
{
    CShell shell;
    CMainFrame& f = shell.frame;
    CModalAnswerer answerer;
    BindAsAdmin(shell, answerer, *m_pServer);
    FindName(shell, QStringLiteral("tomas holm,tekra,vsk,se"));
    QCOMPARE(int(shell.doc.m_nEntries), 1);
    // Enter pressed out of habit in the question answers Cancel.
    bool bClosed = false;
    // The flag starts as false and is checked after the command, which shows that Enter itself
    // closed the question.
    answerer.Expect(CModalAnswerer::PressEnter(bClosed));
    // Marked before the key is pressed, so that a delete request sent by this command would be
    // found in the log.
    m_pServer->MarkLog();
    f.GetListView()->setFocus();
    PressCtrl(f, f.GetListView(), Qt::Key_Delete);
    QCOMPARE(answerer.Texts().last(),
             QStringLiteral("Delete Tomas Holm, Tekra, VSK, SE from the document and the X.500 directory"));
    QVERIFY(bClosed);
    QCOMPARE(int(shell.doc.m_nEntries), 1);
    QVERIFY(!ReadDirectly(*m_pServer, QStringLiteral("cn=Tomas Holm,ou=Tekra,o=VSK,c=SE")).empty());
    QVERIFY(!LogHas(*m_pServer, "DEL"));
    QVERIFY(answerer.Unexpected().isEmpty());
}

// Cancels a New and then a Modify, and checks that neither the document nor the server has
// changed. Only the parent for Repeat New is kept.
void TestEditing::cancelInTheFormsLeavesNoTrace()
{
    CShell shell;
    CMainFrame& f = shell.frame;
    CModalAnswerer answerer;
    BindAsAdmin(shell, answerer, *m_pServer);
    FindName(shell, QStringLiteral("sales,acme,gb"));
    shell.doc.SetModifiedFlag(false);

    // The skeleton of a New goes with Cancel; nothing was sent.
    m_pServer->MarkLog();
    StartNew(shell, answerer, QStringLiteral("Employee"), QStringLiteral("Never Made"));
    // The found unit and the skeleton of the new entry make two. Cancel brings the count back to
    // one.
    QCOMPARE(int(shell.doc.m_nEntries), 2);
    QVERIFY(f.GetAction(kRepeatNew)->text().startsWith(QStringLiteral("Re&peat New")));
    Click(f, kCancel);
    QCOMPARE(int(shell.doc.m_nEntries), 1);
    // The flag was cleared after the search, so this speaks of the skeleton alone: adding and
    // removing it must not leave the document marked as changed.
    QVERIFY(!shell.doc.IsModified());
    QVERIFY(f.GetEntryView());
    // The frame is asked for its own focus widget, which works even when the window is not the
    // active one.
    QCOMPARE(shell.frame.focusWidget(), static_cast<QWidget*>(f.GetListView()));
    QVERIFY(!LogHas(*m_pServer, "ADD"));
    // The parent is remembered; a bound user is not needed for it.
    f.m_bBoundAsUser = 0;
    // The flag is set by hand, so the actions have to be refreshed by hand too before their state
    // means anything.
    f.UpdateCommandUI();
    QVERIFY(f.GetAction(kRepeatNew)->isEnabled());
    QVERIFY(!f.GetAction(kNew)->isEnabled());
    // The user is put back, because the Modify that follows is disabled without one.
    f.m_bBoundAsUser = 1;
    f.UpdateCommandUI();

    // Cancel in a Modify form leaves the entry as it was.
    Run(f, kModify);
    CEditEntryView* view = f.GetEditView();
    QVERIFY(view);
    SetRowText(*view, RowOf(*view, "description"), QStringLiteral("changed"));
    Run(f, kCancel);
    QCOMPARE(shell.doc.GetSelectedEntry()->GetValue("description", 0), std::string("Sales and marketing"));
    QCOMPARE(ReadDirectly(*m_pServer, QStringLiteral("ou=Sales,o=Acme,c=GB")).at(QStringLiteral("description")),
             QStringList{QStringLiteral("Sales and marketing")});
    QVERIFY(answerer.Unexpected().isEmpty());
}

// Cancels an Update whose answer does not come. The checks on the waiting state run in a timer,
// because Run returns only when the wait is over.
void TestEditing::cancelWhileAnUpdateWaits()
{
    CShell shell;
    CMainFrame& f = shell.frame;
    CModalAnswerer answerer;
    BindAsAdmin(shell, answerer, *m_pServer);
    FindName(shell, QStringLiteral("ekonomi,vsk,se"));
    Run(f, kModify);
    CEditEntryView* view = f.GetEditView();
    QVERIFY(view);
    SetRowText(*view, RowOf(*view, "description"), QStringLiteral("Finance and payroll"));

    // Paused only after the bind, the search and the opening of the form, which need a server that
    // answers.
    QVERIFY(m_pServer->Pause());
    // Shows that the timer fired during the wait. Without it the test would pass over its inner
    // checks unnoticed if Update returned early.
    bool bChecked = false;
    // The frame is the timer's context object, so the call is dropped if the frame goes first. The
    // references to local variables are used only while Run still waits below.
    QTimer::singleShot(1500, &f, [&] {
        bChecked = true;
        QCOMPARE(int(f.m_bUpdating), 1);
        QVERIFY(!f.GetAction(kUpdate)->isEnabled());
        QVERIFY(!f.GetBarButton(kUpdate)->isEnabled());
        QVERIFY(!f.GetAction(kRepeatNew)->isEnabled());
        QVERIFY(!f.GetAction(kFind)->isEnabled());
        QVERIFY(f.GetAction(kCancel)->isEnabled());
        // The form waits under the busy cursor; the dialog bar does not.
        QCOMPARE(view->cursor().shape(), Qt::WaitCursor);
        QCOMPARE(f.GetBarButton(kCancel)->cursor().shape(), Qt::ArrowCursor);
        // This click ends the wait, and with it the Run call that the timer fired in.
        Click(f, kCancel);
    });
    Run(f, kUpdate);
    // The server goes on before the remaining checks, also for the sake of the tests that share
    // it.
    QVERIFY(m_pServer->Resume());
    QVERIFY(bChecked);
    QVERIFY2(HasMessage(shell.doc, "Modify entry aborted."), qPrintable(Messages(shell.doc)));
    // Stopping at the user's wish is reported as aborted and not as an error.
    QVERIFY(!Messages(shell.doc).contains(QStringLiteral("Error: ")));
    // The form stays for another try.
    QCOMPARE(f.GetEditView(), view);
    QCOMPARE(view->GetRowText(RowOf(*view, "description")), std::string("Finance and payroll"));
    QVERIFY(f.GetAction(kUpdate)->isEnabled());
    QVERIFY(f.GetBarButton(kUpdate)->isEnabled());
    QCOMPARE(int(f.m_bUpdating), 0);
    // The busy cursor has to go together with the updating flag, or the form would look blocked
    // although it can be used.
    QCOMPARE(view->cursor().shape(), Qt::ArrowCursor);
    // Whether the server applied the change is unknown: the document keeps
    // what it read.
    Run(f, kCancel);
    QVERIFY(f.GetEntryView());
    // The form held Finance and payroll while the document still says Finance. The server's value
    // is not checked, since either outcome is possible there.
    QCOMPARE(shell.doc.GetSelectedEntry()->GetValue("description", 0), std::string("Finance"));
    QVERIFY(answerer.Unexpected().isEmpty());
}

// Update names all missing rows in one message, puts the focus in the first of them and keeps the
// form open.
void TestEditing::emptyMandatoryRowsStopTheUpdate()
{
    CShell shell;
    CMainFrame& f = shell.frame;
    CModalAnswerer answerer;
    BindAsAdmin(shell, answerer, *m_pServer);
    FindName(shell, QStringLiteral("sales,acme,gb"));
    StartNew(shell, answerer, QStringLiteral("Employee"), QStringLiteral("Ida Incomplete"));
    CEditEntryView* view = f.GetEditView();
    QVERIFY(view);
    const int cn = RowOf(*view, "cn");
    const int sn = RowOf(*view, "sn");
    // The name was given in the dialog, so its row is emptied here. The sn row was not filled in,
    // which makes two missing rows.
    SetRowText(*view, cn, QString());
    answerer.Expect(CModalAnswerer::PressOk());
    Run(f, kUpdate);
    // The message lists the rows in the order of the form, and the test does not assume which
    // comes first. If cn were row 3 and sn row 2, the label of sn would be named first.
    const QString first = view->GetLabel(std::min(cn, sn))->text();
    const QString second = view->GetLabel(std::max(cn, sn))->text();
    QCOMPARE(answerer.Texts().last(), QStringLiteral("You must fill in: %1, %2").arg(first, second));
    f.activateWindow();
    // The closed message box may leave the main window inactive, and then the application has no
    // focus widget to compare.
    QVERIFY(QTest::qWaitForWindowActive(&f));
    // The focus may arrive only after some more events, so the comparison is repeated until it
    // holds or the time is up.
    QTRY_COMPARE(QApplication::focusWidget(), view->GetEdit(std::min(cn, sn)));
    QCOMPARE(f.GetEditView(), view);
    QVERIFY(!HasMessage(shell.doc, "New entry added to the catalog."));
    Run(f, kCancel);
    QVERIFY(answerer.Unexpected().isEmpty());
}

// The skeleton of a New puts its name into the UFN box; a New that is
// cancelled or refused must not leave a name there that Find cannot find.
void TestEditing::ufnBoxShowsAgainWhatItShowedBeforeANewThatWasNotMade()
{
    CShell shell;
    CMainFrame& f = shell.frame;
    CModalAnswerer answerer;
    BindAsAdmin(shell, answerer, *m_pServer);
    FindName(shell, QStringLiteral("sales,acme,gb"));
    QCOMPARE(int(shell.doc.m_nEntries), 1);
    // The user has typed another name since.
    const QString typed = QStringLiteral("mary jones,sales,acme,gb");
    // The box now differs from the name of the selected entry, so the checks can tell a restored
    // text from one rebuilt from the selection.
    f.GetUFNBox()->setText(typed);

    const auto startNew = [&](const QString& value) { StartNew(shell, answerer, QStringLiteral("Employee"), value); };
    // Works only after a New has set the type and the parent, which the first case in the table
    // below does.
    const auto repeatNew = [&](const QString& value) {
        answerer.Expect(CModalAnswerer::OnDialog<CRdnDlg>([value](CRdnDlg& d) {
            d.ValueBox()->setText(value);
            d.accept();
        }));
        PressCtrl(f, f.GetUFNBox(), Qt::Key_R);
    };
    // The server refuses the name, which is taken; the form stays for
    // another try.
    const auto refuse = [&] {
        CEditEntryView* view = f.GetEditView();
        SetRowText(*view, RowOf(*view, "sn"), QStringLiteral("Jones"));
        Run(f, kUpdate);
        QVERIFY2(Messages(shell.doc).contains(QStringLiteral("Error: Already exists")),
                 qPrintable(Messages(shell.doc)));
        QCOMPARE(f.GetEditView(), view);
        // The typed text is back as soon as the server has refused, while the form is still open,
        // and not only after Cancel.
        QCOMPARE(f.GetUFNBox()->text(), typed);
    };
    // The start opens the form and the refusal is what happens before Cancel. It does nothing in
    // the cases that are cancelled at once.
    struct Case {
        const char* what;
        std::function<void()> start;
        std::function<void()> refusal;
    };
    // The order matters: the first New stores the type and parent that the Repeat New cases use.
    // Mary Jones already exists under Sales, so adding her is refused, while Nora Notmade is never
    // sent.
    const Case cases[] = {
        {"New, cancelled", [&] { startNew(QStringLiteral("Nora Notmade")); }, [] {}},
        {"Repeat New, cancelled", [&] { repeatNew(QStringLiteral("Nora Notmade")); }, [] {}},
        {"New, refused, then cancelled", [&] { startNew(QStringLiteral("Mary Jones")); }, refuse},
        {"Repeat New, refused, then cancelled", [&] { repeatNew(QStringLiteral("Mary Jones")); }, refuse},
    };
    for (const Case& c : cases) {
        c.start();
        QVERIFY2(f.GetEditView(), c.what);
        // While the form is open the box shows the name of the skeleton. Without this check the
        // later comparison would also pass if the box had never been touched.
        QCOMPARE(f.GetUFNBox()->text(), DisplayToQString(shell.doc.GetRowDN(shell.doc.m_nSelected)));
        c.refusal();
        Click(f, kCancel);
        QVERIFY2(f.GetEntryView(), c.what);
        QVERIFY2(f.GetUFNBox()->text() == typed, qPrintable(QStringLiteral("%1: %2").arg(
                                                       QLatin1String(c.what), f.GetUFNBox()->text())));
        // Each round has to end with the Sales unit alone, or the next one would start from
        // another document.
        QCOMPARE(int(shell.doc.m_nEntries), 1);
    }
    // The restored text is put to use: the search has to find Mary Jones, which brings the count
    // from one to two.
    Click(f, kFind);
    QVERIFY2(HasMessage(shell.doc, "Added."), qPrintable(Messages(shell.doc)));
    QCOMPARE(int(shell.doc.m_nEntries), 2);

    // Refused for a value, mended, then made: the read-back names the new
    // entry in the box.
    shell.doc.SelectRow(0);
    // Sales has to be selected again, because New with Mary Jones selected would first ask about
    // creating below a person.
    QCOMPARE(shell.doc.GetRowText(0), std::string("Sales, Acme, GB"));
    f.GetUFNBox()->setText(typed);
    startNew(QStringLiteral("Rita Refused"));
    CEditEntryView* view = f.GetEditView();
    QVERIFY(view);
    SetRowText(*view, RowOf(*view, "sn"), QStringLiteral("Refused"));
    // The manager attribute takes a DN, so the server turns this text down. The name itself is
    // free, which allows the same form to succeed later.
    SetRowText(*view, RowOf(*view, "manager"), QStringLiteral("not a name"));
    Run(f, kUpdate);
    QVERIFY2(Messages(shell.doc).contains(QStringLiteral("Error: ")), qPrintable(Messages(shell.doc)));
    QCOMPARE(f.GetEditView(), view);
    QCOMPARE(f.GetUFNBox()->text(), typed);
    // Emptying the row takes the bad value out of the next request. The form was kept, so sn need
    // not be typed again.
    SetRowText(*view, RowOf(*view, "manager"), QString());
    Run(f, kUpdate);
    QVERIFY2(HasMessage(shell.doc, "New entry added to the catalog."), qPrintable(Messages(shell.doc)));
    QVERIFY(f.GetEntryView());
    QVERIFY(f.GetUFNBox()->text().startsWith(QStringLiteral("Rita Refused, ")));
    // After the read-back the box follows the selected entry and no longer goes back to the typed
    // text.
    QCOMPARE(f.GetUFNBox()->text(), DisplayToQString(shell.doc.GetRowDN(shell.doc.m_nSelected)));
    QVERIFY(answerer.Unexpected().isEmpty());
}

// The form and the Update button come and go; the window stays as large as
// it was, so the placement saved at the end does not grow with each edit.
void TestEditing::formLeavesTheWindowSizeAsItWas()
{
    CShell shell;
    CMainFrame& f = shell.frame;
    CModalAnswerer answerer;
    BindAsAdmin(shell, answerer, *m_pServer);
    FindName(shell, QStringLiteral("arkiv,vsk,se"));
    QCOMPARE(int(shell.doc.m_nEntries), 1);
    // Lets pending layout work finish first, so that the size noted here is the settled one.
    QCoreApplication::processEvents();
    const QSize size = f.size();
    // The expected start size is written out, so a change to the default window size has to be
    // made here as well.
    QCOMPARE(size, QSize(540, 470));
    // Events are processed before each comparison, because a resize caused by showing or hiding
    // the form may arrive late. The text names the step that failed.
    const auto check = [&](const char* when) {
        QCoreApplication::processEvents();
        QVERIFY2(f.size() == size, qPrintable(QStringLiteral("%1: %2x%3").arg(QLatin1String(when))
                                                  .arg(f.size().width())
                                                  .arg(f.size().height())));
    };

    PressCtrl(f, f.GetUFNBox(), Qt::Key_M);
    QVERIFY(f.GetEditView());
    check("with the form");
    // Esc pressed in a row of the form cancels the edit just as the Cancel command does.
    QTest::keyClick(f.GetEditView()->GetEdit(0), Qt::Key_Escape);
    QVERIFY(f.GetEntryView());
    check("after Esc");

    PressCtrl(f, f.GetUFNBox(), Qt::Key_M);
    CEditEntryView* view = f.GetEditView();
    QVERIFY(view);
    // A real change is needed here: without one Update would end with the message that nothing has
    // changed, and the path after a sent modify would go unmeasured.
    SetRowText(*view, RowOf(*view, "description"), QStringLiteral("Archive (still no staff)"));
    check("while typing");
    PressCtrl(f, view->GetEdit(0), Qt::Key_U);
    QVERIFY2(HasMessage(shell.doc, "Modify OK."), qPrintable(Messages(shell.doc)));
    QVERIFY(f.GetEntryView());
    check("after Update");
    QVERIFY(answerer.Unexpected().isEmpty());
}

// The password goes first; when the server refuses it, the other changes
// are not sent and the form stays for another try.
void TestEditing::refusedPasswordStopsTheModifyAndKeepsTheForm()
{
    // The responder lets the test choose the answer to a single request and count what was sent,
    // which is how the order of password and values is checked.
    CScriptedResponder responder;
    QVERIFY(responder.IsRunning());
    // Replaces the port written by init, and has to come before the shell is built.
    UsePort(responder.Port());
    CShell shell;
    CMainFrame& f = shell.frame;
    CModalAnswerer answerer;
    BindAs(shell, answerer, "cn=Quor Admin,o=VSK,c=SE", "secret");
    QVERIFY2(HasMessage(shell.doc, "Bind OK."), qPrintable(Messages(shell.doc)));
    shell.doc.InsertEntry(viewtest::MakeEntry("cn=Keldorn,ou=Tekra,o=VSK,c=SE",
                                              {{"objectClass", {"top", "person"}},
                                               {"cn", {"Keldorn"}},
                                               {"sn", {"Keldorn"}},
                                               {"description", {"Old"}}}),
                          true, false);
    // The entry was put into the document directly and not by a command, so the state of the
    // actions is brought up to date here.
    f.UpdateCommandUI();

    Run(f, kModify);
    CEditEntryView* view = f.GetEditView();
    QVERIFY(view);
    SetRowText(*view, RowOf(*view, "description"), QStringLiteral("New"));
    SetRowText(*view, RowOf(*view, "userPassword"), QStringLiteral("Refused-Secret-1"));
    // Takes out the requests recorded so far, so that the counts below cover the Update alone.
    responder.TakeRequests();
    // Has to be queued before Update runs. The refusal is meant for the password request, which
    // goes out as an extended operation.
    responder.QueueAnswer(CScriptedResponder::Extended,
                          CScriptedResponder::Result(LDAP_UNWILLING_TO_PERFORM, "", "password too weak"));
    Run(f, kUpdate);
    QCOMPARE(responder.Requests(CScriptedResponder::Extended).size(), std::size_t(1));
    // One extended request and no modify: the change of the description was held back because the
    // password was refused first.
    QVERIFY(responder.Requests(CScriptedResponder::Modify).empty());
    QVERIFY2(Messages(shell.doc).contains(QStringLiteral("Error: ")), qPrintable(Messages(shell.doc)));
    QVERIFY(!HasMessage(shell.doc, "Modify OK."));
    QCOMPARE(f.GetEditView(), view);
    QVERIFY(!f.GetEntryView());
    QCOMPARE(int(f.m_bEditing), 1);
    QVERIFY(shell.doc.IsModify());
    QCOMPARE(view->GetRowText(RowOf(*view, "description")), std::string("New"));
    // The form keeps the typed New while the document still holds Old. The document changes only
    // after the server has accepted.
    QCOMPARE(shell.doc.GetSelectedEntry()->GetValue("description", 0), std::string("Old"));

    // Accepted the next time, the password is followed by the values.
    SetRowText(*view, RowOf(*view, "userPassword"), QStringLiteral("Accepted-Secret-2"));
    // The refused attempt is taken out of the record, so the single modify counted below belongs
    // to this second Update.
    responder.TakeRequests();
    Run(f, kUpdate);
    QVERIFY2(HasMessage(shell.doc, "Password set."), qPrintable(Messages(shell.doc)));
    const std::vector<CScriptedResponder::SRequest> modifies = responder.Requests(CScriptedResponder::Modify);
    QCOMPARE(modifies.size(), std::size_t(1));
    QCOMPARE(modifies.front().strDN, std::string("cn=Keldorn,ou=Tekra,o=VSK,c=SE"));
    QVERIFY(f.GetEntryView());
    QVERIFY(answerer.Unexpected().isEmpty());
}

// The skeleton of a New finds no room in a full document: the form must not
// open on the selected entry instead.
void TestEditing::newIntoAFullDocumentStartsNoEdit()
{
    CShell shell;
    CMainFrame& f = shell.frame;
    CModalAnswerer answerer;
    shell.doc.InsertEntry(viewtest::MakeEntry("ou=Sales,o=Acme,c=GB", {{"objectClass", {"top", "organizationalUnit"}},
                                                                        {"ou", {"Sales"}},
                                                                        {"description", {"Kept"}}}),
                          false, false);
    // The loop starts at 1 because the unit is already in the document, so exactly kMaxEntries
    // entries come together. The names run from cn=100001 upwards and are all different.
    for (int k = 1; k < CQuorDoc::kMaxEntries; ++k)
        shell.doc.InsertEntry(viewtest::MakeEntry("cn=" + std::to_string(100000 + k) + ",ou=Sales,o=Acme,c=GB"), false,
                              false);
    QVERIFY(shell.doc.IsFull());
    // The unit was inserted first and is entry 0, but its row depends on the sort order, so the
    // row is looked up.
    shell.doc.SelectRow(shell.doc.RowOfEntry(0));
    const CEntry* pSelected = shell.doc.GetSelectedEntry();
    QCOMPARE(pSelected->m_dn.Format(1), std::string("ou=Sales,o=Acme,c=GB"));
    // No bind is made in this test. Setting the flag is enough to enable New, which would
    // otherwise not run.
    f.m_bBoundAsUser = 1;
    f.UpdateCommandUI();
    const QString ufn = f.GetUFNBox()->text();

    // Both dialogs are still answered. The full document is met only afterwards, when the skeleton
    // is to be inserted.
    StartNew(shell, answerer, QStringLiteral("Person"), QStringLiteral("Roe"));
    QVERIFY(!f.GetEditView());
    QVERIFY(f.GetEntryView());
    QVERIFY2(HasMessage(shell.doc, "The document is full; no more entries can be added."),
             qPrintable(Messages(shell.doc)));
    QCOMPARE(int(f.m_bEditing), 0);
    QVERIFY(!shell.doc.IsEditing());
    QCOMPARE(int(shell.doc.m_nEntries), CQuorDoc::kMaxEntries);
    // Compares the pointers, so the very same entry object must still be selected and not merely
    // one of the same name.
    QCOMPARE(shell.doc.GetSelectedEntry(), pSelected);
    QCOMPARE(f.GetUFNBox()->text(), ufn);
    QVERIFY(answerer.Unexpected().isEmpty());
}

// In the reordering modes a row shows another entry than the one at the
// row's index: Delete takes out of the document the entry it deleted.
void TestEditing::deleteInAReorderedListRemovesTheDeletedEntry()
{
    CScriptedResponder responder;
    QVERIFY(responder.IsRunning());
    // Each delete can be answered by the responder without a directory behind it, so the same four
    // people can be deleted again and again.
    UsePort(responder.Port());
    CShell shell;
    CMainFrame& f = shell.frame;
    CModalAnswerer answerer;
    BindAs(shell, answerer, "cn=Quor Admin,o=VSK,c=SE", "secret");
    QVERIFY2(HasMessage(shell.doc, "Bind OK."), qPrintable(Messages(shell.doc)));

    // Surnames and creation times run against the names: each reordering
    // mode lists the people in reverse name order.
    const std::vector<std::pair<std::string, std::string>> people = {
        {"cn=Anna,o=Tekra,c=SE", "Dahl"},
        {"cn=Bo,o=Tekra,c=SE", "Cedergren"},
        {"cn=Cid,o=Tekra,c=SE", "Berg"},
        {"cn=Dan,o=Tekra,c=SE", "Alm"},
    };
    // Three modes with four rows make twelve rounds, each with a document built anew.
    for (const SortMode mode : {SortMode::byOrganisation, SortMode::onAttribute, SortMode::asRetrieved}) {
        for (int row = 0; row < static_cast<int>(people.size()); ++row) {
            const QString what = QStringLiteral("mode %1, row %2").arg(int(mode)).arg(row);
            // The round before left three entries behind, which have to go before the four are
            // inserted again.
            shell.doc.ClearDocument();
            shell.doc.ApplySort(mode, "surname,sn", "surname,sn");
            for (std::size_t k = 0; k < people.size(); ++k) {
                auto entry = viewtest::MakeEntry(people[k].first, {{"objectClass", {"top", "person"}},
                                                                   {"sn", {people[k].second}}});
                entry->m_bCommonName = 1;
                // Anna gets 2000, Bo 1999, Cid 1998 and Dan 1997, so ordering by time puts Dan
                // first, just as ordering by surname does with Alm.
                entry->m_time = 2000 - static_cast<int>(k);
                shell.doc.InsertEntry(std::move(entry), true, false);
            }
            // Row 0 shows entry 3, which is Dan, while entry 0 is Anna. With four people no row
            // shows the entry of its own index, so a delete that took the row for an index would
            // remove the wrong one in every round. An odd number would leave a middle row where
            // the two agree.
            QVERIFY2(shell.doc.m_order == (std::vector<std::int16_t>{3, 2, 1, 0}), qPrintable(what));
            shell.doc.SelectRow(row);
            f.UpdateCommandUI();
            // The name is noted before the command, because the entry object is gone from the
            // document afterwards.
            const std::string deleted = shell.doc.GetSelectedEntry()->m_dn.Format(1);
            responder.TakeRequests();
            answerer.Expect(CModalAnswerer::PressOk());
            Run(f, kDelete);
            QVERIFY2(HasMessage(shell.doc, "Delete OK."), qPrintable(what + Messages(shell.doc)));
            const std::vector<CScriptedResponder::SRequest> deletes = responder.Requests(CScriptedResponder::Delete);
            QCOMPARE(deletes.size(), std::size_t(1));
            // The request must name the selected entry. Together with the loop below this ties
            // what the server was asked to delete to what left the document.
            QCOMPARE(deletes.front().strDN, deleted);

            QCOMPARE(int(shell.doc.m_nEntries), int(people.size()) - 1);
            for (const auto& [dn, surname] : people) {
                CDN name;
                QVERIFY(name.Parse(dn));
                // FindEntry gives a negative number for a name that is not there. The two sides
                // agree only if the deleted person is missing and the other three are still
                // present.
                QVERIFY2((shell.doc.FindEntry(name) < 0) == (dn == deleted),
                         qPrintable(what + QStringLiteral(": ") + QString::fromStdString(dn)));
            }
        }
    }
    QVERIFY(answerer.Unexpected().isEmpty());
}

// Builds the main function that runs the private slots. The moc file is included after it because
// the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestEditing)
#include "TestEditing.moc"
