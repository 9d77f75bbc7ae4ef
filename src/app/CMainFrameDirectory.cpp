#include "app/CMainFrame.h"

#include "app/CElidedLabel.h"
#include "dialogs/CBindAsDlg.h"
#include "dialogs/CSearchDlg.h"
#include "dialogs/CServerDlg.h"
#include "doc/CQuorDoc.h"
#include "kit/CMessageBox.h"
#include "kit/DisplayText.h"
#include "panes/CSplitter.h"
#include "platform/CProfile.h"

#include <QLabel>
#include <QProgressBar>

namespace {

// The identity is kept after a refused bind and sent again by every bind.
const char* const kHowToBindAnonymously = "To search anonymously again: Menu: Directory/Bind As..., Anonymous.";

}  // namespace

void CMainFrame::BeginDirectoryCommand(std::int16_t& runFlag)
{
    // The count and the flag change before UpdateCommandUI, which derives the enabled commands
    // from them.
    ++m_nRunning;
    runFlag = 1;
    UpdateCommandUI();
}

void CMainFrame::EndDirectoryCommand(std::int16_t& runFlag)
{
    runFlag = 0;
    --m_nRunning;
    UpdateCommandUI();
    // A nested command leaves the indication alone: the count goes 1, 2, 1, and only the outer
    // command's return to 0 ends it.
    if (m_nRunning == 0)
        EndBusyIndication();
    if (m_nRunning == 0 && m_bCloseAfterWait) {
        m_bCloseAfterWait = false;
        // The close is queued, so it runs from the event loop after the calling handler has done
        // its remaining steps, such as moving the focus.
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    }
}

bool CMainFrame::OpenAndBind()
{
    return OpenAndBind(m_nSizeLimit, m_nTimeLimit);
}

bool CMainFrame::OpenAndBind(std::uint16_t sizeLimit, std::uint16_t timeLimit)
{
    // From here on the command waits for the directory.
    BeginBusyIndication();
    // A refused Bind As keeps its name and password, and every later bind
    // sends them: the log names whoever the bind is for.
    const bool bBound = m_session.OpenAndBind(m_strServer, m_nPort, !m_strBindUser.empty(), m_strBindUser,
                                              m_strPassword, sizeLimit, timeLimit, m_security);
    m_bBindAnswerStale = false;
    if (!bBound && m_session.GetBindAnswer() == LDAP_INVALID_CREDENTIALS)
        m_session.AddMessage(kHowToBindAnonymously);
    ShowBindIdentity();
    return bBound;
}

void CMainFrame::ShowBindIdentity()
{
    QString text = m_strBindUser.empty() ? QStringLiteral("User: anonymous")
                                         : QStringLiteral("User: ") + DisplayToQString(m_strBindUser);
    const int answer = m_session.GetBindAnswer();
    if (!m_bBindAnswerStale && answer != CLdapSession::kNoAnswer && answer != LDAP_SUCCESS)
        text += QStringLiteral(" (refused)");
    if (const QString connection = ConnectionLabel(); !connection.isEmpty())
        text += QStringLiteral(" on ") + connection;
    m_pIdentity->setText(text);
    m_pIdentity->setToolTip(text);
}

void CMainFrame::BeginBusyIndication()
{
    // A second call during the same wait must not set the displayed count back to 0.
    if (IsBusyShown())
        return;
    m_pSplitter->setCursor(Qt::WaitCursor);
    m_pBusyProgress->show();
    ShowEntriesReceived(0);
}

bool CMainFrame::IsBusyShown() const
{
    // isHidden tells only whether the bar itself was hidden; isVisible would also be false while
    // the window around it is not shown.
    return !m_pBusyProgress->isHidden();
}

void CMainFrame::ShowEntriesReceived(int count)
{
    m_sinceEntriesShown.start();
    const QString text = (m_bImporting ? QStringLiteral("Waiting for the directory; records imported: %1.")
                                       : QStringLiteral("Waiting for the directory; entries received: %1."))
                             .arg(count);
    if (m_pBusyText->text() != text)
        m_pBusyText->setText(text);
}

void CMainFrame::EndBusyIndication()
{
    if (!IsBusyShown())
        return;
    m_pSplitter->unsetCursor();
    m_pBusyProgress->hide();
    m_pBusyText->clear();
}

// ------------------------------------------------------------ Find, Browse, Cancel

void CMainFrame::OnFind()
{
    // The run begins before the input checks, so every branch below, including the two message
    // boxes, must reach the single EndDirectoryCommand at the end.
    BeginDirectoryCommand(m_bBusy);
    const std::string text = GetUFNText();
    if (text.empty()) {
        CMessageBox::Show(this, QStringLiteral("There is no name entered to find.\r\n\r\n"
                                               "An example: keldorn,tekra,vsk,se\r\n\r\n"
                                               "You can try Browse with an empty textbox.\r\n"));
    } else if (m_strServer.empty()) {
        CMessageBox::Show(this, QString::fromLatin1(kNoServer));
    } else {
        m_doc.ClearMessages();
        if (OpenAndBind()) {
            if (!m_session.SetAttributeList(m_doc.m_attrNames)) {
                // Without the attribute list no search is made, and the connection is dropped even
                // when m_bKeepConnection is set.
                m_session.Unbind();
            } else {
                m_session.SearchFor(m_bUseApprox != 0, text);
                if (!m_bKeepConnection)
                    m_session.Unbind();
            }
        }
    }
    EndDirectoryCommand(m_bBusy);
    FocusUFNBox();
}

