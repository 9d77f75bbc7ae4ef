/*
 * Handles the File menu's work on the document: new, open, save, export, the recent files,
 * printing, and also the help windows. Opening and starting anew first pass through SaveModified,
 * which can stop them; both kinds of save end in SaveDocumentAs. A successful load or save puts
 * the path at the head of the recent list, which is written to the profile and shown in the menu
 * at each change, and the title is then rebuilt from the document. Print, preview and page setup
 * share one printer object.
 */
#include "app/CMainFrame.h"

#include "app/CommandIds.h"
#include "dialogs/CAboutDlg.h"
#include "doc/CQuorDoc.h"
#include "kit/CFileDialogs.h"
#include "kit/CMessageBox.h"
#include "kit/DisplayText.h"
#include "panes/CScrollView.h"
#include "platform/CConfigDir.h"
#include "platform/CProfile.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QShortcut>
#include <QTextBrowser>
#include <QUrl>

using namespace CommandIds;

namespace {

const char* const kRecentFileList = "Recent File List";
const char* const kDocumentFilter = "Quor Files (*.qor)";

// The document's title and paths come from file names, which are UTF-8.
QString FileNameToQString(const std::string& name)
{
    return QString::fromStdString(name);
}

// The message box of a text or LDIF export that failed.
void ReportExport(QWidget* parent, CQuorDoc::TextFileResult result, const QString& path)
{
    switch (result) {
    // Success is silent; only a failure brings up a box.
    case CQuorDoc::textFileWritten:
        break;
    case CQuorDoc::textFileNotCreated:
        CMessageBox::Show(parent, QStringLiteral("Can not open the file."));
        break;
    case CQuorDoc::textFileWriteFailed:
        CMessageBox::Show(parent, QStringLiteral("Can't write the file %1.").arg(QDir::toNativeSeparators(path)));
        break;
    }
}

}  // namespace

void CMainFrame::UpdateTitle()
{
    // A "[*]" of the file name's own is doubled, so that it shows as written.
    const QString name = FileNameToQString(m_doc.GetTitle()).replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
    // Qt shows its modified marker at the "[*]" and nothing there otherwise. A document titled
    // a.qor without a connection gives "a.qor[*] - Quor".
    QString title = name + QStringLiteral("[*] - Quor");
    if (QString connection = ConnectionLabel(); !connection.isEmpty())
        title += QStringLiteral(" - ") + connection.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
    setWindowTitle(title);
    // The file dialogs start in the document's folder.
    setWindowFilePath(FileNameToQString(m_doc.GetPathName()));
    // Qt expects the placeholder in the title by the time this is called, so it follows
    // setWindowTitle.
    setWindowModified(m_doc.IsModified());
}

void CMainFrame::ModifiedChanged(bool bModified)
{
    // Only the marker changes here; the title's text stays as UpdateTitle built it.
    setWindowModified(bModified);
}

// True means that the caller may replace the document. Cancel, a closed box and a save that failed
// or was itself cancelled all give false, so no changes are lost by accident.
bool CMainFrame::SaveModified()
{
    if (!m_doc.IsModified())
        return true;
    const QString question = QStringLiteral("Save changes to %1?").arg(FileNameToQString(m_doc.GetTitle()));
    switch (CMessageBox::Show(this, question, CMessageBox::yesNoCancel)) {
    case CMessageBox::answerYes:
        return OnFileSave();
    case CMessageBox::answerNo:
        return true;
    default:
        return false;
    }
}

void CMainFrame::OnFileNew()
{
    if (!SaveModified())
        return;
    m_doc.OnNewDocument();
    UpdateTitle();
    UpdateCommandUI();
}

void CMainFrame::OnFileOpen()
{
    const QString path = CFileDialogs::OpenFile(this, QString::fromLatin1(kDocumentFilter));
    if (!path.isEmpty())
        OpenDocumentFile(path);
}

