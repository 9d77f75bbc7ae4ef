/*
 * Checks how a starting main frame takes its values from the settings file and the site's
 * default.cfg, and how the Server and Search dialogs write them back. The frame reads both files
 * as it is built, so a test writes them first and creates its CShell afterwards, often in an inner
 * block so that the next start sees new contents. Dialog tests queue an answer with CModalAnswerer
 * before they run the command, because the modal dialog holds up Run() until it is closed. Results
 * are read from the frame's members, from the file through Ini(), and from the session.
 */
#include "app/CMainFrame.h"
#include "app/CQuorApp.h"
#include "app/CommandIds.h"
#include "dialogs/CSearchDlg.h"
#include "dialogs/CServerDlg.h"
#include "doc/CQuorDoc.h"
#include "gui/app/CMainFrameFixture.h"
#include "gui/support/CModalAnswerer.h"
#include "gui/support/ShellTestSupport.h"
#include "gui/support/ViewTestSupport.h"
#include "panes/CListView.h"
#include "support/CSampleDirectory.h"
#include "support/CScopedCharset.h"
#include "support/CScriptedResponder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QtTest>

using namespace CommandIds;

class TestMainFrameSettings : public CMainFrameFixture {
    Q_OBJECT
private slots:
    void startupReadsSettingsAndDefaultConfig();
    void commandLineDocumentIsOpenedBeforeTheInitialUFN();
    void charsetSettingIsReadAndChangedByTheServerDialog();
    void configureServerAndSearchWriteTheirKeys();
    void searchLimitsAboveSigned16BitsAreStoredShownAndSent();
    void securitySettingsAreReadAndWritten();
    void maxIncomingSettingBoundsTheSession();
    void connectTimeoutSettingBoundsEachConnect();
};

void TestMainFrameSettings::startupReadsSettingsAndDefaultConfig()
{
    {
        // No settings at all: the defaults.
        CShell shell;
        const CMainFrame& f = shell.frame;
        QCOMPARE(f.m_strServer, std::string());
        QCOMPARE(int(f.m_nPort), 0);
        QCOMPARE(int(f.m_nSizeLimit), 500);
        QCOMPARE(int(f.m_nTimeLimit), 60);
        QCOMPARE(int(f.m_bUseApprox), 1);
        QCOMPARE(int(f.m_bKeepConnection), 1);
        QCOMPARE(int(f.m_bBoundAsUser), 0);
        QVERIFY(f.GetUFNBox()->text().isEmpty());
        // windowTitle() returns the text with Qt's "[*]" marker still in it; Qt turns the marker
        // into an asterisk on screen only while the window is marked as modified.
        QCOMPARE(shell.frame.windowTitle(), QStringLiteral("Untitled[*] - Quor"));
    }
    // An empty server in the settings falls back to default.cfg, whose keys
    // match ignoring case; the settings' own values win.
    WriteDefaultCfg("# server=commented.example\nSERVER=ldap.example.se\ninitUFN=tekra,vsk,se\n");
    // The empty server is there to force the fallback, while port and sizeLimit must come from
    // here. The user value holds an equals sign itself, so a line may be split only at its first
    // one: "user=cn=Ann" gives "cn=Ann".
    WriteIni(QStringLiteral("[Configuration]\nserver=\nport=1389\nsizeLimit=20\nuser=cn=Ann\n"));
    {
        CShell shell;
        QCOMPARE(shell.frame.m_strServer, std::string("ldap.example.se"));
        QCOMPARE(shell.frame.m_strInitUFN, std::string("tekra,vsk,se"));
        QCOMPARE(int(shell.frame.m_nPort), 1389);
        QCOMPARE(int(shell.frame.m_nSizeLimit), 20);
        QCOMPARE(shell.frame.m_strDefaultUser, std::string("cn=Ann"));
        // The user from the settings is only a default to offer. Nobody has bound yet, so the bind
        // user stays empty.
        QCOMPARE(shell.frame.m_strBindUser, std::string());
        // The initial UFN is in the UFN box, which has the focus.
        QCOMPARE(shell.frame.GetUFNBox()->text(), QStringLiteral("tekra,vsk,se"));
        // QWidget::focusWidget() gives the child that last took the focus within this window, so
        // the check does not depend on the window being the active one.
        QCOMPARE(shell.frame.focusWidget(), shell.frame.GetUFNBox());
        // File New puts it there again; "NONE" would leave the box alone.
        shell.frame.GetUFNBox()->setText(QStringLiteral("x"));
        Run(shell.frame, kFileNew);
        QCOMPARE(shell.frame.GetUFNBox()->text(), QStringLiteral("tekra,vsk,se"));
    }
    // The default.cfg written above is still in place and names another server and an initial UFN.
    // Both must lose: the server to own.example, and "tekra,vsk,se" to NONE, which leaves the box
    // empty.
    WriteIni(QStringLiteral("[Configuration]\nserver=own.example\ninitUFN=NONE\n"));
    {
        CShell shell;
        QCOMPARE(shell.frame.m_strServer, std::string("own.example"));
        QVERIFY(shell.frame.GetUFNBox()->text().isEmpty());
    }
}

