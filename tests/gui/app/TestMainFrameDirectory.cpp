/*
 * Tests of the main window's directory commands, chiefly Find, Browse and Bind As, and of what
 * they leave in the panes, the UFN box, the message log and the ini file. Most tests write the
 * server's settings, build a CShell, run commands and then compare. Real answers come from a
 * sample directory; a scripted responder is used where a test must choose the answers or read the
 * requests. A command waits for the directory inside an event loop, so timers and dialog answers
 * that act during the wait are set up before it starts.
 */
#include "app/CMainFrame.h"
#include "app/CommandIds.h"
#include "dialogs/CBindAsDlg.h"
#include "dialogs/CMatchesDlg.h"
#include "doc/CQuorDoc.h"
#include "gui/app/CMainFrameFixture.h"
#include "gui/support/CModalAnswerer.h"
#include "gui/support/ShellTestSupport.h"
#include "gui/support/ViewTestSupport.h"
#include "panes/CEntryView.h"
#include "panes/CListView.h"
#include "panes/CMessageView.h"
#include "panes/CSplitter.h"
#include "support/CSampleDirectory.h"
#include "support/CScriptedResponder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QtTest>

#include <algorithm>

using namespace CommandIds;

// Two of the tests need no server at all: they insert entries into the document by hand. A test
// that pauses its server starts one of its own, so that the shared one keeps answering.
class TestMainFrameDirectory : public CMainFrameFixture {
    Q_OBJECT
private slots:
    void findShowsTheEntryInEveryPane();
    void findOffersMultipleMatches();
    void namesInAnyScriptShowInEveryPane();
    void escapedNameIsShownAsWrittenAndFoundAgain();
    void findAndBrowseCheckTheirInput_data();
    void findAndBrowseCheckTheirInput();
    void browseTwiceAfterFindGoesDown();
    void closingDuringAWaitCancelsThenCloses();
    void bindAsAnonymousNamedAndFailed();
    void afterARefusedBindAsTheLogNamesTheNameStillSent();
    void bindAsWarnsOfAnUnencryptedPasswordForTheConfiguredServer();
    void findOverLdapsWithTheConfiguredCAFile();
    void clearDocumentAndDeleteEntryAsk();
    void theLastOfThousandsOfEntriesIsShownInThePanes();
    void limitsReachTheServerAndEachCommandClosesTheConnection();
    void bindAsListsTheBoundUserOnceAndPreselects();
    void busyIndicationWhileARequestRunsLeavesCancelFree();
};

void TestMainFrameDirectory::findShowsTheEntryInEveryPane()
{
    UseSampleServer();
    CShell shell;
    CModalAnswerer answerer;
    // The name is typed with a comma and blanks after it, to show that they are stripped before
    // the search.
    Find(shell, QStringLiteral("keldorn,tekra,vsk,se , "));

    QCOMPARE(int(shell.doc.m_nEntries), 1);
    QCOMPARE(shell.doc.GetRowText(0), std::string("Erik Keldorn, Tekra, VSK, SE"));
    // The trailing comma and blank are not part of the name searched.
    QVERIFY2(HasMessage(shell.doc, "Searching for: keldorn,tekra,vsk,se"), qPrintable(Messages(shell.doc)));
    QVERIFY2(HasMessage(shell.doc, "Added."), qPrintable(Messages(shell.doc)));
    // The box now holds the found entry's full name in place of the text typed. Browse relies on
    // this: while the box is unchanged, it goes by the entry's exact name.
    QCOMPARE(shell.frame.GetUFNBox()->text(), QStringLiteral("Erik Keldorn, Tekra, VSK, SE"));
    QCOMPARE(shell.frame.focusWidget(), shell.frame.GetUFNBox());
    QCOMPARE(int(shell.frame.m_bBusy), 0);
    QVERIFY(shell.doc.IsModified());

    // The entry pane draws the selected entry's values.
    CEntryView* entryView = shell.frame.GetEntryView();
    QVERIFY(entryView);
    // Grabbing the viewport makes the pane paint now instead of at a later turn of the event loop,
    // so there is something drawn to look for.
    entryView->viewport()->grab();
    QVERIFY(FirstSpotOf(*entryView, "cn"));
    // The second Find of the same entry replaces it.
    Find(shell, QStringLiteral("Erik Keldorn, Tekra, VSK, SE"));
    // The second Find uses the full name the first one put in the box. It reaches the same entry,
    // so the count stays at one.
    QCOMPARE(int(shell.doc.m_nEntries), 1);
    QVERIFY2(HasMessage(shell.doc, "Replaced."), qPrintable(Messages(shell.doc)));
    QVERIFY(answerer.Unexpected().isEmpty());
}

void TestMainFrameDirectory::namesInAnyScriptShowInEveryPane()
{
    UseSampleServer();
    CShell shell;
    CModalAnswerer answerer;
    // The names below are Cyrillic and Japanese, which a single-byte Western set could not hold,
    // so the test depends on UTF-8 being the mode at the start.
    QCOMPARE(int(CCharset::GetMode()), int(CCharset::utf8));
    Find(shell, QStringLiteral("петрова,international,vsk,se"));
    Find(shell, QStringLiteral("山田,international,vsk,se"));
    QCOMPARE(int(shell.doc.m_nEntries), 2);

    const QString yamada = QStringLiteral("山田太郎, International, VSK, SE");
    // The box follows the latest Find: the search was for two characters of the name, and the box
    // has the whole of it.
    QCOMPARE(shell.frame.GetUFNBox()->text(), yamada);
    // The toolkit draws a row in runs of one script each.
    const QString rows = viewtest::DrawnTexts(shell.frame.GetListView()->viewport()).join(QString());
    QVERIFY2(rows.contains(QStringLiteral("Анна Петрова, International, VSK, SE")), qPrintable(rows));
    QVERIFY2(rows.contains(yamada), qPrintable(rows));
    const QString entry = viewtest::DrawnTexts(shell.frame.GetEntryView()->viewport()).join(QString());
    QVERIFY2(entry.contains(QStringLiteral("山田太郎")), qPrintable(entry));
    const QString log = viewtest::DrawnTexts(shell.frame.GetMessageView()->viewport()).join(QString());
    QVERIFY2(log.contains(QStringLiteral("Searching for: 山田,international,vsk,se")), qPrintable(log));
    QVERIFY(answerer.Unexpected().isEmpty());
}

