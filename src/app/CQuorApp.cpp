#include "app/CQuorApp.h"

#include "app/CAboutDlg.h"
#include "app/CDialogLook.h"
#include "app/CMainFrame.h"
#include "doc/CQuorDoc.h"

#include <QApplication>

CQuorApp::CQuorApp() = default;

CQuorApp::~CQuorApp() = default;

bool CQuorApp::InitInstance(const QStringList& arguments)
{
    // Dialogs and message boxes: light grey with black text.
    CDialogLook::Install(*qApp);
    QApplication::setApplicationName(QStringLiteral("Quor"));
    QApplication::setWindowIcon(CAboutDlg::ProgramIcon());

    // The document reads its attribute labels in the directory's character set.
    CMainFrame::ApplyCharsetSetting();
    m_pDoc = std::make_unique<CQuorDoc>();
    m_pMainFrame = std::make_unique<CMainFrame>(*m_pDoc);
    m_pDoc->SetHost(m_pMainFrame.get());

    m_pDoc->OnNewDocument();
    m_pMainFrame->ActivateFrame();
    const QStringList files = arguments.mid(1);
    if (!files.isEmpty())
        m_pMainFrame->OpenDocumentFile(files.join(QLatin1Char(' ')));
    m_pMainFrame->ShowInitialUFN();
    return true;
}
