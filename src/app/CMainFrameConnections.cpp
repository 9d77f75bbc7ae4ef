#include "app/CMainFrame.h"

#include "app/CommandIds.h"
#include "dialogs/CConnectionsDlg.h"
#include "doc/CQuorDoc.h"
#include "kit/CMessageBox.h"
#include "kit/DisplayText.h"
#include "platform/CProfile.h"
#include "session/CConnectionList.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>

using namespace CommandIds;

QString CMainFrame::ConnectionLabel() const
{
    if (!m_strConnection.empty())
        return QString::fromStdString(m_strConnection);
    // A connection without a name (an LDAP URL's server) is named by its URL.
    const bool bLdaps = m_security.GetMode() == CConnectionSecurity::ldaps;
    return (bLdaps ? QStringLiteral("ldaps://") : QStringLiteral("ldap://")) + DisplayToQString(m_strServer);
}

void CMainFrame::WriteConnectionKey(const char* key, const std::string& value)
{
    if (m_strConnection.empty())
        return;
    // As every settings write of the window, a file that can't be written
    // leaves the setting in memory.
    std::string problem;
    CConnectionList(CProfile()).WriteKey(m_strConnection, key, value, problem);
}

void CMainFrame::WriteConnectionKey(const char* key, int value)
{
    WriteConnectionKey(key, std::to_string(value));
}

void CMainFrame::UpdateConnectionMenu()
{
    m_pConnectionMenu->clear();
    const CConnectionList list{CProfile()};
    const int current = m_strConnection.empty() ? -1 : list.Find(m_strConnection);
    auto* group = new QActionGroup(m_pConnectionMenu);
    for (std::size_t i = 0; i < list.GetNames().size(); ++i) {
        const std::string name = list.GetNames()[i];
        // The first nine have their number for an access key, as the recent files have.
        const QString number = i < 9 ? QStringLiteral("&%1").arg(i + 1) : QString::number(i + 1);
        QAction* action =
            m_pConnectionMenu->addAction(number + QLatin1Char(' ') + WithAmpersandsShown(QString::fromStdString(name)));
        action->setCheckable(true);
        action->setChecked(static_cast<int>(i) == current);
        group->addAction(action);
        connect(action, &QAction::triggered, this, [this, name] { SwitchConnection(name); });
    }
    m_pConnectionMenu->addSeparator();
    m_pConnectionMenu->addAction(GetAction(kConnections));
}

bool CMainFrame::SwitchConnection(const std::string& name)
{
    if (m_nRunning > 0 || m_bBusy || m_bEditing || m_bUpdating)
        return false;
    CConnectionList list{CProfile()};
    const int chosen = list.Find(name);
    // Already on it: the kept connection and the identity stay.
    if (chosen >= 0 && !m_strConnection.empty() && list.Find(m_strConnection) == chosen)
        return false;
    std::string problem;
    if (!list.Switch(name, problem)) {
        QString text = QString::fromStdString(problem);
        text[0] = text[0].toUpper();
        CMessageBox::Show(this, text + QLatin1Char('.'));
        UpdateConnectionMenu();
        return false;
    }
    TakeConnection(list.GetCurrent());
    return true;
}

void CMainFrame::TakeConnection(const std::string& name)
{
    // The kept connection is the last server's, and so are its bind and password.
    m_session.Unbind();
    m_strConnection = name;
    const CSessionSettings settings = CSessionSettings::Read(CProfile());
    if (settings.m_nCharset != CCharset::GetMode()) {
        const CCharset::Mode previous = CCharset::GetMode();
        CCharset::SetMode(settings.m_nCharset);
        m_doc.ConvertCharset(previous, settings.m_nCharset);
    }
    TakeSettings(settings);
    m_bBindAnswerStale = true;

    m_doc.ClearMessages();
    const std::string server = m_strServer.empty() ? std::string("no server") : m_strServer;
    m_session.AddMessage("Connection: " + CCharset::Utf8ToDisplay(name) + " (" + server + ")");
    UpdateTitle();
    ShowBindIdentity();
    UpdateConnectionMenu();
    UpdateCommandUI();
    // The UFN box starts where the new directory's searches start.
    ShowInitialUFN();
}

void CMainFrame::TakeServerSettings()
{
    const CSessionSettings settings = CSessionSettings::Read(CProfile());
    m_strServer = settings.m_strServer;
    m_nPort = settings.m_nPort;
    m_bKeepConnection = settings.m_bKeepConnection;
    m_security = settings.m_security;
    // The stored texts were converted with the set; the window's own follow.
    if (settings.m_nCharset != CCharset::GetMode())
        ConvertCharset(settings.m_nCharset);
    m_session.Unbind();
}

void CMainFrame::OnConnections()
{
    CConnectionsDlg dlg(this);
    dlg.m_strCurrent = m_strConnection;
    connect(&dlg, &CConnectionsDlg::currentRenamed, this, [this, &dlg] {
        m_strConnection = dlg.m_strCurrent;
        UpdateTitle();
        ShowBindIdentity();
    });
    connect(&dlg, &CConnectionsDlg::currentDeleted, this, [this, &dlg] { TakeConnection(dlg.m_strCurrent); });
    connect(&dlg, &CConnectionsDlg::currentEdited, this, &CMainFrame::TakeServerSettings);
    dlg.DoModal();
    UpdateConnectionMenu();
    FocusUFNBox();
}