// A pattern that fits several entries brings up a choice. The test accepts one of them, then
// repeats the search and cancels.
void TestMainFrameDirectory::findOffersMultipleMatches()
{
    UseSampleServer();
    CShell shell;
    CModalAnswerer answerer;
    QStringList offered;
    answerer.Expect(CModalAnswerer::OnDialog<CMatchesDlg>([&offered](CMatchesDlg& d) {
        for (int i = 0; i < d.MatchList()->count(); ++i)
            offered << d.MatchList()->item(i)->text();
        QVERIFY(d.TextLabel()->text().startsWith(QStringLiteral("Searing for: berg*")));
        // The first row is preselected, so the answer takes the second. An entry that came from
        // the default instead of the choice would then be noticed.
        QCOMPARE(d.MatchList()->currentRow(), 0);
        d.MatchList()->setCurrentRow(1);
        d.accept();
    }));
    Find(shell, QStringLiteral("berg*,tekra,vsk,se"));
    // At least two names are needed for the at(1) below, and a third shows that the list was a
    // real choice.
    QVERIFY(offered.size() > 2);
    QCOMPARE(int(shell.doc.m_nEntries), 1);
    // The choice shows the server's form of the name, the list the document's.
    const auto parts = [](const QString& text) {
        // Splitting at the commas and trimming the parts makes "A,B" and "A, B" equal, so the two
        // forms can be compared by their name parts alone.
        QStringList list = text.split(QLatin1Char(','));
        for (QString& part : list)
            part = part.trimmed();
        return list;
    };
    QCOMPARE(parts(QString::fromStdString(shell.doc.GetRowText(0))), parts(offered.at(1)));

    // Cancel in the choice adds nothing.
    answerer.Expect(CModalAnswerer::CancelDialog());
    Find(shell, QStringLiteral("berg*,tekra,vsk,se"));
    QCOMPARE(int(shell.doc.m_nEntries), 1);
    QVERIFY(HasMessage(shell.doc, "Search aborted."));
    QVERIFY(answerer.Unexpected().isEmpty());
}

// Follows one name with a comma inside a value through the forms it takes: plain in the panes,
// quoted in the UFN box, tab-separated in the text file, escaped as \2C in the log, and quoted
// with types in Bind As.
void TestMainFrameDirectory::escapedNameIsShownAsWrittenAndFoundAgain()
{
    // The server names the person cn=Smith\2C John,ou=Sales,o=Acme,c=GB.
    UseSampleServer();
    CShell shell;
    CMainFrame& f = shell.frame;
    CModalAnswerer answerer;
    Find(shell, QStringLiteral("smith*,sales,acme,gb"));
    QCOMPARE(int(shell.doc.m_nEntries), 1);
    const QString shown = QStringLiteral("Smith, John, Sales, Acme, GB");
    // The whole row must be one drawn text, comma included, since contains() on a list compares
    // entire elements.
    QVERIFY2(viewtest::DrawnTexts(f.GetListView()->viewport()).contains(shown), qPrintable(Messages(shell.doc)));
    // value(0) gives an empty string when nothing was drawn, so an empty pane fails the comparison
    // and does not stop the program.
    QCOMPARE(viewtest::DrawnTexts(f.GetEntryView()->viewport()).value(0), shown);
    // In the UFN box the comma stays inside its value.
    const QString typed = QStringLiteral("\"Smith, John\", Sales, Acme, GB");
    QCOMPARE(f.GetUFNBox()->text(), typed);

    const QString path = m_dir.filePath(QStringLiteral("escaped.txt"));
    // A file left from before must not be there, or the test could read that one instead of the
    // one written now.
    QFile::remove(path);
    answerer.Expect(CModalAnswerer::ChooseFile(path));
    Run(f, kWriteTextfile);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The parts are separated by tabs, so the comma in the first needs no quotes here. The line
    // ends with carriage return and line feed, and readAll without text mode leaves both in place.
    QCOMPARE(file.readAll(), QByteArray("Smith, John\tSales\tAcme\tGB\r\n"));

    // Find of the box text finds the entry again by its whole name.
    Click(f, kFind);
    // The quotes in the box kept "Smith, John" one value, and so the search arrived at the escaped
    // name. Without them the text would read as five parts, not four.
    QVERIFY2(HasMessage(shell.doc, "Found: cn=Smith\\2C John,ou=Sales,o=Acme,c=GB"), qPrintable(Messages(shell.doc)));
    QVERIFY(HasMessage(shell.doc, "Replaced."));
    QCOMPARE(f.GetUFNBox()->text(), typed);
    // Browse of the unchanged box goes below the entry by its exact name.
    Click(f, kBrowse);
    // The log begins with the browse itself, by the name as the server writes it.
    QCOMPARE(shell.doc.m_messages.front(), std::string("Browsing: cn=Smith\\2C John,ou=Sales,o=Acme,c=GB"));

    // The question is cancelled, so the entry is still in the document for Bind As to offer.
    answerer.Expect(CModalAnswerer::PressCancel());
    Run(f, kDeleteEntry);
    QCOMPARE(answerer.Texts().last(), QStringLiteral("Delete Smith, John, Sales, Acme, GB from the document ?"));
    // Bind As offers the name with types, in the form a bind takes.
    answerer.Expect(CModalAnswerer::OnDialog<CBindAsDlg>([](CBindAsDlg& d) {
        QCOMPARE(d.UserBox()->itemText(0), QStringLiteral("cn=\"Smith, John\", ou=Sales, o=Acme, c=GB"));
        d.reject();
    }));
    Run(f, kBindAs);
    QCOMPARE(answerer.Pending(), 0);
    QVERIFY(answerer.Unexpected().isEmpty());
}

