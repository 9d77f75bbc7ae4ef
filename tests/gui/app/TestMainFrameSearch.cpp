/*
 * Drives a real main window through the filter search dialog, URLs given at start and Copy URL,
 * and checks both what the window shows and what the server was asked. The tests that send a
 * request talk either to a scripted responder, which plays queued answers and records requests, or
 * to a sample directory holding entries. Settings are written before the window is built, because
 * it takes its server from them. Answers to modal dialogs are queued before the command that opens
 * them, since that command returns only when they have closed.
 */
#include "app/CElidedLabel.h"
#include "app/CMainFrame.h"
#include "app/CQuorApp.h"
#include "app/CommandIds.h"
#include "dialogs/CFilterSearchDlg.h"
#include "doc/CQuorDoc.h"
#include "gui/app/CMainFrameFixture.h"
#include "gui/support/CModalAnswerer.h"
#include "gui/support/DirectoryTestSupport.h"
#include "gui/support/ShellTestSupport.h"
#include "gui/support/ViewTestSupport.h"
#include "model/CEntry.h"
#include "panes/CEntryView.h"
#include "panes/CListView.h"
#include "session/CLdapUrl.h"
#include "support/CSampleDirectory.h"
#include "support/CScopedCharset.h"
#include "support/CScriptedResponder.h"
#include "support/RunProgram.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

using namespace CommandIds;

// Directory > Search with a filter, LDAP URLs opened in the window, and
// Edit > Copy URL.
class TestMainFrameSearch : public CMainFrameFixture {
    Q_OBJECT
private slots:
    void searchOffersTheSelectedEntryAndTheNamingContexts();
    void searchSendsTheDialogsChoicesAndLimitsOnlyItself();
    void searchFindsANonAsciiValueAndSelectsTheFirstEntry();
    void malformedFilterSendsNothing();
    // QTest runs a slot ending in _data to fill the table for the slot of the same name, and then
    // runs that one once for each row. The two names must therefore change together.
    void cancelEndsASearchWithTheEntriesReceived_data();
    void cancelEndsASearchWithTheEntriesReceived();
    void urlAtStartRunsItsRequest_data();
    void urlAtStartRunsItsRequest();
    void programStartedWithAUrlRunsItInItsWindow();
    void malformedUrlAtStartIsRefusedWithItsReason_data();
    void malformedUrlAtStartIsRefusedWithItsReason();
    void copyUrlNamesTheServerTheWindowConnectsTo_data();
    void copyUrlNamesTheServerTheWindowConnectsTo();
    void copyUrlWritesTheNameInUtf8_data();
    void copyUrlWritesTheNameInUtf8();
    void copiedUrlNamesTheEntryAgain();

private:
    // Directory > Search, the dialog answered by act.
    static void Search(CShell& shell, CModalAnswerer& answerer, std::function<void(CFilterSearchDlg&)> act)
    {
        // The answer has to be queued first: the command blocks while its dialog is open, so
        // nothing after Run could still reach the dialog.
        answerer.Expect(CModalAnswerer::OnDialog<CFilterSearchDlg>(std::move(act)));
        Run(shell.frame, kSearch);
    }
    // The same with the base, the scope and the filter typed.
    static void Search(CShell& shell, CModalAnswerer& answerer, const QString& base, int scope, const QString& filter)
    {
        // The values are captured by copy because the answerer holds the function and calls it
        // later, from inside the command, when the dialog is up.
        Search(shell, answerer, [base, scope, filter](CFilterSearchDlg& d) {
            d.BaseBox()->setEditText(base);
            d.ScopeButton(scope)->click();
            d.FilterBox()->setEditText(filter);
            // Accepting goes through the dialog's own check of the filter. A malformed one brings
            // up a message and leaves the dialog open, so this helper suits only filters that
            // pass.
            d.accept();
        });
    }
    // The names of the document's entries, as the server wrote them, in
    // the list's order.
    static QStringList EntryNames(const CQuorDoc& doc)
    {
        QStringList names;
        // An empty document gives an empty list. Rows come in the order the list shows, so tests
        // that expect several entries sort the names before they compare.
        for (int row = 0; row < doc.m_nEntries; ++row)
            names << QString::fromStdString(doc.GetEntry(row)->m_dn.Format(1));
        return names;
    }
    // The place holder is replaced by name and not with arg(), which would take the percent
    // escapes of a URL for its own markers: in "Smith%5C%2C%20John" it would see %5, %2 and %20.
    static QString Expanded(QString text, int port) { return text.replace(QStringLiteral("{port}"), QString::number(port)); }
};

