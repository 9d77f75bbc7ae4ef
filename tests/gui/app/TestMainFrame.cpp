/*
 * Runs the real main window through its commands in Qt Test and checks the panes, the settings
 * file, the message log and the requests a server receives. A typical slot writes the settings
 * first and then makes a shell, because the window reads them as it starts. Answers to modal
 * dialogs are queued before the command is run, since the command returns only after its dialog
 * has ended. Requests go to a shared sample directory, to a private one that can be paused, or to
 * a scripted responder that records them. The slots share one temporary folder and process-wide
 * state such as the clipboard and the character set, so they clear or restore what they depend on.
 */
#include "app/CMainFrame.h"
#include "app/CQuorApp.h"
#include "app/CommandIds.h"
#include "dialogs/CBindAsDlg.h"
#include "dialogs/CMatchesDlg.h"
#include "dialogs/CSearchDlg.h"
#include "dialogs/CServerDlg.h"
#include "doc/CQuorDoc.h"
#include "gui/support/CModalAnswerer.h"
#include "gui/support/ShellTestSupport.h"
#include "gui/support/ViewTestSupport.h"
#include "panes/CEntryView.h"
#include "panes/CListView.h"
#include "panes/CMessageView.h"
#include "panes/CSplitter.h"
#include "platform/CProfile.h"
#include "support/CSampleDirectory.h"
#include "support/CScopedCharset.h"
#include "support/CScriptedResponder.h"

#include <QCheckBox>
#include <QClipboard>
#include <QPageSetupDialog>
#include <QPrintPreviewWidget>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QToolBar>
#include <QWindow>
#include <QtTest>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

using namespace CommandIds;

namespace {

// A main window whose print dialog is answered by a PDF file on a page of
// the given size (an empty size keeps the printer's own).
class CPdfFrame : public CMainFrame {
public:
    using CMainFrame::CMainFrame;
    // Output path of the next print. A test sets it before each Print, then counts the pages of
    // that file or checks that no file was made.
    QString m_strPdf;
    // Width and height in millimetres. A default QSizeF is empty, so a test that never sets this
    // prints on the printer's own page; 80 by 40 makes the rows of a list run over several pages.
    QSizeF m_pageMm;
    // When set, DoPreparePrinting answers as a cancelled dialog does, before it touches the
    // printer's format or file name.
    bool m_bCancel = false;
    // The printer the frame passed last, not owned here. It is noted even when the dialog is
    // cancelled, and lets a test show that Print Setup works on the same object.
    QPrinter* m_pPrinter = nullptr;

protected:
    // Takes the place of the print dialog, so no native dialog has to be answered. True lets the
    // frame go on and print to the PDF file, false stops it as Cancel would.
    bool DoPreparePrinting(QPrinter* printer) override
    {
        m_pPrinter = printer;
        if (m_bCancel)
            return false;
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(m_strPdf);
        if (!m_pageMm.isEmpty()) {
            printer->setPageSize(QPageSize(m_pageMm, QPageSize::Millimeter));
            // Zero margins leave the whole page to the rows. They are set after the page size
            // because margins belong to the page layout in force.
            printer->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
        }
        return true;
    }
};

// The entry pane's first drawn value of the attribute type, or null.
const CEntryView::CValueSpot* FirstSpotOf(const CEntryView& view, const std::string& type)
{
    // Walks the spots in their stored order. Callers grab the viewport first, because painting is
    // what records the spots. The pointer returned still belongs to the view, so a caller uses it
    // while the same entry is shown.
    for (const auto& spot : view.GetValueSpots())
        if (spot->m_strType == type)
            return spot.get();
    return nullptr;
}

// A file dialog's handler that notes the folder it opened in and its
// filters, then lets answer end it.
CModalAnswerer::Handler InspectFileDialog(QString& folder, QStringList& filters, CModalAnswerer::Handler answer)
{
    // The handler runs later, while the dialog is open, so folder and filters are held by
    // reference and must outlive it. The answer is copied into the lambda and may be a temporary.
    return [&folder, &filters, answer](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        // A failed check in here returns from the handler alone: the failure is recorded, answer
        // is not called, and the test function goes on after the command.
        QVERIFY2(dialog, qPrintable(modal->windowTitle()));
        // Folder and filters are read before answer runs, because choosing a file or closing the
        // dialog may change what it reports.
        folder = dialog->directory().absolutePath();
        filters = dialog->nameFilters();
        answer(modal);
    };
}

// The text of a menu bar's menu as shown, without its access key mark.
QStringList MenuTitles(QMenuBar* bar)
{
    // The titles keep the order of the bar's actions, so an index found in this list is also the
    // index of that menu in the bar. "&Edit" becomes "Edit".
    QStringList titles;
    for (const QAction* action : bar->actions())
        titles << action->text().remove(QLatin1Char('&'));
    return titles;
}

// All rows of the document in list order, as the list words them. A test compares the rows before
// a save with those after the file is opened again.
std::vector<std::string> RowTexts(const CQuorDoc& doc)
{
    std::vector<std::string> rows;
    for (int row = 0; row < doc.m_nEntries; ++row)
        rows.push_back(doc.GetRowText(row));
    return rows;
}

}  // namespace

// Qt Test runs the private slots in the order declared here. initTestCase runs once, and init
// before each test and again before each data row. A slot whose name ends in _data fills the table
// for the slot of the same name and runs before init, so it must not count on files that init
// prepares or removes.
class TestMainFrame : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void startupReadsSettingsAndDefaultConfig();
    void commandLineDocumentIsOpenedBeforeTheInitialUFN();
    void findShowsTheEntryInEveryPane();
    void findOffersMultipleMatches();
    void namesInAnyScriptShowInEveryPane();
    void charsetSettingIsReadAndChangedByTheServerDialog();
    void escapedNameIsShownAsWrittenAndFoundAgain();
    void findAndBrowseCheckTheirInput_data();
    void findAndBrowseCheckTheirInput();
    void browseTwiceAfterFindGoesDown();
    void cancelStopsAWaitingFindAndRulesBlockOtherCommands();
    void closingDuringAWaitCancelsThenCloses();
    void bindAsAnonymousNamedAndFailed();
    void configureServerAndSearchWriteTheirKeys();
    void searchLimitsAboveSigned16BitsAreStoredShownAndSent();
    void securitySettingsAreReadAndWritten();
    void maxIncomingSettingBoundsTheSession();
    void bindAsWarnsOfAnUnencryptedPasswordForTheConfiguredServer();
    void findOverLdapsWithTheConfiguredCAFile();
    void clearDocumentAndDeleteEntryAsk();
    void saveAndReopenGiveTheSameRows();
    void refusedOpenAdoptsNoPath_data();
    void refusedOpenAdoptsNoPath();
    void writeTextfile();
    void exportLdif();
    void placementIsWrittenAndRestored();
    void damagedPlacementGivesAWindowWithinTheScreens_data();
    void damagedPlacementGivesAWindowWithinTheScreens();
    void resizeGivesThePanesTheirProportions();
    void helpShowsThePage();
    void clipboardCommandsActOnTheUFNBoxOrTheEntryPane();
    void enablingFollowsTheClipboardTheBrowseAndTheSelection();
    void theLastOfThousandsOfEntriesIsShownInThePanes();
    void printPreviewShowsTheActivePane();
    void printGoesToTheActivePane();
    void copyGoesToTheEntryPaneOnlyWhenItIsActive();
    void limitsReachTheServerAndEachCommandClosesTheConnection();
    void clearDocumentWaitsUntilACancelledWaitHasReturned();
    void pasteFollowsTheClipboardFromTheStart();
    void bindAsListsTheBoundUserOnceAndPreselects();
    void recentFilesHoldEachFileOnceNewestFirst();
    void titleMarksAModifiedDocument();
    void fileDialogsStartInTheDocumentsFolderElseTheLastOne();
    void rectOffEveryScreenReopensOnAScreen();
    void dialogBarButtonsKeepTheirWidthsInASmallWindow();
    void viewMenuShowsAndHidesTheBars();
    void busyIndicationWhileARequestRunsLeavesCancelFree();
    void copyDNCopiesTheNameAsTheDirectoryWritesIt_data();
    void copyDNCopiesTheNameAsTheDirectoryWritesIt();

private:
    void WriteIni(const QString& text);
    void WriteDefaultCfg(const char* text);
    // The settings file lies in the temporary folder that initTestCase hands to UseShippedConfig,
    // so the user's own settings are not involved.
    QString IniPath() const { return m_dir.filePath(QStringLiteral("QUOR.INI")); }
    // Opens the profile anew on each call, so the result is what stands on disk and not what the
    // window remembers. The default "<absent>" separates a key that was never written from one
    // saved with an empty value, which comes back as an empty string.
    std::string Ini(const char* section, const char* key) const
    {
        return CProfile(IniPath().toStdString()).GetProfileString(section, key, "<absent>");
    }
    // The settings of a run against the shared sample directory.
    void UseSampleServer(const QString& extra = QString());
    void Find(CShell& shell, const QString& text);

    // Removed with everything in it when the test object is destroyed. Between slots the files
    // stay, so slots use names of their own or delete a leftover first.
    QTemporaryDir m_dir;
    // The folder of default.cfg and quor-help.html, filled in by initTestCase before any test uses
    // it.
    QString m_configDir;
};

// Runs once. If a check fails here, Qt Test runs none of the test functions, so no test starts
// without its folder or the sample directory.
void TestMainFrame::initTestCase()
{
    QVERIFY(m_dir.isValid());
    UseShippedConfig(m_dir.path(), m_configDir);
    const CSampleDirectory& dir = CSampleDirectory::Shared();
    QVERIFY2(dir.IsRunning(), dir.ErrorText().c_str());
}

// Gives each test and each data row a start without settings and without site defaults. Removing a
// file that is not there merely returns false, which is ignored.
void TestMainFrame::init()
{
    QFile::remove(IniPath());
    QFile::remove(m_configDir + QStringLiteral("/default.cfg"));
}

// Replaces the whole settings file, encoded as UTF-8. Call it before the shell is made, since a
// running window has already read its values. A check that fails here returns only from this
// helper, not from the test that called it.
void TestMainFrame::WriteIni(const QString& text)
{
    QFile file(IniPath());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.toUtf8());
}

// Replaces the site defaults, which apply where the settings file gives nothing. The bytes are
// written unconverted, so the caller decides their encoding.
void TestMainFrame::WriteDefaultCfg(const char* text)
{
    QFile file(m_configDir + QStringLiteral("/default.cfg"));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

// Rewrites the settings with the server and port of the sample directory. The text in extra
// follows the port and so belongs to the [Configuration] section; it holds key=value lines, each
// ended by a line feed. Whatever the file held before is gone.
void TestMainFrame::UseSampleServer(const QString& extra)
{
    const CSampleDirectory& dir = CSampleDirectory::Shared();
    WriteIni(QStringLiteral("[Configuration]\nserver=127.0.0.1\nport=%1\n%2").arg(dir.Port()).arg(extra));
}

// Puts the text in the UFN box and runs Find through the frame. It returns when the command has
// ended, so the results can be checked at once. Timers still fire while the command waits for the
// server, which the cancel tests rely on.
void TestMainFrame::Find(CShell& shell, const QString& text)
{
    shell.frame.GetUFNBox()->setText(text);
    Click(shell.frame, kFind);
}

// Starts the window three times to show the order of the sources: a value in the settings file
// wins, then one from default.cfg, then the built-in default.
void TestMainFrame::startupReadsSettingsAndDefaultConfig()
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
        // windowTitle gives the text as it was set, with Qt's "[*]" placeholder still in it. What
        // the user sees in its place is checked in titleMarksAModifiedDocument.
        QCOMPARE(shell.frame.windowTitle(), QStringLiteral("Untitled[*] - Quor"));
    }
    // An empty server in the settings falls back to default.cfg, whose keys
    // match ignoring case; the settings' own values win.
    WriteDefaultCfg("# server=commented.example\nSERVER=ldap.example.se\ninitUFN=tekra,vsk,se\n");
    // The empty server line counts as no server, while port and sizeLimit are taken from here. In
    // user=cn=Ann the value is everything after the first equals sign, so "cn=Ann" is expected.
    WriteIni(QStringLiteral("[Configuration]\nserver=\nport=1389\nsizeLimit=20\nuser=cn=Ann\n"));
    {
        CShell shell;
        QCOMPARE(shell.frame.m_strServer, std::string("ldap.example.se"));
        QCOMPARE(shell.frame.m_strInitUFN, std::string("tekra,vsk,se"));
        QCOMPARE(int(shell.frame.m_nPort), 1389);
        QCOMPARE(int(shell.frame.m_nSizeLimit), 20);
        QCOMPARE(shell.frame.m_strDefaultUser, std::string("cn=Ann"));
        // A saved user is only a default for a later Bind As. Nobody is bound at the start, so the
        // bind user stays empty.
        QCOMPARE(shell.frame.m_strBindUser, std::string());
        // The initial UFN is in the UFN box, which has the focus.
        QCOMPARE(shell.frame.GetUFNBox()->text(), QStringLiteral("tekra,vsk,se"));
        QCOMPARE(shell.frame.focusWidget(), shell.frame.GetUFNBox());
        // File New puts it there again; "NONE" would leave the box alone.
        shell.frame.GetUFNBox()->setText(QStringLiteral("x"));
        Run(shell.frame, kFileNew);
        QCOMPARE(shell.frame.GetUFNBox()->text(), QStringLiteral("tekra,vsk,se"));
    }
    // default.cfg from above is still there with its own server and initUFN. "own.example" has to
    // win over its server, and "NONE" has to win over its initial name and leave the box empty.
    WriteIni(QStringLiteral("[Configuration]\nserver=own.example\ninitUFN=NONE\n"));
    {
        CShell shell;
        QCOMPARE(shell.frame.m_strServer, std::string("own.example"));
        QVERIFY(shell.frame.GetUFNBox()->text().isEmpty());
    }
}

// A first shell finds one entry and saves it as a document. After that shell is gone, a complete
// application is started with the file's path as its argument.
void TestMainFrame::commandLineDocumentIsOpenedBeforeTheInitialUFN()
{
    UseSampleServer(QStringLiteral("initUFN=vsk,se\n"));
    const QString path = m_dir.filePath(QStringLiteral("startup.qor"));
    {
        CShell shell;
        Find(shell, QStringLiteral("keldorn,tekra,vsk,se"));
        QCOMPARE(int(shell.doc.m_nEntries), 1);
        QVERIFY(shell.doc.SaveDocument(path.toStdString()));
    }
    CQuorApp app;
    QVERIFY(app.InitInstance({QStringLiteral("quor"), path}));
    QCOMPARE(int(app.GetDocument()->m_nEntries), 1);
    QCOMPARE(app.GetDocument()->GetRowText(0), std::string("Erik Keldorn, Tekra, VSK, SE"));
    // Opening a document would put a row's name in the box. The configured "vsk,se" is found there
    // instead, so the initial name was set after the document had been opened.
    QCOMPARE(app.GetMainFrame()->GetUFNBox()->text(), QStringLiteral("vsk,se"));
    QCOMPARE(app.GetMainFrame()->windowTitle(), QStringLiteral("startup.qor[*] - Quor"));
    QVERIFY(app.GetMainFrame()->isVisible());
}