void TestMainFrameDirectory::findAndBrowseCheckTheirInput_data()
{
    // The names and types of the columns must agree with the QFETCH lines of the test that uses
    // them; QtTest checks this when the test runs.
    QTest::addColumn<bool>("bServer");
    QTest::addColumn<int>("command");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    const QString noName = QStringLiteral("There is no name entered to find.\n\nAn example: keldorn,tekra,vsk,se\n\n"
                                          "You can try Browse with an empty textbox.\n");
    const QString noServer = QStringLiteral("Please enter a server. Menu: Configure/Server.");
    QTest::newRow("find, empty box") << true << kFind << QString() << noName;
    // Commas and blanks are stripped as in any name, and as nothing remains the box counts as
    // empty.
    QTest::newRow("find, commas and blanks") << true << kFind << QStringLiteral(" , ,, ") << noName;
    QTest::newRow("find, no server") << false << kFind << QStringLiteral("vsk,se") << noServer;
    // Browse accepts an empty box, which stands for the root, so a missing server is its one
    // refusal tested here.
    QTest::newRow("browse, no server") << false << kBrowse << QString() << noServer;
}

void TestMainFrameDirectory::findAndBrowseCheckTheirInput()
{
    QFETCH(bool, bServer);
    QFETCH(int, command);
    QFETCH(QString, text);
    QFETCH(QString, message);
    // The rows without a server rely on the settings having none, so the file is left alone for
    // them.
    if (bServer)
        UseSampleServer();
    CShell shell;
    CModalAnswerer answerer;
    answerer.Expect(CModalAnswerer::PressOk());
    shell.frame.GetUFNBox()->setText(text);
    Click(shell.frame, command);
    // Compares the whole list, so exactly one message box came up, with this text.
    QCOMPARE(answerer.Texts(), QStringList{message});
    // No connection was attempted: the log still holds the greeting alone.
    QCOMPARE(int(shell.doc.m_messages.size()), 1);
    QCOMPARE(int(shell.frame.m_bBusy), 0);
    QVERIFY(shell.frame.GetAction(kFind)->isEnabled());
    // After the refusal the user can go on typing at once: the focus is back in the box and Find
    // is enabled.
    QCOMPARE(shell.frame.focusWidget(), shell.frame.GetUFNBox());
}

// Browse has two ways in. With the box unchanged since the last command it uses the exact name of
// the selected entry; with the text altered it resolves the text as a UFN first. The log tells
// them apart: "Browsing:" for the first, "Browse under:" for the second.
void TestMainFrameDirectory::browseTwiceAfterFindGoesDown()
{
    UseSampleServer();
    CShell shell;
    CSampleDirectory& dir = CSampleDirectory::Shared();
    Find(shell, QStringLiteral("vsk,se"));
    QCOMPARE(int(shell.doc.m_nEntries), 1);

    // Unchanged box: below the found entry by its exact name.
    dir.MarkLog();
    Click(shell.frame, kBrowse);
    // More than two rows means the entry found and at least two below it.
    QVERIFY2(shell.doc.m_nEntries > 2, qPrintable(Messages(shell.doc)));
    const std::vector<std::string> bases = dir.ReceivedBases();
    QVERIFY(!bases.empty());
    // The last search is the one for the entries below; its base is compared in lower case because
    // the server may write the name with other capitals.
    QCOMPARE(QString::fromStdString(bases.back()).toLower(), QStringLiteral("o=vsk,c=se"));
    // Browse has selected the first entry below, so the selected row is the starting point of the
    // next Browse.
    const std::string firstChild = shell.doc.GetRowDN(shell.doc.m_nSelected);
    QCOMPARE(shell.frame.GetUFNBox()->text(), QString::fromStdString(firstChild));
    // The focus goes to the list after Browse, while Find puts it in the UFN box.
    QCOMPARE(shell.frame.focusWidget(), static_cast<QWidget*>(shell.frame.GetListView()));

    // Again: below the first child.
    const std::string childDN = shell.doc.GetSelectedEntry()->m_dn.Format(1);
    dir.MarkLog();
    Click(shell.frame, kBrowse);
    // The exact name needs no resolution (the connection was kept open).
    QCOMPARE(shell.doc.m_messages.front(), "Browsing: " + childDN);
    QVERIFY(!HasMessage(shell.doc, "Browse under: " + firstChild));
    const std::vector<std::string> again = dir.ReceivedBases();
    QVERIFY(!again.empty());
    QCOMPARE(QString::fromStdString(again.back()).toLower(), QString::fromStdString(childDN).toLower());

    // One character changed: the text is resolved as a UFN.
    Find(shell, QStringLiteral("vsk,se"));
    // Only the case of one letter differs from "VSK, SE", and that is enough for the text to count
    // as changed.
    shell.frame.GetUFNBox()->setText(QStringLiteral("VSK, Se"));
    Click(shell.frame, kBrowse);
    QVERIFY2(HasMessage(shell.doc, "Browse under: VSK, Se"), qPrintable(Messages(shell.doc)));

    // An empty box lists the entries below the root.
    shell.frame.GetUFNBox()->clear();
    Click(shell.frame, kBrowse);
    QVERIFY(HasMessage(shell.doc, "Browse under: root"));
}