void CMainFrame::OnBrowse()
{
    if (m_strServer.empty()) {
        CMessageBox::Show(this, QString::fromLatin1(kNoServer));
        FocusUFNBox();
        return;
    }
    BeginDirectoryCommand(m_bBusy);
    const std::string text = GetUFNText();
    m_doc.ClearMessages();
    int received = 0;
    if (OpenAndBind()) {
        if (m_session.SetAttributeList(m_doc.m_attrNames)) {
            const int row = m_doc.m_nSelected;
            if (m_doc.m_nEntries > 0 && text == m_doc.GetRowDN(row))
                received = m_session.BrowseUnderDN(m_doc.GetSelectedEntry()->m_dn.Format(1));
            else
                received = m_session.BrowseUnderUFN(m_bUseApprox != 0, text);
        }
        if (!m_bKeepConnection)
            m_session.Unbind();
    }
    EndDirectoryCommand(m_bBusy);
    ShowListed(received);
}

void CMainFrame::ShowListed(int received)
{
    if (received > 0 && m_doc.m_nEntries > 0) {
        SetUFNText(m_doc.GetRowDN(m_doc.m_nSelected));
        m_pSplitter->widget(0)->setFocus();
        return;
    }
    FocusUFNBox();
}

void CMainFrame::OnCancel()
{
    // The order matters: a running request is cancelled before an open edit form is left, so
    // cancelling an update keeps the form, and a second Cancel after it has ended leaves it.
    // Clearing m_bBusy here does not end the run; m_nRunning drops only when the waiting handler
    // reaches EndDirectoryCommand.
    if (m_bBusy) {
        m_session.Cancel();
        m_bBusy = 0;
        UpdateCommandUI();
    } else if (m_bUpdating) {
        // An Update or a Delete waits (a Delete has no edit form).
        m_session.Cancel();
    } else if (m_bEditing) {
        LeaveEditForm();
    }
}

// ------------------------------------------------------------ Bind As and configuration

void CMainFrame::OfferBindUsers(CBindAsDlg& dlg) const
{
    if (!m_strBindUser.empty())
        dlg.m_users.push_back(m_strBindUser);
    if (!m_strDefaultUser.empty() && m_strDefaultUser != m_strBindUser)
        dlg.m_users.push_back(m_strDefaultUser);
    const bool bOwnChoices = !dlg.m_users.empty();
    for (int row = 0; row < m_doc.m_nEntries; ++row) {
        const std::string dn = m_doc.GetRowDN(row, true);
        if (dn != m_strBindUser)
            dlg.m_users.push_back(dn);
    }
    // Own choices come first, so index 0 is the current bind user, or the default user if there is
    // none. Without them the list matches the document's rows one to one and the selected row's
    // number serves directly: row 2 selected gives 2.
    if (bOwnChoices)
        dlg.m_nPreselected = 0;
    else if (m_doc.m_nEntries > 0)
        dlg.m_nPreselected = m_doc.m_nSelected;
}

void CMainFrame::TakeBindIdentity(CBindAsDlg& dlg)
{
    m_strBindUser = dlg.m_strUser;
    m_strPassword = dlg.m_strPassword;
    dlg.m_strPassword.assign(dlg.m_strPassword.size(), '\0');
    if (dlg.m_bAnonymous) {
        m_bBoundAsUser = 0;
        m_strPassword.clear();
        m_strBindUser.clear();
    } else {
        m_bBoundAsUser = 1;
    }
    if (dlg.m_bSaveAsDefault)
        WriteConnectionKey("user", m_strBindUser);
}

void CMainFrame::OnBindAs()
{
    CBindAsDlg dlg(this);
    OfferBindUsers(dlg);
    dlg.m_strServer = m_strServer;
    dlg.m_nSecurity = m_security.GetMode();
    if (dlg.DoModal() != QDialog::Accepted)
        return;
    // A kept connection was bound with the previous identity, so it ends before the new one is
    // taken over. Cancelling the dialog leaves it open.
    m_session.Unbind();
    TakeBindIdentity(dlg);

    BeginDirectoryCommand(m_bBusy);
    m_doc.ClearMessages();
    if (OpenAndBind()) {
        m_session.AddMessage("Bind OK.");
        if (!m_bKeepConnection)
            m_session.Unbind();
    } else {
        // Later commands then bind without the user, but m_strBindUser stays and is offered first
        // the next time.
        m_bBoundAsUser = 0;
        m_session.AddMessage("Bind failed.");
    }
    EndDirectoryCommand(m_bBusy);
    FocusUFNBox();
}