void TestMainFrame::findShowsTheEntryInEveryPane()
{
    UseSampleServer();
    CShell shell;
    CModalAnswerer answerer;
    Find(shell, QStringLiteral("keldorn,tekra,vsk,se , "));

    QCOMPARE(int(shell.doc.m_nEntries), 1);
    QCOMPARE(shell.doc.GetRowText(0), std::string("Erik Keldorn, Tekra, VSK, SE"));
    // The trailing comma and blank are not part of the name searched.
    QVERIFY2(HasMessage(shell.doc, "Searching for: keldorn,tekra,vsk,se"), qPrintable(Messages(shell.doc)));
    QVERIFY2(HasMessage(shell.doc, "Added."), qPrintable(Messages(shell.doc)));
    // After a Find the box holds the stored entry's name and no longer the typed text. A later
    // Find or Browse therefore starts from the name of an entry that exists.
    QCOMPARE(shell.frame.GetUFNBox()->text(), QStringLiteral("Erik Keldorn, Tekra, VSK, SE"));
    QCOMPARE(shell.frame.focusWidget(), shell.frame.GetUFNBox());
    QCOMPARE(int(shell.frame.m_bBusy), 0);
    QVERIFY(shell.doc.IsModified());

    // The entry pane draws the selected entry's values.
    CEntryView* entryView = shell.frame.GetEntryView();
    QVERIFY(entryView);
    // grab paints the viewport at once, and painting records the value spots. Without it the pane
    // might not have been drawn yet and there would be no spot to look for.
    entryView->viewport()->grab();
    QVERIFY(FirstSpotOf(*entryView, "cn"));
    // The second Find of the same entry replaces it.
    Find(shell, QStringLiteral("Erik Keldorn, Tekra, VSK, SE"));
    // The second Find gives an entry whose name is already in the document. It takes the place of
    // the old one, so the count stays at 1.
    QCOMPARE(int(shell.doc.m_nEntries), 1);
    QVERIFY2(HasMessage(shell.doc, "Replaced."), qPrintable(Messages(shell.doc)));
    // Stays empty as long as no dialog appears that the test had not queued an answer for, so
    // neither Find opened an error box.
    QVERIFY(answerer.Unexpected().isEmpty());
}

void TestMainFrame::namesInAnyScriptShowInEveryPane()
{
    UseSampleServer();
    CShell shell;
    CModalAnswerer answerer;
    // The character set belongs to the process, not to a window. This check shows that the slot
    // starts in UTF-8 and that no earlier one left another set behind.
    QCOMPARE(int(CCharset::GetMode()), int(CCharset::utf8));
    Find(shell, QStringLiteral("петрова,international,vsk,se"));
    Find(shell, QStringLiteral("山田,international,vsk,se"));
    QCOMPARE(int(shell.doc.m_nEntries), 2);

    const QString yamada = QStringLiteral("山田太郎, International, VSK, SE");
    QCOMPARE(shell.frame.GetUFNBox()->text(), yamada);
    // The toolkit draws a row in runs of one script each.
    const QString rows = viewtest::DrawnTexts(shell.frame.GetListView()->viewport()).join(QString());
    // The drawn pieces were joined with nothing between them, so a row that mixes Cyrillic and
    // Latin letters can be compared as one string.
    QVERIFY2(rows.contains(QStringLiteral("Анна Петрова, International, VSK, SE")), qPrintable(rows));
    QVERIFY2(rows.contains(yamada), qPrintable(rows));
    const QString entry = viewtest::DrawnTexts(shell.frame.GetEntryView()->viewport()).join(QString());
    QVERIFY2(entry.contains(QStringLiteral("山田太郎")), qPrintable(entry));
    const QString log = viewtest::DrawnTexts(shell.frame.GetMessageView()->viewport()).join(QString());
    QVERIFY2(log.contains(QStringLiteral("Searching for: 山田,international,vsk,se")), qPrintable(log));
    QVERIFY(answerer.Unexpected().isEmpty());
}

void TestMainFrame::charsetSettingIsReadAndChangedByTheServerDialog()
{
    // Guards the process-wide character set for this slot. A failed QCOMPARE returns early, but
    // the destructor still runs, so the tests after this one are not left in T.61.
    const CScopedCharset restore(CCharset::utf8);
    // default.cfg gives the site's set; the settings file's own wins.
    WriteDefaultCfg("charset=T.61\n");
    WriteIni(QStringLiteral("[Configuration]\n"));
    {
        CShell shell;
        QCOMPARE(int(CCharset::GetMode()), int(CCharset::t61));
    }
    // Here \xF6 is one UTF-16 character, an o with diaeresis, and WriteIni saves it as UTF-8, the
    // set named on the line before. default.cfg still says T.61, so the UTF-8 checked below must
    // come from the settings file.
    UseSampleServer(QStringLiteral("charset=UTF-8\nuser=cn=G\xF6ran\n"));
    CShell shell;
    QCOMPARE(int(CCharset::GetMode()), int(CCharset::utf8));
    CModalAnswerer answerer;
    Find(shell, QStringLiteral("öberg,ekonomi,vsk,se"));
    QCOMPARE(shell.doc.GetRowText(0), std::string("Göran Öberg, Ekonomi, VSK, SE"));

    // Choosing T.61 converts the open document and the settings' texts.
    answerer.Expect(CModalAnswerer::OnDialog<CServerDlg>([](CServerDlg& d) {
        QCOMPARE(d.CharsetBox()->currentText(), QStringLiteral("UTF-8"));
        // The entry is looked up by its text, so the test does not depend on the order of the sets
        // in the box.
        d.CharsetBox()->setCurrentIndex(d.CharsetBox()->findText(QStringLiteral("T.61")));
        d.accept();
    }));
    Run(shell.frame, kConfigServer);
    QCOMPARE(int(CCharset::GetMode()), int(CCharset::t61));
    QCOMPARE(Ini("Configuration", "charset"), std::string("T.61"));
    // The user name was read as UTF-8, where the letter takes two bytes. After the change the
    // settings hold it as the one byte F6.
    QCOMPARE(Ini("Configuration", "user"), std::string("cn=G\xF6ran"));
    // The literal is cut after \xD6 because a hex escape takes in every hex digit that follows,
    // and the b and e of "berg" are hex digits.
    QCOMPARE(shell.doc.GetRowText(0), std::string("G\xF6ran \xD6" "berg, Ekonomi, VSK, SE"));
    // The name kept for the directory is in T.61, where the diaeresis is the byte C8 in front of
    // its base letter: C8 then o, and C8 then O. The row text above has one byte for the same
    // letter, F6 or D6.
    QCOMPARE(shell.doc.GetEntry(0)->m_dn.Format(1), std::string("cn=G\xC8oran \xC8Oberg,ou=Ekonomi,o=VSK,c=SE"));
    QCOMPARE(viewtest::DrawnTexts(shell.frame.GetListView()->viewport()).value(0),
             QStringLiteral("Göran Öberg, Ekonomi, VSK, SE"));
    QVERIFY(answerer.Unexpected().isEmpty());
}

void TestMainFrame::findOffersMultipleMatches()
{
    UseSampleServer();
    CShell shell;
    CModalAnswerer answerer;
    QStringList offered;
    // This handler runs inside Find, while the choice is open. It copies the offered names out,
    // because the dialog is gone when Find returns.
    answerer.Expect(CModalAnswerer::OnDialog<CMatchesDlg>([&offered](CMatchesDlg& d) {
        for (int i = 0; i < d.MatchList()->count(); ++i)
            offered << d.MatchList()->item(i)->text();
        QVERIFY(d.TextLabel()->text().startsWith(QStringLiteral("Searing for: berg*")));
        QCOMPARE(d.MatchList()->currentRow(), 0);
        // The first match is preselected. Taking the second shows that the user's choice decides
        // which entry is stored, not the default.
        d.MatchList()->setCurrentRow(1);
        d.accept();
    }));
    Find(shell, QStringLiteral("berg*,tekra,vsk,se"));
    // Besides proving a real choice, this makes offered.at(1) below a valid index.
    QVERIFY(offered.size() > 2);
    QCOMPARE(int(shell.doc.m_nEntries), 1);
    // The choice shows the server's form of the name, the list the document's.
    const auto parts = [](const QString& text) {
        // Cuts at commas and trims the parts, so "A,B" and "A, B" compare equal and only the
        // spacing between the two forms is ignored.
        QStringList list = text.split(QLatin1Char(','));
        for (QString& part : list)
            part = part.trimmed();
        return list;
    };
    QCOMPARE(parts(QString::fromStdString(shell.doc.GetRowText(0))), parts(offered.at(1)));

    // Cancel in the choice adds nothing.
    answerer.Expect(CModalAnswerer::CancelDialog());
    // The same search as before, now cancelled. The count stays at 1 because the entry chosen the
    // first time is still in the document.
    Find(shell, QStringLiteral("berg*,tekra,vsk,se"));
    QCOMPARE(int(shell.doc.m_nEntries), 1);
    QVERIFY(HasMessage(shell.doc, "Search aborted."));
    QVERIFY(answerer.Unexpected().isEmpty());
}

void TestMainFrame::escapedNameIsShownAsWrittenAndFoundAgain()
{
    // The server names the person cn=Smith\2C John,ou=Sales,o=Acme,c=GB.
    UseSampleServer();
    CShell shell;
    CMainFrame& f = shell.frame;
    CModalAnswerer answerer;
    Find(shell, QStringLiteral("smith*,sales,acme,gb"));
    QCOMPARE(int(shell.doc.m_nEntries), 1);
    const QString shown = QStringLiteral("Smith, John, Sales, Acme, GB");
    QVERIFY2(viewtest::DrawnTexts(f.GetListView()->viewport()).contains(shown), qPrintable(Messages(shell.doc)));
    // The first text the entry pane draws is the heading with the entry's name, in the same
    // unquoted form as in the list.
    QCOMPARE(viewtest::DrawnTexts(f.GetEntryView()->viewport()).value(0), shown);
    // In the UFN box the comma stays inside its value.
    const QString typed = QStringLiteral("\"Smith, John\", Sales, Acme, GB");
    QCOMPARE(f.GetUFNBox()->text(), typed);

    const QString path = m_dir.filePath(QStringLiteral("escaped.txt"));
    QFile::remove(path);
    answerer.Expect(CModalAnswerer::ChooseFile(path));
    Run(f, kWriteTextfile);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // In the text file a tab separates the parts of a name and CR LF ends the row. The comma
    // inside "Smith, John" therefore needs no quotes here, unlike in the UFN box.
    QCOMPARE(file.readAll(), QByteArray("Smith, John\tSales\tAcme\tGB\r\n"));

    // Find of the box text finds the entry again by its whole name.
    Click(f, kFind);
    QVERIFY2(HasMessage(shell.doc, "Found: cn=Smith\\2C John,ou=Sales,o=Acme,c=GB"), qPrintable(Messages(shell.doc)));
    QVERIFY(HasMessage(shell.doc, "Replaced."));
    QCOMPARE(f.GetUFNBox()->text(), typed);
    // Browse of the unchanged box goes below the entry by its exact name.
    Click(f, kBrowse);
    QCOMPARE(shell.doc.m_messages.front(), std::string("Browsing: cn=Smith\\2C John,ou=Sales,o=Acme,c=GB"));

    answerer.Expect(CModalAnswerer::PressCancel());
    Run(f, kDeleteEntry);
    QCOMPARE(answerer.Texts().last(), QStringLiteral("Delete Smith, John, Sales, Acme, GB from the document ?"));
    // Bind As offers the name with types, in the form a bind takes.
    answerer.Expect(CModalAnswerer::OnDialog<CBindAsDlg>([](CBindAsDlg& d) {
        QCOMPARE(d.UserBox()->itemText(0), QStringLiteral("cn=\"Smith, John\", ou=Sales, o=Acme, c=GB"));
        d.reject();
    }));
    Run(f, kBindAs);
    // Shows that the Bind As dialog really opened. The check on its first item sits inside the
    // handler and would be skipped in silence if the handler never ran.
    QCOMPARE(answerer.Pending(), 0);
    QVERIFY(answerer.Unexpected().isEmpty());
}

// Each row names a command, the text in the box and the one message expected. bServer tells
// whether the settings name a server before the window starts.
void TestMainFrame::findAndBrowseCheckTheirInput_data()
{
    QTest::addColumn<bool>("bServer");
    QTest::addColumn<int>("command");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    const QString noName = QStringLiteral("There is no name entered to find.\n\nAn example: keldorn,tekra,vsk,se\n\n"
                                          "You can try Browse with an empty textbox.\n");
    const QString noServer = QStringLiteral("Please enter a server. Menu: Configure/Server.");
    QTest::newRow("find, empty box") << true << kFind << QString() << noName;
    // A text of only commas and blanks holds no name, so it gets the same message as an empty box.
    QTest::newRow("find, commas and blanks") << true << kFind << QStringLiteral(" , ,, ") << noName;
    QTest::newRow("find, no server") << false << kFind << QStringLiteral("vsk,se") << noServer;
    // Browse accepts an empty box, since it then lists what is below the root. The complaint here
    // is therefore about the server and not about the name.
    QTest::newRow("browse, no server") << false << kBrowse << QString() << noServer;
}

void TestMainFrame::findAndBrowseCheckTheirInput()
{
    QFETCH(bool, bServer);
    QFETCH(int, command);
    QFETCH(QString, text);
    QFETCH(QString, message);
    // Without this call there is no settings file at all, because init has removed it, and so no
    // server is configured.
    if (bServer)
        UseSampleServer();
    CShell shell;
    CModalAnswerer answerer;
    answerer.Expect(CModalAnswerer::PressOk());
    shell.frame.GetUFNBox()->setText(text);
    Click(shell.frame, command);
    // The whole list is compared, so exactly one message box came up and it had this text.
    QCOMPARE(answerer.Texts(), QStringList{message});
    // No connection was attempted: the log still holds the greeting alone.
    QCOMPARE(int(shell.doc.m_messages.size()), 1);
    QCOMPARE(int(shell.frame.m_bBusy), 0);
    QVERIFY(shell.frame.GetAction(kFind)->isEnabled());
    QCOMPARE(shell.frame.focusWidget(), shell.frame.GetUFNBox());
}

void TestMainFrame::browseTwiceAfterFindGoesDown()
{
    UseSampleServer();
    CShell shell;
    CSampleDirectory& dir = CSampleDirectory::Shared();
    Find(shell, QStringLiteral("vsk,se"));
    QCOMPARE(int(shell.doc.m_nEntries), 1);

    // Unchanged box: below the found entry by its exact name.
    dir.MarkLog();
    Click(shell.frame, kBrowse);
    // The document now holds the found entry and more than one child, which gives the second
    // Browse a first child to go below.
    QVERIFY2(shell.doc.m_nEntries > 2, qPrintable(Messages(shell.doc)));
    const std::vector<std::string> bases = dir.ReceivedBases();
    QVERIFY(!bases.empty());
    // Names of a directory compare without regard to case and the server may answer in its own
    // spelling, so both sides are lowered. The last base received is that of the listing itself.
    QCOMPARE(QString::fromStdString(bases.back()).toLower(), QStringLiteral("o=vsk,c=se"));
    const std::string firstChild = shell.doc.GetRowDN(shell.doc.m_nSelected);
    QCOMPARE(shell.frame.GetUFNBox()->text(), QString::fromStdString(firstChild));
    // Browse hands the keyboard to the list so that the user can walk through the children. Find
    // leaves it in the UFN box.
    QCOMPARE(shell.frame.focusWidget(), static_cast<QWidget*>(shell.frame.GetListView()));

    // Again: below the first child.
    const std::string childDN = shell.doc.GetSelectedEntry()->m_dn.Format(1);
    // The log is marked again so that the bases read below belong to this Browse. The child's name
    // was taken first, because the command moves the selection.
    dir.MarkLog();
    Click(shell.frame, kBrowse);
    // The exact name needs no resolution (the connection was kept open).
    QCOMPARE(shell.doc.m_messages.front(), "Browsing: " + childDN);
    // "Browse under:" is logged when the box text has to be resolved as a typed name. Its absence
    // shows that the exact name of the selected entry was used.
    QVERIFY(!HasMessage(shell.doc, "Browse under: " + firstChild));
    const std::vector<std::string> again = dir.ReceivedBases();
    QVERIFY(!again.empty());
    QCOMPARE(QString::fromStdString(again.back()).toLower(), QString::fromStdString(childDN).toLower());

    // One character changed: the text is resolved as a UFN.
    Find(shell, QStringLiteral("vsk,se"));
    shell.frame.GetUFNBox()->setText(QStringLiteral("VSK, Se"));
    Click(shell.frame, kBrowse);
    QVERIFY2(HasMessage(shell.doc, "Browse under: VSK, Se"), qPrintable(Messages(shell.doc)));

    // An empty box lists the entries below the root.
    shell.frame.GetUFNBox()->clear();
    Click(shell.frame, kBrowse);
    QVERIFY(HasMessage(shell.doc, "Browse under: root"));
}