bool CMainFrame::OpenDocumentFile(const QString& path)
{
    // Asked before the load, since LoadDocument replaces the content even when it then refuses the
    // file.
    if (!SaveModified())
        return false;
    // The recent list compares paths as plain strings, so it is given the absolute form. This is
    // also a copy of its own: from OnOpenRecentFile, path refers to an element of m_recentFiles
    // and must not be used once that list has changed.
    const QString absolute = QFileInfo(path).absoluteFilePath();
    const CQuorDoc::LoadResult result = m_doc.LoadDocument(absolute.toStdString());
    // Only this result gets a message here; every result other than documentLoaded shares the
    // clean-up below.
    if (result == CQuorDoc::documentNotRead)
        CMessageBox::Show(this, QStringLiteral("Can't open the document %1.").arg(QDir::toNativeSeparators(path)));
    if (result != CQuorDoc::documentLoaded) {
        // A file that is no document is not offered again.
        RemoveFromRecentFiles(absolute);
        // A refused file left an untitled document.
        UpdateTitle();
        UpdateCommandUI();
        return false;
    }
    AddToRecentFiles(absolute);
    UpdateTitle();
    UpdateCommandUI();
    return true;
}

bool CMainFrame::SaveDocumentAs(const QString& path)
{
    std::string reason;
    if (!m_doc.SaveDocument(path.toStdString(), reason)) {
        // Both values go in with a single arg call, so a "%2" within the path is not mistaken for
        // a placeholder.
        CMessageBox::Show(this, QStringLiteral("Can't save the document %1.\n%2")
                                    .arg(QDir::toNativeSeparators(path), QString::fromLocal8Bit(reason)));
        return false;
    }
    // The path is stored as given, so callers pass an absolute one: OnFileSaveAs converts it
    // first, and OnFileSave hands over the document's own path.
    AddToRecentFiles(path);
    UpdateTitle();
    return true;
}

bool CMainFrame::OnFileSave()
{
    const std::string& path = m_doc.GetPathName();
    // A document that has never had a file has no path and needs the dialog; its result becomes
    // the result of the save, which SaveModified relies on.
    if (path.empty())
        return OnFileSaveAs();
    return SaveDocumentAs(QString::fromStdString(path));
}

bool CMainFrame::OnFileSaveAs()
{
    const QString suggested = m_doc.GetPathName().empty() ? FileNameToQString(m_doc.GetTitle())
                                                          : QString::fromStdString(m_doc.GetPathName());
    const QString path = CFileDialogs::SaveFile(this, suggested, QString::fromLatin1(kDocumentFilter),
                                                QStringLiteral("qor"));
    if (path.isEmpty())
        return false;
    return SaveDocumentAs(QFileInfo(path).absoluteFilePath());
}

void CMainFrame::OnOpenRecentFile(int index)
{
    // index counts from zero. With three files in the list, index 3 does nothing.
    if (index < m_recentFiles.size())
        OpenDocumentFile(m_recentFiles.at(index));
}

void CMainFrame::OnWriteTextfile()
{
    const QString path =
        CFileDialogs::SaveFile(this, FileNameToQString(m_doc.GetTextFileName()), QString(), QStringLiteral("txt"));
    if (path.isEmpty())
        return;
    ReportExport(this, m_doc.WriteTextFile(path.toStdString()), path);
}

void CMainFrame::OnExportLdif()
{
    const QString path =
        CFileDialogs::SaveFile(this, FileNameToQString(m_doc.GetLdifFileName()), QString(), QStringLiteral("ldif"));
    if (path.isEmpty())
        return;
    ReportExport(this, m_doc.WriteLdifFile(path.toStdString()), path);
}

// ------------------------------------------------------------ recent files

void CMainFrame::LoadRecentFiles()
{
    const CProfile profile;
    m_recentFiles.clear();
    // The keys count from 1. Empty ones are skipped, so File1 and File3 alone load as two
    // neighbouring entries.
    for (int i = 1; i <= kRecentFiles; ++i) {
        const std::string path = profile.GetProfileString(kRecentFileList, "File" + std::to_string(i), "");
        if (!path.empty())
            m_recentFiles << QString::fromStdString(path);
    }
    UpdateRecentFileMenu();
}

void CMainFrame::SaveRecentFiles() const
{
    CProfile profile;
    // Every slot is written, the unused ones as empty strings. Otherwise a list that shrank from
    // three files to two would find its old File3 again at the next load.
    for (int i = 0; i < kRecentFiles; ++i)
        profile.WriteProfileString(kRecentFileList, "File" + std::to_string(i + 1),
                                   i < m_recentFiles.size() ? m_recentFiles.at(i).toStdString() : std::string());
}

