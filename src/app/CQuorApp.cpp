#include "app/CQuorApp.h"

#include "app/CMainFrame.h"
#include "dialogs/CAboutDlg.h"
#include "doc/CQuorDoc.h"
#include "kit/CDialogLook.h"
#include "platform/CConfigDir.h"

#include <QApplication>

#include <cstdio>
#include <unistd.h>

namespace {

// A moved or damaged installation shows itself on the terminal rather than
// as an entry pane with only "Object Class".
void WarnAboutUnreadableDataFiles()
{
    // Only asked whether they can be read: the document reads them itself.
    for (const char* name : {"attrib.cfg", "layout.cfg"}) {
        const std::string path = CConfigDir::PathOf(name);
        if (::access(path.c_str(), R_OK) != 0)
            std::fprintf(stderr, "quor: can't read the data file %s\n", path.c_str());
    }
}

} // namespace

CQuorApp::CQuorApp() = default;

CQuorApp::~CQuorApp() = default;

bool CQuorApp::InitInstance(const QStringList& arguments)
{
    // Dialogs and message boxes: light grey with black text.
    CDialogLook::Install(*qApp);
    QApplication::setApplicationName(QStringLiteral("Quor"));
    QApplication::setApplicationVersion(QStringLiteral(QUOR_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral(QUOR_APP_ID));
    QApplication::setWindowIcon(CAboutDlg::ProgramIcon());

    WarnAboutUnreadableDataFiles();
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