// Holds a Find in its wait by pausing the server, then checks from a timer which commands are
// blocked, that Cancel ends the wait and that the next Find works.
void TestMainFrame::cancelStopsAWaitingFindAndRulesBlockOtherCommands()
{
    // A directory of its own, because this test pauses the server, and pausing the shared one
    // would hold up whatever else uses it.
    CSampleDirectory own;
    QVERIFY2(own.IsRunning(), own.ErrorText().c_str());
    WriteIni(QStringLiteral("[Configuration]\nserver=127.0.0.1\nport=%1\n").arg(own.Port()));
    CShell shell;
    CMainFrame& f = shell.frame;
    CModalAnswerer answerer;

    // Cancel with nothing running does nothing.
    QVERIFY(!f.GetAction(kCancel)->isEnabled());
    // Called directly, since a disabled action would not trigger and the handler itself would stay
    // untested.
    f.OnCancel();
    QCOMPARE(int(f.m_bBusy), 0);

    // Paused before the Find starts, so the command is sure to be still waiting when the timer
    // fires.
    QVERIFY(own.Pause());
    bool bChecked = false;
    // The timer fires inside the Find below, which does not return before its command has ended.
    // The delay lets the command reach its wait first. bChecked is set at once, so the check after
    // Find tells whether these lines ran at all.
    QTimer::singleShot(1500, &f, [&] {
        bChecked = true;
        QCOMPARE(int(f.m_bBusy), 1);
        // Commands that would use the connection or change, replace or print the document are off
        // during the wait. Clearing the box and Help touch neither and stay on.
        for (const int id : {kFind, kBrowse, kAppExit, kBindAs, kConfigServer, kConfigSearch, kFileNew, kFileOpen,
                             kFileSave, kFileSaveAs, kWriteTextfile, kExportLdif, kFilePrint, kDeleteEntry,
                             kClearDocument})
            QVERIFY2(!f.GetAction(id)->isEnabled(), qPrintable(QString::number(id)));
        for (const int id : {kFind, kBrowse, kAppExit})
            QVERIFY(!f.GetBarButton(id)->isEnabled());
        QVERIFY(f.GetAction(kCancel)->isEnabled());
        QVERIFY(f.GetBarButton(kCancel)->isEnabled());
        QVERIFY(f.GetAction(kClearUFN)->isEnabled());
        QVERIFY(f.GetAction(kHelp)->isEnabled());
        // Neither Enter in the box nor the shortcut starts a second Find.
        QTest::keyClick(f.GetUFNBox(), Qt::Key_Return);
        QTest::keyClick(f.GetUFNBox(), Qt::Key_F, Qt::ControlModifier);
        QTest::mouseClick(f.GetBarButton(kCancel), Qt::LeftButton);
        // Cancel clears the flag at once, but until the wait has noticed it
        // no other directory command can start.
        QCOMPARE(int(f.m_bBusy), 0);
        QVERIFY(!f.GetAction(kFind)->isEnabled());
        QVERIFY(!f.GetAction(kBindAs)->isEnabled());
    });
    Find(shell, QStringLiteral("keldorn,tekra,vsk,se"));
    // Resumed only after the cancelled Find has returned, so the command ended through Cancel and
    // not through a late answer. The next Find needs the server running.
    QVERIFY(own.Resume());
    QVERIFY(bChecked);
    QVERIFY2(HasMessage(shell.doc, "Aborted."), qPrintable(Messages(shell.doc)));
    // One such line in the whole log proves that neither Enter nor Ctrl+F started a second command
    // while the first was waiting.
    QCOMPARE(int(std::count(shell.doc.m_messages.begin(), shell.doc.m_messages.end(),
                            std::string("Connecting to the server: 127.0.0.1"))),
             1);
    QCOMPARE(int(shell.doc.m_nEntries), 0);
    QCOMPARE(int(f.m_bBusy), 0);
    QVERIFY(f.GetAction(kFind)->isEnabled());
    QVERIFY(!f.GetAction(kCancel)->isEnabled());

    // The next command connects again and succeeds.
    Find(shell, QStringLiteral("keldorn,tekra,vsk,se"));
    QCOMPARE(int(shell.doc.m_nEntries), 1);
    QVERIFY(answerer.Unexpected().isEmpty());
}

// Closing the window during a wait must not destroy it under the running command. The close
// request cancels the command, and the window goes away after the command has returned.
void TestMainFrame::closingDuringAWaitCancelsThenCloses()
{
    CSampleDirectory own;
    QVERIFY2(own.IsRunning(), own.ErrorText().c_str());
    WriteIni(QStringLiteral("[Configuration]\nserver=127.0.0.1\nport=%1\n").arg(own.Port()));
    CShell shell;
    QVERIFY(own.Pause());
    bool bStillOpen = false;
    QTimer::singleShot(1000, &shell.frame, [&] {
        shell.frame.close();
        // Read right after close, in the same callback, while the command is still on the stack.
        // At this moment the window has to be there still.
        bStillOpen = shell.frame.isVisible();
    });
    Find(shell, QStringLiteral("keldorn,tekra,vsk,se"));
    QVERIFY(own.Resume());
    QVERIFY(bStillOpen);
    QVERIFY(HasMessage(shell.doc, "Aborted."));
    // The window closes once the wait has returned, saving its placement.
    QTRY_VERIFY(!shell.frame.isVisible());
    // The rectangle is written as the window closes, so a key on disk shows that the delayed close
    // took the normal way.
    QVERIFY(Ini("Window size", "Rect") != "<absent>");
}

// Four Bind As commands in a row on one window, each building on the state the last one left: a
// named bind, one with a wrong password, an anonymous one and a cancelled dialog.
void TestMainFrame::bindAsAnonymousNamedAndFailed()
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
        // The document is empty and no user is configured, so there is nothing to offer yet.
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
    QCOMPARE(Ini("Configuration", "user"), dir.BindDN());
    // The saved default is for the next start; the one in memory stays.
    QCOMPARE(f.m_strDefaultUser, std::string());
    QFile ini(IniPath());
    QVERIFY(ini.open(QIODevice::ReadOnly));
    // The password may neither reach the settings file, though "Save as default" was ticked, nor
    // appear in the message log.
    QVERIFY(!ini.readAll().contains(password.toUtf8()));
    QVERIFY(Messages(shell.doc).indexOf(password) < 0);

    // A found entry is offered; the current user comes first, preselected.
    Find(shell, QStringLiteral("keldorn,tekra,vsk,se"));
    answerer.Expect(CModalAnswerer::OnDialog<CBindAsDlg>([&](CBindAsDlg& d) {
        QCOMPARE(d.UserBox()->count(), 2);
        QCOMPARE(d.UserBox()->currentText(), bindDN);
        QCOMPARE(d.UserBox()->itemText(1), QStringLiteral("cn=Erik Keldorn, ou=Tekra, o=VSK, c=SE"));
        // With a user already filled in, only the password is left to type, so the keyboard starts
        // there.
        QCOMPARE(d.focusWidget(), d.PasswordBox());
        d.PasswordBox()->setText(QStringLiteral("wrong"));
        d.accept();
    }));
    Run(f, kBindAs);
    QVERIFY2(HasMessage(shell.doc, "Bind failed."), qPrintable(Messages(shell.doc)));
    // The failed bind clears the flag but keeps the name, so the next dialog can offer the same
    // user again.
    QCOMPARE(int(f.m_bBoundAsUser), 0);
    QCOMPARE(f.m_strBindUser, dir.BindDN());

    // Anonymous with "Save as default" empties the saved user.
    answerer.Expect(CModalAnswerer::OnDialog<CBindAsDlg>([](CBindAsDlg& d) {
        d.SaveAsDefaultBox()->setChecked(true);
        // The button ends the dialog by itself, so no accept follows.
        d.AnonymousButton()->click();
    }));
    Run(f, kBindAs);
    QVERIFY(HasMessage(shell.doc, "Binding to the server."));
    QVERIFY(HasMessage(shell.doc, "Bind OK."));
    QCOMPARE(int(f.m_bBoundAsUser), 0);
    QCOMPARE(f.m_strBindUser, std::string());
    QCOMPARE(f.m_strPassword, std::string());
    // An empty string and not "<absent>": the key is still in the file, with its value emptied.
    QCOMPARE(Ini("Configuration", "user"), std::string());

    // Cancel changes nothing.
    f.m_strBindUser = "cn=x";
    // The user name planted just before is one that no earlier step could have set. Finding it
    // again after Cancel shows that the command left the state alone.
    answerer.Expect(CModalAnswerer::CancelDialog());
    Run(f, kBindAs);
    QCOMPARE(f.m_strBindUser, std::string("cn=x"));
    QVERIFY(answerer.Unexpected().isEmpty());
}