// Opens the dialog in three states of one window, with no connection, after a bind, and with an
// entry selected, and reads what the base box offers each time. The three dialogs that are only
// read are rejected, so they send no search.
void TestMainFrameSearch::searchOffersTheSelectedEntryAndTheNamingContexts()
{
    CScriptedResponder server;
    QVERIFY(server.IsRunning());
    WriteIni(QStringLiteral("[Configuration]\nserver=127.0.0.1\nport=%1\n").arg(server.Port()));
    // Two naming contexts in a known order, so that the box can be checked for both its first
    // choice and its list. The answer waits in the queue until the bind makes the window read the
    // root DSE.
    server.QueueAnswer(CScriptedResponder::RootDSE,
                       CScriptedResponder::Entries({CScriptedResponder::RootDSEEntry(
                           {"dc=example,dc=org", "dc=example,dc=com"}, {})}));
    CShell shell;
    CModalAnswerer answerer;

    // Without a connection no naming context is known.
    Search(shell, answerer, [](CFilterSearchDlg& d) {
        QCOMPARE(d.BaseBox()->currentText(), QString());
        QCOMPARE(d.BaseBox()->count(), 0);
        d.reject();
    });
    // A bind keeps the connection open, and its root DSE known.
    BindAs(shell, answerer, std::string(), std::string());
    QVERIFY2(HasMessage(shell.doc, "Bind OK."), qPrintable(Messages(shell.doc)));
    Search(shell, answerer, [](CFilterSearchDlg& d) {
        QCOMPARE(d.BaseBox()->currentText(), QStringLiteral("dc=example,dc=org"));
        // The box holds just the two contexts: with no entry selected there is no name to put
        // before them.
        QCOMPARE(d.BaseBox()->count(), 2);
        QCOMPARE(d.BaseBox()->itemText(1), QStringLiteral("dc=example,dc=com"));
        d.reject();
    });

    server.QueueAnswer(CScriptedResponder::Search,
                       CScriptedResponder::Entries({{"uid=ann,ou=Staff,dc=example,dc=org", {{"uid", {"ann"}}}},
                                                    {"uid=bo,ou=Staff,dc=example,dc=org", {{"uid", {"bo"}}}}}));
    Search(shell, answerer, QStringLiteral("ou=Staff,dc=example,dc=org"), LDAP_SCOPE_ONELEVEL,
           QStringLiteral("(uid=*)"));
    // QCOMPARE needs both sides to have the same type, hence the casts to int here and in other
    // places.
    QCOMPARE(int(shell.doc.m_nEntries), 2);
    // The selected entry's name, written as a DN, comes first.
    const QString selected = QString::fromStdString(shell.doc.GetRowDN(shell.doc.m_nSelected, true));
    // Makes sure that a row is selected and that the name is in DN form before the next dialog is
    // compared with it. An empty name would otherwise match an empty box.
    QVERIFY(selected.startsWith(QStringLiteral("uid=")));
    Search(shell, answerer, [selected](CFilterSearchDlg& d) {
        QCOMPARE(d.BaseBox()->currentText(), selected);
        // One selected name and two contexts make three; the contexts have moved down by one
        // place.
        QCOMPARE(d.BaseBox()->count(), 3);
        QCOMPARE(d.BaseBox()->itemText(1), QStringLiteral("dc=example,dc=org"));
        d.reject();
    });
    // A dialog that no queued answer was meant for is recorded by the answerer, so this last check
    // covers the whole run of the test.
    QVERIFY(answerer.Unexpected().isEmpty());
}

