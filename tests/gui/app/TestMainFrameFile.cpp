/*
 * Runs the commands of the File menu and Help on a real main window and checks what reaches the
 * disk, the settings, the title and the printed pages. A modal dialog holds a command until
 * something ends it, so a test queues its answers on a CModalAnswerer before it runs the command,
 * in the order in which the dialogs will open. Afterwards it compares the texts the answerer
 * collected, the files written and the ini values. The steps inside a test build on each other: a
 * file saved early is often the one reopened, damaged or overwritten later. Printing goes through
 * a frame that sends its output to a PDF file, so that pages can be counted.
 */
#include "app/CMainFrame.h"
#include "app/CommandIds.h"
#include "dialogs/CServerDlg.h"
#include "doc/CQuorDoc.h"
#include "gui/app/CMainFrameFixture.h"
#include "gui/support/CModalAnswerer.h"
#include "gui/support/ShellTestSupport.h"
#include "gui/support/ViewTestSupport.h"
#include "panes/CEntryView.h"
#include "panes/CListView.h"
#include "panes/CMessageView.h"

#include <QPageSetupDialog>
#include <QPrintPreviewWidget>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTextBrowser>
#include <QWindow>
#include <QtTest>

#include <algorithm>
#include <cerrno>
#include <cstring>

using namespace CommandIds;

namespace {

// A main window whose print dialog is answered by a PDF file on a page of
// the given size (an empty size keeps the printer's own).
class CPdfFrame : public CMainFrame {
public:
    using CMainFrame::CMainFrame;
    // The file the next print writes. Tests set a new name before each print, so every job can be
    // checked on its own.
    QString m_strPdf;
    // In millimetres. A default QSizeF is -1 by -1, which isEmpty() reports as empty, so the
    // printer's page stays until a test sets a size.
    QSizeF m_pageMm;
    // True ends the preparation as a cancelled print dialog would.
    bool m_bCancel = false;
    // The printer last handed to DoPreparePrinting, not owned here. It is kept so that a test can
    // compare it with the printer Print Setup works on.
    QPrinter* m_pPrinter = nullptr;

protected:
    // Takes the place of the print dialog: the return value says whether printing goes on, and the
    // printer is set up here as the user's choices would have done it.
    bool DoPreparePrinting(QPrinter* printer) override
    {
        m_pPrinter = printer;
        // The printer is noted first, so it is known even when the job is cancelled; nothing on it
        // is changed in that case.
        if (m_bCancel)
            return false;
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(m_strPdf);
        if (!m_pageMm.isEmpty()) {
            printer->setPageSize(QPageSize(m_pageMm, QPageSize::Millimeter));
            // Zero margins leave a page as small as 80 by 40 mm its whole area for rows.
            printer->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
        }
        return true;
    }
};

// A file dialog's handler that notes the folder it opened in and its
// filters, then lets answer end it.
CModalAnswerer::Handler InspectFileDialog(QString& folder, QStringList& filters, CModalAnswerer::Handler answer)
{
    // The handler runs later, when the dialog opens, and writes through the two references, so the
    // caller's variables must outlive it. The answer is captured by value and may be a temporary.
    return [&folder, &filters, answer](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        // A message box or another dialog in place of the file dialog fails here, with its title
        // as the message.
        QVERIFY2(dialog, qPrintable(modal->windowTitle()));
        // Read before the answer runs, because the answer ends the dialog and a choice may move it
        // to another folder.
        folder = dialog->directory().absolutePath();
        filters = dialog->nameFilters();
        answer(modal);
    };
}

// Copies the row texts from top to bottom, so that they can still be compared after the document
// has been replaced.
std::vector<std::string> RowTexts(const CQuorDoc& doc)
{
    std::vector<std::string> rows;
    for (int row = 0; row < doc.m_nEntries; ++row)
        rows.push_back(doc.GetRowText(row));
    return rows;
}

}  // namespace

// Each private slot is one test, and a slot ending in _data supplies the rows for the test of the
// same name. Qt Test calls them in the order of declaration on a single object.
class TestMainFrameFile : public CMainFrameFixture {
    Q_OBJECT
private slots:
    void saveAndReopenGiveTheSameRows();
    void refusedOpenAdoptsNoPath_data();
    void refusedOpenAdoptsNoPath();
    void writeTextfile();
    void exportLdif();
    void helpShowsThePage();
    void printPreviewShowsTheActivePane();
    void printGoesToTheActivePane();
    void recentFilesHoldEachFileOnceNewestFirst();
    void titleMarksAModifiedDocument();
    void fileDialogsStartInTheDocumentsFolderElseTheLastOne();
};