void CMainFrame::AddToRecentFiles(const QString& path)
{
    // Removing the path first moves a known file to the top instead of listing it twice: opening C
    // from A, B, C gives C, A, B.
    m_recentFiles.removeAll(path);
    m_recentFiles.prepend(path);
    while (m_recentFiles.size() > kRecentFiles)
        m_recentFiles.removeLast();
    SaveRecentFiles();
    UpdateRecentFileMenu();
}

void CMainFrame::RemoveFromRecentFiles(const QString& path)
{
    if (m_recentFiles.removeAll(path) == 0)
        return;
    SaveRecentFiles();
    UpdateRecentFileMenu();
}

void CMainFrame::UpdateRecentFileMenu()
{
    for (int i = 0; i < kRecentFiles; ++i) {
        // m_recentActions must hold at least kRecentFiles actions; they are reused and hidden, not
        // created here.
        QAction* action = m_recentActions.at(i);
        const bool bUsed = i < m_recentFiles.size();
        action->setVisible(bUsed);
        // The number goes in first and the path last, so a percent sign in the path is left alone.
        // The first entry reads "&1 " and the path, which makes 1 its access key.
        if (bUsed)
            action->setText(QStringLiteral("&%1 %2").arg(i + 1).arg(
                WithAmpersandsShown(QDir::toNativeSeparators(m_recentFiles.at(i)))));
    }
    m_pRecentSeparator->setVisible(!m_recentFiles.isEmpty());
}

// ------------------------------------------------------------ printing

void CMainFrame::PrintActivePane(QPrinter* printer)
{
    // With no active pane, or one that is not a CScrollView, nothing is printed.
    if (auto* pane = dynamic_cast<CScrollView*>(GetActiveView()))
        pane->PrintPages(printer);
}

QPrinter* CMainFrame::GetPrinter()
{
    // Created at first use and then kept, so what is chosen in the page setup still holds for the
    // next print or preview.
    if (!m_pPrinter)
        m_pPrinter = std::make_unique<QPrinter>();
    return m_pPrinter.get();
}

bool CMainFrame::DoPreparePrinting(QPrinter* printer)
{
    QPrintDialog dialog(printer, this);
    return dialog.exec() == QDialog::Accepted;
}

void CMainFrame::OnFilePrint()
{
    if (QPrinter* printer = GetPrinter(); DoPreparePrinting(printer))
        PrintActivePane(printer);
}

void CMainFrame::OnFilePrintPreview()
{
    QPrintPreviewDialog preview(GetPrinter(), this);
    // The preview asks for its pages through this signal while exec runs, so the connection has to
    // be made before it.
    connect(&preview, &QPrintPreviewDialog::paintRequested, this,
            [this](QPrinter* printer) { PrintActivePane(printer); });
    preview.exec();
}

void CMainFrame::OnFilePrintSetup()
{
    QPageSetupDialog dialog(GetPrinter(), this);
    dialog.exec();
}

// ------------------------------------------------------------ help

void CMainFrame::OnHelp()
{
    const QString path = QString::fromStdString(CConfigDir::PathOf("quor-help.html"));
    if (!QFile::exists(path)) {
        CMessageBox::Show(this, QStringLiteral("Can not open the help file %1.").arg(path));
        return;
    }
    // Built once and owned by the main window. Closing only hides it, and the next call shows the
    // same window again.
    if (!m_pHelp) {
        m_pHelp = new QTextBrowser(this);
        // Without this flag a widget with a parent would be drawn inside the main window.
        m_pHelp->setWindowFlag(Qt::Window);
        m_pHelp->setObjectName(QStringLiteral("helpWindow"));
        m_pHelp->setWindowTitle(QStringLiteral("Quor Help"));
        m_pHelp->resize(560, 480);
        // Esc closes the help window as it closes a dialog.
        auto* close = new QShortcut(QKeySequence(Qt::Key_Escape), m_pHelp);
        connect(close, &QShortcut::activated, m_pHelp, &QWidget::close);
    }
    // Set at each call, so a reader who had followed a link elsewhere comes back to the help file
    // itself.
    m_pHelp->setSource(QUrl::fromLocalFile(path));
    m_pHelp->show();
    m_pHelp->raise();
}

void CMainFrame::OnAppAbout()
{
    CAboutDlg dlg(this);
    dlg.exec();
}