// Compares the request the responder received with what was typed in the dialog, then searches
// again in the same window to show that the typed limits are gone. The settings' limits, 50 and
// 60, differ from the typed 7 and 9, so a mix-up of any two would show.
void TestMainFrameSearch::searchSendsTheDialogsChoicesAndLimitsOnlyItself()
{
    CScriptedResponder server;
    QVERIFY(server.IsRunning());
    WriteIni(QStringLiteral("[Configuration]\nserver=127.0.0.1\nport=%1\nsizeLimit=50\ntimeLimit=60\n")
                 .arg(server.Port()));
    CShell shell;
    CModalAnswerer answerer;
    Search(shell, answerer, [](CFilterSearchDlg& d) {
        // Configure Search's limits, for this search to change.
        QCOMPARE(d.SizeLimitBox()->text(), QStringLiteral("50"));
        // These checks come before the boxes are changed: they prove that the dialog starts from
        // the settings.
        QCOMPARE(d.TimeLimitBox()->text(), QStringLiteral("60"));
        d.BaseBox()->setEditText(QStringLiteral("ou=Staff, dc=example, dc=org"));
        d.ScopeButton(LDAP_SCOPE_ONELEVEL)->click();
        d.FilterBox()->setEditText(QStringLiteral("(&(objectClass=person)(cn=Ann*))"));
        d.AllAttributesButton()->click();
        d.SizeLimitBox()->setText(QStringLiteral("7"));
        d.TimeLimitBox()->setText(QStringLiteral("9"));
        d.accept();
    });
    std::vector<CScriptedResponder::SRequest> searches = server.Requests(CScriptedResponder::Search);
    QCOMPARE(int(searches.size()), 1);
    // This refers to an element of the vector, which is assigned anew for the second search below,
    // so it must not be used after that.
    const CScriptedResponder::SRequest& search = searches.front();
    // Spaces and letter case are evened out, since a DN may be written in either way and still
    // name the same entry. Only the sequence of its parts matters here.
    QCOMPARE(QString::fromStdString(search.strDN).remove(QLatin1Char(' ')).toLower(),
             QStringLiteral("ou=staff,dc=example,dc=org"));
    QCOMPARE(search.nScope, int(LDAP_SCOPE_ONELEVEL));
    QCOMPARE(search.strFilter, std::string("(&(objectClass=person)(cn=Ann*))"));
    // "*" is LDAP's sign for all user attributes. It is looked for anywhere in the list, because
    // the request may name further attributes beside it.
    QVERIFY2(std::find(search.attributes.begin(), search.attributes.end(), "*") != search.attributes.end(),
             qPrintable(QString::number(search.attributes.size())));
    QCOMPARE(search.nSizeLimit, 7);
    QCOMPARE(search.nTimeLimit, 9);

    // The attribute list, as Find reads it; the next command on the kept
    // connection has Configure Search's limits again.
    server.TakeRequests();
    // The record was emptied just before, so the count of one below stands for this search alone.
    // The helper leaves the attribute choice and the limits as the dialog offers them.
    Search(shell, answerer, QStringLiteral("dc=example,dc=org"), LDAP_SCOPE_SUBTREE, QStringLiteral("(cn=Bo)"));
    searches = server.Requests(CScriptedResponder::Search);
    QCOMPARE(int(searches.size()), 1);
    QCOMPARE(searches.front().nScope, int(LDAP_SCOPE_SUBTREE));
    QCOMPARE(searches.front().nSizeLimit, 50);
    QCOMPARE(searches.front().nTimeLimit, 60);
    const std::vector<std::string>& attributes = searches.front().attributes;
    // The dialog has gone back to the named list as well: "*" from the first search is absent and
    // cn is asked for by name.
    QVERIFY(std::find(attributes.begin(), attributes.end(), "*") == attributes.end());
    QVERIFY(std::find(attributes.begin(), attributes.end(), "cn") != attributes.end());
    // The frame's own limit was not touched by the 7 typed in the first dialog.
    QCOMPARE(int(shell.frame.m_nSizeLimit), 50);
    QVERIFY(answerer.Unexpected().isEmpty());
}

// Runs two searches in one window against the sample directory. The second adds its entries to the
// document, so the first search's entry is expected among the names at the end.
void TestMainFrameSearch::searchFindsANonAsciiValueAndSelectsTheFirstEntry()
{
    UseSampleServer();
    CShell shell;
    CModalAnswerer answerer;
    Search(shell, answerer, QStringLiteral("o=VSK, c=SE"), LDAP_SCOPE_SUBTREE, QStringLiteral("(cn=Göran*)"));
    QCOMPARE(EntryNames(shell.doc), QStringList{QStringLiteral("cn=Göran Öberg,ou=Ekonomi,o=VSK,c=SE")});
    const CEntry* entry = shell.doc.GetSelectedEntry();
    QVERIFY(entry);
    QVERIFY(!entry->m_attributes.empty());
    // As after a Browse: the entry's name in the UFN box, the list has the keyboard.
    QCOMPARE(shell.frame.GetUFNBox()->text(), QString::fromStdString(shell.doc.GetRowDN(shell.doc.m_nSelected)));
    // The frame's focusWidget() is asked, not the application's: it tells which child has the
    // focus within the window even while the window itself is not active. The cast gives both
    // sides the same pointer type.
    QCOMPARE(shell.frame.focusWidget(), static_cast<QWidget*>(shell.frame.GetListView()));
    QCOMPARE(Ini("Recent Filters", "Filter1"), std::string("(cn=Göran*)"));

    // One level below the unit: the two there whose names begin so.
    Search(shell, answerer, QStringLiteral("ou=Tekra, o=VSK, c=SE"), LDAP_SCOPE_ONELEVEL,
           QStringLiteral("(|(cn=Björn*)(cn=Åsa*))"));
    QStringList names = EntryNames(shell.doc);
    // Sorting goes by code unit, not by Swedish rules: B is U+0042, G is U+0047 and Å is U+00C5,
    // so Åsa comes last in the expected list.
    names.sort();
    QCOMPARE(names, (QStringList{QStringLiteral("cn=Björn Bergström,ou=Tekra,o=VSK,c=SE"),
                                 QStringLiteral("cn=Göran Öberg,ou=Ekonomi,o=VSK,c=SE"),
                                 QStringLiteral("cn=Åsa Ek,ou=Tekra,o=VSK,c=SE")}));
    QVERIFY(answerer.Unexpected().isEmpty());
}