// Follows one document through Save, File New, a recent file, a failing Save and Open. The file
// written by the first Save is what the recent file must bring back and what the failing Save must
// leave untouched.
void TestMainFrameFile::saveAndReopenGiveTheSameRows()
{
    // The searches below need this server, and with it the title ends in the server's address. The
    // tests that do without it see "Default" there.
    UseSampleServer();
    const QString path = m_dir.filePath(QStringLiteral("saved.qor"));
    // A file left under this name would bring up a question about replacing it, for which no
    // answer is queued.
    QFile::remove(path);
    CShell shell;
    CMainFrame& f = shell.frame;
    CModalAnswerer answerer;
    Find(shell, QStringLiteral("keldorn,tekra,vsk,se"));
    Find(shell, QStringLiteral("vsk,se"));
    // Taken before the third search, so these are the rows the saved file holds.
    const std::vector<std::string> rows = RowTexts(shell.doc);

    // Save asks for a name with the document filter; ".qor" is added.
    answerer.Expect([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        QVERIFY(dialog);
        QCOMPARE(dialog->nameFilters(),
                 (QStringList{QStringLiteral("Quor Files (*.qor)"), QStringLiteral("All files (*)")}));
        // The name is chosen without an extension, while the path checked after Save ends in
        // ".qor".
        CModalAnswerer::ChooseFile(m_dir.filePath(QStringLiteral("saved")))(modal);
    });
    Run(f, kFileSave);
    // If the file is missing, the message lists the unexpected dialogs, the texts shown and the
    // title, which tell where the save stopped.
    QVERIFY2(QFile::exists(path), qPrintable(answerer.Unexpected().join(QLatin1Char(';'))
                                             + answerer.Texts().join(QLatin1Char(';')) + f.windowTitle()));
    QVERIFY(!shell.doc.IsModified());
    // windowTitle() returns the text with its "[*]" placeholder whether or not the document is
    // modified; the mark as shown is checked in titleMarksAModifiedDocument.
    QCOMPARE(f.windowTitle(), QStringLiteral("saved.qor[*] - Quor - 127.0.0.1"));
    QCOMPARE(Ini("Recent File List", "File1"), path.toStdString());

    // A modified document asks before File New replaces it; Cancel keeps it.
    Find(shell, QStringLiteral("ekonomi,vsk,se"));
    QVERIFY(shell.doc.IsModified());
    // Queued before the command, since Run does not return while the question is open.
    answerer.Expect(CModalAnswerer::PressCancel());
    Run(f, kFileNew);
    QCOMPARE(answerer.Texts().last(), QStringLiteral("Save changes to saved.qor?"));
    // Two rows from the first searches and one from the third: Cancel has to leave them all.
    QCOMPARE(int(shell.doc.m_nEntries), 3);
    answerer.Expect(CModalAnswerer::PressNo());
    Run(f, kFileNew);
    QCOMPARE(int(shell.doc.m_nEntries), 0);
    QCOMPARE(f.windowTitle(), QStringLiteral("Untitled[*] - Quor - 127.0.0.1"));

    // The recent file opens the saved rows again.
    QAction* recent = f.GetAction(kFileMru1);
    // File New empties the document but not the list of recent files, so the saved file is still
    // offered.
    QVERIFY(recent->isVisible());
    QVERIFY(recent->text().endsWith(QStringLiteral("saved.qor")));
    recent->trigger();
    QCOMPARE(RowTexts(shell.doc), rows);
    // Opening a document also puts the text of its first row into the UFN box.
    QCOMPARE(f.GetUFNBox()->text(), QString::fromStdString(rows.front()));

    // Saving again replaces the file; a failed save keeps the old one.
    const QByteArray before = [&] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    // An empty array here would mean that the file could not be read, and the comparison after the
    // failed save would then prove nothing.
    QVERIFY(!before.isEmpty());
    // With a path set, Save does not ask for a name. The folder does not exist, so writing fails
    // with ENOENT, the reason expected in the message.
    shell.doc.SetPathName(m_dir.filePath(QStringLiteral("no-such-dir/saved.qor")).toStdString());
    shell.doc.SetModifiedFlag();
    answerer.Expect(CModalAnswerer::PressOk());
    Run(f, kFileSave);
    // The reason follows on a second line.
    QCOMPARE(answerer.Texts().last(),
             QStringLiteral("Can't save the document %1.\n%2")
                 .arg(QDir::toNativeSeparators(m_dir.filePath(QStringLiteral("no-such-dir/saved.qor"))),
                      QString::fromLocal8Bit(std::strerror(ENOENT))));
    // This is the file from the first Save, not the path that just failed.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);

    // Open through the dialog; a file that is no document is reported.
    const QString junk = m_dir.filePath(QStringLiteral("junk.qor"));
    QFile junkFile(junk);
    QVERIFY(junkFile.open(QIODevice::WriteOnly));
    // A single byte gives the "Can't open" message, as the four bytes of the "cut short" row do in
    // the next test, and not "Can't read".
    junkFile.write("\x01");
    junkFile.close();
    // A modified document would first ask whether to save, and that question would take the answer
    // meant for the file dialog.
    shell.doc.SetModifiedFlag(false);
    answerer.Expect(CModalAnswerer::ChooseFile(junk));
    // Answers the error message that follows the choice of the junk file.
    answerer.Expect(CModalAnswerer::PressOk());
    Run(f, kFileOpen);
    QVERIFY(answerer.Texts().last().startsWith(QStringLiteral("Can't open the document")));
    QVERIFY(answerer.Unexpected().isEmpty());
}

