#include "app/CMainFrame.h"

#include "dialogs/CFilterSearchDlg.h"
#include "doc/CQuorDoc.h"
#include "kit/CMessageBox.h"
#include "model/CEntry.h"
#include "session/CLdapUrl.h"

#include <QClipboard>
#include <QGuiApplication>

#include <vector>

// ------------------------------------------------------------ Search with a filter

void CMainFrame::OfferSearchBases(CFilterSearchDlg& dlg) const
{
    // Names as the UFN box shows them written as DNs, which the search
    // takes as typed names.
    if (m_doc.m_nEntries > 0)
        dlg.m_strBase = m_doc.GetRowDN(m_doc.m_nSelected, true);
    for (const std::string& context : m_session.GetRootDSE().GetNamingContexts())
        if (!context.empty())
            dlg.m_bases.push_back(CCharset::DirectoryToDisplay(context));
    if (dlg.m_strBase.empty() && !dlg.m_bases.empty())
        dlg.m_strBase = dlg.m_bases.front();
}

void CMainFrame::OnSearch()
{
    if (m_strServer.empty()) {
        CMessageBox::Show(this, QString::fromLatin1(kNoServer));
        FocusUFNBox();
        return;
    }
    CFilterSearchDlg dlg(this);
    OfferSearchBases(dlg);
    dlg.m_nSizeLimit = m_nSizeLimit;
    dlg.m_nTimeLimit = m_nTimeLimit;
    if (dlg.DoModal() != QDialog::Accepted) {
        FocusUFNBox();
        return;
    }
    RunFilterSearch(dlg.m_nSizeLimit, dlg.m_nTimeLimit, [this, &dlg] {
        return m_session.SearchByFilter(dlg.m_strBase, dlg.m_nScope, dlg.m_strFilter, dlg.m_bAllAttributes != 0);
    });
}

void CMainFrame::RunFilterSearch(std::uint16_t sizeLimit, std::uint16_t timeLimit, const std::function<int()>& search)
{
    BeginDirectoryCommand(m_bBusy);
    m_doc.ClearMessages();
    int received = 0;
    if (OpenAndBind(sizeLimit, timeLimit)) {
        if (m_session.SetAttributeList(m_doc.m_attrNames))
            received = search();
        if (!m_bKeepConnection)
            m_session.Unbind();
    }
    EndDirectoryCommand(m_bBusy);
    ShowListed(received);
}

// ------------------------------------------------------------ LDAP URLs

bool CMainFrame::OpenUrl(const std::string& text)
{
    CLdapUrl url;
    std::string reason;
    if (!CLdapUrl::Parse(text, url, reason)) {
        CMessageBox::Show(this, QString::fromStdString(reason));
        FocusUFNBox();
        return false;
    }
    // A URL that names its server puts the window on a connection without a
    // name, anonymous (no password goes to another server); the settings
    // file keeps its own. Without one, the current connection serves it.
    m_session.Unbind();
    const std::string server = url.ServerText();
    m_security = url.SecurityFor(m_security);
    if (!server.empty()) {
        m_strServer = server;
        // The port of the URL's scheme, when it names none.
        m_nPort = 0;
        m_strConnection.clear();
        m_strBindUser.clear();
        m_strPassword.clear();
        m_bBoundAsUser = 0;
        UpdateTitle();
        ShowBindIdentity();
        UpdateConnectionMenu();
    }
    if (m_strServer.empty()) {
        CMessageBox::Show(this, QString::fromLatin1(kNoServer));
        FocusUFNBox();
        return false;
    }
    RunFilterSearch(m_nSizeLimit, m_nTimeLimit, [this, &url] { return m_session.SearchURL(url); });
    return true;
}

void CMainFrame::OnCopyURL()
{
    const CEntry* entry = m_doc.GetSelectedEntry();
    if (!entry)
        return;
    // The first server of the list is the one the window connects to; a
    // list that names none gives a URL without a host.
    std::string host;
    int port = 0;
    bool bLdaps = m_security.GetMode() == CConnectionSecurity::ldaps;
    std::vector<CServerAddress> servers;
    std::string problem;
    if (CServerAddress::ParseList(m_strServer, m_nPort, m_security.GetMode(), servers, problem)) {
        host = servers.front().GetHost();
        port = servers.front().GetPort();
        bLdaps = servers.front().GetMode() == CConnectionSecurity::ldaps;
    }
    const std::string url = CLdapUrl::Format(host, port, bLdaps, CCharset::DirectoryToUtf8(entry->m_dn.Format(1)));
    QGuiApplication::clipboard()->setText(QString::fromStdString(url));
}
