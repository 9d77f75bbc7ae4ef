/*
 * Brings the program up in a fixed order: look and application names, character set, document,
 * window, then whatever the command line asks to open. The document exists before the window,
 * which holds a reference to it, and is told of its host before the first empty document is made.
 */
#include "app/CQuorApp.h"

#include "app/CMainFrame.h"
#include "dialogs/CAboutDlg.h"
#include "doc/CQuorDoc.h"
#include "kit/CDialogLook.h"
#include "kit/CToolbarExtensionStyle.h"
#include "platform/CProfile.h"
#include "session/CSessionSettings.h"

#include <QApplication>
#include <QStyleFactory>
#include <QUrl>

#include <cstdio>

CQuorApp::CQuorApp() = default;

// Defined here because the unique_ptr members need the complete CMainFrame and CQuorDoc, which the
// header only declares.
CQuorApp::~CQuorApp() = default;

bool CQuorApp::InitInstance(const QStringList& arguments, const QString& startUrl)
{
    // Dialogs and message boxes: light grey with black text.
    CDialogLook::Install(*qApp);
    QApplication::setStyle(new CToolbarExtensionStyle(QStyleFactory::create(QApplication::style()->name())));
    QApplication::setApplicationName(QStringLiteral("Quor"));
    QApplication::setApplicationVersion(QStringLiteral(QUOR_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral(QUOR_APP_ID));
    QApplication::setWindowIcon(CAboutDlg::ProgramIcon());

    CQuorDoc::ReportUnreadableDataFiles(stderr);
    // The document reads its attribute labels in the directory's character set.
    CCharset::SetMode(CSessionSettings::ReadCharset(CProfile()));
    m_pDoc = std::make_unique<CQuorDoc>();
    m_pMainFrame = std::make_unique<CMainFrame>(*m_pDoc);
    m_pDoc->SetHost(m_pMainFrame.get());

    m_pDoc->OnNewDocument();
    m_pMainFrame->ActivateFrame();
    const QStringList files = arguments.mid(1);
    // The remaining arguments form one path, so "my" and "file.qor" open "my file.qor".
    if (!files.isEmpty())
        m_pMainFrame->OpenDocumentFile(DocumentPath(files.join(QLatin1Char(' '))));
    m_pMainFrame->ShowInitialUFN();
    if (!startUrl.isEmpty())
        m_pMainFrame->OpenUrl(startUrl.toStdString());
    return true;
}

QString CQuorApp::DocumentPath(const QString& argument)
{
    // A desktop hands a document over as a file:// URL.
    const QUrl url(argument);
    return url.isLocalFile() ? url.toLocalFile() : argument;
}