// The rows cover both ways an open can fail: contents that are refused, which leave an untitled
// document, and a file that cannot be read at all, which leaves the earlier document in place.
void TestMainFrameFile::refusedOpenAdoptsNoPath_data()
{
    // The bytes replace a valid document that is already among the recent files; bRefused tells
    // which of the two outcomes to expect.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("bRefused");
    QTest::newRow("text file") << QByteArray("Dear reader,\nthis is no document.\n") << true;
    // QUOR_SOURCE_DIR is a string literal that the compiler joins with the path, so the file is
    // read from the source tree wherever the test is run.
    QFile crafted(QStringLiteral(QUOR_SOURCE_DIR "/tests/fuzz/regressions/document/"
                                 "highest-level-and-indent-step-0x7fff.qor"));
    QVERIFY(crafted.open(QIODevice::ReadOnly));
    QTest::newRow("crafted document") << crafted.readAll() << true;
    // The length is given because the last byte is zero: without it QByteArray would stop there
    // and hold three bytes instead of four.
    QTest::newRow("cut short") << QByteArray("\xB9\x24\x01\x00", 4) << false;
}

// A file the document refuses ("Can't read the document.") leaves an
// untitled document, one that cannot be read at all the document before:
// either way the file's name is not taken, the recent files no longer offer
// it, and Save never writes over it.
void TestMainFrameFile::refusedOpenAdoptsNoPath()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, bRefused);
    const QString good = m_dir.filePath(QStringLiteral("good.qor"));
    const QString refused = m_dir.filePath(QStringLiteral("refused.qor"));
    CShell shell;
    CMainFrame& f = shell.frame;
    // One entry, so that the earlier document (one row) can be told from an empty untitled one (no
    // rows).
    shell.doc.InsertEntry(viewtest::MakeEntry("cn=Ann,o=Tekra,c=SE"), true, true);
    QVERIFY(shell.doc.SaveDocument(refused.toStdString()));
    QVERIFY(shell.doc.SaveDocument(good.toStdString()));
    // Opened in this order, "refused" becomes the second recent file and "good" the first. "good"
    // is also the current document when the damaged file is opened.
    QVERIFY(f.OpenDocumentFile(refused));
    QVERIFY(f.OpenDocumentFile(good));
    QCOMPARE(f.windowTitle(), QStringLiteral("good.qor[*] - Quor - Default"));
    QCOMPARE(Ini("Recent File List", "File2"), refused.toStdString());

    // The second recent file is no document any more.
    {
        // The block closes the file, which flushes the bytes to disk before the window reads them.
        QFile file(refused);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    CModalAnswerer answerer;
    answerer.Expect(CModalAnswerer::PressOk());
    // The ids of the recent files follow one another, so kFileMru1 + 1 is the second one, File2 in
    // the settings.
    f.GetAction(kFileMru1 + 1)->trigger();
    // In the first case the path is empty and the title is back to "Untitled"; in the second the
    // path, title and row of good.qor are unchanged.
    if (bRefused) {
        QCOMPARE(answerer.Texts(), QStringList{QStringLiteral("Can't read the document.")});
        QCOMPARE(shell.doc.GetPathName(), std::string());
        QCOMPARE(f.windowTitle(), QStringLiteral("Untitled[*] - Quor - Default"));
        QCOMPARE(int(shell.doc.m_nEntries), 0);
    } else {
        QCOMPARE(answerer.Texts(),
                 QStringList{QStringLiteral("Can't open the document %1.").arg(QDir::toNativeSeparators(refused))});
        QCOMPARE(shell.doc.GetPathName(), good.toStdString());
        QCOMPARE(f.windowTitle(), QStringLiteral("good.qor[*] - Quor - Default"));
        QCOMPARE(int(shell.doc.m_nEntries), 1);
    }
    QVERIFY(!shell.doc.IsModified());
    // From here on both cases agree: good.qor stays first, and the failed file has left both the
    // settings and the menu.
    QCOMPARE(Ini("Recent File List", "File1"), good.toStdString());
    QCOMPARE(Ini("Recent File List", "File2"), std::string());
    QVERIFY(!f.GetAction(kFileMru1 + 1)->isVisible());

    // Ctrl+S saves the document before, or asks for a name (cancelled here).
    QCOMPARE(f.GetAction(kFileSave)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
    // Set if Save opened a file dialog, which it must do exactly when the document has lost its
    // path. In the other case no answer is queued, so a dialog would turn up among the unexpected
    // ones.
    bool bAsked = false;
    if (bRefused) {
        answerer.Expect([&](QWidget* modal) {
            bAsked = qobject_cast<QFileDialog*>(modal) != nullptr;
            CModalAnswerer::CancelDialog()(modal);
        });
    }
    Run(f, kFileSave);
    QCOMPARE(bAsked, bRefused);
    QVERIFY(answerer.Unexpected().isEmpty());
    QFile file(refused);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Had the window taken over the failed file's name, the Save above would have replaced these
    // bytes with a document.
    QCOMPARE(file.readAll(), bytes);
}

// Follows Write Textfile through a new file, a declined and an accepted replacement, the name
// offered for a saved document, and a path that cannot be written.
void TestMainFrameFile::writeTextfile()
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
        // The dialog itself appends this to a name typed without an extension.
        QCOMPARE(dialog->defaultSuffix(), QStringLiteral("txt"));
        CModalAnswerer::ChooseFile(path)(modal);
        // Compared by base name, since selectedFiles() gives a full path and can already carry the
        // default suffix. The check comes last so that a mismatch leaves the dialog answered.
        QVERIFY2(QFileInfo(offered).completeBaseName() == QStringLiteral("Untitled"), qPrintable(offered));
    });
    Run(shell.frame, kWriteTextfile);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // One line for each row, with tabs between the parts and CR LF at the end. The file is opened
    // without text mode, so the CR is seen as written.
    QCOMPARE(file.readAll(), QByteArray("Erik Keldorn\tTekra\tVSK\tSE\r\n"));

    // An existing file is replaced only after the user agreed.
    answerer.Expect(CModalAnswerer::ChooseFile(path));
    // No to the replacement returns to the file dialog, which stays open. That is why a third
    // answer is needed to cancel it.
    answerer.Expect(CModalAnswerer::PressNo());
    answerer.Expect(CModalAnswerer::CancelDialog());
    Run(shell.frame, kWriteTextfile);
    // Nothing pending shows that all three dialogs really came up.
    QCOMPARE(answerer.Pending(), 0);
    QVERIFY(answerer.Texts().last().contains(QStringLiteral("rows.txt")));
    QFile::remove(path);
    // Leaves an existing file of size zero, so the size checked below can come only from the write
    // after Yes.
    QVERIFY(QFile(path).open(QIODevice::WriteOnly));
    answerer.Expect(CModalAnswerer::ChooseFile(path));
    answerer.Expect(CModalAnswerer::PressYes());
    Run(shell.frame, kWriteTextfile);
    // sizeof counts the literal's closing zero byte: 28 - 1 gives the 27 bytes of the line, CR LF
    // included.
    QCOMPARE(QFileInfo(path).size(), qint64(sizeof "Erik Keldorn\tTekra\tVSK\tSE\r\n" - 1));

    // A saved document's name with its last extension replaced, letters
    // beyond ASCII as they are in the file name.
    const QString saved = m_dir.filePath(QStringLiteral("F\u00f6retag.v2.qor"));
    // Save As gives the document the path from which the next Write Textfile derives its name.
    answerer.Expect(CModalAnswerer::ChooseFile(saved));
    Run(shell.frame, kFileSaveAs);
    QCOMPARE(shell.frame.windowTitle(), QStringLiteral("F\u00f6retag.v2.qor[*] - Quor - 127.0.0.1"));
    QString offered;
    answerer.Expect([&offered](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        QVERIFY(dialog);
        offered = QFileInfo(dialog->selectedFiles().value(0)).fileName();
        // The name offered is all that matters here, so the dialog is rejected and nothing is
        // written.
        dialog->reject();
    });
    Run(shell.frame, kWriteTextfile);
    // Just the last extension is exchanged: a name ending in ".v2.qor" is offered with ".v2.txt".
    QCOMPARE(offered, QStringLiteral("F\u00f6retag.v2.txt"));

    // Linux lets nobody create files in /proc, not even root, so opening fails whatever rights the
    // test runs with.
    answerer.Expect(CModalAnswerer::ChooseFile(QStringLiteral("/proc/quor-rows.txt")));
    answerer.Expect(CModalAnswerer::PressOk());
    Run(shell.frame, kWriteTextfile);
    QCOMPARE(answerer.Texts().last(), QStringLiteral("Can not open the file."));
    QVERIFY2(answerer.Unexpected().isEmpty(), qPrintable(answerer.Unexpected().join(QLatin1Char(';'))));
}

