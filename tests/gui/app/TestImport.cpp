/*
 * Drives the LDIF import command through the real main window, with dialog answers queued in
 * advance, and compares the message log, the enabled actions and what reached the server. Each
 * test builds its own window and binds as the administrator, since the import action is disabled
 * before a bind. The configuration file written before the test leads the window to the one server
 * that all tests share. Entries added by one test therefore stay for the later ones, so the tests
 * use the server's log or fresh names where that matters.
 */
#include "app/CMainFrame.h"
#include "app/CommandIds.h"
#include "dialogs/CImportDlg.h"
#include "doc/CQuorDoc.h"
#include "gui/support/CModalAnswerer.h"
#include "gui/support/DirectoryTestSupport.h"
#include "gui/support/ShellTestSupport.h"
#include "support/CSampleDirectory.h"

#include <QFile>
#include <QLabel>
#include <QMenuBar>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace CommandIds;

// File Import LDIF against a server of the test's own, each change checked
// in the directory itself.
class TestImport : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    // QtTest calls this before each test function, but initTestCase only once before them all. It
    // relies on that order, because it asks the running server for its port.
    void init();

    void importNeedsABoundUserAndSitsAfterExport();
    void theChosenModeDecidesWhatFollowsARefusal();
    void aMalformedFileIsRefusedBeforeTheChoice();
    void cancelAbandonsTheImport();

private:
    // The LDIF file of the test, with text.
    QString WriteFile(const QByteArray& text);
    // Import LDIF with the file; the dialog's mode, when it shows.
    void Import(CShell& shell, CModalAnswerer& answerer, const QString& path, bool bStop, bool* pOffered = nullptr);

    QTemporaryDir m_dir;
    QString m_configDir;
    // Lives for the whole run. A test that pauses it must resume it, or the next bind gets no
    // answer.
    std::unique_ptr<CSampleDirectory> m_pServer;
};

namespace {

// A refused delete between two adds.
const QByteArray kWithRefusal = "dn: cn=Ida Holm,ou=Ekonomi,o=VSK,c=SE\nchangetype: add\nobjectClass: person\n"
                                "cn: Ida Holm\nsn: Holm\n\n"
                                "dn: cn=Nobody,ou=Ekonomi,o=VSK,c=SE\nchangetype: delete\n\n"
                                "dn: cn=Ola Holm,ou=Ekonomi,o=VSK,c=SE\nchangetype: add\nobjectClass: person\n"
                                "cn: Ola Holm\nsn: Holm\n";

} // namespace

void TestImport::initTestCase()
{
    QVERIFY(m_dir.isValid());
    UseShippedConfig(m_dir.path(), m_configDir);
    m_pServer = std::make_unique<CSampleDirectory>();
    QVERIFY2(m_pServer->IsRunning(), m_pServer->ErrorText().c_str());
}

void TestImport::init()
{
    // The file closes when this local goes out of scope, so the settings are on disk before the
    // test creates its CShell.
    QFile file(m_dir.filePath(QStringLiteral("QUOR.INI")));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QStringLiteral("[Configuration]\nserver=127.0.0.1\nport=%1\n").arg(m_pServer->Port()).toUtf8());
}

QString TestImport::WriteFile(const QByteArray& text)
{
    const QString path = m_dir.filePath(QStringLiteral("import.ldif"));
    QFile file(path);
    // QVERIFY cannot stand here: on failure it returns without a value, and this function must
    // return a string. A failed open gives a null path instead.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QString();
    file.write(text);
    return path;
}

void TestImport::Import(CShell& shell, CModalAnswerer& answerer, const QString& path, bool bStop, bool* pOffered)
{
    // Both answers are queued before Run, in the order the dialogs open, because the command does
    // not return while a modal dialog waits.
    answerer.Expect(CModalAnswerer::ChooseFile(path));
    // Captures by value, since the answerer outlives this call and may still hold the function if
    // the dialog never opens. The flag behind pOffered belongs to the caller.
    answerer.Expect(CModalAnswerer::OnDialog<CImportDlg>([=](CImportDlg& d) {
        // Read before the choice below changes the buttons, so the caller learns what the dialog
        // itself proposed.
        if (pOffered)
            *pOffered = d.StopButton()->isChecked();
        QVERIFY(d.StopButton()->isChecked() != d.GoOnButton()->isChecked());
        QCOMPARE(d.findChild<QLabel*>(QStringLiteral("fileLabel"))->text(),
                 QStringLiteral("Import import.ldif into the directory."));
        (bStop ? d.StopButton() : d.GoOnButton())->setChecked(true);
        d.accept();
    }));
    Run(shell.frame, kImportLdif);
}