void TestMainFrameSettings::commandLineDocumentIsOpenedBeforeTheInitialUFN()
{
    UseSampleServer(QStringLiteral("initUFN=vsk,se\n"));
    const QString path = m_dir.filePath(QStringLiteral("startup.qor"));
    {
        // This first shell only produces the document. It finds one entry, saves it, and is gone
        // before the application below starts.
        CShell shell;
        Find(shell, QStringLiteral("keldorn,tekra,vsk,se"));
        QCOMPARE(int(shell.doc.m_nEntries), 1);
        QVERIFY(shell.doc.SaveDocument(path.toStdString()));
    }
    CQuorApp app;
    // The list is laid out like argv, with the program's name first and the document second.
    QVERIFY(app.InitInstance({QStringLiteral("quor"), path}));
    QCOMPARE(int(app.GetDocument()->m_nEntries), 1);
    QCOMPARE(app.GetDocument()->GetRowText(0), std::string("Erik Keldorn, Tekra, VSK, SE"));
    // The document supplies the row and the title, yet the box still gets the initial UFN. Opening
    // a file must not suppress that setting, and the setting must not replace the opened entry.
    QCOMPARE(app.GetMainFrame()->GetUFNBox()->text(), QStringLiteral("vsk,se"));
    QCOMPARE(app.GetMainFrame()->windowTitle(), QStringLiteral("startup.qor[*] - Quor"));
    QVERIFY(app.GetMainFrame()->isVisible());
}

void TestMainFrameSettings::charsetSettingIsReadAndChangedByTheServerDialog()
{
    // The charset mode is static, so it belongs to the whole process and a shell that reads a
    // charset setting changes it for later tests too. Declared first, this guard is destroyed
    // last, after the shells.
    const CScopedCharset restore(CCharset::utf8);
    // default.cfg gives the site's set; the settings file's own wins.
    WriteDefaultCfg("charset=T.61\n");
    // The section has no charset key, which leaves the choice to default.cfg.
    WriteIni(QStringLiteral("[Configuration]\n"));
    {
        CShell shell;
        QCOMPARE(int(CCharset::GetMode()), int(CCharset::t61));
    }
    UseSampleServer(QStringLiteral("charset=UTF-8\nuser=cn=G\xF6ran\n"));
    CShell shell;
    QCOMPARE(int(CCharset::GetMode()), int(CCharset::utf8));
    CModalAnswerer answerer;
    Find(shell, QStringLiteral("öberg,ekonomi,vsk,se"));
    QCOMPARE(shell.doc.GetRowText(0), std::string("Göran Öberg, Ekonomi, VSK, SE"));

    // Choosing T.61 converts the open document and the settings' texts.
    answerer.Expect(CModalAnswerer::OnDialog<CServerDlg>([](CServerDlg& d) {
        QCOMPARE(d.CharsetBox()->currentText(), QStringLiteral("UTF-8"));
        d.CharsetBox()->setCurrentIndex(d.CharsetBox()->findText(QStringLiteral("T.61")));
        d.accept();
    }));
    Run(shell.frame, kConfigServer);
    QCOMPARE(int(CCharset::GetMode()), int(CCharset::t61));
    QCOMPARE(Ini("Configuration", "charset"), std::string("T.61"));
    // The ö reads back from the file as the single byte F6, neither the pair C3 B6 of UTF-8 nor
    // the pair C8 6F of T.61. The user's name is thus not stored in the directory's charset.
    QCOMPARE(Ini("Configuration", "user"), std::string("cn=G\xF6ran"));
    // The literal is split after \xD6 because a hex escape takes in every hex digit that follows,
    // and the "be" of "berg" would count as two more.
    QCOMPARE(shell.doc.GetRowText(0), std::string("G\xF6ran \xD6" "berg, Ekonomi, VSK, SE"));
    // The name itself is now in T.61, where the diaeresis byte C8 comes before its base letter:
    // "ö" is C8 followed by "o". The row text above has the same letters as F6 and D6, so the two
    // forms must not be mixed up.
    QCOMPARE(shell.doc.GetEntry(0)->m_dn.Format(1), std::string("cn=G\xC8oran \xC8Oberg,ou=Ekonomi,o=VSK,c=SE"));
    // What is painted is the same as before the switch. value(0) yields an empty string if nothing
    // was drawn, so the comparison fails instead of reading past the list.
    QCOMPARE(viewtest::DrawnTexts(shell.frame.GetListView()->viewport()).value(0),
             QStringLiteral("Göran Öberg, Ekonomi, VSK, SE"));
    QVERIFY(answerer.Unexpected().isEmpty());
}