// One command meets three queued answers: the dialog is accepted with a bad filter, the message
// box is closed, and the same dialog, still open, is rejected. Then the corrected filter is sent
// to show that nothing else stood in the way.
void TestMainFrameSearch::malformedFilterSendsNothing()
{
    UseSampleServer();
    CSampleDirectory& dir = CSampleDirectory::Shared();
    CShell shell;
    CModalAnswerer answerer;
    // The connection is open and kept: only the filter's check holds the request back.
    BindAs(shell, answerer, std::string(), std::string());
    QVERIFY2(HasMessage(shell.doc, "Bind OK."), qPrintable(Messages(shell.doc)));
    // The sample directory is shared with other tests, so its log is read from this mark on. The
    // mark comes after the bind to leave the bind's own traffic out.
    dir.MarkLog();
    answerer.Expect(CModalAnswerer::OnDialog<CFilterSearchDlg>([](CFilterSearchDlg& d) {
        d.BaseBox()->setEditText(QStringLiteral("o=VSK, c=SE"));
        d.FilterBox()->setEditText(QStringLiteral("(&(cn=Göran*)(sn=Öberg)"));
        d.accept();
    }));
    answerer.Expect(CModalAnswerer::PressOk());
    answerer.Expect(CModalAnswerer::OnDialog<CFilterSearchDlg>([](CFilterSearchDlg& d) {
        // Still visible after accept() means that the user can correct the filter where it was
        // typed.
        QVERIFY(d.isVisible());
        d.reject();
    }));
    Run(shell.frame, kSearch);
    // The position counts characters, not UTF-8 bytes. The filter has 23 characters, the last
    // closing (sn=Öberg), so the missing bracket belongs at 24, one past the end; in bytes, with ö
    // and Ö taking two each, it would be 26.
    QCOMPARE(answerer.Texts(), QStringList{QStringLiteral("The filter is wrong at character 24: a ')' is missing.")});
    QCOMPARE(int(shell.doc.m_nEntries), 0);
    QVERIFY(dir.ReceivedSearches().empty());
    // A refused filter is not remembered; the fixture reports a key that the settings file lacks
    // as <absent>.
    QCOMPARE(Ini("Recent Filters", "Filter1"), std::string("<absent>"));

    // Mended, it goes.
    Search(shell, answerer, QStringLiteral("o=VSK, c=SE"), LDAP_SCOPE_SUBTREE,
           QStringLiteral("(&(cn=Göran*)(sn=Öberg))"));
    QCOMPARE(int(shell.doc.m_nEntries), 1);
    QVERIFY(!dir.ReceivedSearches().empty());
    QVERIFY(answerer.Unexpected().isEmpty());
}

using CancelStep = std::function<void(CMainFrame&)>;
// Lets a test table hold a function as a column. It stands outside the class and before the first
// addColumn or QFETCH of the type, because those already need the declaration.
Q_DECLARE_METATYPE(CancelStep)

void TestMainFrameSearch::cancelEndsASearchWithTheEntriesReceived_data()
{
    QTest::addColumn<CancelStep>("cancel");
    QTest::newRow("the dialog bar's button") << CancelStep([](CMainFrame& f) {
        QTest::mouseClick(f.GetBarButton(kCancel), Qt::LeftButton);
    });
    // Where the keyboard is after the dialog has closed, once the window
    // is active again (the offscreen desktop leaves that to the test).
    QTest::newRow("Escape") << CancelStep([](CMainFrame& f) {
        // A key press goes to the widget with the focus, and the application has one only while a
        // window is active. Unlike a click on the button, this step therefore has to activate the
        // frame first.
        f.activateWindow();
        QWidget* keyboard = QTest::qWaitForWindowActive(&f) ? QApplication::focusWidget() : nullptr;
        if (!keyboard || keyboard->window() != &f) {
            // The search must end all the same.
            QTest::mouseClick(f.GetBarButton(kCancel), Qt::LeftButton);
            QFAIL("the keyboard is not in the window");
        }
        QTest::keyClick(keyboard, Qt::Key_Escape);
    });
}

// As a Browse: the running count, Cancel, the entries that came kept; no
// other directory command starts meanwhile.
void TestMainFrameSearch::cancelEndsASearchWithTheEntriesReceived()
{
    QFETCH(CancelStep, cancel);
    CScriptedResponder server;
    QVERIFY(server.IsRunning());
    WriteIni(QStringLiteral("[Configuration]\nserver=127.0.0.1\nport=%1\n").arg(server.Port()));
    CShell shell;
    CMainFrame& f = shell.frame;
    CModalAnswerer answerer;
    std::vector<CScriptedResponder::SEntry> people;
    for (const char* uid : {"ann", "bo", "cay"})
        people.push_back({std::string("uid=") + uid + ",dc=example,dc=org", {{"uid", {uid}}}});
    // The three entries are sent but the search is left without its final result, so the window
    // goes on waiting until it is cancelled.
    CScriptedResponder::SAnswer stalled = CScriptedResponder::Entries(people);
    stalled.bNeverAnswer = true;
    server.QueueAnswer(CScriptedResponder::Search, stalled);

    auto* text = f.findChild<QLabel*>(QStringLiteral("busyText"));
    QVERIFY(text);
    const QString received = QStringLiteral("Waiting for the directory; entries received: 3.");
    bool bChecked = false;
    int ticks = 0;
    // Search() below returns only after the search has ended. The checks on the busy window
    // therefore run from this timer, which fires in the event loop that turns during the wait.
    QTimer poll;
    poll.setInterval(20);
    connect(&poll, &QTimer::timeout, &f, [&] {
        // Polls until the third entry has been counted. After 1000 ticks of 20 ms, about 20
        // seconds, it goes on regardless, and the comparison below reports the text it found.
        if (text->text() != received && ++ticks < 1000)
            return;
        // Stopped before the cancel step, since the Escape step waits in an event loop of its own,
        // where another tick would enter this function again.
        poll.stop();
        bChecked = true;
        QCOMPARE(text->text(), received);
        for (const int id : {kSearch, kFind, kBrowse, kBindAs})
            QVERIFY2(!f.GetAction(id)->isEnabled(), qPrintable(QString::number(id)));
        cancel(f);
    });
    poll.start();
    Search(shell, answerer, QStringLiteral("dc=example,dc=org"), LDAP_SCOPE_SUBTREE, QStringLiteral("(uid=*)"));
    // Without this the test could pass with none of the checks in the timer made, for instance if
    // the search had ended before three entries were counted.
    QVERIFY(bChecked);
    QVERIFY2(HasMessage(shell.doc, "Search aborted."), qPrintable(Messages(shell.doc)));
    QCOMPARE(int(shell.doc.m_nEntries), 3);
    QVERIFY(text->text().isEmpty());
    QVERIFY(f.GetAction(kSearch)->isEnabled());
    // The search in flight was abandoned.
    QTRY_VERIFY(!server.Requests(CScriptedResponder::Abandon).empty());
    QVERIFY(answerer.Unexpected().isEmpty());
}