// Changes the server and search settings through their dialogs and checks the file after each,
// then that the running window obeys the new values.
void TestMainFrame::configureServerAndSearchWriteTheirKeys()
{
    UseSampleServer(QStringLiteral("initUFN=\n"));
    const CSampleDirectory& dir = CSampleDirectory::Shared();
    CShell shell;
    CMainFrame& f = shell.frame;
    CModalAnswerer answerer;
    Find(shell, QStringLiteral("keldorn,tekra,vsk,se"));

    answerer.Expect(CModalAnswerer::OnDialog<CServerDlg>([&](CServerDlg& d) {
        QCOMPARE(d.ServerBox()->text(), QStringLiteral("127.0.0.1"));
        QCOMPARE(d.PortBox()->text(), QString::number(dir.Port()));
        QVERIFY(d.KeepConnectionBox()->isChecked());
        // Only this box is changed, so the server and port checked below show that the dialog
        // writes back the values it was opened with.
        d.KeepConnectionBox()->setChecked(false);
        d.accept();
    }));
    Run(f, kConfigServer);
    QCOMPARE(Ini("Configuration", "server"), std::string("127.0.0.1"));
    QCOMPARE(Ini("Configuration", "port"), std::to_string(dir.Port()));
    QCOMPARE(Ini("Configuration", "keepConnection"), std::string("0"));
    QCOMPARE(int(f.m_bKeepConnection), 0);
    // The Find above left its connection open. It must be closed once the setting no longer allows
    // it to be kept.
    QVERIFY(!f.GetSession().IsConnected());

    answerer.Expect(CModalAnswerer::OnDialog<CSearchDlg>([](CSearchDlg& d) {
        // The list holds "NONE" and one name for each entry of the document, here 1 + 1 = 2.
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
    QCOMPARE(Ini("Configuration", "initUFN"), std::string("Erik Keldorn, Tekra, VSK, SE"));
    QCOMPARE(Ini("Configuration", "sizeLimit"), std::string("25"));
    QCOMPARE(Ini("Configuration", "timeLimit"), std::string("9"));
    QCOMPARE(Ini("Configuration", "useApprox"), std::string("0"));

    // Without keeping the connection a Find closes it afterwards.
    Find(shell, QStringLiteral("keldorn,tekra,vsk,se"));
    QVERIFY(!f.GetSession().IsConnected());

    // Cancel writes nothing.
    answerer.Expect(CModalAnswerer::OnDialog<CServerDlg>([](CServerDlg& d) {
        // The text is changed before the reject. Otherwise an unchanged file would not show that
        // Cancel discards the input.
        d.ServerBox()->setText(QStringLiteral("elsewhere"));
        d.reject();
    }));
    Run(f, kConfigServer);
    QCOMPARE(Ini("Configuration", "server"), std::string("127.0.0.1"));
    QVERIFY(answerer.Unexpected().isEmpty());
}

// Uses limits above 32767, the largest signed 16-bit number: 40000, and 65535, the largest
// unsigned one. They have to come through the dialog, the settings file, the window's fields and
// the request unchanged.
void TestMainFrame::searchLimitsAboveSigned16BitsAreStoredShownAndSent()
{
    CScriptedResponder server;
    QVERIFY(server.IsRunning());
    WriteIni(QStringLiteral("[Configuration]\nserver=127.0.0.1\nport=%1\n").arg(server.Port()));
    {
        CShell shell;
        CMainFrame& f = shell.frame;
        CModalAnswerer answerer;
        answerer.Expect(CModalAnswerer::OnDialog<CSearchDlg>([](CSearchDlg& d) {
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
        // The responder also records binds, so the searches are picked out before their limits are
        // checked. One Find may send several of them, and all must carry the limits.
        std::vector<CScriptedResponder::SRequest> searches;
        for (const auto& request : server.Requests())
            if (request.kind == CScriptedResponder::Search)
                searches.push_back(request);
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
        // A negative number is what the same 16 bits give when read as signed: -25536 + 65536 =
        // 40000 and -1 + 65536 = 65535. Both texts must lead to the same two limits.
        WriteIni(QStringLiteral("[Configuration]\n") + QLatin1String(text));
        CShell shell;
        QCOMPARE(int(shell.frame.m_nSizeLimit), 40000);
        QCOMPARE(int(shell.frame.m_nTimeLimit), 65535);
    }
}

void TestMainFrame::maxIncomingSettingBoundsTheSession()
{
    // Pairs of a settings line and the bound expected for it. The default is 64 * 1024 * 1024 =
    // 67108864 bytes, and it also replaces 0 and negative values, so the session is never given a
    // bound that small.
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
        // The settings line is the failure message, which tells the cases of the loop apart.
        QVERIFY2(shell.frame.GetSession().GetMaxIncoming() == c.bytes, c.ini);
    }
}

// Checks the connection's security in the same order of sources as the other settings, then
// changes it in the dialog and checks both the file and the running window.
void TestMainFrame::securitySettingsAreReadAndWritten()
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
    // SECURITY in capitals and caFile in mixed case are both found, because the keys of
    // default.cfg match without regard to case.
    cfg.write("server=ldap.example.se\nSECURITY=ldaps\ncaFile=/etc/site/ca.pem\n");
    cfg.close();
    {
        CShell shell;
        QCOMPARE(shell.frame.m_security.m_strSecurity, std::string("ldaps"));
        QCOMPARE(shell.frame.m_security.m_strCAFile, std::string("/etc/site/ca.pem"));
    }
    WriteIni(QStringLiteral("[Configuration]\nsecurity=starttls\ncaFile=/home/me/ca.pem\n"));
    CShell shell;
    CMainFrame& f = shell.frame;
    QCOMPARE(f.m_security.m_strSecurity, std::string("starttls"));
    QCOMPARE(f.m_security.m_strCAFile, std::string("/home/me/ca.pem"));

    CModalAnswerer answerer;
    answerer.Expect(CModalAnswerer::OnDialog<CServerDlg>([](CServerDlg& d) {
        QCOMPARE(d.SecurityBox()->currentText(), QStringLiteral("StartTLS"));
        QCOMPARE(d.CAFileBox()->text(), QStringLiteral("/home/me/ca.pem"));
        // Only the mode is chosen here and the port is left alone. The settings had no port
        // either, so the 636 expected below, the standard port of LDAP over TLS, follows from the
        // mode.
        d.SecurityBox()->setCurrentIndex(CConnectionSecurity::ldaps);
        d.CAFileBox()->clear();
        d.accept();
    }));
    Run(f, kConfigServer);
    QCOMPARE(Ini("Configuration", "security"), std::string("ldaps"));
    // The cleared path is written as an empty value. Had the key been left out, Ini would return
    // "<absent>".
    QCOMPARE(Ini("Configuration", "caFile"), std::string());
    QCOMPARE(Ini("Configuration", "port"), std::string("636"));
    QCOMPARE(f.m_security.m_strSecurity, std::string("ldaps"));
    QCOMPARE(f.m_security.m_strCAFile, std::string());
    QVERIFY(answerer.Unexpected().isEmpty());
}

// The warning depends on the server and the mode together. A remote server without encryption
// shows it, while LDAPS hides it, and so does a server on the same machine. Each dialog is
// rejected, so nothing is sent.
void TestMainFrame::bindAsWarnsOfAnUnencryptedPasswordForTheConfiguredServer()
{
    struct Case {
        const char* settings;
        bool bShown;
    };
    const Case cases[] = {
        {"server=ldap.example.se\n", true},
        {"server=ldap.example.se\nsecurity=ldaps\n", false},
        {"server=127.0.0.1\n", false},
    };
    for (const Case& c : cases) {
        WriteIni(QStringLiteral("[Configuration]\n") + QString::fromLatin1(c.settings));
        CShell shell;
        CModalAnswerer answerer;
        const bool bShown = c.bShown;
        answerer.Expect(CModalAnswerer::OnDialog<CBindAsDlg>([bShown](CBindAsDlg& d) {
            // isVisible is true only while the dialog itself is on the screen, so this has to be
            // asked inside the handler.
            QCOMPARE(d.ClearTextWarning()->isVisible(), bShown);
            d.reject();
        }));
        Run(shell.frame, kBindAs);
        QVERIFY2(answerer.Pending() == 0, c.settings);
    }
}

// Uses a second shared directory that speaks TLS. Its own CA file goes into the settings, because
// the certificate has to be verified against that file and not against the system's list.
void TestMainFrame::findOverLdapsWithTheConfiguredCAFile()
{
    const CSampleDirectory& dir = CSampleDirectory::SharedTls();
    QVERIFY2(dir.IsRunning(), dir.ErrorText().c_str());
    WriteIni(QStringLiteral("[Configuration]\nserver=127.0.0.1\nport=%1\nsecurity=ldaps\ncaFile=%2\n")
                 .arg(dir.LdapsPort())
                 .arg(QString::fromStdString(dir.CAFile())));
    CShell shell;
    Find(shell, QStringLiteral("keldorn,tekra,vsk,se"));
    QVERIFY2(HasMessage(shell.doc, "Connection secured with TLS."), qPrintable(Messages(shell.doc)));
    QCOMPARE(int(shell.doc.m_nEntries), 1);
}

void TestMainFrame::clearDocumentAndDeleteEntryAsk()
{
    UseSampleServer();
    CShell shell;
    CMainFrame& f = shell.frame;
    CModalAnswerer answerer;
    // With no entries there is nothing to clear or delete. Both commands come on with the first
    // entry and go off again after the document is cleared, as checked at the end.
    QVERIFY(!f.GetAction(kClearDocument)->isEnabled());
    QVERIFY(!f.GetAction(kDeleteEntry)->isEnabled());
    Find(shell, QStringLiteral("keldorn,tekra,vsk,se"));
    Find(shell, QStringLiteral("vsk,se"));
    QCOMPARE(int(shell.doc.m_nEntries), 2);
    QVERIFY(f.GetAction(kClearDocument)->isEnabled());
    QVERIFY(f.GetAction(kDeleteEntry)->isEnabled());

    shell.doc.SelectRow(1);
    // Taken before the deletion, because afterwards row 1 is gone and the question's text could no
    // longer be built.
    const std::string name = shell.doc.GetRowDN(1, false);
    answerer.Expect(CModalAnswerer::PressCancel());
    Run(f, kDeleteEntry);
    QCOMPARE(int(shell.doc.m_nEntries), 2);
    answerer.Expect(CModalAnswerer::PressOk());
    Run(f, kDeleteEntry);
    QCOMPARE(int(shell.doc.m_nEntries), 1);
    // The question came twice, first cancelled and then confirmed. The first text is compared
    // here.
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
    // Clearing counts as a change, so an emptied document still asks to be saved.
    QVERIFY(shell.doc.IsModified());
    QVERIFY(!f.GetAction(kClearDocument)->isEnabled());
    QVERIFY(!f.GetAction(kDeleteEntry)->isEnabled());
    QVERIFY(answerer.Unexpected().isEmpty());
}

// Follows one document through Save, File New, the recent files, a failing Save and a failing
// Open. The rows and the bytes noted on the way are the measure for the later steps.
void TestMainFrame::saveAndReopenGiveTheSameRows()
{
    UseSampleServer();
    const QString path = m_dir.filePath(QStringLiteral("saved.qor"));
    // A file left by an earlier run in this folder would make the check for its existence pass
    // without a save.
    QFile::remove(path);
    CShell shell;
    CMainFrame& f = shell.frame;
    CModalAnswerer answerer;
    Find(shell, QStringLiteral("keldorn,tekra,vsk,se"));
    Find(shell, QStringLiteral("vsk,se"));
    const std::vector<std::string> rows = RowTexts(shell.doc);

    // Save asks for a name with the document filter; ".qor" is added.
    answerer.Expect([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        QVERIFY(dialog);
        QCOMPARE(dialog->nameFilters(),
                 (QStringList{QStringLiteral("Quor Files (*.qor)"), QStringLiteral("All files (*)")}));
        // ChooseFile returns a handler, which is called here with the open dialog. The name has no
        // extension, so finding "saved.qor" later shows that the dialog added it.
        CModalAnswerer::ChooseFile(m_dir.filePath(QStringLiteral("saved")))(modal);
    });
    Run(f, kFileSave);
    QVERIFY2(QFile::exists(path), qPrintable(answerer.Unexpected().join(QLatin1Char(';'))
                                             + answerer.Texts().join(QLatin1Char(';')) + f.windowTitle()));
    QVERIFY(!shell.doc.IsModified());
    QCOMPARE(f.windowTitle(), QStringLiteral("saved.qor[*] - Quor"));
    QCOMPARE(Ini("Recent File List", "File1"), path.toStdString());

    // A modified document asks before File New replaces it; Cancel keeps it.
    Find(shell, QStringLiteral("ekonomi,vsk,se"));
    QVERIFY(shell.doc.IsModified());
    answerer.Expect(CModalAnswerer::PressCancel());
    Run(f, kFileNew);
    QCOMPARE(answerer.Texts().last(), QStringLiteral("Save changes to saved.qor?"));
    // Two entries from the start and one from the last Find: Cancel kept all 3.
    QCOMPARE(int(shell.doc.m_nEntries), 3);
    answerer.Expect(CModalAnswerer::PressNo());
    Run(f, kFileNew);
    QCOMPARE(int(shell.doc.m_nEntries), 0);
    QCOMPARE(f.windowTitle(), QStringLiteral("Untitled[*] - Quor"));

    // The recent file opens the saved rows again.
    QAction* recent = f.GetAction(kFileMru1);
    QVERIFY(recent->isVisible());
    QVERIFY(recent->text().endsWith(QStringLiteral("saved.qor")));
    recent->trigger();
    QCOMPARE(RowTexts(shell.doc), rows);
    // After a document is opened its first row is selected, and that row's name is put in the box.
    QCOMPARE(f.GetUFNBox()->text(), QString::fromStdString(rows.front()));

    // Saving again replaces the file; a failed save keeps the old one.
    const QByteArray before = [&] {
        // The lambda is called on the spot, so the file is closed again before the next save. An
        // unreadable file gives an empty array, which the check after it catches.
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    QVERIFY(!before.isEmpty());
    // The folder in this path does not exist, so the save must fail with ENOENT. Only the
    // document's path is changed; the file saved before remains as the one to compare.
    shell.doc.SetPathName(m_dir.filePath(QStringLiteral("no-such-dir/saved.qor")).toStdString());
    shell.doc.SetModifiedFlag();
    answerer.Expect(CModalAnswerer::PressOk());
    Run(f, kFileSave);
    // The reason follows on a second line.
    QCOMPARE(answerer.Texts().last(),
             QStringLiteral("Can't save the document %1.\n%2")
                 .arg(QDir::toNativeSeparators(m_dir.filePath(QStringLiteral("no-such-dir/saved.qor"))),
                      QString::fromLocal8Bit(std::strerror(ENOENT))));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The failed save has left the bytes of the earlier file as they were.
    QCOMPARE(file.readAll(), before);

    // Open through the dialog; a file that is no document is reported.
    const QString junk = m_dir.filePath(QStringLiteral("junk.qor"));
    QFile junkFile(junk);
    QVERIFY(junkFile.open(QIODevice::WriteOnly));
    junkFile.write("\x01");
    junkFile.close();
    // With the flag cleared, Open does not ask about unsaved changes first. Otherwise that
    // question would use up the answer meant for the file dialog.
    shell.doc.SetModifiedFlag(false);
    answerer.Expect(CModalAnswerer::ChooseFile(junk));
    answerer.Expect(CModalAnswerer::PressOk());
    Run(f, kFileOpen);
    QVERIFY(answerer.Texts().last().startsWith(QStringLiteral("Can't open the document")));
    QVERIFY(answerer.Unexpected().isEmpty());
}

void TestMainFrame::refusedOpenAdoptsNoPath_data()
{
    // bytes is what the recent file holds when it is opened. bRefused tells the two outcomes
    // apart: true when the document rejects the content and ends up empty and untitled, false when
    // the earlier document stays open.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("bRefused");
    QTest::newRow("text file") << QByteArray("Dear reader,\nthis is no document.\n") << true;
    QFile crafted(QStringLiteral(QUOR_SOURCE_DIR "/tests/fuzz/regressions/document/"
                                 "highest-level-and-indent-step-0x7fff.qor"));
    QVERIFY(crafted.open(QIODevice::ReadOnly));
    QTest::newRow("crafted document") << crafted.readAll() << true;
    // The length 4 is given because the last byte is zero. Without it QByteArray would take the
    // literal as a C string and stop after three bytes.
    QTest::newRow("cut short") << QByteArray("\xB9\x24\x01\x00", 4) << false;
}

// A file the document refuses ("Can't read the document.") leaves an
// untitled document, one that cannot be read at all the document before:
// either way the file's name is not taken, the recent files no longer offer
// it, and Save never writes over it.
void TestMainFrame::refusedOpenAdoptsNoPath()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, bRefused);
    const QString good = m_dir.filePath(QStringLiteral("good.qor"));
    const QString refused = m_dir.filePath(QStringLiteral("refused.qor"));
    CShell shell;
    CMainFrame& f = shell.frame;
    // One entry is enough to tell the outcomes apart at the end: the count is 1 if the earlier
    // document stayed and 0 if it was replaced.
    shell.doc.InsertEntry(viewtest::MakeEntry("cn=Ann,o=Tekra,c=SE"), true, true);
    QVERIFY(shell.doc.SaveDocument(refused.toStdString()));
    QVERIFY(shell.doc.SaveDocument(good.toStdString()));
    // The order matters. The file opened last heads the recent list, so "good.qor" becomes File1
    // and "refused.qor" File2, the one triggered below.
    QVERIFY(f.OpenDocumentFile(refused));
    QVERIFY(f.OpenDocumentFile(good));
    QCOMPARE(f.windowTitle(), QStringLiteral("good.qor[*] - Quor"));
    QCOMPARE(Ini("Recent File List", "File2"), refused.toStdString());

    // The second recent file is no document any more.
    {
        QFile file(refused);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    CModalAnswerer answerer;
    answerer.Expect(CModalAnswerer::PressOk());
    // The commands for recent files have consecutive ids, so kFileMru1 + 1 is the second file of
    // the list.
    f.GetAction(kFileMru1 + 1)->trigger();
    if (bRefused) {
        QCOMPARE(answerer.Texts(), QStringList{QStringLiteral("Can't read the document.")});
        QCOMPARE(shell.doc.GetPathName(), std::string());
        QCOMPARE(f.windowTitle(), QStringLiteral("Untitled[*] - Quor"));
        QCOMPARE(int(shell.doc.m_nEntries), 0);
    } else {
        QCOMPARE(answerer.Texts(),
                 QStringList{QStringLiteral("Can't open the document %1.").arg(QDir::toNativeSeparators(refused))});
        QCOMPARE(shell.doc.GetPathName(), good.toStdString());
        QCOMPARE(f.windowTitle(), QStringLiteral("good.qor[*] - Quor"));
        QCOMPARE(int(shell.doc.m_nEntries), 1);
    }
    QVERIFY(!shell.doc.IsModified());
    QCOMPARE(Ini("Recent File List", "File1"), good.toStdString());
    // The slot is emptied and not removed from the file, so an empty string is expected and not
    // "<absent>". The good file keeps the first place.
    QCOMPARE(Ini("Recent File List", "File2"), std::string());
    QVERIFY(!f.GetAction(kFileMru1 + 1)->isVisible());

    // Ctrl+S saves the document before, or asks for a name (cancelled here).
    QCOMPARE(f.GetAction(kFileSave)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
    bool bAsked = false;
    if (bRefused) {
        answerer.Expect([&](QWidget* modal) {
            bAsked = qobject_cast<QFileDialog*>(modal) != nullptr;
            CModalAnswerer::CancelDialog()(modal);
        });
    }
    Run(f, kFileSave);
    // The file dialog appears exactly when the document has no path. In the other case Save writes
    // to "good.qor" without asking.
    QCOMPARE(bAsked, bRefused);
    QVERIFY(answerer.Unexpected().isEmpty());
    QFile file(refused);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The refused file still holds the bytes put there above, so Save did not write to it.
    QCOMPARE(file.readAll(), bytes);
}

// Writes the rows to a text file and checks the offered name, the question before an existing file
// is replaced, the name derived from a saved document, and a path that cannot be opened.
void TestMainFrame::writeTextfile()
{
    UseSampleServer();
    CShell shell;
    CModalAnswerer answerer;
    Find(shell, QStringLiteral("keldorn,tekra,vsk,se"));
    const QString path = m_dir.filePath(QStringLiteral("rows.txt"));
    answerer.Expect([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        QVERIFY(dialog);
        // The document's title, which has no dot, is offered unchanged.
        const QString offered = dialog->selectedFiles().value(0);
        // No filter of the program's own; a name without one gets ".txt".
        QCOMPARE(dialog->nameFilters(), QStringList{QStringLiteral("All files (*)")});
        QCOMPARE(dialog->defaultSuffix(), QStringLiteral("txt"));
        CModalAnswerer::ChooseFile(path)(modal);
        // Checked only after the dialog has been answered, so a wrong name fails the test without
        // leaving the dialog open. The offered name was read before the answer replaced it.
        QVERIFY2(QFileInfo(offered).completeBaseName() == QStringLiteral("Untitled"), qPrintable(offered));
    });
    Run(shell.frame, kWriteTextfile);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("Erik Keldorn\tTekra\tVSK\tSE\r\n"));

    // An existing file is replaced only after the user agreed.
    answerer.Expect(CModalAnswerer::ChooseFile(path));
    answerer.Expect(CModalAnswerer::PressNo());
    // After No to the question about replacing the file, the file dialog is still open and needs
    // an answer of its own, here Cancel.
    answerer.Expect(CModalAnswerer::CancelDialog());
    Run(shell.frame, kWriteTextfile);
    QCOMPARE(answerer.Pending(), 0);
    QVERIFY(answerer.Texts().last().contains(QStringLiteral("rows.txt")));
    QFile::remove(path);
    // Makes an empty file under the same name. The question must come again, and the size checked
    // below can only come from the new export. The temporary QFile closes the file at the end of
    // the statement.
    QVERIFY(QFile(path).open(QIODevice::WriteOnly));
    answerer.Expect(CModalAnswerer::ChooseFile(path));
    answerer.Expect(CModalAnswerer::PressYes());
    Run(shell.frame, kWriteTextfile);
    // sizeof counts the literal's closing zero byte, so 1 is taken off: 28 - 1 = 27 bytes, that is
    // 25 for the row with its tabs and 2 for CR LF.
    QCOMPARE(QFileInfo(path).size(), qint64(sizeof "Erik Keldorn\tTekra\tVSK\tSE\r\n" - 1));

    // A saved document's name with its last extension replaced, letters
    // beyond ASCII as they are in the file name.
    const QString saved = m_dir.filePath(QStringLiteral("F\u00f6retag.v2.qor"));
    answerer.Expect(CModalAnswerer::ChooseFile(saved));
    Run(shell.frame, kFileSaveAs);
    QCOMPARE(shell.frame.windowTitle(), QStringLiteral("F\u00f6retag.v2.qor[*] - Quor"));
    QString offered;
    answerer.Expect([&offered](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        QVERIFY(dialog);
        offered = QFileInfo(dialog->selectedFiles().value(0)).fileName();
        dialog->reject();
    });
    Run(shell.frame, kWriteTextfile);
    QCOMPARE(offered, QStringLiteral("F\u00f6retag.v2.txt"));

    // A new file cannot be created directly below /proc, whatever rights the test runs with, so
    // opening it for writing fails reliably.
    answerer.Expect(CModalAnswerer::ChooseFile(QStringLiteral("/proc/quor-rows.txt")));
    answerer.Expect(CModalAnswerer::PressOk());
    Run(shell.frame, kWriteTextfile);
    QCOMPARE(answerer.Texts().last(), QStringLiteral("Can not open the file."));
    QVERIFY2(answerer.Unexpected().isEmpty(), qPrintable(answerer.Unexpected().join(QLatin1Char(';'))));
}

void TestMainFrame::exportLdif()
{
    UseSampleServer();
    CShell shell;
    CModalAnswerer answerer;
    // In the File menu right after Write Textfile.
    const QList<QAction*> file = shell.frame.menuBar()->actions().value(0)->menu()->actions();
    const qsizetype textfile = file.indexOf(shell.frame.GetAction(kWriteTextfile));
    // indexOf gives -1 for a missing action, and the entry may be the last one. Both are ruled out
    // before at() is used with the next index.
    QVERIFY(textfile >= 0 && textfile + 1 < file.size());
    QCOMPARE(file.at(textfile + 1), shell.frame.GetAction(kExportLdif));
    QCOMPARE(file.at(textfile + 1)->text(), QStringLiteral("&Export LDIF..."));

    Find(shell, QStringLiteral("keldorn,tekra,vsk,se"));
    // Only the path is set and nothing is saved. That is enough for the dialog to offer
    // "people.ldif", the document's name with the extension replaced.
    shell.doc.SetPathName(m_dir.filePath(QStringLiteral("people.qor")).toStdString());
    const QString path = m_dir.filePath(QStringLiteral("chosen"));
    QString offered;
    answerer.Expect([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        QVERIFY(dialog);
        offered = QFileInfo(dialog->selectedFiles().value(0)).fileName();
        QCOMPARE(dialog->defaultSuffix(), QStringLiteral("ldif"));
        CModalAnswerer::ChooseFile(path)(modal);
    });
    Run(shell.frame, kExportLdif);
    QCOMPARE(offered, QStringLiteral("people.ldif"));
    // The chosen name had no extension, so the default suffix ".ldif" is expected at its end.
    QFile written(path + QStringLiteral(".ldif"));
    QVERIFY(written.open(QIODevice::ReadOnly));
    // LDIF starts with its version line and here ends lines with a bare LF, unlike the text file.
    // The name is written with its types and without blanks after the commas.
    QVERIFY(written.readAll().startsWith("version: 1\ndn: cn=Erik Keldorn,ou=Tekra,o=VSK,c=SE\nobjectClass: top\n"));

    answerer.Expect(CModalAnswerer::ChooseFile(QStringLiteral("/proc/quor-export.ldif")));
    answerer.Expect(CModalAnswerer::PressOk());
    Run(shell.frame, kExportLdif);
    QCOMPARE(answerer.Texts().last(), QStringLiteral("Can not open the file."));
    QVERIFY2(answerer.Unexpected().isEmpty(), qPrintable(answerer.Unexpected().join(QLatin1Char(';'))));
}

// Runs the window several times against one settings file. Each block closes its window, and the
// next one starts from what was saved.
void TestMainFrame::placementIsWrittenAndRestored()
{
    {
        // First start: the standard rectangle, the dialog bar shown.
        CShell shell;
        QCOMPARE(shell.frame.geometry(), QRect(4, 5, 540, 470));
        QVERIFY(shell.frame.GetDialogBar()->isVisible());
        QVERIFY(!shell.frame.isMaximized());
        shell.frame.setGeometry(QRect(-4, 10, 604, 390));
        QVERIFY(shell.frame.close());
    }
    // Rect holds left, top, right and bottom, each filled up to four characters. From x -4 and
    // width 604 comes -4 + 604 = 600, and from y 10 and height 390 comes 10 + 390 = 400.
    QCOMPARE(Ini("Window size", "Rect"), std::string("-004 0010 0600 0400"));
    QCOMPARE(Ini("Window size", "icon"), std::string("0"));
    QCOMPARE(Ini("Window size", "max"), std::string("0"));
    QCOMPARE(Ini("Window size", "tool"), std::string("1"));
    {
        CShell shell;
        QCOMPARE(shell.frame.geometry(), QRect(-4, 10, 604, 390));
        shell.frame.GetDialogBar()->hide();
        shell.frame.showMaximized();
        QVERIFY(shell.frame.close());
    }
    // The window was maximized when it closed, yet the rectangle is still that of the normal
    // window. The maximized state goes to its own key, so restoring can return to the old place.
    QCOMPARE(Ini("Window size", "Rect"), std::string("-004 0010 0600 0400"));
    QCOMPARE(Ini("Window size", "max"), std::string("1"));
    QCOMPARE(Ini("Window size", "tool"), std::string("0"));
    {
        // Reopens maximized; restoring returns to the saved rectangle.
        CShell shell;
        QVERIFY(shell.frame.isMaximized());
        QVERIFY(!shell.frame.GetDialogBar()->isVisible());
        shell.frame.showNormal();
        QTRY_COMPARE(shell.frame.geometry(), QRect(-4, 10, 604, 390));
        // Both states at once: a minimized window that was maximized before. Both keys must be
        // saved, so that the next start is minimized and still remembers to come back maximized.
        shell.frame.setWindowState(Qt::WindowMinimized | Qt::WindowMaximized);
        QVERIFY(shell.frame.close());
    }
    QCOMPARE(Ini("Window size", "icon"), std::string("1"));
    QCOMPARE(Ini("Window size", "max"), std::string("1"));
    {
        CShell shell;
        QVERIFY(shell.frame.isMinimized());
        QVERIFY(shell.frame.windowState().testFlag(Qt::WindowMaximized));
    }
}

void TestMainFrame::damagedPlacementGivesAWindowWithinTheScreens_data()
{
    // Makes one row for each file in the folder, with the file's name as the row's name. A
    // settings file added there is tested without a change here. An empty folder is an error,
    // since it would leave nothing to test.
    QTest::addColumn<QString>("path");
    const QDir saved(QStringLiteral(QUOR_SOURCE_DIR "/tests/fuzz/regressions/profile"));
    const QStringList names = saved.entryList(QDir::Files);
    QVERIFY(!names.isEmpty());
    for (const QString& name : names)
        QTest::newRow(qPrintable(name)) << saved.filePath(name);
}

// Settings that crashed the start (a rectangle whose width overflowed, one
// that asked for a window of gigabytes) give a window no larger than the
// screens.
void TestMainFrame::damagedPlacementGivesAWindowWithinTheScreens()
{
    QFETCH(QString, path);
    QFile::remove(IniPath());
    // QFile::copy does not replace an existing file, which is why the settings path is cleared
    // first.
    QVERIFY(QFile::copy(path, IniPath()));
    // Starts as a null rectangle and grows to the one around all screens, so a window spanning
    // several monitors is still within the limit.
    QRect screens;
    for (const QScreen* screen : QGuiApplication::screens())
        screens |= screen->geometry();
    CShell shell;
    QVERIFY(shell.frame.isVisible());
    const QSize size = shell.frame.geometry().size();
    QVERIFY2(size.width() <= screens.width() && size.height() <= screens.height(),
             qPrintable(QStringLiteral("%1x%2").arg(size.width()).arg(size.height())));
}

void TestMainFrame::resizeGivesThePanesTheirProportions()
{
    CShell shell;
    CSplitter* splitter = shell.frame.GetSplitter();
    QCOMPARE(splitter->count(), 3);
    // Starts from clearly uneven panes, so the proportions measured below must come from the
    // resize and not from the start.
    splitter->setSizes({300, 10, 10});
    shell.frame.resize(640, 700);
    QTRY_COMPARE(shell.frame.height(), 700);
    // Delivers the layout events still waiting after the resize, so that the splitter has its
    // final sizes.
    QCoreApplication::processEvents();
    const QList<int> sizes = splitter->sizes();
    // The sum covers the panes alone and not the splitter's handles. The shares expected of it are
    // 0.38, 0.38 and 0.24, which add up to 1. The tolerances allow for whole pixels.
    const double total = sizes[0] + sizes[1] + sizes[2];
    QVERIFY(total > 0);
    QVERIFY(qAbs(sizes[0] - sizes[1]) <= 1);
    QVERIFY(qAbs(sizes[0] / total - 0.38 / 1.0) < 0.02);
    QVERIFY(qAbs(sizes[2] / total - 0.24) < 0.02);
}

void TestMainFrame::helpShowsThePage()
{
    CShell shell;
    Run(shell.frame, kHelp);
    // The help window is a child of the frame and is found by its object name.
    auto* help = shell.frame.findChild<QTextBrowser*>(QStringLiteral("helpWindow"));
    QVERIFY(help);
    QVERIFY(help->isVisible());
    QVERIFY(help->toPlainText().contains(QStringLiteral("User-Friendly Name")));

    CModalAnswerer answerer;
    const QString moved = m_configDir + QStringLiteral("/quor-help.moved");
    QVERIFY(QFile::rename(m_configDir + QStringLiteral("/quor-help.html"), moved));
    answerer.Expect(CModalAnswerer::PressOk());
    Run(shell.frame, kHelp);
    // The page is put back before the message is checked. If that check fails and returns early,
    // the later tests still find the help file.
    QVERIFY(QFile::rename(moved, m_configDir + QStringLiteral("/quor-help.html")));
    QVERIFY(answerer.Texts().value(0).startsWith(QStringLiteral("Can not open the help file")));
}

void TestMainFrame::clipboardCommandsActOnTheUFNBoxOrTheEntryPane()
{
    UseSampleServer();
    CShell shell;
    CMainFrame& f = shell.frame;
    QLineEdit* box = f.GetUFNBox();
    // The clipboard is shared by all tests of the process, so it is emptied before Paste is
    // expected to be off.
    QApplication::clipboard()->clear();
    box->setText(QStringLiteral("tekra,vsk,se"));
    // Works out again which commands are enabled. setText selects nothing, so Copy and Cut have to
    // be off although the box has text.
    f.UpdateCommandUI();
    QVERIFY(!f.GetAction(kEditCopy)->isEnabled());
    QVERIFY(!f.GetAction(kEditCut)->isEnabled());
    QVERIFY(!f.GetAction(kEditPaste)->isEnabled());
    box->selectAll();
    Run(f, kEditCopy);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("tekra,vsk,se"));
    QVERIFY(f.GetAction(kEditPaste)->isEnabled());
    // The first six characters are "tekra,", so Cut leaves "vsk,se" in the box and the comma goes
    // to the clipboard with the word.
    box->setSelection(0, 6);
    Run(f, kEditCut);
    QCOMPARE(box->text(), QStringLiteral("vsk,se"));
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("tekra,"));
    Run(f, kEditUndo);
    QCOMPARE(box->text(), QStringLiteral("tekra,vsk,se"));
    Run(f, kClearUFN);
    QVERIFY(box->text().isEmpty());
    QCOMPARE(f.focusWidget(), static_cast<QWidget*>(box));
    Run(f, kEditPaste);
    // Undo and Clear changed the box but not the clipboard, so Paste brings back the text of the
    // last Cut.
    QCOMPARE(box->text(), QStringLiteral("tekra,"));

    // With the entry pane active, Copy copies its selected values.
    Find(shell, QStringLiteral("keldorn,tekra,vsk,se"));
    CEntryView* entryView = f.GetEntryView();
    entryView->viewport()->grab();
    const CEntryView::CValueSpot* name = FirstSpotOf(*entryView, "cn");
    QVERIFY(name);
    entryView->setFocus();
    // Clicks the middle of the rectangle that the painting recorded, which selects this value as a
    // user's click would.
    QTest::mouseClick(entryView->viewport(), Qt::LeftButton, {}, name->m_rect.center());
    f.UpdateCommandUI();
    Run(f, kEditCopy);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("Erik Keldorn"));
}

// Checks that commands switch on and off by themselves when the clipboard, the document or the
// selection changes. Unlike in other tests, nothing here asks the frame to update them.
void TestMainFrame::enablingFollowsTheClipboardTheBrowseAndTheSelection()
{
    UseSampleServer();
    CShell shell;
    CMainFrame& f = shell.frame;
    QClipboard* clipboard = QApplication::clipboard();
    QAction* paste = f.GetAction(kEditPaste);
    QMenu* edit = nullptr;
    for (QAction* item : f.menuBar()->actions())
        if (item->text() == QStringLiteral("&Edit"))
            edit = item->menu();
    QVERIFY(edit);

    // Paste follows the clipboard's own changes, with no menu opened: text
    // enables it, other data disables it; the opened menu shows the same.
    clipboard->clear();
    QVERIFY(!paste->isEnabled());
    clipboard->setText(QStringLiteral("tekra,vsk,se"));
    QVERIFY(paste->isEnabled());
    // Made with new and not deleted here, because setMimeData passes it to the clipboard.
    auto* image = new QMimeData;
    image->setImageData(QImage(2, 2, QImage::Format_RGB32));
    clipboard->setMimeData(image);
    QVERIFY(!paste->isEnabled());
    // popup returns at once, unlike exec, so the state can be read while the menu is open.
    edit->popup(QPoint());
    QVERIFY(!paste->isEnabled());
    edit->hide();
    clipboard->setText(QStringLiteral("tekra,vsk,se"));
    edit->popup(QPoint());
    QVERIFY(paste->isEnabled());
    edit->hide();
    f.activateWindow();
    // The menus may have taken the activation. The pastes and clicks below depend on which widget
    // has the focus, and that needs an active window.
    QVERIFY(QTest::qWaitForWindowActive(&f));

    // After a Browse every idle command is back, with the ones that need
    // entries, and Cancel is not, on the dialog bar as in the menus.
    QVERIFY(!f.GetAction(kDeleteEntry)->isEnabled());
    QVERIFY(!f.GetAction(kClearDocument)->isEnabled());
    f.GetUFNBox()->clear();
    f.FocusUFNBox();
    // Puts the clipboard's "tekra,vsk,se" into the emptied box, so the Browse below has a name
    // with several entries under it.
    Run(f, kEditPaste);
    Click(f, kBrowse);
    QVERIFY2(shell.doc.m_nEntries > 1, qPrintable(Messages(shell.doc)));
    for (const int id : {kFind, kBrowse, kBindAs, kDeleteEntry, kClearDocument, kFileSave, kEditPaste})
        QVERIFY2(f.GetAction(id)->isEnabled(), qPrintable(QString::number(id)));
    QVERIFY(f.GetBarButton(kFind)->isEnabled());
    QVERIFY(f.GetBarButton(kBrowse)->isEnabled());
    QVERIFY(!f.GetAction(kCancel)->isEnabled());
    QVERIFY(!f.GetBarButton(kCancel)->isEnabled());

    // A value selected in the entry pane enables Copy; another entry
    // selected in the list clears the values and disables it again.
    CEntryView* entryView = f.GetEntryView();
    entryView->viewport()->grab();
    QVERIFY(!entryView->GetValueSpots().empty());
    // The position is copied out at once, so nothing below depends on the spot object.
    const QPoint value = entryView->GetValueSpots().front()->m_rect.center();
    entryView->setFocus();
    QVERIFY(!f.GetAction(kEditCopy)->isEnabled());
    QTest::mouseClick(entryView->viewport(), Qt::LeftButton, {}, value);
    QVERIFY(f.GetAction(kEditCopy)->isEnabled());
    QTest::keyClick(f.GetListView(), Qt::Key_Down);
    // The Down key has moved the selection off the first row, so the entry pane now shows another
    // entry and its selected value is gone.
    QVERIFY(shell.doc.m_nSelected > 0);
    QVERIFY(!f.GetAction(kEditCopy)->isEnabled());
}

void TestMainFrame::theLastOfThousandsOfEntriesIsShownInThePanes()
{
    CShell shell;
    CMainFrame& f = shell.frame;
    CQuorDoc& doc = shell.doc;
    // More rows than a 16-bit pixel range has room for.
    constexpr int kPeople = 3000;
    doc.InsertEntry(viewtest::MakeEntry("o=Many,c=SE"), false, false);
    // Starting at 10000 keeps five digits throughout, so the order of the names as text is also
    // their order as numbers. The last person is 10000 + 2999 = 12999, with the mail address
    // p2999.
    for (int i = 0; i < kPeople; ++i)
        doc.InsertEntry(viewtest::MakeEntry("cn=Person " + std::to_string(10000 + i) + ",o=Many,c=SE",
                                            {{"mail", {"p" + std::to_string(i) + "@many.se"}}}),
                        false, false);
    // One call after all the inserts tells the panes about the rows from row 0 on, in place of one
    // update for each of the 3001 entries.
    doc.NotifyRowsChanged(0);
    QCOMPARE(int(doc.m_nEntries), kPeople + 1);

    CListView* list = f.GetListView();
    list->setFocus();
    QTest::keyClick(list, Qt::Key_End);
    // Rows count from 0 and the first is the organisation, so the last person is row 3000, which
    // equals kPeople.
    QCOMPARE(int(doc.m_nSelected), kPeople);
    QScrollBar* bar = list->verticalScrollBar();
    // The bar counts pixels and not rows. Its largest value is the height of all rows less the
    // visible part, so at the end the last row rests on the lower edge of the pane.
    QCOMPARE(bar->maximum(), (kPeople + 1) * list->GetRowHeight() - list->viewport()->height());
    QCOMPARE(bar->value(), bar->maximum());
    QCOMPARE(viewtest::DrawnTexts(list->viewport()).last(), QString::fromStdString(doc.GetRowText(kPeople)));
    QCOMPARE(f.GetUFNBox()->text(), QString::fromStdString(doc.GetRowDN(kPeople)));
    // The entry pane shows the last entry with its values.
    const QString shown = viewtest::DrawnTexts(f.GetEntryView()->viewport()).join(QLatin1Char('\n'));
    QVERIFY2(shown.contains(QStringLiteral("Person 12999")), qPrintable(shown));
    QVERIFY2(shown.contains(QStringLiteral("p2999@many.se")), qPrintable(shown));
    QVERIFY(f.GetAction(kDeleteEntry)->isEnabled());
}

void TestMainFrame::printPreviewShowsTheActivePane()
{
    UseSampleServer();
    CShell shell;
    CModalAnswerer answerer;
    Find(shell, QStringLiteral("keldorn,tekra,vsk,se"));
    int pages = 0;
    answerer.Expect([&pages](QWidget* modal) {
        auto* preview = modal->findChild<QPrintPreviewWidget*>();
        if (preview)
            pages = preview->pageCount();
        // The dialog is closed whether or not the preview was found, so the command always
        // returns. Without a preview, pages stays 0 and the check after it fails.
        qobject_cast<QDialog*>(modal)->reject();
    });
    Run(shell.frame, kFilePrintPreview);
    QCOMPARE(pages, 1);
    QVERIFY(answerer.Unexpected().isEmpty());
}

// Prints from each pane in turn to a PDF file. The frame's own dialog is replaced by CPdfFrame,
// and the number of pages in the file shows what was printed.
void TestMainFrame::printGoesToTheActivePane()
{
    UseSampleServer();
    CShellOf<CPdfFrame> shell;
    CPdfFrame& f = shell.frame;
    CModalAnswerer answerer;
    shell.frame.GetUFNBox()->setText(QStringLiteral("tekra,vsk,se"));
    Click(f, kBrowse);
    const int rows = shell.doc.m_nEntries;
    // The list needs enough rows to fill several of the small pages used below.
    QVERIFY2(rows > 20, qPrintable(Messages(shell.doc)));
    CListView* list = f.GetListView();
    CMessageView* messages = f.GetMessageView();
    CEntryView* entry = f.GetEntryView();
    // A row pane reports 1 until it has laid out a print. The number therefore shows later which
    // pane was asked to print and which was not.
    QCOMPARE(list->GetRowsPerPage(), 1);
    QCOMPARE(messages->GetRowsPerPage(), 1);

    // The entry pane prints the selected entry; the row panes are not asked.
    f.m_strPdf = m_dir.filePath(QStringLiteral("entry.pdf"));
    QTest::mouseClick(entry->viewport(), Qt::LeftButton, {}, QPoint(2, 2));
    Run(f, kFilePrint);
    QCOMPARE(viewtest::PdfPageCount(f.m_strPdf), 1);
    QCOMPARE(list->GetRowsPerPage(), 1);
    QCOMPARE(messages->GetRowsPerPage(), 1);

    // The message pane prints the log.
    f.m_strPdf = m_dir.filePath(QStringLiteral("messages.pdf"));
    QTest::mouseClick(messages->viewport(), Qt::LeftButton, {}, QPoint(2, 2));
    Run(f, kFilePrint);
    QCOMPARE(viewtest::PdfPageCount(f.m_strPdf), 1);
    QVERIFY(messages->GetRowsPerPage() > 1);
    QCOMPARE(list->GetRowsPerPage(), 1);

    // The list pane on small pages: as many pages as its rows need, and the
    // UFN box taking the keyboard leaves the list the active pane.
    f.m_strPdf = m_dir.filePath(QStringLiteral("list.pdf"));
    // From here on every print of this frame uses the small page, since the size stays set.
    f.m_pageMm = QSizeF(80, 40);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(2, 2));
    f.FocusUFNBox();
    Run(f, kFilePrint);
    const int perPage = list->GetRowsPerPage();
    QVERIFY(perPage > 1);
    // The list prints at most RowLimit() + 1 rows, so a longer document counts only up to there.
    const int printable = std::min(rows, list->RowLimit() + 1);
    // Division rounded up: 25 rows at 10 to a page give (25 + 9) / 10 = 3 pages, the last one half
    // full.
    const int expected = (printable + perPage - 1) / perPage;
    QVERIFY2(expected > 1, qPrintable(QString::number(perPage)));
    QCOMPARE(viewtest::PdfPageCount(f.m_strPdf), expected);

    // The preview shows the same pages of the same pane.
    int previewPages = 0;
    answerer.Expect([&previewPages](QWidget* modal) {
        if (auto* preview = modal->findChild<QPrintPreviewWidget*>())
            previewPages = preview->pageCount();
        qobject_cast<QDialog*>(modal)->reject();
    });
    Run(f, kFilePrintPreview);
    QCOMPARE(previewPages, expected);

    // Print Setup sets up the printer that Print uses.
    QPrinter* setUp = nullptr;
    answerer.Expect([&setUp](QWidget* modal) {
        auto* dialog = qobject_cast<QPageSetupDialog*>(modal);
        QVERIFY(dialog);
        setUp = dialog->printer();
        dialog->reject();
    });
    Run(f, kFilePrintSetup);
    QVERIFY(setUp);
    // f.m_pPrinter was noted by the last Print. The same address means that what is chosen in
    // Print Setup applies to Print.
    QCOMPARE(setUp, f.m_pPrinter);

    // A cancelled print dialog prints nothing.
    f.m_strPdf = m_dir.filePath(QStringLiteral("cancelled.pdf"));
    f.m_bCancel = true;
    Run(f, kFilePrint);
    // The path is new in this test, so an existing file could only have come from the cancelled
    // print.
    QVERIFY(!QFile::exists(f.m_strPdf));
    QVERIFY(answerer.Unexpected().isEmpty());
}