// Checks the command's place in the menu, the name it offers, the start of the file it writes and
// the message for a path that cannot be opened.
void TestMainFrameFile::exportLdif()
{
    UseSampleServer();
    CShell shell;
    CModalAnswerer answerer;
    // In the File menu right after Write Textfile.
    const QList<QAction*> file = shell.frame.menuBar()->actions().value(0)->menu()->actions();
    const qsizetype textfile = file.indexOf(shell.frame.GetAction(kWriteTextfile));
    // indexOf() gives -1 for an action that is not in the menu. Both bounds must hold before
    // at(textfile + 1) is used, as at() does not accept an index out of range.
    QVERIFY(textfile >= 0 && textfile + 1 < file.size());
    QCOMPARE(file.at(textfile + 1), shell.frame.GetAction(kExportLdif));
    QCOMPARE(file.at(textfile + 1)->text(), QStringLiteral("&Export LDIF..."));

    Find(shell, QStringLiteral("keldorn,tekra,vsk,se"));
    // Names the document without saving it; this is enough for "people.ldif" to be offered.
    shell.doc.SetPathName(m_dir.filePath(QStringLiteral("people.qor")).toStdString());
    // Has no extension, so the dialog's default suffix decides the name, and the file is looked
    // for as "chosen.ldif" below.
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
    QFile written(path + QStringLiteral(".ldif"));
    QVERIFY(written.open(QIODevice::ReadOnly));
    // Only the head is compared: the version line, the name from the entry up to its country, and
    // the first object class. Lines end in a bare LF here, unlike those of the text file.
    QVERIFY(written.readAll().startsWith("version: 1\ndn: cn=Erik Keldorn,ou=Tekra,o=VSK,c=SE\nobjectClass: top\n"));

    // Fails to open for the same reason as the /proc path in writeTextfile.
    answerer.Expect(CModalAnswerer::ChooseFile(QStringLiteral("/proc/quor-export.ldif")));
    answerer.Expect(CModalAnswerer::PressOk());
    Run(shell.frame, kExportLdif);
    QCOMPARE(answerer.Texts().last(), QStringLiteral("Can not open the file."));
    QVERIFY2(answerer.Unexpected().isEmpty(), qPrintable(answerer.Unexpected().join(QLatin1Char(';'))));
}