void TestMainFrameSearch::urlAtStartRunsItsRequest_data()
{
    QTest::addColumn<bool>("settingsServer");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("one level, a filter with a percent-escaped non-ASCII value")
        << false << QStringLiteral("ldap://127.0.0.1:{port}/ou=Ekonomi,o=VSK,c=SE??one?(sn=%C3%96berg)")
        << QStringList{QStringLiteral("cn=Göran Öberg,ou=Ekonomi,o=VSK,c=SE")};
    // The escapes decode to a backslash, a comma and a space, giving "cn=Smith\, John". The server
    // writes the same name with \2C, which is the form expected. No scope is given, and the
    // default for LDAP URLs is the base entry alone.
    QTest::newRow("the base entry, a DN with an escaped comma")
        << false << QStringLiteral("ldap://127.0.0.1:{port}/cn=Smith%5C%2C%20John,ou=Sales,o=Acme,c=GB")
        << QStringList{QStringLiteral("cn=Smith\\2C John,ou=Sales,o=Acme,c=GB")};
    QTest::newRow("no host: the settings' server")
        << true << QStringLiteral("ldap:///o=Acme,c=GB??sub?(cn=*Brown*)")
        << QStringList{QStringLiteral("cn=David Brown,ou=Research,o=Acme,c=GB"),
                       QStringLiteral("cn=Susan Browning,ou=Research,o=Acme,c=GB")};
}

// The URL's server is the window's from then on, on a connection without a
// name: the settings file keeps its own.
void TestMainFrameSearch::urlAtStartRunsItsRequest()
{
    QFETCH(bool, settingsServer);
    QFETCH(QString, url);
    QFETCH(QStringList, names);
    const int port = CSampleDirectory::Shared().Port();
    if (settingsServer)
        UseSampleServer();
    else
        WriteIni(QStringLiteral("[Configuration]\nport=1\n"));
    CModalAnswerer answerer;
    CQuorApp app;
    // The URL's search has finished when this returns, so the document can be read at once. With
    // no answer queued, a dialog during the start would be recorded as unexpected.
    QVERIFY(app.InitInstance({QStringLiteral("quor")}, Expanded(url, port)));
    CMainFrame& f = *app.GetMainFrame();
    QVERIFY(f.isVisible());
    QStringList found = EntryNames(*app.GetDocument());
    found.sort();
    QCOMPARE(found, names);
    QCOMPARE(f.GetUFNBox()->text(),
             QString::fromStdString(app.GetDocument()->GetRowDN(app.GetDocument()->m_nSelected)));
    if (!settingsServer) {
        // A URL's host is kept together with its port in one string, while the settings file, read
        // next, still has no server and its old port.
        QCOMPARE(QString::fromStdString(f.m_strServer), QStringLiteral("127.0.0.1:%1").arg(port));
        QCOMPARE(Ini("Configuration", "server"), std::string("<absent>"));
        QCOMPARE(Ini("Configuration", "port"), std::string("1"));
        // The connection without a name is named by its URL, and no
        // connection of the settings is checked.
        const QString label = QStringLiteral("ldap://127.0.0.1:%1").arg(port);
        // windowTitle() returns the text as it was set, so Qt's place holder for the modified
        // mark, [*], is still in it.
        QCOMPARE(f.windowTitle(), QStringLiteral("Untitled[*] - Quor - ") + label);
        QCOMPARE(f.findChild<CElidedLabel*>()->text(), QStringLiteral("User: anonymous on ") + label);
        for (const QAction* action : f.GetConnectionMenu()->actions())
            QVERIFY2(!action->isChecked(), qPrintable(action->text()));
    } else {
        // Without a host the URL goes to the current connection, which stays.
        QVERIFY(f.windowTitle().startsWith(QStringLiteral("Untitled[*] - Quor - 127.0.0.1")));
        QVERIFY(!f.windowTitle().contains(QStringLiteral("ldap://")));
    }
    QVERIFY(answerer.Unexpected().isEmpty());
}