void TestImport::importNeedsABoundUserAndSitsAfterExport()
{
    CShell shell;
    CModalAnswerer answerer;
    const QList<QAction*> file = shell.frame.menuBar()->actions().value(0)->menu()->actions();
    const qsizetype exportAt = file.indexOf(shell.frame.GetAction(kExportLdif));
    // The second condition keeps the at() calls below within the list if export were the last
    // entry.
    QVERIFY(exportAt >= 0 && exportAt + 1 < file.size());
    QCOMPARE(file.at(exportAt + 1), shell.frame.GetAction(kImportLdif));
    QCOMPARE(file.at(exportAt + 1)->text(), QStringLiteral("&Import LDIF..."));

    QVERIFY(!shell.frame.GetAction(kImportLdif)->isEnabled());
    BindAsAdmin(shell, answerer, *m_pServer);
    QVERIFY(shell.frame.GetAction(kImportLdif)->isEnabled());

    // A cancelled file dialog sends nothing.
    m_pServer->MarkLog();
    answerer.Expect(CModalAnswerer::CancelDialog());
    Run(shell.frame, kImportLdif);
    QVERIFY(m_pServer->LogSinceMark().find("ADD ") == std::string::npos);
    QVERIFY2(answerer.Unexpected().isEmpty(), qPrintable(answerer.Unexpected().join(QLatin1Char(';'))));
}

void TestImport::theChosenModeDecidesWhatFollowsARefusal()
{
    CShell shell;
    CModalAnswerer answerer;
    BindAsAdmin(shell, answerer, *m_pServer);
    // The document holds the unit's entry, which the import leaves alone.
    FindName(shell, QStringLiteral("ekonomi,vsk,se"));
    const QString path = WriteFile(kWithRefusal);

    // Starts as the opposite of the expected value, so the check below also fails if the dialog
    // never shows.
    bool bOffered = true;
    Import(shell, answerer, path, true, &bOffered);
    // Going on is offered first; the last choice after that.
    QVERIFY(!bOffered);
    QVERIFY2(HasMessage(shell.doc, "Refused: cn=Nobody,ou=Ekonomi,o=VSK,c=SE (line 7)"), qPrintable(Messages(shell.doc)));
    QVERIFY2(HasMessage(shell.doc, "Imported: 1 added, 0 modified, 0 deleted, 0 renamed, 1 refused."),
             qPrintable(Messages(shell.doc)));
    QCOMPARE(ReadDirectly(*m_pServer, QStringLiteral("cn=Ida Holm,ou=Ekonomi,o=VSK,c=SE"))[QStringLiteral("sn")],
             QStringList{QStringLiteral("Holm")});
    // Stopping at the second record means the third was never sent, so this entry must be missing.
    QVERIFY(ReadDirectly(*m_pServer, QStringLiteral("cn=Ola Holm,ou=Ekonomi,o=VSK,c=SE")).empty());

    // Going on: the rest is sent; Ida is there already and is refused too.
    Import(shell, answerer, path, false, &bOffered);
    QVERIFY(bOffered);
    // Same file, three records sent: Ida exists and Nobody does not, which makes two refusals, and
    // Ola is the one added.
    QVERIFY2(HasMessage(shell.doc, "Imported: 1 added, 0 modified, 0 deleted, 0 renamed, 2 refused."),
             qPrintable(Messages(shell.doc)));
    QCOMPARE(ReadDirectly(*m_pServer, QStringLiteral("cn=Ola Holm,ou=Ekonomi,o=VSK,c=SE"))[QStringLiteral("cn")],
             QStringList{QStringLiteral("Ola Holm")});
    QCOMPARE(int(shell.doc.m_nEntries), 1);
    QCOMPARE(int(shell.frame.m_bUpdating), 0);
    QVERIFY(shell.frame.GetAction(kImportLdif)->isEnabled());
    QVERIFY2(answerer.Unexpected().isEmpty(), qPrintable(answerer.Unexpected().join(QLatin1Char(';'))));
}