void CMainFrame::OnConfigServer()
{
    CServerDlg dlg(this);
    dlg.m_strServer = m_strServer;
    dlg.m_nPort = m_nPort;
    dlg.m_bKeepConnection = m_bKeepConnection;
    dlg.m_nCharset = CCharset::GetMode();
    dlg.m_security = m_security;
    if (dlg.DoModal() == QDialog::Accepted) {
        m_strServer = dlg.m_strServer;
        m_nPort = dlg.m_nPort;
        m_bKeepConnection = dlg.m_bKeepConnection;
        WriteConnectionKey("server", m_strServer);
        WriteConnectionKey("port", m_nPort);
        WriteConnectionKey("keepConnection", m_bKeepConnection);
        m_security = dlg.m_security;
        WriteConnectionKey("security", m_security.m_strSecurity);
        WriteConnectionKey("caFile", m_security.m_strCAFile);
        if (dlg.m_nCharset != CCharset::GetMode())
            ChangeCharset(dlg.m_nCharset);
        m_session.Unbind();
    }
    FocusUFNBox();
}

void CMainFrame::ConvertCharset(CCharset::Mode mode)
{
    const CCharset::Mode previous = CCharset::GetMode();
    CCharset::SetMode(mode);
    m_doc.ConvertCharset(previous, mode);
    for (std::string* text : {&m_strInitUFN, &m_strBindUser, &m_strDefaultUser, &m_strPassword})
        *text = CCharset::ConvertDisplayText(*text, previous, mode);
    ShowBindIdentity();
}

void CMainFrame::ChangeCharset(CCharset::Mode mode)
{
    const CCharset::Mode previous = CCharset::GetMode();
    ConvertCharset(mode);
    WriteConnectionKey("charset", CCharset::NameOf(mode));
    // The settings file's texts are written in the directory's character set too.
    CProfile profile;
    for (const char* key : {"initUFN", "user"}) {
        const std::string stored = profile.GetProfileString(kConfiguration, key, "");
        if (!stored.empty())
            WriteConnectionKey(key, CCharset::ConvertDisplayText(stored, previous, mode));
    }
}

void CMainFrame::OfferInitialUFNs(CSearchDlg& dlg) const
{
    dlg.m_strInitUFN = m_strInitUFN;
    dlg.m_initUFNs.push_back(m_strInitUFN);
    // "NONE" is offered once: with "NONE" current, the list is "NONE" followed by the rows.
    if (m_strInitUFN != "NONE")
        dlg.m_initUFNs.push_back("NONE");
    for (int row = 0; row < m_doc.m_nEntries; ++row) {
        const std::string text = m_doc.GetRowText(row);
        if (text != m_strInitUFN)
            dlg.m_initUFNs.push_back(text);
    }
}

void CMainFrame::OnConfigSearch()
{
    if (m_strInitUFN.empty())
        m_strInitUFN = "NONE";
    CSearchDlg dlg(this);
    dlg.m_bUseApprox = m_bUseApprox;
    dlg.m_nSizeLimit = m_nSizeLimit;
    dlg.m_nTimeLimit = m_nTimeLimit;
    OfferInitialUFNs(dlg);
    if (dlg.DoModal() == QDialog::Accepted) {
        m_bUseApprox = dlg.m_bUseApprox;
        m_nSizeLimit = dlg.m_nSizeLimit;
        m_nTimeLimit = dlg.m_nTimeLimit;
        CProfile().WriteProfileInt(kConfiguration, "useApprox", m_bUseApprox);
        WriteConnectionKey("sizeLimit", m_nSizeLimit);
        WriteConnectionKey("timeLimit", m_nTimeLimit);
        if (dlg.m_strInitUFN != m_strInitUFN) {
            m_strInitUFN = dlg.m_strInitUFN;
            WriteConnectionKey("initUFN", m_strInitUFN);
        }
    }
    FocusUFNBox();
}

// ------------------------------------------------------------ entries of the document

void CMainFrame::OnClearDocument()
{
    // Only the document is emptied; nothing is sent to the directory, so no directory command is
    // begun.
    if (CMessageBox::Show(this, QStringLiteral("All entries will be deleted in the document ?"),
                          CMessageBox::okCancel) != CMessageBox::answerOk)
        return;
    m_doc.ClearDocument();
    FocusUFNBox();
}

void CMainFrame::OnDeleteEntry()
{
    // Needs a selected entry, as the result of GetSelectedEntry is used without a test.
    const std::string question = "Delete " + m_doc.GetSelectedEntry()->FormatDN(false, ", ") + " from the document ?";
    if (CMessageBox::ShowText(this, question, CMessageBox::okCancel) != CMessageBox::answerOk)
        return;
    m_doc.RemoveSelectedEntry(true);
}