// quor URL, as a desktop starts it for a link: the program stays, with its
// window, and the URL's search reaches the server.
void TestMainFrameSearch::programStartedWithAUrlRunsItInItsWindow()
{
    CSampleDirectory& dir = CSampleDirectory::Shared();
    WriteIni(QStringLiteral("[Configuration]\n"));
    dir.MarkLog();
    QProcess quor;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    quor.setProcessEnvironment(environment);
    quor.start(QStringLiteral(QUOR_PROGRAM),
               {QStringLiteral("ldap://127.0.0.1:%1/o=Acme,c=GB??sub?(cn=*Brown*)").arg(dir.Port())});
    QVERIFY(quor.waitForStarted());
    // Reads the log afresh at each call, as the search arrives from another process at a time
    // unknown. Base, scope and number of entries must agree in one record; the two entries are
    // David Brown and Susan Browning.
    const auto searched = [&dir] {
        const std::vector<CSampleDirectory::SSearch> searches = dir.ReceivedSearches();
        return std::any_of(searches.begin(), searches.end(), [](const CSampleDirectory::SSearch& search) {
            return QString::fromStdString(search.strBase).toLower() == QStringLiteral("o=acme,c=gb") &&
                   search.nScope == LDAP_SCOPE_SUBTREE && search.nEntries == 2;
        });
    };
    // An early end of the program also ends the wait, so a failed start is reported at once by the
    // state check below and not after 60 seconds.
    QTRY_VERIFY_WITH_TIMEOUT(searched() || quor.state() == QProcess::NotRunning, 60000);
    // The window stays, with the entries found (closing it would ask to save them).
    QCOMPARE(quor.state(), QProcess::Running);
    quor.kill();
    QVERIFY(quor.waitForFinished(60000));
}

void TestMainFrameSearch::malformedUrlAtStartIsRefusedWithItsReason_data()
{
    QTest::addColumn<QString>("url");
    QTest::newRow("a scope that is none") << QStringLiteral("ldap://127.0.0.1:{port}/o=VSK,c=SE??all?(cn=*)");
    QTest::newRow("an unknown critical extension")
        << QStringLiteral("ldap://127.0.0.1:{port}/o=VSK,c=SE??base?" "?!x-quor-unknown");
    QTest::newRow("a malformed filter") << QStringLiteral("ldap://127.0.0.1:{port}/o=VSK,c=SE??sub?(cn=*");
}

// The window opens as usual, with the URL's reason shown; nothing is sent.
void TestMainFrameSearch::malformedUrlAtStartIsRefusedWithItsReason()
{
    QFETCH(QString, url);
    CSampleDirectory& dir = CSampleDirectory::Shared();
    const std::string text = Expanded(url, dir.Port()).toStdString();
    CLdapUrl parsed;
    std::string reason;
    // The reason is taken from the parser itself, so the message box can be compared with it
    // without fixing its wording here.
    QVERIFY(!CLdapUrl::Parse(text, parsed, reason));
    QVERIFY(!reason.empty());

    // The start name from the settings must still turn up in the UFN box, which shows that a
    // refused URL leaves the rest of the start as it was.
    UseSampleServer(QStringLiteral("initUFN=vsk,se\n"));
    dir.MarkLog();
    CModalAnswerer answerer;
    answerer.Expect(CModalAnswerer::PressOk());
    CQuorApp app;
    QVERIFY(app.InitInstance({QStringLiteral("quor")}, QString::fromStdString(text)));
    QCOMPARE(answerer.Texts(), QStringList{QString::fromStdString(reason)});
    CMainFrame& f = *app.GetMainFrame();
    QVERIFY(f.isVisible());
    QCOMPARE(f.GetUFNBox()->text(), QStringLiteral("vsk,se"));
    QCOMPARE(int(app.GetDocument()->m_nEntries), 0);
    QVERIFY2(!HasMessage(*app.GetDocument(), "Connecting to the server: 127.0.0.1"),
             qPrintable(Messages(*app.GetDocument())));
    QCOMPARE(f.m_strServer, std::string("127.0.0.1"));
    QVERIFY(dir.ReceivedSearches().empty());
    QVERIFY(answerer.Unexpected().isEmpty());
}

