/*
 * Sends the records of an LDIF file to the directory as one command that can be cancelled. The
 * file is chosen and parsed and the user confirms before a connection is opened; the records then
 * go through the session between BeginDirectoryCommand and EndDirectoryCommand.
 */
#include "app/CMainFrame.h"

#include "dialogs/CImportDlg.h"
#include "doc/CLdifReader.h"
#include "doc/CQuorDoc.h"
#include "kit/CFileDialogs.h"
#include "platform/CCharset.h"

#include <QDir>
#include <QFileInfo>

void CMainFrame::OnImportLdif()
{
    // The same conditions under which UpdateCommandUI enables the import, tested again here.
    if (!m_bBoundAsUser || m_bBusy || m_bEditing || m_bUpdating || m_nRunning > 0)
        return;
    const QString path = CFileDialogs::OpenFile(this, QStringLiteral("Import LDIF"),
                                                QStringLiteral("LDIF Files (*.ldif);;") +
                                                    QLatin1String(CFileDialogs::kAllFiles));
    if (path.isEmpty())
        return;
    // The whole file is read and checked before the choice: a malformed one
    // is refused with nothing sent.
    CLdifReader file;
    if (!file.ReadFile(path.toStdString())) {
        m_doc.ClearMessages();
        m_doc.AddMessage(CCharset::Utf8ToDisplay("The LDIF file is refused, nothing was sent: " + file.FormatError()));
        return;
    }
    CImportDlg dlg(QDir::toNativeSeparators(QFileInfo(path).fileName()), this);
    dlg.m_bStopAtRefusal = m_bImportStopsAtRefusal;
    if (dlg.DoModal() != QDialog::Accepted)
        return;
    // Remembered only on acceptance; the next import's dialog starts with it.
    m_bImportStopsAtRefusal = dlg.m_bStopAtRefusal;
    m_doc.ClearMessages();
    // Cancel reaches the bind too, and the request in flight.
    BeginDirectoryCommand(m_bUpdating);
    if (OpenAndBind()) {
        m_bImporting = true;
        m_session.ImportRecords(file, m_bImportStopsAtRefusal);
        m_bImporting = false;
        // Reached only after a successful bind, whereas EndDirectoryCommand below runs either way
        // to match the begin.
        if (!m_bKeepConnection)
            m_session.Unbind();
    }
    EndDirectoryCommand(m_bUpdating);
}