void TestMainFrameSettings::configureServerAndSearchWriteTheirKeys()
{
    UseSampleServer(QStringLiteral("initUFN=\n"));
    const CSampleDirectory& dir = CSampleDirectory::Shared();
    CShell shell;
    CMainFrame& f = shell.frame;
    CModalAnswerer answerer;
    // This entry is needed later: the Search dialog offers it as the second choice for the initial
    // UFN. It also opens the session that the Server dialog is expected to close.
    Find(shell, QStringLiteral("keldorn,tekra,vsk,se"));

    answerer.Expect(CModalAnswerer::OnDialog<CServerDlg>([&](CServerDlg& d) {
        QCOMPARE(d.ServerBox()->text(), QStringLiteral("127.0.0.1"));
        QCOMPARE(d.PortBox()->text(), QString::number(dir.Port()));
        QVERIFY(d.KeepConnectionBox()->isChecked());
        d.KeepConnectionBox()->setChecked(false);
        d.accept();
    }));
    Run(f, kConfigServer);
    QCOMPARE(Ini("Configuration", "server"), std::string("127.0.0.1"));
    QCOMPARE(Ini("Configuration", "port"), std::to_string(dir.Port()));
    QCOMPARE(Ini("Configuration", "keepConnection"), std::string("0"));
    QCOMPARE(int(f.m_bKeepConnection), 0);
    // Accepting the dialog with the box unchecked takes effect at once and ends the open session,
    // without waiting for the next Find.
    QVERIFY(!f.GetSession().IsConnected());

    answerer.Expect(CModalAnswerer::OnDialog<CSearchDlg>([](CSearchDlg& d) {
        QCOMPARE(d.InitUFNList()->count(), 2);
        QCOMPARE(d.InitUFNList()->currentText(), QStringLiteral("NONE"));
        QCOMPARE(d.InitUFNList()->itemText(1), QStringLiteral("Erik Keldorn, Tekra, VSK, SE"));
        d.InitUFNList()->setCurrentIndex(1);
        d.SizeLimitBox()->setText(QStringLiteral("25"));
        d.TimeLimitBox()->setText(QStringLiteral("9"));
        d.ApproxBox()->setChecked(false);
        d.accept();
    }));
    Run(f, kConfigSearch);
    // The stored text is the entry's display form, as listed in the dialog, and not the shorter
    // "keldorn,tekra,vsk,se" that was typed to find it.
    QCOMPARE(Ini("Configuration", "initUFN"), std::string("Erik Keldorn, Tekra, VSK, SE"));
    QCOMPARE(Ini("Configuration", "sizeLimit"), std::string("25"));
    QCOMPARE(Ini("Configuration", "timeLimit"), std::string("9"));
    QCOMPARE(Ini("Configuration", "useApprox"), std::string("0"));

    // Without keeping the connection a Find closes it afterwards.
    Find(shell, QStringLiteral("keldorn,tekra,vsk,se"));
    QVERIFY(!f.GetSession().IsConnected());

    // Cancel writes nothing.
    answerer.Expect(CModalAnswerer::OnDialog<CServerDlg>([](CServerDlg& d) {
        d.ServerBox()->setText(QStringLiteral("elsewhere"));
        d.reject();
    }));
    Run(f, kConfigServer);
    QCOMPARE(Ini("Configuration", "server"), std::string("127.0.0.1"));
    QVERIFY(answerer.Unexpected().isEmpty());
}