// A port of 0 means that none is set, and the protocol decides. The last column is only the
// beginning of the URL, up to the slash before the DN.
void TestMainFrameSearch::copyUrlNamesTheServerTheWindowConnectsTo_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("security");
    QTest::addColumn<QString>("start");
    QTest::newRow("a host, the port of the settings") << QStringLiteral("ds.example.se") << 3890
                                                     << QStringLiteral("none")
                                                     << QStringLiteral("ldap://ds.example.se:3890/");
    // StartTLS begins as plain LDAP and is secured afterwards, so it keeps the ldap scheme and
    // port 389; only LDAPS has a scheme and a port of its own, 636.
    QTest::newRow("StartTLS is an ldap URL") << QStringLiteral("ds.example.se") << 0 << QStringLiteral("starttls")
                                             << QStringLiteral("ldap://ds.example.se:389/");
    QTest::newRow("LDAPS, the protocol's port") << QStringLiteral("ds.example.se") << 0 << QStringLiteral("ldaps")
                                                << QStringLiteral("ldaps://ds.example.se:636/");
    QTest::newRow("the first of a list, with its own port")
        << QStringLiteral("ds1.example.se:1389 ds2.example.se") << 0 << QStringLiteral("none")
        << QStringLiteral("ldap://ds1.example.se:1389/");
    // The scheme written in the list entry outweighs the security setting, which is none in this
    // row, and brings the LDAPS port with it.
    QTest::newRow("an ldaps entry of the list") << QStringLiteral("ldaps://ds1.example.se/ ds2.example.se") << 0
                                                << QStringLiteral("none")
                                                << QStringLiteral("ldaps://ds1.example.se:636/");
    QTest::newRow("an IPv6 address") << QStringLiteral("[::1]:3890") << 0 << QStringLiteral("none")
                                     << QStringLiteral("ldap://[::1]:3890/");
    // With no host the URL is left open for the reader's own server, the form that the start with
    // a URL accepts as well.
    QTest::newRow("no server") << QString() << 0 << QStringLiteral("none") << QStringLiteral("ldap:///");
}

void TestMainFrameSearch::copyUrlNamesTheServerTheWindowConnectsTo()
{
    QFETCH(QString, server);
    QFETCH(int, port);
    QFETCH(QString, security);
    QFETCH(QString, start);
    UseSampleServer();
    CShell shell;
    CMainFrame& f = shell.frame;
    QVERIFY(!f.GetAction(kCopyURL)->isEnabled());
    Find(shell, QStringLiteral("keldorn,tekra,vsk,se"));
    QCOMPARE(int(shell.doc.m_nEntries), 1);
    // Beside Copy DN in the entry pane's context menu.
    const QList<QAction*> menu = f.GetEntryView()->actions();
    QVERIFY(menu.indexOf(f.GetAction(kCopyURL)) == menu.indexOf(f.GetAction(kCopyDN)) + 1);

    // Changed only after the entry has been read from the sample server: the URL follows these
    // fields as they stand when the command runs, not the connection the entry came over.
    f.m_strServer = server.toStdString();
    f.m_nPort = static_cast<std::uint16_t>(port);
    f.m_security.m_strSecurity = security.toStdString();
    Run(f, kCopyURL);
    const QString text = QGuiApplication::clipboard()->text();
    QVERIFY2(text.startsWith(start), qPrintable(text));
    CLdapUrl url;
    std::string reason;
    // Reading the URL back checks the DN and scope without depending on which characters were
    // escaped. Base scope makes the URL name this one entry and not what lies below it.
    QVERIFY2(CLdapUrl::Parse(text.toStdString(), url, reason), reason.c_str());
    QCOMPARE(url.m_strDN, std::string("cn=Erik Keldorn,ou=Tekra,o=VSK,c=SE"));
    QCOMPARE(url.m_nScope, int(LDAP_SCOPE_BASE));
}

void TestMainFrameSearch::copyUrlWritesTheNameInUtf8_data()
{
    QTest::addColumn<QString>("charset");
    QTest::addColumn<QByteArray>("dn");
    QTest::newRow("UTF-8") << QStringLiteral("UTF-8") << QByteArray("cn=G\xC3\xB6te\\, Anna,ou=R\\2BD,o=VSK,c=SE");
    // T.61 writes the accent before its letter, so ö is C8 followed by o, where UTF-8 has C3 B6. A
    // hex escape in C++ runs on over following hex digits; the t and the o end it here, but a
    // letter from a to f would need the literal split.
    QTest::newRow("T.61") << QStringLiteral("T.61") << QByteArray("cn=G\xC8ote\\, Anna,ou=R\\2BD,o=VSK,c=SE");
}

// Whatever the directory's character set, the URL holds the name in UTF-8,
// its escapes as the directory wrote them.
void TestMainFrameSearch::copyUrlWritesTheNameInUtf8()
{
    QFETCH(QString, charset);
    QFETCH(QByteArray, dn);
    const CScopedCharset restore(CCharset::utf8);
    WriteIni(QStringLiteral("[Configuration]\nserver=ds.example.se\ncharset=%1\n").arg(charset));
    CShell shell;
    // No server is asked: the entry is put into the document by hand, so its name arrives as the
    // raw bytes of the row's character set.
    shell.doc.InsertEntry(viewtest::MakeEntry(dn.toStdString()), true, true);
    Run(shell.frame, kCopyURL);
    CLdapUrl url;
    std::string reason;
    QVERIFY2(CLdapUrl::Parse(QGuiApplication::clipboard()->text().toStdString(), url, reason), reason.c_str());
    QCOMPARE(url.m_strHost, std::string("ds.example.se"));
    // One expected value serves both rows. The two kinds of escape stay as they were: "\," for the
    // comma, and \2B, the plus sign of "R+D", is not rewritten as "\+".
    QCOMPARE(url.m_strDN, std::string("cn=G\xC3\xB6te\\, Anna,ou=R\\2BD,o=VSK,c=SE"));
}