// Closing the window during a request cannot take effect at once, because the command is still
// running. The close cancels the wait, and the window goes away after the command has returned.
void TestMainFrameDirectory::closingDuringAWaitCancelsThenCloses()
{
    // A server of this test's own, as it is paused below.
    CSampleDirectory own;
    QVERIFY2(own.IsRunning(), own.ErrorText().c_str());
    WriteIni(QStringLiteral("[Configuration]\nserver=127.0.0.1\nport=%1\n").arg(own.Port()));
    CShell shell;
    QVERIFY(own.Pause());
    bool bStillOpen = false;
    // Fires while the Find below waits for the paused server. The visibility is read straight
    // after close(), before the command has had a chance to return.
    QTimer::singleShot(1000, &shell.frame, [&] {
        shell.frame.close();
        bStillOpen = shell.frame.isVisible();
    });
    Find(shell, QStringLiteral("keldorn,tekra,vsk,se"));
    QVERIFY(own.Resume());
    // True also shows that the timer fired, since the flag starts as false.
    QVERIFY(bStillOpen);
    QVERIFY(HasMessage(shell.doc, "Aborted."));
    // The window closes once the wait has returned, saving its placement.
    QTRY_VERIFY(!shell.frame.isVisible());
    QVERIFY(Ini("Window size", "Rect") != "<absent>");
}

// Binds with a name, then with a wrong password, then anonymously, and last cancels the dialog.
// Each step starts from the state the one before it left, so their order matters.
void TestMainFrameDirectory::bindAsAnonymousNamedAndFailed()
{
    UseSampleServer();
    const CSampleDirectory& dir = CSampleDirectory::Shared();
    CShell shell;
    CMainFrame& f = shell.frame;
    CModalAnswerer answerer;
    const QString bindDN = QString::fromStdString(dir.BindDN());
    const QString password = QString::fromStdString(dir.Password());

    // Named, saved as default.
    answerer.Expect(CModalAnswerer::OnDialog<CBindAsDlg>([&](CBindAsDlg& d) {
        // No entry has been found and no user is known yet, so there is nothing to offer.
        QCOMPARE(d.UserBox()->count(), 0);
        d.UserBox()->setEditText(bindDN);
        d.PasswordBox()->setText(password);
        d.SaveAsDefaultBox()->setChecked(true);
        d.accept();
    }));
    Run(f, kBindAs);
    QVERIFY2(HasMessage(shell.doc, "Bind OK."), qPrintable(Messages(shell.doc)));
    QVERIFY(HasMessage(shell.doc, "Binding to the server as: " + dir.BindDN()));
    QCOMPARE(int(f.m_bBoundAsUser), 1);
    // Of the two things typed, the name alone is saved. The checks below make sure that the
    // password is neither in the ini file nor in the log.
    QCOMPARE(Ini("Configuration", "user"), dir.BindDN());
    // The saved default is for the next start; the one in memory stays.
    QCOMPARE(f.m_strDefaultUser, std::string());
    QFile ini(IniPath());
    QVERIFY(ini.open(QIODevice::ReadOnly));
    QVERIFY(!ini.readAll().contains(password.toUtf8()));
    QVERIFY(Messages(shell.doc).indexOf(password) < 0);

    // A found entry is offered; the current user comes first, preselected.
    Find(shell, QStringLiteral("keldorn,tekra,vsk,se"));
    answerer.Expect(CModalAnswerer::OnDialog<CBindAsDlg>([&](CBindAsDlg& d) {
        // The bound user and the one entry found give two rows.
        QCOMPARE(d.UserBox()->count(), 2);
        QCOMPARE(d.UserBox()->currentText(), bindDN);
        QCOMPARE(d.UserBox()->itemText(1), QStringLiteral("cn=Erik Keldorn, ou=Tekra, o=VSK, c=SE"));
        // With the name already chosen, the password is what remains to be typed.
        QCOMPARE(d.focusWidget(), d.PasswordBox());
        d.PasswordBox()->setText(QStringLiteral("wrong"));
        d.accept();
    }));
    Run(f, kBindAs);
    QVERIFY2(HasMessage(shell.doc, "Bind failed."), qPrintable(Messages(shell.doc)));
    QCOMPARE(int(f.m_bBoundAsUser), 0);
    // The refusal ends the bound state but keeps the name, so it can be used again.
    QCOMPARE(f.m_strBindUser, dir.BindDN());

    // Anonymous with "Save as default" empties the saved user.
    answerer.Expect(CModalAnswerer::OnDialog<CBindAsDlg>([](CBindAsDlg& d) {
        d.SaveAsDefaultBox()->setChecked(true);
        // The button closes the dialog by itself, without accept(), and the mark for saving still
        // counts.
        d.AnonymousButton()->click();
    }));
    Run(f, kBindAs);
    QVERIFY(HasMessage(shell.doc, "Binding to the server."));
    QVERIFY(HasMessage(shell.doc, "Bind OK."));
    QCOMPARE(int(f.m_bBoundAsUser), 0);
    QCOMPARE(f.m_strBindUser, std::string());
    QCOMPARE(f.m_strPassword, std::string());
    // The key is present with an empty value. Had it been removed, Ini would give "<absent>".
    QCOMPARE(Ini("Configuration", "user"), std::string());

    // Cancel changes nothing.
    f.m_strBindUser = "cn=x";
    // The name set just before is a marker: had the cancelled dialog stored anything, it would be
    // gone.
    answerer.Expect(CModalAnswerer::CancelDialog());
    Run(f, kBindAs);
    QCOMPARE(f.m_strBindUser, std::string("cn=x"));
    QVERIFY(answerer.Unexpected().isEmpty());
}

