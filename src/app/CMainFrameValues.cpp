/*
 * Governs which attributes the entry pane shows and saves a single selected value to a file. The
 * two check actions hold the display choice, which goes to the profile, to the session for later
 * reads and to the pane. Saving takes the value's raw bytes from the document and writes them
 * through CAtomicFile.
 */
#include "app/CMainFrame.h"

#include "app/CommandIds.h"
#include "doc/CQuorDoc.h"
#include "kit/CFileDialogs.h"
#include "kit/CMessageBox.h"
#include "panes/CEntryView.h"
#include "platform/CAtomicFile.h"
#include "platform/CProfile.h"
#include "platform/StringCompare.h"

#include <QAction>
#include <QDir>

using namespace CommandIds;

namespace {

// The name the save dialog suggests for a value of type: the type with the
// usual extension of its values.
QString ValueFileName(const std::string& type)
{
    // Options after the first semicolon are cut off: "userCertificate;binary" becomes
    // "userCertificate" and is offered as "userCertificate.der". Without a semicolon find gives
    // npos, and the whole type stays.
    const std::string base = type.substr(0, type.find(';'));
    const char* extension = "bin";
    if (CompareNoCase(base, "jpegPhoto") == 0)
        extension = "jpg";
    else if (CompareNoCase(base, "userCertificate") == 0 || CompareNoCase(base, "cACertificate") == 0 ||
             CompareNoCase(base, "userSMIMECertificate") == 0)
        extension = "der";
    return QString::fromStdString(base) + QLatin1Char('.') + QLatin1String(extension);
}

} // namespace

void CMainFrame::OnShownAttributes()
{
    const bool bAll = GetAction(kShowAllAttributes)->isChecked();
    const bool bOperational = GetAction(kShowOperational)->isChecked();
    CProfile profile;
    profile.WriteProfileInt(kConfiguration, "showAllAttributes", bAll ? 1 : 0);
    profile.WriteProfileInt(kConfiguration, "showOperational", bOperational ? 1 : 0);
    // The next Find or Browse reads what the pane now shows.
    m_session.SetReadAll(bAll, bOperational);
    ShowAttributes(bAll, bOperational);
}

void CMainFrame::ShowAttributes(bool bAll, bool bOperational)
{
    // After a click the marks are already right; setting them here keeps menu and pane in step for
    // other callers too.
    GetAction(kShowAllAttributes)->setChecked(bAll);
    GetAction(kShowOperational)->setChecked(bOperational);
    // Without an entry view only the marks change.
    if (CEntryView* view = GetEntryView())
        view->SetShownAttributes(bAll, bOperational);
}

void CMainFrame::OnSaveValueAs()
{
    std::string type;
    std::string bytes;
    // The bytes are fetched before the dialog opens, so what is written is the value selected when
    // the command began.
    if (GetEntryView() == nullptr || !m_doc.GetSingleSelectedValueBytes(type, bytes))
        return;
    const QString path = CFileDialogs::SaveFile(this, ValueFileName(type), QString(), QString());
    if (path.isEmpty())
        return;
    switch (CAtomicFile::Replace(path.toStdString(), bytes)) {
    case CAtomicFile::replaced:
        break;
    case CAtomicFile::notCreated:
        CMessageBox::Show(this, QStringLiteral("Can not open the file."));
        break;
    case CAtomicFile::notWritten:
        CMessageBox::Show(this, QStringLiteral("Can't write the file %1.").arg(QDir::toNativeSeparators(path)));
        break;
    }
}