// The help window is not modal: Run returns while it is open, so it is found afterwards as a child
// of the frame by its object name.
void TestMainFrameFile::helpShowsThePage()
{
    CShell shell;
    Run(shell.frame, kHelp);
    auto* help = shell.frame.findChild<QTextBrowser*>(QStringLiteral("helpWindow"));
    QVERIFY(help);
    QVERIFY(help->isVisible());
    QVERIFY(help->toPlainText().contains(QStringLiteral("User-Friendly Name")));

    CModalAnswerer answerer;
    const QString moved = m_configDir + QStringLiteral("/quor-help.moved");
    // Renamed rather than deleted, so that the page can be put back.
    QVERIFY(QFile::rename(m_configDir + QStringLiteral("/quor-help.html"), moved));
    answerer.Expect(CModalAnswerer::PressOk());
    Run(shell.frame, kHelp);
    // Put back before the message is checked, since a failing check ends the test and would leave
    // the page missing.
    QVERIFY(QFile::rename(moved, m_configDir + QStringLiteral("/quor-help.html")));
    // value(0) gives an empty string if no message came up, so the check fails instead of reading
    // past the end of the list.
    QVERIFY(answerer.Texts().value(0).startsWith(QStringLiteral("Can not open the help file")));
}

// A single entry has to give a preview of exactly one page.
void TestMainFrameFile::printPreviewShowsTheActivePane()
{
    UseSampleServer();
    CShell shell;
    CModalAnswerer answerer;
    Find(shell, QStringLiteral("keldorn,tekra,vsk,se"));
    // Stays 0 if the dialog has no preview widget, which then fails the comparison below.
    int pages = 0;
    answerer.Expect([&pages](QWidget* modal) {
        auto* preview = modal->findChild<QPrintPreviewWidget*>();
        if (preview)
            pages = preview->pageCount();
        qobject_cast<QDialog*>(modal)->reject();
    });
    Run(shell.frame, kFilePrintPreview);
    QCOMPARE(pages, 1);
    QVERIFY(answerer.Unexpected().isEmpty());
}