// A refused name and password stay in use, and the log must say so. The test compares what the
// responder received with what the log claims was sent.
void TestMainFrameDirectory::afterARefusedBindAsTheLogNamesTheNameStillSent()
{
    CScriptedResponder responder;
    QVERIFY(responder.IsRunning());
    // With keepConnection=0 each command connects anew, so the Find has to bind again and shows
    // what it sends.
    WriteIni(QStringLiteral("[Configuration]\nserver=127.0.0.1\nport=%1\nkeepConnection=0\n").arg(responder.Port()));
    CShell shell;
    CMainFrame& f = shell.frame;
    const std::string name = "cn=Ann Keldorn,o=Tekra,c=SE";
    // Two refusals are queued, the first for Bind As and the second for the bind that Find makes.
    responder.QueueAnswer(CScriptedResponder::Bind, CScriptedResponder::Result(LDAP_INVALID_CREDENTIALS));
    responder.QueueAnswer(CScriptedResponder::Bind, CScriptedResponder::Result(LDAP_INVALID_CREDENTIALS));
    CModalAnswerer answerer;
    answerer.Expect(CModalAnswerer::OnDialog<CBindAsDlg>([&](CBindAsDlg& d) {
        d.UserBox()->setEditText(QString::fromStdString(name));
        d.PasswordBox()->setText(QStringLiteral("refused"));
        d.accept();
    }));
    Run(f, kBindAs);
    QVERIFY2(HasMessage(shell.doc, "Bind failed."), qPrintable(Messages(shell.doc)));

    // The next command binds again with the kept name and password.
    Find(shell, QStringLiteral("keldorn,tekra,se"));
    const auto binds = responder.Requests(CScriptedResponder::Bind);
    // One bind from each command: the second carries the name and password typed into the dialog
    // for the first.
    QCOMPARE(binds.size(), std::size_t(2));
    QCOMPARE(binds[1].strDN, name);
    QCOMPARE(binds[1].strPassword, std::string("refused"));
    QVERIFY2(HasMessage(shell.doc, "Binding to the server as: " + name), qPrintable(Messages(shell.doc)));
    // This is the log line of an anonymous bind, which would be untrue here.
    QVERIFY(!HasMessage(shell.doc, "Binding to the server."));
    QVERIFY(answerer.Unexpected().isEmpty());
}

void TestMainFrameDirectory::bindAsWarnsOfAnUnencryptedPasswordForTheConfiguredServer()
{
    struct Case {
        const char* settings;
        bool bShown;
    };
    // The warning depends on both the server and the encryption: another machine without
    // encryption shows it, the same machine over LDAPS does not, and neither does this computer's
    // own address.
    const Case cases[] = {
        {"server=ldap.example.se\n", true},
        {"server=ldap.example.se\nsecurity=ldaps\n", false},
        {"server=127.0.0.1\n", false},
    };
    for (const Case& c : cases) {
        WriteIni(QStringLiteral("[Configuration]\n") + QString::fromLatin1(c.settings));
        // A new shell for each case, since the window has to start with the settings just written.
        CShell shell;
        CModalAnswerer answerer;
        const bool bShown = c.bShown;
        answerer.Expect(CModalAnswerer::OnDialog<CBindAsDlg>([bShown](CBindAsDlg& d) {
            QCOMPARE(d.ClearTextWarning()->isVisible(), bShown);
            // Leaving the dialog without a bind means that the example server is not contacted.
            d.reject();
        }));
        Run(shell.frame, kBindAs);
        // A dialog that never opened leaves its answer pending, and the message shows which
        // settings were in use.
        QVERIFY2(answerer.Pending() == 0, c.settings);
    }
}

void TestMainFrameDirectory::findOverLdapsWithTheConfiguredCAFile()
{
    const CSampleDirectory& dir = CSampleDirectory::SharedTls();
    QVERIFY2(dir.IsRunning(), dir.ErrorText().c_str());
    // The port is the one for LDAPS, where TLS starts with the connection itself. The CA file lets
    // the window verify the certificate of the test server.
    WriteIni(QStringLiteral("[Configuration]\nserver=127.0.0.1\nport=%1\nsecurity=ldaps\ncaFile=%2\n")
                 .arg(dir.LdapsPort())
                 .arg(QString::fromStdString(dir.CAFile())));
    CShell shell;
    Find(shell, QStringLiteral("keldorn,tekra,vsk,se"));
    QVERIFY2(HasMessage(shell.doc, "Connection secured with TLS."), qPrintable(Messages(shell.doc)));
    QCOMPARE(int(shell.doc.m_nEntries), 1);
}