// Copy has two possible sources, the UFN box and the entry pane. This checks that the pane clicked
// last decides, and not merely whether a value is selected somewhere.
void TestMainFrame::copyGoesToTheEntryPaneOnlyWhenItIsActive()
{
    UseSampleServer();
    CShell shell;
    CMainFrame& f = shell.frame;
    Find(shell, QStringLiteral("keldorn,tekra,vsk,se"));
    CEntryView* entryView = f.GetEntryView();
    entryView->viewport()->grab();
    const CEntryView::CValueSpot* name = FirstSpotOf(*entryView, "cn");
    QVERIFY(name);
    QLineEdit* box = f.GetUFNBox();
    QClipboard* clipboard = QApplication::clipboard();

    // The entry pane is active but nothing in it is selected: no Copy.
    QTest::mouseClick(entryView->viewport(), Qt::LeftButton, {}, QPoint(1, 1));
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(entryView));
    QVERIFY(!entryView->CanCopy());
    QVERIFY(!f.GetAction(kEditCopy)->isEnabled());

    // A selected value: the menu command and its shortcut copy it.
    QTest::mouseClick(entryView->viewport(), Qt::LeftButton, {}, name->m_rect.center());
    QVERIFY(entryView->CanCopy());
    QVERIFY(f.GetAction(kEditCopy)->isEnabled());
    // Emptied first, so the text found afterwards must come from the shortcut.
    clipboard->clear();
    QTest::keyClick(entryView, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(clipboard->text(), QStringLiteral("Erik Keldorn"));

    // The keyboard back in the UFN box: Copy takes the box's selection.
    f.FocusUFNBox();
    box->setSelection(0, 4);
    QVERIFY(f.GetAction(kEditCopy)->isEnabled());
    Run(f, kEditCopy);
    QCOMPARE(clipboard->text(), QStringLiteral("Erik"));

    // Another pane active: the box again, even with a value still selected.
    QTest::mouseClick(entryView->viewport(), Qt::LeftButton, {}, name->m_rect.center());
    QTest::mouseClick(f.GetMessageView()->viewport(), Qt::LeftButton, {}, QPoint(2, 2));
    // The value is still selected, but the message pane is now the active one. That is the case in
    // which Copy must fall back to the box.
    QVERIFY(entryView->CanCopy());
    // Position 5 is the first letter after "Erik ", and the seven characters from there are
    // "Keldorn".
    box->setSelection(5, 7);
    f.UpdateCommandUI();
    QVERIFY(f.GetAction(kEditCopy)->isEnabled());
    Run(f, kEditCopy);
    QCOMPARE(clipboard->text(), QStringLiteral("Keldorn"));
}