void TestMainFrameSettings::searchLimitsAboveSigned16BitsAreStoredShownAndSent()
{
    // A scripted responder stands in for the sample directory here because it records the requests
    // it receives, which lets the test see the limits as they were sent.
    CScriptedResponder server;
    QVERIFY(server.IsRunning());
    WriteIni(QStringLiteral("[Configuration]\nserver=127.0.0.1\nport=%1\n").arg(server.Port()));
    {
        CShell shell;
        CMainFrame& f = shell.frame;
        CModalAnswerer answerer;
        answerer.Expect(CModalAnswerer::OnDialog<CSearchDlg>([](CSearchDlg& d) {
            // Both numbers are above 32767, the largest signed 16-bit value, and 65535 is the
            // largest unsigned one. Passed through a signed 16-bit type they would turn into
            // -25536 and -1.
            d.SizeLimitBox()->setText(QStringLiteral("40000"));
            d.TimeLimitBox()->setText(QStringLiteral("65535"));
            d.accept();
        }));
        Run(f, kConfigSearch);
        QCOMPARE(Ini("Configuration", "sizeLimit"), std::string("40000"));
        QCOMPARE(Ini("Configuration", "timeLimit"), std::string("65535"));
        answerer.Expect(CModalAnswerer::OnDialog<CSearchDlg>([](CSearchDlg& d) {
            QCOMPARE(d.SizeLimitBox()->text(), QStringLiteral("40000"));
            QCOMPARE(d.TimeLimitBox()->text(), QStringLiteral("65535"));
            d.reject();
        }));
        Run(f, kConfigSearch);

        Find(shell, QStringLiteral("berg"));
        std::vector<CScriptedResponder::SRequest> searches;
        for (const auto& request : server.Requests())
            if (request.kind == CScriptedResponder::Search)
                searches.push_back(request);
        // One Find may send several searches and each must carry the limits. Without this check an
        // empty list would let the loop below pass without comparing anything.
        QVERIFY(!searches.empty());
        for (const auto& search : searches) {
            QCOMPARE(search.nSizeLimit, 40000);
            QCOMPARE(search.nTimeLimit, 65535);
        }
        QVERIFY2(HasMessage(shell.doc, "No match searching for: berg in attribute(s): o,co,l."),
                 qPrintable(Messages(shell.doc)));
        QVERIFY(answerer.Unexpected().isEmpty());
    }
    // The next start reads them back as written, and so the negative
    // numbers that earlier versions wrote for them.
    for (const char* text : {"sizeLimit=40000\ntimeLimit=65535\n", "sizeLimit=-25536\ntimeLimit=-1\n"}) {
        // The negative pair holds the same 16 bits read as signed: -25536 + 65536 = 40000 and -1 +
        // 65536 = 65535. Both texts must therefore give the same limits.
        WriteIni(QStringLiteral("[Configuration]\n") + QLatin1String(text));
        CShell shell;
        QCOMPARE(int(shell.frame.m_nSizeLimit), 40000);
        QCOMPARE(int(shell.frame.m_nTimeLimit), 65535);
    }
}