void TestMainFrameDirectory::clearDocumentAndDeleteEntryAsk()
{
    UseSampleServer();
    CShell shell;
    CMainFrame& f = shell.frame;
    CModalAnswerer answerer;
    // With an empty document neither command has anything to work on. Both are tested again at the
    // end, when the document has been emptied.
    QVERIFY(!f.GetAction(kClearDocument)->isEnabled());
    QVERIFY(!f.GetAction(kDeleteEntry)->isEnabled());
    Find(shell, QStringLiteral("keldorn,tekra,vsk,se"));
    Find(shell, QStringLiteral("vsk,se"));
    QCOMPARE(int(shell.doc.m_nEntries), 2);
    QVERIFY(f.GetAction(kClearDocument)->isEnabled());
    QVERIFY(f.GetAction(kDeleteEntry)->isEnabled());

    shell.doc.SelectRow(1);
    // Read before the deletion, because row 1 is another entry or none afterwards.
    const std::string name = shell.doc.GetRowDN(1, false);
    answerer.Expect(CModalAnswerer::PressCancel());
    Run(f, kDeleteEntry);
    QCOMPARE(int(shell.doc.m_nEntries), 2);
    answerer.Expect(CModalAnswerer::PressOk());
    Run(f, kDeleteEntry);
    QCOMPARE(int(shell.doc.m_nEntries), 1);
    // The first question is the one that was cancelled. It names the same entry, as Cancel left
    // the row in place.
    QCOMPARE(answerer.Texts().at(0), QString::fromStdString("Delete " + name + " from the document ?"));
    // The newly selected entry's name is in the UFN box.
    QCOMPARE(f.GetUFNBox()->text(), QString::fromStdString(shell.doc.GetRowDN(shell.doc.m_nSelected)));

    answerer.Expect(CModalAnswerer::PressCancel());
    Run(f, kClearDocument);
    QCOMPARE(int(shell.doc.m_nEntries), 1);
    answerer.Expect(CModalAnswerer::PressOk());
    Run(f, kClearDocument);
    QCOMPARE(answerer.Texts().last(), QStringLiteral("All entries will be deleted in the document ?"));
    QCOMPARE(int(shell.doc.m_nEntries), 0);
    QVERIFY(f.GetUFNBox()->text().isEmpty());
    // Emptying the document is a change to save, so it counts as modified although it has no
    // entries.
    QVERIFY(shell.doc.IsModified());
    QVERIFY(!f.GetAction(kClearDocument)->isEnabled());
    QVERIFY(!f.GetAction(kDeleteEntry)->isEnabled());
    QVERIFY(answerer.Unexpected().isEmpty());
}

// Fills the document with 3001 rows and goes to the last one. A signed 16-bit value ends at 32767,
// which these rows pass from 11 pixels each: 3001 * 11 = 33011.
void TestMainFrameDirectory::theLastOfThousandsOfEntriesIsShownInThePanes()
{
    CShell shell;
    CMainFrame& f = shell.frame;
    CQuorDoc& doc = shell.doc;
    // More rows than a 16-bit pixel range has room for.
    constexpr int kPeople = 3000;
    // The organisation takes one row itself, which makes the count kPeople + 1 and the index of
    // the last row kPeople.
    doc.InsertEntry(viewtest::MakeEntry("o=Many,c=SE"), false, false);
    for (int i = 0; i < kPeople; ++i)
        doc.InsertEntry(viewtest::MakeEntry("cn=Person " + std::to_string(10000 + i) + ",o=Many,c=SE",
                                            {{"mail", {"p" + std::to_string(i) + "@many.se"}}}),
                        false, false);
    // One notice after the loop covers the rows inserted in it.
    doc.NotifyRowsChanged(0);
    QCOMPARE(int(doc.m_nEntries), kPeople + 1);

    CListView* list = f.GetListView();
    list->setFocus();
    QTest::keyClick(list, Qt::Key_End);
    QCOMPARE(int(doc.m_nSelected), kPeople);
    QScrollBar* bar = list->verticalScrollBar();
    // The bar counts pixels: the height of all the rows less the part in view, so that at its
    // maximum the last row ends at the lower edge.
    QCOMPARE(bar->maximum(), (kPeople + 1) * list->GetRowHeight() - list->viewport()->height());
    QCOMPARE(bar->value(), bar->maximum());
    // The last text drawn must be the last row's, so the painting as well as the scroll bar copes
    // with the large offset.
    QCOMPARE(viewtest::DrawnTexts(list->viewport()).last(), QString::fromStdString(doc.GetRowText(kPeople)));
    QCOMPARE(f.GetUFNBox()->text(), QString::fromStdString(doc.GetRowDN(kPeople)));
    // The entry pane shows the last entry with its values.
    const QString shown = viewtest::DrawnTexts(f.GetEntryView()->viewport()).join(QLatin1Char('\n'));
    QVERIFY2(shown.contains(QStringLiteral("Person 12999")), qPrintable(shown));
    QVERIFY2(shown.contains(QStringLiteral("p2999@many.se")), qPrintable(shown));
    QVERIFY(f.GetAction(kDeleteEntry)->isEnabled());
}