// Reads the requests on the server's side: the limits in every search, and with keepConnection=0 a
// bind, the work and an unbind for each command.
void TestMainFrame::limitsReachTheServerAndEachCommandClosesTheConnection()
{
    CScriptedResponder responder;
    QVERIFY(responder.IsRunning());
    WriteIni(QStringLiteral("[Configuration]\nserver=127.0.0.1\nport=%1\nkeepConnection=0\nsizeLimit=25\n"
                            "timeLimit=9\n")
                 .arg(responder.Port()));
    CShell shell;
    CMainFrame& f = shell.frame;
    using Kind = CScriptedResponder::ERequestKind;
    // Other stands for an empty log, so the retry below can start before the first request has
    // arrived.
    const auto lastKind = [&responder] {
        const auto requests = responder.Requests();
        return requests.empty() ? CScriptedResponder::Other : requests.back().kind;
    };

    Find(shell, QStringLiteral("keldorn,tekra,vsk,se"));
    QVERIFY(!f.GetSession().IsConnected());
    // The client is already disconnected, but the responder may read the unbind a little later, so
    // this is tried until it arrives.
    QTRY_COMPARE(lastKind(), Kind::Unbind);
    const std::size_t afterFind = responder.Requests().size();

    shell.frame.GetUFNBox()->clear();
    Click(f, kBrowse);
    QVERIFY2(HasMessage(shell.doc, "Browse under: root"), qPrintable(Messages(shell.doc)));
    QVERIFY(!f.GetSession().IsConnected());
    // Browsing the root needs just three requests: bind, search and unbind. The count after the
    // Find is where they start.
    QTRY_COMPARE(responder.Requests().size(), afterFind + 3);
    const auto requests = responder.Requests();
    QCOMPARE(requests[afterFind].kind, Kind::Bind);
    QCOMPARE(requests[afterFind + 1].kind, Kind::Search);
    QCOMPARE(requests[afterFind + 2].kind, Kind::Unbind);
    QCOMPARE(responder.Connections(), 2);

    int searches = 0;
    for (const auto& request : requests) {
        if (request.kind != Kind::Search)
            continue;
        ++searches;
        QCOMPARE(request.nSizeLimit, 25);
        QCOMPARE(request.nTimeLimit, 9);
    }
    // Both commands have to contribute at least one search, otherwise the limits would be checked
    // for only one of them.
    QVERIFY(searches >= 2);
}