// Prints from each of the three panes in turn. GetRowsPerPage() tells which pane was asked: it is
// 1 until a row pane has laid out a page, so a value above 1 marks the pane that printed.
void TestMainFrameFile::printGoesToTheActivePane()
{
    UseSampleServer();
    // The same shell, built around the frame that prints to PDF.
    CShellOf<CPdfFrame> shell;
    CPdfFrame& f = shell.frame;
    CModalAnswerer answerer;
    shell.frame.GetUFNBox()->setText(QStringLiteral("tekra,vsk,se"));
    Click(f, kBrowse);
    const int rows = shell.doc.m_nEntries;
    // The list needs this many rows to fill several of the small pages further down.
    QVERIFY2(rows > 20, qPrintable(Messages(shell.doc)));
    CListView* list = f.GetListView();
    CMessageView* messages = f.GetMessageView();
    CEntryView* entry = f.GetEntryView();
    // The starting values against which the later checks tell a pane that printed from one that
    // did not.
    QCOMPARE(list->GetRowsPerPage(), 1);
    QCOMPARE(messages->GetRowsPerPage(), 1);

    // The entry pane prints the selected entry; the row panes are not asked.
    f.m_strPdf = m_dir.filePath(QStringLiteral("entry.pdf"));
    // A click near the corner makes a pane the active one, and Print goes to the active pane.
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
    // The list still has its starting value, so printing the messages did not reach it.
    QCOMPARE(list->GetRowsPerPage(), 1);

    // The list pane on small pages: as many pages as its rows need, and the
    // UFN box taking the keyboard leaves the list the active pane.
    f.m_strPdf = m_dir.filePath(QStringLiteral("list.pdf"));
    // Takes effect in DoPreparePrinting at the next print. A page this low holds few rows, which
    // forces page breaks.
    f.m_pageMm = QSizeF(80, 40);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(2, 2));
    f.FocusUFNBox();
    Run(f, kFilePrint);
    // Read after printing, because the value depends on the page that was just laid out.
    const int perPage = list->GetRowsPerPage();
    QVERIFY(perPage > 1);
    // The list prints no more than RowLimit() + 1 rows, so the count is capped before it is
    // divided into pages.
    const int printable = std::min(rows, list->RowLimit() + 1);
    // Rounds up, so a last page that is partly filled counts too: 23 rows at 10 a page give (23 +
    // 9) / 10 = 3.
    const int expected = (printable + perPage - 1) / perPage;
    // With a single page the comparison below would say nothing about page breaks.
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
    // Compares the pointers alone: the dialog must work on the same QPrinter object that the last
    // print was given.
    QCOMPARE(setUp, f.m_pPrinter);

    // A cancelled print dialog prints nothing.
    f.m_strPdf = m_dir.filePath(QStringLiteral("cancelled.pdf"));
    // The file name is new, so its absence afterwards shows that nothing was printed.
    f.m_bCancel = true;
    Run(f, kFilePrint);
    QVERIFY(!QFile::exists(f.m_strPdf));
    QVERIFY(answerer.Unexpected().isEmpty());
}

// Each file holds one place in the list: using it again moves it to the front instead of adding it
// a second time.
void TestMainFrameFile::recentFilesHoldEachFileOnceNewestFirst()
{
    CShell shell;
    CMainFrame& f = shell.frame;
    CModalAnswerer answerer;
    shell.doc.InsertEntry(viewtest::MakeEntry("c=SE"), true, true);
    const QString a = m_dir.filePath(QStringLiteral("recent-a.qor"));
    const QString b = m_dir.filePath(QStringLiteral("recent-b.qor"));
    // With the files gone, Save As does not ask about replacing them and one answer for each path
    // is enough.
    QFile::remove(a);
    QFile::remove(b);
    // Collects the paths of the visible recent files in menu order. The text is a number, a space
    // and the path; section() from field 1 drops the number and keeps any spaces in the path.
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
    // "a" was saved first and "b" last, so "b" leads.
    QCOMPARE(shown(), (QStringList{b, a}));
    // Opening the second one again, and saving it under its own name.
    f.GetAction(kFileMru1 + 1)->trigger();
    // The second item was "a"; opening it brings it to the front and moves "b" down.
    QCOMPARE(shown(), (QStringList{a, b}));
    Run(f, kFileSave);
    QCOMPARE(shown(), (QStringList{a, b}));
    QCOMPARE(Ini("Recent File List", "File1"), a.toStdString());
    QCOMPARE(Ini("Recent File List", "File2"), b.toStdString());
    for (const char* key : {"File3", "File4"}) {
        const std::string value = Ini("Recent File List", key);
        // Two files were used, so the other keys may be empty or missing from the settings; either
        // counts as unused.
        QVERIFY2(value.empty() || value == "<absent>", value.c_str());
    }

    // An "&" of a path is shown as it is; the number stays the access key.
    const QString ampersand = m_dir.filePath(QStringLiteral("R&D.qor"));
    QFile::remove(ampersand);
    answerer.Expect(CModalAnswerer::ChooseFile(ampersand));
    Run(f, kFileSaveAs);
    // In an action's text a single "&" marks the access key, so the one in the file name has to be
    // doubled to be shown.
    QCOMPARE(f.GetAction(kFileMru1)->text(), QStringLiteral("&1 %1/R&&D.qor").arg(m_dir.path()));
    QVERIFY(answerer.Unexpected().isEmpty());
}