// Checks, from the requests the responder recorded, that the configured limits travel with the
// searches and that keepConnection=0 makes each command open and close a connection.
void TestMainFrameDirectory::limitsReachTheServerAndEachCommandClosesTheConnection()
{
    CScriptedResponder responder;
    QVERIFY(responder.IsRunning());
    WriteIni(QStringLiteral("[Configuration]\nserver=127.0.0.1\nport=%1\nkeepConnection=0\nsizeLimit=25\n"
                            "timeLimit=9\n")
                 .arg(responder.Port()));
    CShell shell;
    CMainFrame& f = shell.frame;
    using Kind = CScriptedResponder::ERequestKind;
    // An empty record gives Other, since back() must not be called on an empty list. QTRY_COMPARE
    // can therefore ask before the first request has arrived.
    const auto lastKind = [&responder] {
        const auto requests = responder.Requests();
        return requests.empty() ? CScriptedResponder::Other : requests.back().kind;
    };

    Find(shell, QStringLiteral("keldorn,tekra,vsk,se"));
    QVERIFY(!f.GetSession().IsConnected());
    // The Unbind must have arrived before the requests are counted. If it came later it would be
    // taken for one of the four that belong to Browse.
    QTRY_COMPARE(lastKind(), Kind::Unbind);
    const std::size_t afterFind = responder.Requests().size();

    shell.frame.GetUFNBox()->clear();
    Click(f, kBrowse);
    QVERIFY2(HasMessage(shell.doc, "Browse under: root"), qPrintable(Messages(shell.doc)));
    QVERIFY(!f.GetSession().IsConnected());
    // Each new connection reads the root DSE after its bind.
    QTRY_COMPARE(responder.Requests().size(), afterFind + 4);
    const auto requests = responder.Requests();
    // The four requests of the second command in order. They start at the index afterFind, since
    // the record still holds those of the Find.
    QCOMPARE(requests[afterFind].kind, Kind::Bind);
    QCOMPARE(requests[afterFind + 1].kind, Kind::RootDSE);
    QCOMPARE(requests[afterFind + 2].kind, Kind::Search);
    QCOMPARE(requests[afterFind + 3].kind, Kind::Unbind);
    // One connection for each of the two commands.
    QCOMPARE(responder.Connections(), 2);

    int searches = 0;
    for (const auto& request : requests) {
        if (request.kind != Kind::Search)
            continue;
        ++searches;
        QCOMPARE(request.nSizeLimit, 25);
        QCOMPARE(request.nTimeLimit, 9);
    }
    // Without this the loop would pass even if no search had been recorded. Find and Browse each
    // contribute at least one.
    QVERIFY(searches >= 2);
}

// Opens Bind As with different combinations of bound user, default user and selected row, and
// compares the names offered and the one preselected.
void TestMainFrameDirectory::bindAsListsTheBoundUserOnceAndPreselects()
{
    CShell shell;
    CMainFrame& f = shell.frame;
    // Stored in an order unlike the list's; the third row is selected.
    for (const char* dn : {"cn=Cid,o=Tekra,c=SE", "cn=Anna,o=Tekra,c=SE", "cn=Bo,o=Tekra,c=SE"})
        shell.doc.InsertEntry(viewtest::MakeEntry(dn), false, false);
    // Row 2 counts in the order of the list, Anna, Bo, Cid, and is therefore Cid. In the order of
    // insertion it would be Bo, so the first case tells the two apart.
    shell.doc.SelectRow(2);
    const QString anna = QStringLiteral("cn=Anna, o=Tekra, c=SE");
    const QString bo = QStringLiteral("cn=Bo, o=Tekra, c=SE");
    const QString cid = QStringLiteral("cn=Cid, o=Tekra, c=SE");
    const QString other = QStringLiteral("cn=Admin, c=SE");

    struct SCase {
        const char* name;
        QString bindUser;
        QString defaultUser;
        QStringList offered;
        int preselected;
    };
    // The bound user comes first, then the default user if it is another, then the rows. The bound
    // user's own row is left out, but the default user's is not: in the last case Cid stands both
    // first and in its place as a row.
    const SCase cases[] = {
        {"no user of its own: the selected row", QString(), QString(), {anna, bo, cid}, 2},
        {"the bound user is a row: offered once, first", bo, QString(), {bo, anna, cid}, 0},
        {"the default user after the bound one", bo, other, {bo, other, anna, cid}, 0},
        {"a default user equal to the bound one", bo, bo, {bo, anna, cid}, 0},
        {"a default user alone", QString(), cid, {cid, anna, bo, cid}, 0},
    };
    for (const SCase& c : cases) {
        // The names are set directly, without a bind, as the dialog's list is all that is tested.
        f.m_strBindUser = c.bindUser.toStdString();
        f.m_strDefaultUser = c.defaultUser.toStdString();
        QStringList offered;
        // A combo box without a selection gives -1, so -2 can only mean that the answer never ran.
        int current = -2;
        CModalAnswerer answerer;
        answerer.Expect(CModalAnswerer::OnDialog<CBindAsDlg>([&](CBindAsDlg& d) {
            for (int i = 0; i < d.UserBox()->count(); ++i)
                offered << d.UserBox()->itemText(i);
            current = d.UserBox()->currentIndex();
            d.reject();
        }));
        Run(f, kBindAs);
        QCOMPARE(answerer.Pending(), 0);
        QVERIFY2(offered == c.offered, c.name);
        QVERIFY2(current == c.preselected, c.name);
    }
}