void TestImport::aMalformedFileIsRefusedBeforeTheChoice()
{
    CShell shell;
    CModalAnswerer answerer;
    BindAsAdmin(shell, answerer, *m_pServer);
    const QString path = WriteFile(kWithRefusal + "\ndn: cn=Eve,c=SE\nchangetype: add\nuserCertificate:< file:///etc/ssl/x\n");
    m_pServer->MarkLog();
    // The file dialog alone: no choice is offered.
    answerer.Expect(CModalAnswerer::ChooseFile(path));
    Run(shell.frame, kImportLdif);
    QCOMPARE(Messages(shell.doc),
             QStringLiteral("The LDIF file is refused, nothing was sent: line 18: Quor does not read values from "
                            "URLs (userCertificate:<)"));
    // The server's log is searched, not the directory, because Ida and Ola may already be there
    // from the previous test. No ADD or DEL shows that the whole file is parsed before the first
    // record is sent.
    QVERIFY(m_pServer->LogSinceMark().find("ADD ") == std::string::npos);
    QVERIFY(m_pServer->LogSinceMark().find("DEL ") == std::string::npos);
    QVERIFY2(answerer.Unexpected().isEmpty(), qPrintable(answerer.Unexpected().join(QLatin1Char(';'))));
}

void TestImport::cancelAbandonsTheImport()
{
    CShell shell;
    CModalAnswerer answerer;
    BindAsAdmin(shell, answerer, *m_pServer);
    const QString path = WriteFile("dn: cn=Kim Holm,ou=Ekonomi,o=VSK,c=SE\nchangetype: add\nobjectClass: person\n"
                                   "cn: Kim Holm\nsn: Holm\n\n"
                                   "dn: cn=Kim Holm,ou=Ekonomi,o=VSK,c=SE\nchangetype: delete\n");
    // Paused only after the bind, which needs an answer.
    QVERIFY(m_pServer->Pause());
    bool bChecked = false;
    // Started before Import, which blocks until the import ends; the timer fires in the event loop
    // that runs while the request waits.
    QTimer::singleShot(1500, &shell.frame, [&] {
        // Set first, because a failing check below returns from this lambda alone; the flag tells
        // the test that the timer fired during the import.
        bChecked = true;
        QCOMPARE(int(shell.frame.m_bUpdating), 1);
        QVERIFY(!shell.frame.GetAction(kImportLdif)->isEnabled());
        QVERIFY(!shell.frame.GetAction(kFind)->isEnabled());
        QVERIFY(shell.frame.GetAction(kCancel)->isEnabled());
        // The status bar counts the records, none of them answered yet.
        QCOMPARE(shell.frame.findChild<QLabel*>(QStringLiteral("busyText"))->text(),
                 QStringLiteral("Waiting for the directory; records imported: 0."));
        // Ends the wait, and so lets the Import call below return.
        Click(shell.frame, kCancel);
    });
    Import(shell, answerer, path, false);
    QVERIFY(m_pServer->Resume());
    QVERIFY(bChecked);
    QVERIFY2(HasMessage(shell.doc, "Import cancelled: the request for cn=Kim Holm,ou=Ekonomi,o=VSK,c=SE (line 1) "
                                   "was abandoned; the server may have carried it out."),
             qPrintable(Messages(shell.doc)));
    // An abandoned request counts neither as added nor as refused, since its outcome is unknown,
    // and the delete after it is not counted either.
    QVERIFY2(HasMessage(shell.doc, "Imported: 0 added, 0 modified, 0 deleted, 0 renamed, 0 refused."),
             qPrintable(Messages(shell.doc)));
    QCOMPARE(int(shell.frame.m_bUpdating), 0);
    QVERIFY(shell.frame.GetAction(kImportLdif)->isEnabled());
    QVERIFY2(answerer.Unexpected().isEmpty(), qPrintable(answerer.Unexpected().join(QLatin1Char(';'))));
}

// Supplies main, which runs the private slots in the order they are declared. The moc include
// below is needed because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestImport)
#include "TestImport.moc"