// The title carries "[*]", shown as "*" while the document has unsaved
// changes: every change of the flag shows at once.
void TestMainFrameFile::titleMarksAModifiedDocument()
{
    CShell shell;
    CMainFrame& f = shell.frame;
    CModalAnswerer answerer;
    // Reads the title of the native window, in which Qt has already replaced the placeholder;
    // windowTitle() would still contain "[*]". Without a native window the result is empty and the
    // comparisons fail.
    const auto shownTitle = [&f] { return f.windowHandle() ? f.windowHandle()->title() : QString(); };
    QVERIFY(!f.isWindowModified());
    QCOMPARE(shownTitle(), QStringLiteral("Untitled - Quor - Default"));

    shell.doc.InsertEntry(viewtest::MakeEntry("cn=Ann,o=Tekra,c=SE"), true, true);
    QVERIFY(f.isWindowModified());
    QCOMPARE(shownTitle(), QStringLiteral("Untitled* - Quor - Default"));

    const QString path = m_dir.filePath(QStringLiteral("marked.qor"));
    QFile::remove(path);
    answerer.Expect(CModalAnswerer::ChooseFile(path));
    Run(f, kFileSaveAs);
    QVERIFY(!f.isWindowModified());
    QCOMPARE(shownTitle(), QStringLiteral("marked.qor - Quor - Default"));

    // Removing an entry, then saving under the same name.
    answerer.Expect(CModalAnswerer::PressOk());
    Run(f, kDeleteEntry);
    QVERIFY(f.isWindowModified());
    // The document already has a path, so no file dialog opens and no answer is queued.
    Run(f, kFileSave);
    QVERIFY(!f.isWindowModified());

    // Clearing the document; File New without saving.
    shell.doc.InsertEntry(viewtest::MakeEntry("cn=Bo,o=Tekra,c=SE"), true, true);
    // Saved first, so that the mark checked after Clear can come only from clearing.
    Run(f, kFileSave);
    answerer.Expect(CModalAnswerer::PressOk());
    Run(f, kClearDocument);
    QVERIFY(f.isWindowModified());
    QCOMPARE(shownTitle(), QStringLiteral("marked.qor* - Quor - Default"));
    // Declines to save the cleared document, so marked.qor keeps its contents for the reopening
    // below.
    answerer.Expect(CModalAnswerer::PressNo());
    Run(f, kFileNew);
    QVERIFY(!f.isWindowModified());
    QCOMPARE(shownTitle(), QStringLiteral("Untitled - Quor - Default"));

    // Opening the saved file over a modified document.
    shell.doc.InsertEntry(viewtest::MakeEntry("cn=Cid,o=Tekra,c=SE"), true, true);
    QVERIFY(f.isWindowModified());
    // OpenDocumentFile asks about unsaved changes too, even when it is called without the menu.
    answerer.Expect(CModalAnswerer::PressNo());
    QVERIFY(f.OpenDocumentFile(path));
    QVERIFY(!f.isWindowModified());
    QCOMPARE(shownTitle(), QStringLiteral("marked.qor - Quor - Default"));

    // A file name with the mark's placeholder in it shows as it is.
    const QString odd = m_dir.filePath(QStringLiteral("odd[*].qor"));
    QVERIFY(shell.doc.SaveDocument(odd.toStdString()));
    QVERIFY(f.OpenDocumentFile(odd));
    // Qt takes a single "[*]" in a title for the mark's place, so the one in the file name must be
    // escaped to be shown, with the real mark still following the name.
    QCOMPARE(shownTitle(), QStringLiteral("odd[*].qor - Quor - Default"));
    shell.doc.SetModifiedFlag();
    QCOMPARE(shownTitle(), QStringLiteral("odd[*].qor* - Quor - Default"));
    QCOMPARE(answerer.Pending(), 0);
    QVERIFY(answerer.Unexpected().isEmpty());
}