void TestMainFrame::clearDocumentWaitsUntilACancelledWaitHasReturned()
{
    CScriptedResponder responder;
    QVERIFY(responder.IsRunning());
    // The first search gets no reply, so the Find below waits until it is cancelled.
    responder.QueueAnswer(CScriptedResponder::Search, CScriptedResponder::NeverAnswer());
    WriteIni(QStringLiteral("[Configuration]\nserver=127.0.0.1\nport=%1\n").arg(responder.Port()));
    CShell shell;
    CMainFrame& f = shell.frame;
    shell.doc.InsertEntry(viewtest::MakeEntry("c=SE"), true, false);
    // The entry was put into the document directly and not by a command, so the frame is told to
    // look at its commands again.
    f.UpdateCommandUI();
    QAction* clear = f.GetAction(kClearDocument);
    QVERIFY(clear->isEnabled());

    bool bChecked = false;
    QTimer::singleShot(1000, &f, [&] {
        QVERIFY(!clear->isEnabled());
        QTest::mouseClick(f.GetBarButton(kCancel), Qt::LeftButton);
        QCOMPARE(int(f.m_bBusy), 0);
        // The wait has not seen the cancel yet and may still store entries.
        f.UpdateCommandUI();
        // Even a forced update must not enable the command yet. The flag is already 0, but the
        // cancelled wait is still on the stack and works with the document.
        QVERIFY(!clear->isEnabled());
        bChecked = true;
    });
    Find(shell, QStringLiteral("keldorn,tekra,vsk,se"));
    QVERIFY(bChecked);
    QVERIFY2(HasMessage(shell.doc, "Search aborted."), qPrintable(Messages(shell.doc)));
    QVERIFY(clear->isEnabled());
    // The entry placed there at the start is still the only one, so the cancelled search neither
    // added nor removed anything.
    QCOMPARE(int(shell.doc.m_nEntries), 1);
}

// The clipboard gives no change signal when a window starts, so the window has to look at the
// contents already there. Two windows are started, with an empty clipboard and with a text.
void TestMainFrame::pasteFollowsTheClipboardFromTheStart()
{
    QClipboard* clipboard = QApplication::clipboard();
    clipboard->clear();
    {
        CShell shell;
        QVERIFY(!shell.frame.GetAction(kEditPaste)->isEnabled());
    }
    clipboard->setText(QStringLiteral("vsk,se"));
    {
        CShell shell;
        QVERIFY(shell.frame.GetAction(kEditPaste)->isEnabled());
    }
    // Leaves the shared clipboard as the next test would like to find it, without a text.
    clipboard->clear();
}

