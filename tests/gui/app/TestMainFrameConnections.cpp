/*
 * Tests of the main window with two named connections, Work and Home, each on a directory server
 * of its own. A test writes the ini file first and then builds the CShell, whose window starts on
 * the connection the file names as current. It then works the Connection menu, the dialogs or
 * SwitchConnection, and compares the window, the message log, the ini file and the servers' logs.
 * A command that opens a modal dialog returns once the dialog has closed, so the answer to it is
 * queued with the CModalAnswerer beforehand.
 */
#include "app/CElidedLabel.h"
#include "app/CMainFrame.h"
#include "app/CommandIds.h"
#include "dialogs/CBindAsDlg.h"
#include "dialogs/CConnectionsDlg.h"
#include "dialogs/CSearchDlg.h"
#include "dialogs/CServerDlg.h"
#include "doc/CQuorDoc.h"
#include "gui/app/CMainFrameFixture.h"
#include "gui/support/CModalAnswerer.h"
#include "gui/support/DirectoryTestSupport.h"
#include "gui/support/ShellTestSupport.h"
#include "support/CSampleDirectory.h"
#include "session/CConnectionList.h"
#include "support/CScopedCharset.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QtTest>

using namespace CommandIds;

namespace {

// The second directory, Home's: a sample of its own, so that a test may pause it.
CSampleDirectory& HomeServer()
{
    // Built on the first call and kept until the program ends, so the tests that use it share one
    // server, one port and one growing log. A test that reads the log therefore sets a mark first,
    // and one that pauses the server resumes it before it ends.
    static CSampleDirectory dir;
    return dir;
}

QString ServerOf(const CSampleDirectory& dir)
{
    // The same text serves as the server key in the ini file and as the address in the log's
    // "Connection: Home (...)" line, so both can be compared with it directly.
    return QStringLiteral("127.0.0.1:%1").arg(dir.Port());
}

// The submenu's items as the user sees it open: the names, a separator (""), the dialog.
QStringList MenuTexts(CMainFrame& f)
{
    // The menu is not popped up in these tests, so the signal is raised by hand. What the window
    // does to the items on opening has then been done before they are read.
    emit f.GetConnectionMenu()->aboutToShow();
    QStringList texts;
    for (const QAction* action : f.GetConnectionMenu()->actions())
        texts << action->text();
    return texts;
}

// Goes through MenuTexts first, so the item found reflects the window's present state. The text
// must match in full, mnemonic included: "&2 Home", not "Home". The result is null when no item
// has the text. The tests look an item up again after each switch instead of keeping the pointer.
QAction* MenuItem(CMainFrame& f, const QString& text)
{
    MenuTexts(f);
    for (QAction* action : f.GetConnectionMenu()->actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

// The names come in row order, so a comparison with the result checks the order of the connections
// as well as their names.
QStringList ListTexts(const CConnectionsDlg& d)
{
    QStringList texts;
    for (int row = 0; row < d.ListBox()->count(); ++row)
        texts << d.ListBox()->item(row)->text();
    return texts;
}

void Select(CConnectionsDlg& d, const QString& name)
{
    // An exact match keeps "Lab" from finding "Lab 2". The count must be one, so a missing name
    // and a doubled one both fail here, before first() is called. A failed QCOMPARE leaves this
    // helper alone; the calling test runs on.
    const QList<QListWidgetItem*> items = d.ListBox()->findItems(name, Qt::MatchExactly);
    QCOMPARE(items.size(), 1);
    d.ListBox()->setCurrentItem(items.first());
}

bool HasRowContaining(const CQuorDoc& doc, const std::string& text)
{
    for (int row = 0; row < doc.m_nEntries; ++row)
        if (doc.GetRowText(row).find(text) != std::string::npos)
            return true;
    return false;
}

}  // namespace

// QtTest runs each private slot as a test. Each writes its own ini file and builds its own shell,
// so none depends on what another left in the window.
class TestMainFrameConnections : public CMainFrameFixture {
    Q_OBJECT
private slots:
    void menuListsTheConnectionsWithTheCurrentChecked();
    void switchClosesTheKeptConnectionAndFindGoesToTheNewServer();
    void switchDropsTheBindIdentityAndConvertsTheDocument();
    void everyConnectionKeyTheWindowWritesReachesTheConnectionsSection();
    void dialogButtonsChangeTheListAndTheFile();
    void dialogChangesToTheCurrentConnectionReachTheWindow();

private:
    // Work, current, on the shared sample directory; Home (or the name
    // given) on HomeServer(), with its extra lines.
    void WriteTwoConnections(const QString& homeExtra = QString(), const QString& homeName = QStringLiteral("Home"));
};

// Writes Work's settings twice, in [Configuration] and in [Connection Work], because the window
// keeps the current connection's values in both. The extra lines go last in the text and so land
// in Home's section; each has to end with a line break.
void TestMainFrameConnections::WriteTwoConnections(const QString& homeExtra, const QString& homeName)
{
    // The first use of HomeServer() starts it, and its port is needed for the text below. A
    // failure shows the server's own error text.
    QVERIFY2(HomeServer().IsRunning(), HomeServer().ErrorText().c_str());
    const QString work = ServerOf(CSampleDirectory::Shared());
    // One arg() call with four texts fills the markers in a single pass, so a percent sign in an
    // extra line or a name is not taken for another marker. %1 and %4 are each used twice.
    WriteIni(QStringLiteral("[Configuration]\nserver=%1\nkeepConnection=1\n"
                            "[Connections]\ncurrent=Work\nconnection1=Work\nconnection2=%4\n"
                            "[Connection Work]\nserver=%1\nkeepConnection=1\n"
                            "[Connection %4]\nserver=%2\nkeepConnection=1\n%3")
                 .arg(work, ServerOf(HomeServer()), homeExtra, homeName));
}

void TestMainFrameConnections::menuListsTheConnectionsWithTheCurrentChecked()
{
    WriteTwoConnections();
    CShell shell;
    CMainFrame& f = shell.frame;
    QCOMPARE(MenuTexts(f), (QStringList{QStringLiteral("&1 Work"), QStringLiteral("&2 Home"), QString(),
                                        QStringLiteral("&Connections...")}));
    QVERIFY(MenuItem(f, QStringLiteral("&1 Work"))->isChecked());
    QVERIFY(!MenuItem(f, QStringLiteral("&2 Home"))->isChecked());

    MenuItem(f, QStringLiteral("&2 Home"))->trigger();
    // Looking the item up again reopens the menu, so the check mark tested is the one after the
    // switch.
    QVERIFY(MenuItem(f, QStringLiteral("&2 Home"))->isChecked());
    QVERIFY(!MenuItem(f, QStringLiteral("&1 Work"))->isChecked());

    // While a Find waits for the directory, neither a switch nor the dialog starts.
    QVERIFY(HomeServer().Pause());
    // Shows that the timer below ran. Without it the test would also pass if Find returned before
    // the checks were made.
    bool bChecked = false;
    // Find does not return while the server is paused, so the checks are scheduled before it
    // starts and run from the event loop of its wait. The half second gives the command time to
    // get there.
    QTimer::singleShot(500, &f, [&] {
        bChecked = true;
        QVERIFY(!f.GetConnectionMenu()->menuAction()->isEnabled());
        QVERIFY(!f.GetAction(kConnections)->isEnabled());
        QVERIFY(!f.SwitchConnection("Work"));
        // Cancel ends the wait and lets the Find below return.
        Click(f, kCancel);
    });
    Find(shell, QStringLiteral("tekra,vsk,se"));
    // The server is shared with the tests that follow, so it must not stay paused.
    QVERIFY(HomeServer().Resume());
    QVERIFY(bChecked);
    // The refused switch to Work has left Home current.
    QCOMPARE(f.m_strConnection, std::string("Home"));
    QVERIFY(f.GetConnectionMenu()->menuAction()->isEnabled());
    QVERIFY(f.GetAction(kConnections)->isEnabled());
}

void TestMainFrameConnections::switchClosesTheKeptConnectionAndFindGoesToTheNewServer()
{
    WriteTwoConnections(QStringLiteral("initUFN=ekonomi,vsk,se\n"));
    CSampleDirectory& work = CSampleDirectory::Shared();
    CShell shell;
    CMainFrame& f = shell.frame;
    auto* identity = f.findChild<CElidedLabel*>(QStringLiteral("bindIdentity"));
    // windowTitle() returns the title with Qt's placeholder for the modified mark still in it, so
    // "[*]" belongs to the expected text whether or not the document is modified.
    QCOMPARE(f.windowTitle(), QStringLiteral("Untitled[*] - Quor - Work"));
    QCOMPARE(identity->text(), QStringLiteral("User: anonymous on Work"));
    Find(shell, QStringLiteral("keldorn,tekra,vsk,se"));
    QVERIFY2(HasMessage(shell.doc, "Added."), qPrintable(Messages(shell.doc)));
    // The ini file has keepConnection=1 for Work, so the connection outlives the Find. The switch
    // needs an open connection here to have one to close.
    QVERIFY(f.GetSession().IsConnected());

    // Both marks are set after the Find on Work and before the switch. What the logs show from
    // here on was caused by the switch or by the next Find.
    work.MarkLog();
    HomeServer().MarkLog();
    MenuItem(f, QStringLiteral("&2 Home"))->trigger();
    QVERIFY(!f.GetSession().IsConnected());
    // The window's side is closed at once, but the server notes the UNBIND in its own time, so its
    // log is polled for up to five seconds.
    QTRY_VERIFY2_WITH_TIMEOUT(work.LogSinceMark().find(" UNBIND") != std::string::npos,
                              work.LogSinceMark().c_str(), 5000);
    // The comparison is with the whole log: the switch has cleared the lines of the earlier Find,
    // and its own line stands alone.
    QCOMPARE(Messages(shell.doc), QStringLiteral("Connection: Home (%1)").arg(ServerOf(HomeServer())));
    QCOMPARE(f.windowTitle(), QStringLiteral("Untitled[*] - Quor - Home"));
    QCOMPARE(identity->text(), QStringLiteral("User: anonymous on Home"));
    QCOMPARE(Ini("Connections", "current"), std::string("Home"));
    // The switch also copies Home's settings into [Configuration].
    QCOMPARE(Ini("Configuration", "server"), ServerOf(HomeServer()).toStdString());

    // The UFN box holds Home's initial UFN, and the next Find asks Home's
    // server for it, and Work's nothing.
    QCOMPARE(f.GetUFNBox()->text(), QStringLiteral("ekonomi,vsk,se"));
    Click(f, kFind);
    QVERIFY2(HasMessage(shell.doc, "Added."), qPrintable(Messages(shell.doc)));
    QVERIFY(!HomeServer().ReceivedSearches().empty());
    // Work answered a Find earlier in this test. The list is empty because it counts from the
    // mark.
    QVERIFY(work.ReceivedSearches().empty());
    // The document stays as it was: it knows nothing of connections.
    QCOMPARE(int(shell.doc.m_nEntries), 2);
}

void TestMainFrameConnections::switchDropsTheBindIdentityAndConvertsTheDocument()
{
    // The character set is one setting for the whole program, not one for each window or document.
    // The test starts in UTF-8 so that the switch to Home's T.61 is a real change.
    const CScopedCharset charset(CCharset::utf8);
    const std::string homeUser = "cn=Ann Keldorn,ou=Tekra,o=VSK,c=SE";
    // The name is UTF-8 in the file, whatever the set of its connection's texts.
    const QString home = QStringLiteral("Hemma i V\u00e4xj\u00f6");
    WriteTwoConnections(QStringLiteral("charset=T.61\nuser=%1\n").arg(QString::fromStdString(homeUser)), home);
    CShell shell;
    CMainFrame& f = shell.frame;
    CModalAnswerer answerer;
    Find(shell, QStringLiteral("G\u00f6ran \u00d6berg,ekonomi,vsk,se"));
    // The literal is in two pieces because b and e are hexadecimal digits: written as one, the
    // escape \x96 would run on into "berg".
    QVERIFY2(HasRowContaining(shell.doc, "\xc3\x96" "berg"), qPrintable(Messages(shell.doc)));

    // A refused password of Work's server stays with Work.
    BindAs(shell, answerer, CSampleDirectory::Shared().BindDN(), "not the password");
    QVERIFY2(HasMessage(shell.doc, "Bind failed."), qPrintable(Messages(shell.doc)));
    // The password is still held after the refusal, so finding it empty after the switch shows
    // that the switch dropped it.
    QVERIFY(!f.m_strPassword.empty());

    MenuItem(f, QStringLiteral("&2 ") + home)->trigger();
    QCOMPARE(f.m_strConnection, home.toStdString());
    QCOMPARE(Ini("Connections", "current"), home.toStdString());
    QCOMPARE(CCharset::GetMode(), CCharset::t61);
    // The row found in UTF-8 above is the same one, now with one byte for its first letter: the
    // entries in the document are converted, not fetched again.
    QVERIFY(HasRowContaining(shell.doc, "\xd6" "berg"));
    // The log's text is Windows-1252 now.
    QVERIFY2(HasMessage(shell.doc, "Connection: Hemma i V\xe4xj\xf6 (" + ServerOf(HomeServer()).toStdString() + ")"),
             qPrintable(Messages(shell.doc)));
    QCOMPARE(f.windowTitle(), QStringLiteral("Untitled[*] - Quor - ") + home);
    QVERIFY(f.m_strBindUser.empty());
    QVERIFY(f.m_strPassword.empty());
    QCOMPARE(int(f.m_bBoundAsUser), 0);
    // The user key of Home's section becomes the default user that Bind As offers. It is not taken
    // as a bound user, so the window still shows anonymous.
    QCOMPARE(f.m_strDefaultUser, homeUser);
    QCOMPARE(f.findChild<CElidedLabel*>(QStringLiteral("bindIdentity"))->text(),
             QStringLiteral("User: anonymous on ") + home);

    // Bind As offers the connection's own user first.
    answerer.Expect(CModalAnswerer::OnDialog<CBindAsDlg>([&](CBindAsDlg& d) {
        QCOMPARE(d.UserBox()->itemText(0), QString::fromStdString(homeUser));
        QCOMPARE(d.UserBox()->currentText(), QString::fromStdString(homeUser));
        d.reject();
    }));
    Run(f, kBindAs);
    // Nothing pending means the dialog did open. Otherwise the comparisons inside the answer would
    // never have been made.
    QCOMPARE(answerer.Pending(), 0);
    QVERIFY(answerer.Unexpected().isEmpty());

    // Back on Work: its own set again, the name found in the file in T.61 mode.
    QVERIFY(f.SwitchConnection("work"));
    // The lower-case "work" was accepted for the connection Work: names are matched without regard
    // to case.
    QCOMPARE(CCharset::GetMode(), CCharset::utf8);
    QVERIFY(HasRowContaining(shell.doc, "\xc3\x96" "berg"));
    // Going back to Work has not written Work's character set into Home's section.
    QCOMPARE(Ini(("Connection " + home.toStdString()).c_str(), "charset"), std::string("T.61"));
}

// Runs Configure Search, Bind As and Configure Server one after the other and then checks that
// what they saved stands both in [Configuration] and in [Connection Work].
void TestMainFrameConnections::everyConnectionKeyTheWindowWritesReachesTheConnectionsSection()
{
    const CScopedCharset charset(CCharset::utf8);
    WriteTwoConnections();
    CProfile profile(IniPath().toStdString());
    // Both sections start with an initial UFN other than the NONE chosen below, so finding NONE in
    // both at the end shows that each was written.
    QVERIFY(profile.WriteProfileString("Configuration", "initUFN", "work,se"));
    QVERIFY(profile.WriteProfileString("Connection Work", "initUFN", "work,se"));
    CShell shell;
    CMainFrame& f = shell.frame;
    CModalAnswerer answerer;
    answerer.Expect(CModalAnswerer::OnDialog<CSearchDlg>([](CSearchDlg& d) {
        d.SizeLimitBox()->setText(QStringLiteral("25"));
        d.TimeLimitBox()->setText(QStringLiteral("9"));
        d.ApproxBox()->setChecked(false);
        // The entry is chosen by its index, so the test first makes sure that index 1 is NONE.
        QCOMPARE(d.InitUFNList()->itemText(1), QStringLiteral("NONE"));
        d.InitUFNList()->setCurrentIndex(1);
        d.accept();
    }));
    Run(f, kConfigSearch);
    // Bind As, with the name kept as the one offered first.
    answerer.Expect(CModalAnswerer::OnDialog<CBindAsDlg>([](CBindAsDlg& d) {
        d.UserBox()->setEditText(QStringLiteral("cn=\u00c5sa Berg,o=VSK,c=SE"));
        d.PasswordBox()->setText(QStringLiteral("not the password"));
        d.SaveAsDefaultBox()->setChecked(true);
        d.accept();
    }));
    Run(f, kBindAs);
    // Another set converts the stored texts too.
    answerer.Expect(CModalAnswerer::OnDialog<CServerDlg>([](CServerDlg& d) {
        d.ServerBox()->setText(QStringLiteral("work2.example.org"));
        d.PortBox()->setText(QStringLiteral("1389"));
        // This dialog comes last on purpose: the user name saved by Bind As in UTF-8 mode has to
        // be converted by the change. The table below expects its first letter as the single byte
        // c5.
        d.CharsetBox()->setCurrentIndex(d.CharsetBox()->findText(QStringLiteral("T.61")));
        d.accept();
    }));
    Run(f, kConfigServer);
    QCOMPARE(answerer.Pending(), 0);
    QVERIFY2(answerer.Unexpected().isEmpty(), qPrintable(answerer.Unexpected().join(QLatin1Char('\n'))));

    const struct {
        const char* key;
        std::string value;
    } written[] = {
        {"server", "work2.example.org"}, {"port", "1389"}, {"charset", "T.61"}, {"sizeLimit", "25"},
        {"timeLimit", "9"}, {"initUFN", "NONE"}, {"user", "cn=\xc5sa Berg,o=VSK,c=SE"},
    };
    for (const auto& c : written) {
        QVERIFY2(Ini("Configuration", c.key) == c.value, c.key);
        QCOMPARE(Ini("Connection Work", c.key), c.value);
    }
    // Covers the connection keys beyond the table. A key that is in neither section passes too, as
    // both sides then read "<absent>".
    for (const char* key : CConnectionList::Keys())
        QCOMPARE(Ini("Connection Work", key), Ini("Configuration", key));
    // A key of every connection stays in Configuration alone; Home is as it was.
    QCOMPARE(Ini("Configuration", "useApprox"), std::string("0"));
    // Ini gives "<absent>" for a key that is not in the file, which keeps it apart from a key with
    // an empty value.
    QCOMPARE(Ini("Connection Work", "useApprox"), std::string("<absent>"));
    QCOMPARE(Ini("Connection Home", "server"), ServerOf(HomeServer()).toStdString());
    QCOMPARE(Ini("Connection Home", "charset"), std::string("<absent>"));
}

void TestMainFrameConnections::dialogButtonsChangeTheListAndTheFile()
{
    WriteTwoConnections();
    CShell shell;
    CMainFrame& f = shell.frame;
    CModalAnswerer answerer;
    const std::string homeServer = ServerOf(HomeServer()).toStdString();
    // This answer runs while the Connections dialog is open. The buttons pressed in it open
    // further modal windows, so their answers are queued from inside, each just before its click.
    answerer.Expect(CModalAnswerer::OnDialog<CConnectionsDlg>([&](CConnectionsDlg& d) {
        QCOMPARE(ListTexts(d), (QStringList{QStringLiteral("Work"), QStringLiteral("Home")}));
        // Bold marks the window's current connection, not the selected row.
        QVERIFY(d.ListBox()->item(0)->font().bold());
        QVERIFY(!d.ListBox()->item(1)->font().bold());

        // The blanks around the name are dropped: the list and the ini section both get "Lab".
        d.NameBox()->setText(QStringLiteral(" Lab "));
        d.AddButton()->click();
        QCOMPARE(ListTexts(d), (QStringList{QStringLiteral("Work"), QStringLiteral("Home"), QStringLiteral("Lab")}));
        QCOMPARE(d.ListBox()->currentItem()->text(), QStringLiteral("Lab"));
        // The section is in the file while the dialog is still open, so Add saves at once and does
        // not wait for Close.
        QCOMPARE(Ini("Connection Lab", "port"), std::string("0"));

        // A name that is taken is refused, with the reason.
        answerer.Expect(CModalAnswerer::PressOk());
        // "HOME" differs from "Home" in case alone and counts as taken. The message quotes the
        // name as the list has it.
        d.NameBox()->setText(QStringLiteral("HOME"));
        d.AddButton()->click();
        QCOMPARE(answerer.Texts().last(), QStringLiteral("There is a connection named \"Home\" already."));
        QCOMPARE(d.ListBox()->count(), 3);

        Select(d, QStringLiteral("Home"));
        QCOMPARE(d.NameBox()->text(), QStringLiteral("Home"));
        d.NameBox()->setText(QStringLiteral("Cottage"));
        // Copy takes the settings of the selected row, Home, and the new name from the box. That
        // is why Cottage has Home's server.
        d.CopyButton()->click();
        QCOMPARE(Ini("Connection Cottage", "server"), homeServer);

        Select(d, QStringLiteral("Lab"));
        d.NameBox()->setText(QStringLiteral("Lab 2"));
        d.RenameButton()->click();
        // The renamed connection keeps its third place, and the copy made before it stands last.
        QCOMPARE(ListTexts(d), (QStringList{QStringLiteral("Work"), QStringLiteral("Home"), QStringLiteral("Lab 2"),
                                            QStringLiteral("Cottage")}));
        // Renaming moves the settings: the old section is gone and the new one has its port.
        QCOMPARE(Ini("Connection Lab", "port"), std::string("<absent>"));
        QCOMPARE(Ini("Connection Lab 2", "port"), std::string("0"));

        // Delete asks first; Cancel keeps the connection.
        Select(d, QStringLiteral("Cottage"));
        answerer.Expect(CModalAnswerer::PressCancel());
        d.DeleteButton()->click();
        QCOMPARE(d.ListBox()->count(), 4);
        answerer.Expect(CModalAnswerer::PressOk());
        d.DeleteButton()->click();
        QCOMPARE(answerer.Texts().last(), QStringLiteral("Delete the connection Cottage?"));
        QCOMPARE(ListTexts(d), (QStringList{QStringLiteral("Work"), QStringLiteral("Home"), QStringLiteral("Lab 2")}));
        QCOMPARE(Ini("Connection Cottage", "server"), std::string("<absent>"));

        // Edit shows Configure Server's fields for the connection selected.
        Select(d, QStringLiteral("Home"));
        answerer.Expect(CModalAnswerer::OnDialog<CServerDlg>([&](CServerDlg& s) {
            QCOMPARE(s.windowTitle(), QStringLiteral("Connection Home"));
            QCOMPARE(s.ServerBox()->text().toStdString(), homeServer);
            QVERIFY(s.KeepConnectionBox()->isChecked());
            s.ServerBox()->setText(QStringLiteral("home.example.org"));
            s.PortBox()->setText(QStringLiteral("1389"));
            s.accept();
        }));
        // The click returns when the inner dialog has been accepted, and then Close can end the
        // outer one.
        d.EditButton()->click();
        d.CloseButton()->click();
    }));
    Run(f, kConnections);
    QCOMPARE(answerer.Pending(), 0);
    QVERIFY2(answerer.Unexpected().isEmpty(), qPrintable(answerer.Unexpected().join(QLatin1Char('\n'))));
    QCOMPARE(Ini("Connection Home", "server"), std::string("home.example.org"));
    QCOMPARE(Ini("Connection Home", "port"), std::string("1389"));
    // Home is not the window's: Configuration and the window stay Work's.
    QCOMPARE(Ini("Configuration", "server"), ServerOf(CSampleDirectory::Shared()).toStdString());
    QCOMPARE(f.m_strServer, Ini("Configuration", "server"));
    QCOMPARE(MenuTexts(f), (QStringList{QStringLiteral("&1 Work"), QStringLiteral("&2 Home"),
                                        QStringLiteral("&3 Lab 2"), QString(), QStringLiteral("&Connections...")}));
}

void TestMainFrameConnections::dialogChangesToTheCurrentConnectionReachTheWindow()
{
    WriteTwoConnections();
    CSampleDirectory& work = CSampleDirectory::Shared();
    CShell shell;
    CMainFrame& f = shell.frame;
    CModalAnswerer answerer;
    // Queued here, but run by the Connections command further down, after the Find has opened a
    // connection to Work.
    answerer.Expect(CModalAnswerer::OnDialog<CConnectionsDlg>([&](CConnectionsDlg& d) {
        // Renamed, the window's connection keeps being the window's.
        Select(d, QStringLiteral("Work"));
        d.NameBox()->setText(QStringLiteral("Office"));
        d.RenameButton()->click();
        // Checked while the dialog is still open: the window follows the rename at once.
        QCOMPARE(f.m_strConnection, std::string("Office"));
        QCOMPARE(f.windowTitle(), QStringLiteral("Untitled[*] - Quor - Office"));
        QVERIFY(d.ListBox()->item(0)->font().bold());

        // Edited: the window takes the server's settings at once.
        answerer.Expect(CModalAnswerer::OnDialog<CServerDlg>([&](CServerDlg& s) {
            s.KeepConnectionBox()->setChecked(false);
            s.accept();
        }));
        d.EditButton()->click();
        QCOMPARE(int(f.m_bKeepConnection), 0);
        QCOMPARE(Ini("Configuration", "keepConnection"), std::string("0"));

        // Deleted: the window switches to the first connection left.
        answerer.Expect(CModalAnswerer::PressOk());
        // The connection deleted is the window's own, so the window has to move to another. Home
        // is the one left, and it turns bold in the list.
        d.DeleteButton()->click();
        QCOMPARE(ListTexts(d), QStringList{QStringLiteral("Home")});
        QVERIFY(d.ListBox()->item(0)->font().bold());
        // One connection is left, and it stays.
        QVERIFY(!d.DeleteButton()->isEnabled());
        d.CloseButton()->click();
    }));
    Find(shell, QStringLiteral("keldorn,tekra,vsk,se"));
    QVERIFY(f.GetSession().IsConnected());
    // Set once the connection is open, so an UNBIND after the mark comes from the changes made in
    // the dialog.
    work.MarkLog();
    Run(f, kConnections);
    QCOMPARE(answerer.Pending(), 0);
    QVERIFY2(answerer.Unexpected().isEmpty(), qPrintable(answerer.Unexpected().join(QLatin1Char('\n'))));
    QCOMPARE(f.m_strConnection, std::string("Home"));
    QCOMPARE(f.m_strServer, ServerOf(HomeServer()).toStdString());
    QCOMPARE(f.windowTitle(), QStringLiteral("Untitled[*] - Quor - Home"));
    QVERIFY(HasMessage(shell.doc, "Connection: Home (" + ServerOf(HomeServer()).toStdString() + ")"));
    QTRY_VERIFY2_WITH_TIMEOUT(work.LogSinceMark().find(" UNBIND") != std::string::npos,
                              work.LogSinceMark().c_str(), 5000);
    QCOMPARE(Ini("Configuration", "server"), ServerOf(HomeServer()).toStdString());
    QCOMPARE(Ini("Connection Office", "server"), std::string("<absent>"));
}

// Supplies main() for this test program. The include below it brings in the code moc generates,
// which is needed because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(TestMainFrameConnections)
#include "TestMainFrameConnections.moc"