void TestMainFrameSettings::maxIncomingSettingBoundsTheSession()
{
    // Zero and negative values do not mean "no limit" or "nothing allowed": they fall back to the
    // default of 64 MiB, as a missing key does. Only the positive number is taken as given.
    const struct {
        const char* ini;
        int bytes;
    } cases[] = {
        {"", 64 * 1024 * 1024},
        {"maxIncoming=1000000\n", 1000000},
        {"maxIncoming=0\n", 64 * 1024 * 1024},
        {"maxIncoming=-1\n", 64 * 1024 * 1024},
    };
    for (const auto& c : cases) {
        WriteIni(QStringLiteral("[Configuration]\n") + QLatin1String(c.ini));
        CShell shell;
        // The settings line is passed as the message, so a failure names the case that caused it.
        QVERIFY2(shell.frame.GetSession().GetMaxIncoming() == c.bytes, c.ini);
    }
}

void TestMainFrameSettings::connectTimeoutSettingBoundsEachConnect()
{
    // A usable value is a positive number of seconds. Zero, a negative number and a word such as
    // "soon" all give the default of 5.
    const struct {
        const char* ini;
        int seconds;
    } cases[] = {
        {"", 5}, {"connectTimeout=2\n", 2}, {"connectTimeout=0\n", 5}, {"connectTimeout=-3\n", 5},
        {"connectTimeout=soon\n", 5},
    };
    for (const auto& c : cases) {
        WriteIni(QStringLiteral("[Configuration]\n") + QLatin1String(c.ini));
        CShell shell;
        QVERIFY2(shell.frame.GetSession().GetConnectTimeout() == c.seconds, c.ini);
    }
}

void TestMainFrameSettings::securitySettingsAreReadAndWritten()
{
    {
        // Neither settings nor site defaults: a clear connection and the
        // system's certificates.
        CShell shell;
        QCOMPARE(shell.frame.m_security.m_strSecurity, std::string("none"));
        QCOMPARE(shell.frame.m_security.m_strCAFile, std::string());
    }
    QFile cfg(m_configDir + QStringLiteral("/default.cfg"));
    QVERIFY(cfg.open(QIODevice::WriteOnly));
    cfg.write("server=ldap.example.se\nSECURITY=ldaps\ncaFile=/etc/site/ca.pem\n");
    // Closing flushes QFile's buffer, so the shell below reads the complete file.
    cfg.close();
    {
        CShell shell;
        QCOMPARE(shell.frame.m_security.m_strSecurity, std::string("ldaps"));
        QCOMPARE(shell.frame.m_security.m_strCAFile, std::string("/etc/site/ca.pem"));
    }
    // Both keys are also in default.cfg, so this start shows the settings' own values taking
    // precedence over the site's.
    WriteIni(QStringLiteral("[Configuration]\nsecurity=starttls\ncaFile=/home/me/ca.pem\n"));
    CShell shell;
    CMainFrame& f = shell.frame;
    QCOMPARE(f.m_security.m_strSecurity, std::string("starttls"));
    QCOMPARE(f.m_security.m_strCAFile, std::string("/home/me/ca.pem"));

    CModalAnswerer answerer;
    answerer.Expect(CModalAnswerer::OnDialog<CServerDlg>([](CServerDlg& d) {
        QCOMPARE(d.SecurityBox()->currentText(), QStringLiteral("StartTLS"));
        QCOMPARE(d.CAFileBox()->text(), QStringLiteral("/home/me/ca.pem"));
        // The enumerator serves as the index, so the order of the box's items has to follow the
        // values of CConnectionSecurity.
        d.SecurityBox()->setCurrentIndex(CConnectionSecurity::ldaps);
        d.CAFileBox()->clear();
        d.accept();
    }));
    Run(f, kConfigServer);
    QCOMPARE(Ini("Configuration", "security"), std::string("ldaps"));
    QCOMPARE(Ini("Configuration", "caFile"), std::string());
    // The answer above never touched the port. Choosing ldaps brought in 636, the standard port
    // for LDAP over TLS.
    QCOMPARE(Ini("Configuration", "port"), std::string("636"));
    QCOMPARE(f.m_security.m_strSecurity, std::string("ldaps"));
    // An emptied CA file stays empty in the running frame, although default.cfg still names one.
    QCOMPARE(f.m_security.m_strCAFile, std::string());
    QVERIFY(answerer.Unexpected().isEmpty());
}

QTEST_MAIN(TestMainFrameSettings)
#include "TestMainFrameSettings.moc"