// An entry whose name holds non-ASCII letters and an escaped comma: its URL
// read back, given to a new window and to the batch mode, names it again.
void TestMainFrameSearch::copiedUrlNamesTheEntryAgain()
{
    // A directory of its own, since the test adds an entry that the shared one must not show to
    // other tests.
    CSampleDirectory own;
    QVERIFY2(own.IsRunning(), own.ErrorText().c_str());
    const QByteArray dn = QByteArrayLiteral("cn=Öberg\\, Göran,ou=Ekonomi,o=VSK,c=SE");
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString ldif = tmp.filePath(QStringLiteral("entry.ldif"));
    {
        // The inner block closes the file, and so writes it out, before ldapadd reads it. The
        // double colons mark base64 values, which LDIF requires for non-ASCII text.
        QFile file(ldif);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("dn:: " + dn.toBase64() + "\nobjectClass: person\ncn:: " + QByteArray("Öberg, Göran").toBase64() +
                   "\nsn:: " + QByteArray("Öberg").toBase64() + "\n");
    }
    QCOMPARE(RunLdapTool(QStringLiteral("ldapadd"), QString::fromStdString(own.Password()),
                         {QStringLiteral("-x"), QStringLiteral("-H"), QString::fromStdString(own.Url()),
                          QStringLiteral("-D"), QString::fromStdString(own.BindDN()), QStringLiteral("-f"), ldif}),
             0);
    WriteIni(QStringLiteral("[Configuration]\nserver=127.0.0.1\nport=%1\n").arg(own.Port()));

    QString copied;
    // The name as the server writes it.
    QString stored;
    {
        CShell shell;
        CModalAnswerer answerer;
        // The comma stands unescaped here, as it has no meaning in a filter; in the DN it would
        // separate two parts.
        Search(shell, answerer, QStringLiteral("o=VSK, c=SE"), LDAP_SCOPE_SUBTREE, QStringLiteral("(cn=Öberg, Göran)"));
        const QStringList names = EntryNames(shell.doc);
        QCOMPARE(names.size(), 1);
        stored = names.front();
        // Only the backslash is checked, because the server may write the escaped comma as "\," or
        // as \2C. Later comparisons use the stored form for that reason.
        QVERIFY2(stored.startsWith(QStringLiteral("cn=Öberg\\")), qPrintable(stored));
        Run(shell.frame, kCopyURL);
        copied = QGuiApplication::clipboard()->text();
        QVERIFY(answerer.Unexpected().isEmpty());
    }
    QVERIFY2(copied.startsWith(QStringLiteral("ldap://127.0.0.1:%1/").arg(own.Port())), qPrintable(copied));
    // Every byte of the name that a URL may not hold is escaped.
    for (const QChar ch : copied)
        QVERIFY2(ch.unicode() > 0x20 && ch.unicode() < 0x7f && ch != QLatin1Char('\\'), qPrintable(copied));
    CLdapUrl url;
    std::string reason;
    QVERIFY2(CLdapUrl::Parse(copied.toStdString(), url, reason), reason.c_str());
    QCOMPARE(QString::fromStdString(url.m_strDN), stored);

    // A window whose settings name no server reads the entry from the URL's.
    WriteIni(QStringLiteral("[Configuration]\n"));
    CModalAnswerer answerer;
    CQuorApp app;
    // The first window is gone by now, destroyed at the end of its block, and the settings have no
    // server left, so the entry can come only from the URL.
    QVERIFY(app.InitInstance({QStringLiteral("quor")}, copied));
    QCOMPARE(EntryNames(*app.GetDocument()), QStringList{stored});
    QVERIFY(answerer.Unexpected().isEmpty());

    // So does the batch mode, which writes the name in base64 for its non-ASCII letters.
    const SProgramRun run = RunProgram({QUOR_PROGRAM, "--settings", IniPath().toStdString(), "--url", copied.toStdString()},
                                       {"QUOR_CONFIG_DIR=" + m_configDir.toStdString()}, false);
    QCOMPARE(run.nExitCode, 0);
    const QByteArray output = QByteArray::fromStdString(run.strOutput);
    // The name is compared as a single line. With \2C it has 41 bytes, which makes 56 characters
    // of base64 and 61 with "dn:: ", below the 76 columns at which LDIF is commonly folded; a much
    // longer name could break over lines.
    QVERIFY2(output.startsWith("version: 1\ndn:: " + stored.toUtf8().toBase64() + "\n"), output.constData());
}

// The class is declared in this source file and not in a header, so its moc output has to be
// included here, after the class.
QTEST_MAIN(TestMainFrameSearch)
#include "TestMainFrameSearch.moc"