// While a request runs: a wait cursor over the panes but not over the
// dialog bar, no modal window and no grab, the running count of entries in
// the status bar; Cancel (the button and Directory > Cancel) works, and
// everything is gone when the request has ended, also after an error.
void TestMainFrameDirectory::busyIndicationWhileARequestRunsLeavesCancelFree()
{
    CScriptedResponder server;
    QVERIFY(server.IsRunning());
    WriteIni(QStringLiteral("[Configuration]\nserver=127.0.0.1\nport=%1\n").arg(server.Port()));
    CShell shell;
    CMainFrame& f = shell.frame;
    CModalAnswerer answerer;
    // The two widgets are found by object name, which therefore must not change without this test.
    auto* text = f.findChild<QLabel*>(QStringLiteral("busyText"));
    auto* progress = f.findChild<QProgressBar*>(QStringLiteral("busyProgress"));
    QVERIFY(text && progress);
    QCOMPARE(text->parentWidget(), static_cast<QWidget*>(f.statusBar()));
    // The state expected whenever no request runs. It is tested before the first command and after
    // each way one can end; the text given says which of them failed.
    const auto idle = [&](const char* when) {
        QVERIFY2(!f.GetSplitter()->testAttribute(Qt::WA_SetCursor), when);
        QVERIFY2(f.GetListView()->viewport()->cursor().shape() == Qt::ArrowCursor, when);
        QVERIFY2(text->text().isEmpty(), qPrintable(text->text()));
        QVERIFY2(!progress->isVisible(), when);
    };
    idle("before");

    // Three countries arrive, then the server says no more.
    std::vector<CScriptedResponder::SEntry> countries;
    for (const char* c : {"SE", "FI", "NO"})
        countries.push_back({std::string("c=") + c, {{"objectClass", {"country"}}, {"c", {c}}}});
    CScriptedResponder::SAnswer stalled = CScriptedResponder::Entries(countries);
    // The entries are sent but the final result is not, so Browse goes on waiting with its count
    // at three until it is cancelled.
    stalled.bNeverAnswer = true;
    server.QueueAnswer(CScriptedResponder::Search, stalled);
    const QString received = QStringLiteral("Waiting for the directory; entries received: 3.");
    bool bChecked = false;
    // Limits the wait: 1000 ticks of 20 ms are about 20 seconds, after which the checks are made
    // whatever the text says.
    int ticks = 0;
    QTimer poll;
    poll.setInterval(20);
    connect(&poll, &QTimer::timeout, &f, [&] {
        // Until the third entry is in, as long as the server is slow.
        if (text->text() != received && ++ticks < 1000)
            return;
        // Stopped before the checks, so that the timer does not fire again while the command winds
        // down.
        poll.stop();
        bChecked = true;
        QCOMPARE(text->text(), received);
        QVERIFY(progress->isVisible());
        // A range from 0 to 0 makes Qt show a moving busy bar, which fits since the number of
        // entries to come is unknown.
        QCOMPARE(progress->minimum(), 0);
        QCOMPARE(progress->maximum(), 0);
        for (QWidget* pane : {f.GetListView()->viewport(), f.GetEntryView()->viewport(),
                              f.GetMessageView()->viewport()})
            QCOMPARE(pane->cursor().shape(), Qt::WaitCursor);
        // The button to press and the box to type in keep their usual cursors: the wait cursor
        // belongs to the panes alone.
        QCOMPARE(f.GetBarButton(kCancel)->cursor().shape(), Qt::ArrowCursor);
        QCOMPARE(f.GetUFNBox()->cursor().shape(), Qt::IBeamCursor);
        // An application-wide override cursor would cover the Cancel button too, and a modal
        // window or a grab would take the mouse from it.
        QVERIFY(!QApplication::overrideCursor());
        QVERIFY(!QApplication::activeModalWidget());
        QVERIFY(!QWidget::mouseGrabber());
        QVERIFY(!QWidget::keyboardGrabber());
        QVERIFY(f.GetAction(kCancel)->isEnabled());
        QTest::mouseClick(f.GetBarButton(kCancel), Qt::LeftButton);
    });
    poll.start();
    f.GetUFNBox()->clear();
    // Returns after the timer's click on Cancel has ended the request.
    Click(f, kBrowse);
    QVERIFY(bChecked);
    QVERIFY2(HasMessage(shell.doc, "Browse aborted."), qPrintable(Messages(shell.doc)));
    // The three entries that came before Cancel are kept in the document.
    QCOMPARE(int(shell.doc.m_nEntries), 3);
    idle("after Cancel");

    // A Find whose search never ends, cancelled from the Directory menu.
    const auto searches = [&server] {
        const std::vector<CScriptedResponder::SRequest> requests = server.Requests();
        return std::count_if(requests.begin(), requests.end(),
                             [](const auto& request) { return request.kind == CScriptedResponder::Search; });
    };
    // The responder still has the searches of the Browse on record, so the new one is recognised
    // by the count going up.
    const auto searchesBefore = searches();
    server.QueueAnswer(CScriptedResponder::Search, CScriptedResponder::NeverAnswer());
    bChecked = false;
    QTimer waitForSearch;
    waitForSearch.setInterval(20);
    // Cancels when the search has reached the server, not after a fixed time, so the command is
    // sure to be waiting for its answer.
    connect(&waitForSearch, &QTimer::timeout, &f, [&] {
        if (searches() == searchesBefore)
            return;
        waitForSearch.stop();
        bChecked = true;
        QCOMPARE(text->text(), QStringLiteral("Waiting for the directory; entries received: 0."));
        QCOMPARE(f.GetListView()->viewport()->cursor().shape(), Qt::WaitCursor);
        // Here the menu's action is used, where the Browse above was stopped with the button.
        Run(f, kCancel);
    });
    waitForSearch.start();
    Find(shell, QStringLiteral("keldorn,tekra,vsk,se"));
    QVERIFY(bChecked);
    QVERIFY2(HasMessage(shell.doc, "Search aborted."), qPrintable(Messages(shell.doc)));
    idle("after Directory > Cancel");

    // A refused bind ends the command with an error.
    server.TakeRequests();
    // The connection may still be open from the commands before. Closing it makes the next Find
    // connect and bind again, and so meet the refusal queued below.
    f.GetSession().Unbind();
    // 49 is LDAP's result code for invalid credentials. The log line joins its text with the
    // server's own, "no such user".
    server.QueueAnswer(CScriptedResponder::Bind, CScriptedResponder::Result(49, "", "no such user"));
    Find(shell, QStringLiteral("keldorn,tekra,vsk,se"));
    QVERIFY2(HasMessage(shell.doc, "Error: Invalid credentials, no such user"), qPrintable(Messages(shell.doc)));
    idle("after an error");
    QVERIFY(answerer.Unexpected().isEmpty());
}

// Makes this a program of its own, separate from the connection tests, with its own main() and moc
// include.
QTEST_MAIN(TestMainFrameDirectory)
#include "TestMainFrameDirectory.moc"