// Open, Save As, Write Textfile and Export LDIF start in the document's
// folder, else in the folder of the file chosen last (kept in the settings
// for the next run), and offer every file besides their own filter.
void TestMainFrameFile::fileDialogsStartInTheDocumentsFolderElseTheLastOne()
{
    const QString first = m_dir.filePath(QStringLiteral("first folder"));
    const QString second = m_dir.filePath(QStringLiteral("second folder"));
    QVERIFY(QDir().mkpath(first));
    QVERIFY(QDir().mkpath(second));
    const QStringList documents{QStringLiteral("Quor Files (*.qor)"), QStringLiteral("All files (*)")};
    const QStringList allFiles{QStringLiteral("All files (*)")};
    // Filled by the handlers of InspectFileDialog. Declared outside the block because the second
    // shell's dialogs use them as well.
    QString folder;
    QStringList filters;
    {
        // The first run of the program. The block ends it before the second shell starts, so what
        // carries over is what was written to disk.
        CShell shell;
        CMainFrame& f = shell.frame;
        CModalAnswerer answerer;
        shell.doc.InsertEntry(viewtest::MakeEntry("cn=Ann,o=Tekra,c=SE"), true, true);
        answerer.Expect(InspectFileDialog(folder, filters, CModalAnswerer::CancelDialog()));
        Run(f, kFileOpen);
        // The folder is not checked here, as no file has been chosen yet.
        QCOMPARE(filters, documents);

        // An untitled document: the folder of the file chosen last.
        answerer.Expect(InspectFileDialog(folder, filters,
                                          CModalAnswerer::ChooseFile(first + QStringLiteral("/rows.txt"))));
        Run(f, kWriteTextfile);
        QCOMPARE(filters, allFiles);
        QVERIFY(QFile::exists(first + QStringLiteral("/rows.txt")));
        // Written as soon as a file is chosen, not when the window closes.
        QCOMPARE(Ini("Configuration", "lastFolder"), first.toStdString());
        for (const int id : {kFileOpen, kFileSaveAs, kExportLdif}) {
            // Emptied so that the folder seen by an earlier dialog cannot pass for this one's.
            folder.clear();
            answerer.Expect(InspectFileDialog(folder, filters, CModalAnswerer::CancelDialog()));
            Run(f, id);
            QCOMPARE(folder, first);
        }
        // The filters are those of the loop's last command, Export LDIF.
        QCOMPARE(filters, allFiles);

        // A saved document: its own folder, whichever was used last.
        answerer.Expect(CModalAnswerer::ChooseFile(second + QStringLiteral("/people.qor")));
        // Gives the document the second folder. The text file written next goes to the first one,
        // so the document's folder and the last one used differ and the checks can tell them
        // apart.
        Run(f, kFileSaveAs);
        answerer.Expect(InspectFileDialog(folder, filters,
                                          CModalAnswerer::ChooseFile(first + QStringLiteral("/people.txt"))));
        Run(f, kWriteTextfile);
        QCOMPARE(folder, second);
        for (const int id : {kFileOpen, kFileSaveAs, kWriteTextfile, kExportLdif}) {
            folder.clear();
            answerer.Expect(InspectFileDialog(folder, filters, CModalAnswerer::CancelDialog()));
            Run(f, id);
            QCOMPARE(folder, second);
            QCOMPARE(filters, id == kFileOpen || id == kFileSaveAs ? documents : allFiles);
        }

        // The document's folder is gone: the folder used last.
        QVERIFY(QDir(second).removeRecursively());
        // The document still names a file in the folder just removed, so the dialog has to fall
        // back to the folder used last.
        folder.clear();
        answerer.Expect(InspectFileDialog(folder, filters, CModalAnswerer::CancelDialog()));
        Run(f, kFileOpen);
        QCOMPARE(folder, first);
        QCOMPARE(answerer.Pending(), 0);
        QVERIFY(answerer.Unexpected().isEmpty());
        // Closes without a question, because the document has not changed since Save As.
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
        // The click opens the file dialog while this handler is still running. The next answer
        // inspects and cancels it, and the third rejects the server dialog, which is still open.
        d.BrowseButton()->click();
    }));
    answerer.Expect(InspectFileDialog(folder, filters, CModalAnswerer::CancelDialog()));
    answerer.Expect(CModalAnswerer::OnDialog<CServerDlg>([](CServerDlg& d) { d.reject(); }));
    Run(shell.frame, kConfigServer);
    QCOMPARE(filters,
             (QStringList{QStringLiteral("Certificates (*.pem *.crt *.cer)"), QStringLiteral("All files (*)")}));
    // The chooser starts in the folder used last, like the other dialogs of an untitled document.
    QCOMPARE(folder, first);
    QCOMPARE(answerer.Pending(), 0);
}

// Defines main() with a QApplication and runs the slots. The moc output is included below because
// the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TestMainFrameFile)
#include "TestMainFrameFile.moc"