void TestMainFrame::bindAsListsTheBoundUserOnceAndPreselects()
{
    CShell shell;
    CMainFrame& f = shell.frame;
    // Stored in an order unlike the list's; the third row is selected.
    for (const char* dn : {"cn=Cid,o=Tekra,c=SE", "cn=Anna,o=Tekra,c=SE", "cn=Bo,o=Tekra,c=SE"})
        shell.doc.InsertEntry(viewtest::MakeEntry(dn), false, false);
    // The list sorts the rows Anna, Bo, Cid, so row 2 is Cid, although it was inserted first.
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
    // The bound user comes first, then the default user if it is another, then the rows without
    // the bound user. Only the bound user is left out of the rows, so in the last case the default
    // user appears both in front and as a row. The selected row is preselected only when neither
    // user is set.
    const SCase cases[] = {
        {"no user of its own: the selected row", QString(), QString(), {anna, bo, cid}, 2},
        {"the bound user is a row: offered once, first", bo, QString(), {bo, anna, cid}, 0},
        {"the default user after the bound one", bo, other, {bo, other, anna, cid}, 0},
        {"a default user equal to the bound one", bo, bo, {bo, anna, cid}, 0},
        {"a default user alone", QString(), cid, {cid, anna, bo, cid}, 0},
    };
    for (const SCase& c : cases) {
        f.m_strBindUser = c.bindUser.toStdString();
        f.m_strDefaultUser = c.defaultUser.toStdString();
        QStringList offered;
        // currentIndex is -1 for no selection, so -2 can only mean that the handler never ran.
        int current = -2;
        // A new answerer for each case, so the count of pending answers refers to this case alone.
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

void TestMainFrame::recentFilesHoldEachFileOnceNewestFirst()
{
    CShell shell;
    CMainFrame& f = shell.frame;
    CModalAnswerer answerer;
    shell.doc.InsertEntry(viewtest::MakeEntry("c=SE"), true, true);
    const QString a = m_dir.filePath(QStringLiteral("recent-a.qor"));
    const QString b = m_dir.filePath(QStringLiteral("recent-b.qor"));
    QFile::remove(a);
    QFile::remove(b);
    // Gives the visible entries as plain paths. An entry reads "&1 " followed by the path, and
    // section cuts at the first blank, so blanks inside the path are kept.
    const auto shown = [&f] {
        QStringList files;
        for (int i = 0; i < 4; ++i) {
            QAction* action = f.GetAction(kFileMru1 + i);
            if (action->isVisible())
                files << action->text().section(QLatin1Char(' '), 1);
        }
        return files;
    };

    for (const QString& path : {a, b}) {
        answerer.Expect(CModalAnswerer::ChooseFile(path));
        Run(f, kFileSaveAs);
    }
    // The file saved last stands first, so b is ahead of a.
    QCOMPARE(shown(), (QStringList{b, a}));
    // Opening the second one again, and saving it under its own name.
    f.GetAction(kFileMru1 + 1)->trigger();
    QCOMPARE(shown(), (QStringList{a, b}));
    // Saving the file that already heads the list must neither add it a second time nor change the
    // order.
    Run(f, kFileSave);
    QCOMPARE(shown(), (QStringList{a, b}));
    QCOMPARE(Ini("Recent File List", "File1"), a.toStdString());
    QCOMPARE(Ini("Recent File List", "File2"), b.toStdString());
    for (const char* key : {"File3", "File4"}) {
        const std::string value = Ini("Recent File List", key);
        // The two places not in use may be missing from the file or hold an empty value; both mean
        // no file.
        QVERIFY2(value.empty() || value == "<absent>", value.c_str());
    }

    // An "&" of a path is shown as it is; the number stays the access key.
    const QString ampersand = m_dir.filePath(QStringLiteral("R&D.qor"));
    QFile::remove(ampersand);
    answerer.Expect(CModalAnswerer::ChooseFile(ampersand));
    Run(f, kFileSaveAs);
    // In a menu text "&&" is drawn as one "&", while the single "&" before the 1 marks the access
    // key.
    QCOMPARE(f.GetAction(kFileMru1)->text(), QStringLiteral("&1 %1/R&&D.qor").arg(m_dir.path()));
    QVERIFY(answerer.Unexpected().isEmpty());
}

// The title carries "[*]", shown as "*" while the document has unsaved
// changes: every change of the flag shows at once.
void TestMainFrame::titleMarksAModifiedDocument()
{
    CShell shell;
    CMainFrame& f = shell.frame;
    CModalAnswerer answerer;
    // Asks the native window for the title the user sees, in which Qt has replaced the
    // placeholder. windowTitle would still contain "[*]". The handle is null until the window has
    // been created.
    const auto shownTitle = [&f] { return f.windowHandle() ? f.windowHandle()->title() : QString(); };
    QVERIFY(!f.isWindowModified());
    QCOMPARE(shownTitle(), QStringLiteral("Untitled - Quor"));

    shell.doc.InsertEntry(viewtest::MakeEntry("cn=Ann,o=Tekra,c=SE"), true, true);
    QVERIFY(f.isWindowModified());
    QCOMPARE(shownTitle(), QStringLiteral("Untitled* - Quor"));

    const QString path = m_dir.filePath(QStringLiteral("marked.qor"));
    QFile::remove(path);
    answerer.Expect(CModalAnswerer::ChooseFile(path));
    Run(f, kFileSaveAs);
    QVERIFY(!f.isWindowModified());
    QCOMPARE(shownTitle(), QStringLiteral("marked.qor - Quor"));

    // Removing an entry, then saving under the same name.
    answerer.Expect(CModalAnswerer::PressOk());
    Run(f, kDeleteEntry);
    QVERIFY(f.isWindowModified());
    Run(f, kFileSave);
    QVERIFY(!f.isWindowModified());

    // Clearing the document; File New without saving.
    shell.doc.InsertEntry(viewtest::MakeEntry("cn=Bo,o=Tekra,c=SE"), true, true);
    // Saves first, so that the document is unmodified and the mark seen below comes from clearing
    // it.
    Run(f, kFileSave);
    answerer.Expect(CModalAnswerer::PressOk());
    Run(f, kClearDocument);
    QVERIFY(f.isWindowModified());
    QCOMPARE(shownTitle(), QStringLiteral("marked.qor* - Quor"));
    answerer.Expect(CModalAnswerer::PressNo());
    Run(f, kFileNew);
    QVERIFY(!f.isWindowModified());
    QCOMPARE(shownTitle(), QStringLiteral("Untitled - Quor"));

    // Opening the saved file over a modified document.
    shell.doc.InsertEntry(viewtest::MakeEntry("cn=Cid,o=Tekra,c=SE"), true, true);
    QVERIFY(f.isWindowModified());
    answerer.Expect(CModalAnswerer::PressNo());
    // The document has unsaved changes, so opening another file asks first. The queued No lets it
    // go on without saving.
    QVERIFY(f.OpenDocumentFile(path));
    QVERIFY(!f.isWindowModified());
    QCOMPARE(shownTitle(), QStringLiteral("marked.qor - Quor"));

    // A file name with the mark's placeholder in it shows as it is.
    const QString odd = m_dir.filePath(QStringLiteral("odd[*].qor"));
    QVERIFY(shell.doc.SaveDocument(odd.toStdString()));
    // Qt takes "[*]" in a title for its own mark unless it is written twice in a row, so a file
    // name containing it needs special care in the title.
    QVERIFY(f.OpenDocumentFile(odd));
    QCOMPARE(shownTitle(), QStringLiteral("odd[*].qor - Quor"));
    shell.doc.SetModifiedFlag();
    QCOMPARE(shownTitle(), QStringLiteral("odd[*].qor* - Quor"));
    QCOMPARE(answerer.Pending(), 0);
    QVERIFY(answerer.Unexpected().isEmpty());
}

// Open, Save As, Write Textfile and Export LDIF start in the document's
// folder, else in the folder of the file chosen last (kept in the settings
// for the next run), and offer every file besides their own filter.
void TestMainFrame::fileDialogsStartInTheDocumentsFolderElseTheLastOne()
{
    const QString first = m_dir.filePath(QStringLiteral("first folder"));
    const QString second = m_dir.filePath(QStringLiteral("second folder"));
    QVERIFY(QDir().mkpath(first));
    QVERIFY(QDir().mkpath(second));
    const QStringList documents{QStringLiteral("Quor Files (*.qor)"), QStringLiteral("All files (*)")};
    const QStringList allFiles{QStringLiteral("All files (*)")};
    // Both are filled in by the handlers while a dialog is open. They are declared out here so
    // that they outlive the window of the first block and serve the second one too.
    QString folder;
    QStringList filters;
    {
        CShell shell;
        CMainFrame& f = shell.frame;
        CModalAnswerer answerer;
        shell.doc.InsertEntry(viewtest::MakeEntry("cn=Ann,o=Tekra,c=SE"), true, true);
        answerer.Expect(InspectFileDialog(folder, filters, CModalAnswerer::CancelDialog()));
        Run(f, kFileOpen);
        QCOMPARE(filters, documents);

        // An untitled document: the folder of the file chosen last.
        answerer.Expect(InspectFileDialog(folder, filters,
                                          CModalAnswerer::ChooseFile(first + QStringLiteral("/rows.txt"))));
        Run(f, kWriteTextfile);
        QCOMPARE(filters, allFiles);
        QVERIFY(QFile::exists(first + QStringLiteral("/rows.txt")));
        // The folder of the chosen file is on disk at once, not only after the window has closed.
        QCOMPARE(Ini("Configuration", "lastFolder"), first.toStdString());
        for (const int id : {kFileOpen, kFileSaveAs, kExportLdif}) {
            // Emptied before each dialog, so a value left from the previous command cannot pass
            // the check.
            folder.clear();
            answerer.Expect(InspectFileDialog(folder, filters, CModalAnswerer::CancelDialog()));
            Run(f, id);
            QCOMPARE(folder, first);
        }
        // The last command of the loop was the LDIF export, so these are its filters.
        QCOMPARE(filters, allFiles);

        // A saved document: its own folder, whichever was used last.
        answerer.Expect(CModalAnswerer::ChooseFile(second + QStringLiteral("/people.qor")));
        Run(f, kFileSaveAs);
        answerer.Expect(InspectFileDialog(folder, filters,
                                          CModalAnswerer::ChooseFile(first + QStringLiteral("/people.txt"))));
        Run(f, kWriteTextfile);
        // The folder used last was "first folder", but the document was saved in "second folder",
        // and that one wins. The file chosen here makes "first folder" the last one again for the
        // step with the missing folder.
        QCOMPARE(folder, second);
        for (const int id : {kFileOpen, kFileSaveAs, kWriteTextfile, kExportLdif}) {
            folder.clear();
            answerer.Expect(InspectFileDialog(folder, filters, CModalAnswerer::CancelDialog()));
            Run(f, id);
            QCOMPARE(folder, second);
            // The two commands that handle documents have the document filter, the two exports
            // only the one for all files. The whole "or" is the condition of the conditional
            // expression.
            QCOMPARE(filters, id == kFileOpen || id == kFileSaveAs ? documents : allFiles);
        }

        // The document's folder is gone: the folder used last.
        QVERIFY(QDir(second).removeRecursively());
        folder.clear();
        answerer.Expect(InspectFileDialog(folder, filters, CModalAnswerer::CancelDialog()));
        Run(f, kFileOpen);
        QCOMPARE(folder, first);
        QCOMPARE(answerer.Pending(), 0);
        QVERIFY(answerer.Unexpected().isEmpty());
        // Ends the first run, so the next window can know the folder only from the settings file.
        QVERIFY(f.close());
    }
    // The next run's untitled document: the folder used last.
    CShell shell;
    CModalAnswerer answerer;
    answerer.Expect(InspectFileDialog(folder, filters, CModalAnswerer::CancelDialog()));
    Run(shell.frame, kFileOpen);
    QCOMPARE(folder, first);

    // The certificate chooser: its own filter, then every file.
    answerer.Expect(CModalAnswerer::OnDialog<CServerDlg>([](CServerDlg& d) {
        d.SecurityBox()->setCurrentIndex(CConnectionSecurity::startTls);
        d.BrowseButton()->click();
    }));
    answerer.Expect(InspectFileDialog(folder, filters, CModalAnswerer::CancelDialog()));
    // Three answers for two kinds of dialog: the click on the browse button opens the file dialog,
    // and after its Cancel the server dialog is back and has to be closed as well.
    answerer.Expect(CModalAnswerer::OnDialog<CServerDlg>([](CServerDlg& d) { d.reject(); }));
    Run(shell.frame, kConfigServer);
    QCOMPARE(filters,
             (QStringList{QStringLiteral("Certificates (*.pem *.crt *.cer)"), QStringLiteral("All files (*)")}));
    QCOMPARE(folder, first);
    QCOMPARE(answerer.Pending(), 0);
}

void TestMainFrame::rectOffEveryScreenReopensOnAScreen()
{
    // A place far to the right of and below an ordinary screen. The size in it is sound: 5540 -
    // 5000 = 540 and 4470 - 4000 = 470, so only the position may be changed.
    WriteIni(QStringLiteral("[Window size]\nRect=5000 4000 5540 4470\n"));
    CShell shell;
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QVERIFY2(screen.intersects(shell.frame.geometry()), qPrintable(QStringLiteral("%1,%2")
                                                                       .arg(shell.frame.geometry().x())
                                                                       .arg(shell.frame.geometry().y())));
    QCOMPARE(shell.frame.geometry().size(), QSize(540, 470));
}

// However small the window is made, the dialog bar's buttons get their
// full widths, the editing commands' Update button too when it shows.
void TestMainFrame::dialogBarButtonsKeepTheirWidthsInASmallWindow()
{
    CShell shell;
    CMainFrame& f = shell.frame;
    // Asks for a window much too narrow and measures every button the bar shows. The text in when
    // tells in a failure which state of the bar was measured.
    const auto check = [&f](const char* when) {
        f.resize(60, 200);
        QCoreApplication::processEvents();
        for (const int id : {kFind, kBrowse, kCancel, kUpdate, kAppExit, kHelp}) {
            QPushButton* button = f.GetBarButton(id);
            // Skips a button hidden on purpose. A hidden button takes no part in the layout, so
            // its width says nothing.
            if (button->isHidden())
                continue;
            QVERIFY2(button->width() >= button->sizeHint().width(),
                     qPrintable(QStringLiteral("%1: %2 %3 < %4")
                                    .arg(QLatin1String(when), button->text())
                                    .arg(button->width())
                                    .arg(button->sizeHint().width())));
            // Full width alone is not enough, since a button could be pushed out of the window.
            // Its lower right corner, in the frame's coordinates, must lie inside the frame.
            QVERIFY2(f.rect().contains(button->mapTo(&f, button->rect().bottomRight())), when);
        }
    };
    check("the bar as it starts");
    f.GetBarButton(kUpdate)->show();
    check("with Update");
    f.GetBarButton(kUpdate)->hide();
    // Lets the bar be laid out again without the button, so that the minimum width read next
    // belongs to the normal bar.
    QCoreApplication::processEvents();
    // The first start's window is not made wider.
    QVERIFY2(f.minimumSizeHint().width() <= 540, qPrintable(QString::number(f.minimumSizeHint().width())));
}

// View, after Edit: "Dialog Bar" and "Status Bar" show and hide their bars,
// and their check marks follow the bars however they are shown or hidden.
void TestMainFrame::viewMenuShowsAndHidesTheBars()
{
    {
        CShell shell;
        CMainFrame& f = shell.frame;
        QStringList titles = MenuTitles(f.menuBar());
        // View stands directly after Edit. The position in titles is also used to fetch the menu
        // from the bar itself.
        QCOMPARE(titles.indexOf(QStringLiteral("View")), titles.indexOf(QStringLiteral("Edit")) + 1);
        QMenu* view = f.menuBar()->actions().value(titles.indexOf(QStringLiteral("View")))->menu();
        QCOMPARE(view->title(), QStringLiteral("&View"));
        QAction* dialogBar = f.GetAction(kViewDialogBar);
        QAction* statusBar = f.GetAction(kViewStatusBar);
        QCOMPARE(view->actions(), (QList<QAction*>{dialogBar, statusBar}));
        QCOMPARE(dialogBar->text(), QStringLiteral("&Dialog Bar"));
        QCOMPARE(statusBar->text(), QStringLiteral("&Status Bar"));
        QWidget* bar = f.GetDialogBar();
        QVERIFY(dialogBar->isCheckable() && dialogBar->isChecked() && bar->isVisible());
        QVERIFY(statusBar->isCheckable() && statusBar->isChecked() && f.statusBar()->isVisible());

        dialogBar->trigger();
        QVERIFY(!bar->isVisible());
        QVERIFY(!dialogBar->isChecked());
        dialogBar->trigger();
        QVERIFY(bar->isVisible());
        QVERIFY(dialogBar->isChecked());

        // The window's context menu still hides the bar; View follows.
        const std::unique_ptr<QMenu> context(f.createPopupMenu());
        QVERIFY(context);
        QAction* toggle = nullptr;
        // The context menu has an action of its own for the bar, titled "Dialog bar" with a small
        // b. It is not the View menu's "Dialog Bar", so triggering it shows whether the check mark
        // follows the bar.
        for (QAction* action : context->actions())
            if (action->text() == QStringLiteral("Dialog bar"))
                toggle = action;
        QVERIFY(toggle);
        toggle->trigger();
        QVERIFY(!bar->isVisible());
        QVERIFY(!dialogBar->isChecked());

        statusBar->trigger();
        QVERIFY(!f.statusBar()->isVisible());
        QVERIFY(!statusBar->isChecked());
        QVERIFY(f.close());
    }
    // Both bars were hidden when the window closed, and each is saved under a key of its own.
    QCOMPARE(Ini("Window size", "tool"), std::string("0"));
    QCOMPARE(Ini("Window size", "status"), std::string("0"));
    {
        // Restored hidden, with the check marks off.
        CShell shell;
        CMainFrame& f = shell.frame;
        QVERIFY(!f.GetDialogBar()->isVisible());
        QVERIFY(!f.statusBar()->isVisible());
        QVERIFY(!f.GetAction(kViewDialogBar)->isChecked());
        QVERIFY(!f.GetAction(kViewStatusBar)->isChecked());
        // Shown again before closing, so the value 1 read at the end shows that both states are
        // written.
        f.GetAction(kViewStatusBar)->trigger();
        QVERIFY(f.statusBar()->isVisible());
        QVERIFY(f.close());
    }
    QCOMPARE(Ini("Window size", "status"), std::string("1"));
}

// While a request runs: a wait cursor over the panes but not over the
// dialog bar, no modal window and no grab, the running count of entries in
// the status bar; Cancel (the button and Directory > Cancel) works, and
// everything is gone when the request has ended, also after an error.
void TestMainFrame::busyIndicationWhileARequestRunsLeavesCancelFree()
{
    CScriptedResponder server;
    QVERIFY(server.IsRunning());
    WriteIni(QStringLiteral("[Configuration]\nserver=127.0.0.1\nport=%1\n").arg(server.Port()));
    CShell shell;
    CMainFrame& f = shell.frame;
    CModalAnswerer answerer;
    auto* text = f.findChild<QLabel*>(QStringLiteral("busyText"));
    auto* progress = f.findChild<QProgressBar*>(QStringLiteral("busyProgress"));
    QVERIFY(text && progress);
    QCOMPARE(text->parentWidget(), static_cast<QWidget*>(f.statusBar()));
    // Run before the first request and after each one. WA_SetCursor is set as soon as a widget has
    // a cursor of its own, so this also notices a splitter that was merely given an arrow instead
    // of losing its cursor.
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
    // The three entries are sent, but the result that ends a search is held back, so the command
    // goes on waiting with a known count.
    stalled.bNeverAnswer = true;
    server.QueueAnswer(CScriptedResponder::Search, stalled);
    const QString received = QStringLiteral("Waiting for the directory; entries received: 3.");
    bool bChecked = false;
    int ticks = 0;
    QTimer poll;
    // Polls every 20 ms and gives up waiting after 1000 turns, about 20 seconds. The comparison
    // then reports the text that was there instead.
    poll.setInterval(20);
    connect(&poll, &QTimer::timeout, &f, [&] {
        // Until the third entry is in, as long as the server is slow.
        if (text->text() != received && ++ticks < 1000)
            return;
        poll.stop();
        bChecked = true;
        QCOMPARE(text->text(), received);
        QVERIFY(progress->isVisible());
        QCOMPARE(progress->minimum(), 0);
        // Minimum and maximum both 0 is Qt's way to show a bar in motion without a percentage, as
        // the number of entries to come is unknown.
        QCOMPARE(progress->maximum(), 0);
        for (QWidget* pane : {f.GetListView()->viewport(), f.GetEntryView()->viewport(),
                              f.GetMessageView()->viewport()})
            QCOMPARE(pane->cursor().shape(), Qt::WaitCursor);
        QCOMPARE(f.GetBarButton(kCancel)->cursor().shape(), Qt::ArrowCursor);
        QCOMPARE(f.GetUFNBox()->cursor().shape(), Qt::IBeamCursor);
        // An override cursor would cover the whole application, the Cancel button included, and a
        // modal window or a grab would keep the click from reaching it.
        QVERIFY(!QApplication::overrideCursor());
        QVERIFY(!QApplication::activeModalWidget());
        QVERIFY(!QWidget::mouseGrabber());
        QVERIFY(!QWidget::keyboardGrabber());
        QVERIFY(f.GetAction(kCancel)->isEnabled());
        QTest::mouseClick(f.GetBarButton(kCancel), Qt::LeftButton);
    });
    poll.start();
    f.GetUFNBox()->clear();
    Click(f, kBrowse);
    QVERIFY(bChecked);
    QVERIFY2(HasMessage(shell.doc, "Browse aborted."), qPrintable(Messages(shell.doc)));
    // The entries that arrived before the cancel are kept.
    QCOMPARE(int(shell.doc.m_nEntries), 3);
    idle("after Cancel");

    // A Find whose search never ends, cancelled from the Directory menu.
    const auto searches = [&server] {
        const std::vector<CScriptedResponder::SRequest> requests = server.Requests();
        return std::count_if(requests.begin(), requests.end(),
                             [](const auto& request) { return request.kind == CScriptedResponder::Search; });
    };
    // The responder still lists the searches of the Browse, so the count before the Find is needed
    // to recognise a new one.
    const auto searchesBefore = searches();
    server.QueueAnswer(CScriptedResponder::Search, CScriptedResponder::NeverAnswer());
    bChecked = false;
    QTimer waitForSearch;
    waitForSearch.setInterval(20);
    connect(&waitForSearch, &QTimer::timeout, &f, [&] {
        // Cancelling before the search has reached the server would test another moment of the
        // command, so the timer waits until the count has gone up.
        if (searches() == searchesBefore)
            return;
        waitForSearch.stop();
        bChecked = true;
        QCOMPARE(text->text(), QStringLiteral("Waiting for the directory; entries received: 0."));
        QCOMPARE(f.GetListView()->viewport()->cursor().shape(), Qt::WaitCursor);
        Run(f, kCancel);
    });
    waitForSearch.start();
    Find(shell, QStringLiteral("keldorn,tekra,vsk,se"));
    QVERIFY(bChecked);
    QVERIFY2(HasMessage(shell.doc, "Search aborted."), qPrintable(Messages(shell.doc)));
    idle("after Directory > Cancel");

    // A refused bind ends the command with an error.
    server.TakeRequests();
    // The connection was kept open after the earlier commands. Closing it makes the next Find bind
    // again, and that bind receives the refusal queued here.
    f.GetSession().Unbind();
    // 49 is LDAP's result code for invalid credentials. The server's own text follows it in the
    // message.
    server.QueueAnswer(CScriptedResponder::Bind, CScriptedResponder::Result(49, "", "no such user"));
    Find(shell, QStringLiteral("keldorn,tekra,vsk,se"));
    QVERIFY2(HasMessage(shell.doc, "Error: Invalid credentials, no such user"), qPrintable(Messages(shell.doc)));
    idle("after an error");
    QVERIFY(answerer.Unexpected().isEmpty());
}

void TestMainFrame::copyDNCopiesTheNameAsTheDirectoryWritesIt_data()
{
    QTest::addColumn<QString>("charset");
    QTest::addColumn<QByteArray>("dn");
    // Escapes as the server wrote them; the letters in the window's characters.
    QTest::newRow("UTF-8") << QStringLiteral("UTF-8")
                           << QByteArray("cn=G\xC3\xB6te\\, Anna+uid=ga,ou=R\\2BD,o=VSK,c=SE");
    // The same name in T.61: the byte C8 before the o gives the letter that UTF-8 writes as C3 B6.
    // Both rows must end as the same text on the clipboard.
    QTest::newRow("T.61") << QStringLiteral("T.61") << QByteArray("cn=G\xC8ote\\, Anna+uid=ga,ou=R\\2BD,o=VSK,c=SE");
}

// Edit > Copy DN and the entry pane's context menu copy the selected
// entry's name as the directory writes it, not as the panes show it.
void TestMainFrame::copyDNCopiesTheNameAsTheDirectoryWritesIt()
{
    QFETCH(QString, charset);
    QFETCH(QByteArray, dn);
    const CScopedCharset restore(CCharset::utf8);
    WriteIni(QStringLiteral("[Configuration]\ncharset=%1\n").arg(charset));
    CShell shell;
    CMainFrame& f = shell.frame;
    // The pairs of a multi-valued name joined as the program sends them.
    const QString expected = QStringLiteral("cn=G\u00f6te\\, Anna+ uid=ga,ou=R\\2BD,o=VSK,c=SE");
    QClipboard* clipboard = QApplication::clipboard();
    clipboard->clear();

    // In the Edit menu after Copy, with an access key of its own there.
    QAction* copyDN = f.GetAction(kCopyDN);
    const QList<QAction*> edit = f.menuBar()->actions().value(1)->menu()->actions();
    QCOMPARE(edit.value(edit.indexOf(f.GetAction(kEditCopy)) + 1), copyDN);
    QCOMPARE(copyDN->text(), QStringLiteral("Cop&y DN"));
    for (const QAction* other : edit)
        if (other != copyDN && !other->isSeparator())
            QVERIFY2(!other->text().contains(QStringLiteral("&y"), Qt::CaseInsensitive), qPrintable(other->text()));
    // No entry is selected yet, so there is no name to copy.
    QVERIFY(!copyDN->isEnabled());

    shell.doc.InsertEntry(viewtest::MakeEntry(dn.toStdString()), true, true);
    shell.doc.InsertEntry(viewtest::MakeEntry("cn=Bo,o=VSK,c=SE"), true, true);
    // The entry four levels down.
    for (int row = 0; shell.doc.GetSelectedEntry()->m_dn.GetSize() != 4; ++row)
        shell.doc.SelectRow(row);
    QVERIFY(copyDN->isEnabled());
    Run(f, kCopyDN);
    // The escapes "\," and "\2B" are copied as they are and not turned into a comma and a plus.
    // The plus that joins the two pairs of the first part is followed by a blank.
    QCOMPARE(clipboard->text(), expected);

    // The entry pane's context menu: Copy for its selected values, Copy DN.
    clipboard->clear();
    CEntryView* pane = f.GetEntryView();
    pane->viewport()->grab();
    QTest::mouseClick(pane->viewport(), Qt::LeftButton, {}, QPoint(1, 1));
    QStringList offered;
    // Starts as true, the opposite of what is expected, so the check at the end fails if the timer
    // never ran.
    bool bCopyEnabled = true;
    // Queued before the event is sent, because the context menu runs an event loop of its own and
    // the call does not return while it is open. The timer fires in that loop, reads the menu and
    // closes it.
    QTimer::singleShot(0, &f, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(menu);
        for (QAction* action : menu->actions())
            offered << action->text();
        // Read while the menu is up, which is the state the user would see.
        bCopyEnabled = f.GetAction(kEditCopy)->isEnabled();
        menu->close();
        copyDN->trigger();
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(1, 1), pane->viewport()->mapToGlobal(QPoint(1, 1)));
    // sendEvent delivers the event at once and returns after the menu has closed, so offered is
    // filled when it is compared.
    QApplication::sendEvent(pane->viewport(), &event);
    QCOMPARE(offered, (QStringList{f.GetAction(kEditCopy)->text(), copyDN->text()}));
    // No value is selected: nothing to Copy.
    QVERIFY(!bCopyEnabled);
    QCOMPARE(clipboard->text(), expected);
}

// Supplies main with a QApplication and runs the slots. The class is declared in a source file, so
// the moc output has to be included here for its Q_OBJECT parts to be built.
QTEST_MAIN(TestMainFrame)
#include "TestMainFrame.moc"
