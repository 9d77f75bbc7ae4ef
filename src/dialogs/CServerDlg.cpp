/*
 * Edits the settings of a server connection: the server list, port, security, CA file and
 * character set. DoDataExchange carries them both ways between controls and members and, on OK,
 * stops at the first value that is refused, which keeps the dialog open. While the dialog runs, a
 * change of security enables or disables the CA file controls and may swap one default port for
 * the other. For that, m_nShownSecurity remembers the previous choice and has to follow each
 * change of the box.
 */
#include "dialogs/CServerDlg.h"

#include "kit/CDataExchange.h"
#include "kit/CDialogUnits.h"
#include "kit/CFileDialogs.h"
#include "kit/CMessageBox.h"
#include "session/CServerAddress.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

#include <cctype>
#include <vector>

namespace {

constexpr uint kLdapPort = 389;
constexpr uint kLdapsPort = 636;

}  // namespace

CServerDlg::CServerDlg(QWidget* parent)
    : QDialog(parent)
    , m_pServer(new QLineEdit(this))
    , m_pPort(new QLineEdit(this))
    , m_pKeep(new QCheckBox(QStringLiteral("&Keep connection"), this))
    , m_pCharset(new QComboBox(this))
    , m_pSecurity(new QComboBox(this))
    , m_pCAFile(new QLineEdit(this))
    , m_pBrowse(new QPushButton(QStringLiteral("&Browse..."), this))
{
    setWindowTitle(QStringLiteral("Configure Server"));
    CDialogUnits::Place(CDialogUnits::Label(QStringLiteral("&Server"), m_pServer), 10, 25, 25, 7);
    CDialogUnits::Place(m_pServer, 45, 23, 135, 13);
    CDialogUnits::Place(CDialogUnits::Label(QStringLiteral("&Port"), m_pPort), 10, 50, 20, 10);
    CDialogUnits::Place(m_pPort, 45, 47, 25, 13);
    CDialogUnits::Place(new QLabel(QStringLiteral("(0 = use default ldap port)"), this), 80, 50, 100, 8);
    CDialogUnits::Place(m_pKeep, 10, 75, 115, 10);

    // The position of each word is used as a CConnectionSecurity::Mode, so the order must match
    // that enum. The signal is connected further down, so filling the box does not reach
    // OnSecurityChanged.
    m_pSecurity->addItems({QStringLiteral("None"), QStringLiteral("StartTLS"), QStringLiteral("LDAPS")});
    m_pCAFile->setPlaceholderText(QStringLiteral("System's trusted certificates"));
    CDialogUnits::Place(CDialogUnits::Label(QStringLiteral("S&ecurity"), m_pSecurity), 10, 97, 33, 8);
    CDialogUnits::Place(m_pSecurity, 45, 95, 70, 13);
    CDialogUnits::Place(CDialogUnits::Label(QStringLiteral("CA &file"), m_pCAFile), 10, 117, 33, 8);
    CDialogUnits::Place(m_pCAFile, 45, 115, 120, 13);
    CDialogUnits::Place(m_pBrowse, 170, 114, 40, 14);
    connect(m_pSecurity, &QComboBox::currentIndexChanged, this, &CServerDlg::OnSecurityChanged);
    connect(m_pBrowse, &QPushButton::clicked, this, &CServerDlg::OnBrowseCAFile);

    // The names of the settings file, in the order of the modes.
    for (const CCharset::Mode mode : {CCharset::utf8, CCharset::t61})
        m_pCharset->addItem(QString::fromLatin1(CCharset::NameOf(mode)), static_cast<int>(mode));
    CDialogUnits::Place(CDialogUnits::Label(QStringLiteral("&Directory character set"), m_pCharset), 10, 139, 85, 8);
    CDialogUnits::Place(m_pCharset, 100, 137, 65, 13);

    CDialogUnits::PlaceOkCancel(this, 80, 140, 162);
    CDialogUnits::Layout(this, 217, 185);
}

int CServerDlg::DoModal()
{
    OnInitDialog();
    return exec();
}

void CServerDlg::OnInitDialog()
{
    DoDataExchange(false);
    m_pServer->setFocus();
}

bool CServerDlg::DoDataExchange(bool bSave)
{
    CDataExchange::Text(m_pServer, bSave, m_strServer);
    // The check works on m_strServer, so the text has to be read first. When it fails, the members
    // below keep their values, but m_strServer already holds the new text.
    if (bSave && !CheckServerList())
        return false;
    if (!CDataExchange::UnsignedInt(this, m_pPort, bSave, m_nPort))
        return false;
    CDataExchange::Check(m_pKeep, bSave, m_bKeepConnection);
    ExchangeSecurity(bSave);
    if (bSave)
        m_nCharset = static_cast<CCharset::Mode>(m_pCharset->currentData().toInt());
    else
        m_pCharset->setCurrentIndex(m_pCharset->findData(static_cast<int>(m_nCharset)));
    return true;
}

bool CServerDlg::CheckServerList()
{
    // An empty box is kept: the next command asks for a server.
    if (m_strServer.find_first_not_of(" \t") == std::string::npos)
        return true;
    std::vector<CServerAddress> servers;
    std::string problem;
    // This call just tests the list: the parsed servers are dropped, and the port 0 and the mode
    // none are mere fillers for its arguments.
    if (CServerAddress::ParseList(m_strServer, 0, CConnectionSecurity::none, servers, problem))
        return true;
    // Needs a reason that is not empty whenever ParseList fails. The cast keeps bytes above 127
    // from reaching toupper as negative numbers, which it does not accept.
    problem.front() = static_cast<char>(std::toupper(static_cast<unsigned char>(problem.front())));
    CMessageBox::ShowText(this, problem + ".");
    m_pServer->setFocus();
    return false;
}

void CServerDlg::ExchangeSecurity(bool bSave)
{
    if (bSave) {
        // The index is -1 while an unknown security word is shown and no choice was made; the word
        // is then kept.
        const int index = m_pSecurity->currentIndex();
        if (index >= 0)
            m_security.m_strSecurity = CConnectionSecurity::Word(static_cast<CConnectionSecurity::Mode>(index));
        // A path stays in the system's encoding of file names, as the
        // recent files do, not in the program's text encoding.
        m_security.m_strCAFile = m_pCAFile->text().trimmed().toStdString();
        return;
    }
    const CConnectionSecurity::Mode mode = m_security.GetMode();
    const int index = mode == CConnectionSecurity::unknown ? -1 : static_cast<int>(mode);
    {
        // Showing the settings suggests no port.
        const QSignalBlocker blocker(m_pSecurity);
        m_pSecurity->setCurrentIndex(index);
    }
    // The blocked signal would have updated this and the CA file controls, so both are done by
    // hand here. A stale value would make the next change look like a switch to or from LDAPS when
    // it is not.
    m_nShownSecurity = index;
    m_pCAFile->setText(QString::fromStdString(m_security.m_strCAFile));
    EnableCAFile();
}

void CServerDlg::EnableCAFile()
{
    const bool bTls = m_pSecurity->currentIndex() != CConnectionSecurity::none;
    m_pCAFile->setEnabled(bTls);
    m_pBrowse->setEnabled(bTls);
}

// Changes the port just when the choice enters or leaves LDAPS and the port is a default one. From
// None to LDAPS, 0 or 389 becomes 636; from LDAPS to StartTLS, 636 becomes 389. A port such as
// 10389 stays, and so does any port between None and StartTLS.
void CServerDlg::OnSecurityChanged(int index)
{
    const bool bLdaps = index == CConnectionSecurity::ldaps;
    const bool bWasLdaps = m_nShownSecurity == CConnectionSecurity::ldaps;
    // Updated before the early return below, so that the next change compares with this choice
    // even when the port is left alone.
    m_nShownSecurity = index;
    EnableCAFile();

    bool bNumber = false;
    const uint port = m_pPort->text().trimmed().toUInt(&bNumber);
    // An empty box or text that is no number gets no suggestion.
    if (!bNumber || bLdaps == bWasLdaps)
        return;
    if (bLdaps && (port == 0 || port == kLdapPort))
        m_pPort->setText(QString::number(kLdapsPort));
    else if (!bLdaps && port == kLdapsPort)
        m_pPort->setText(QString::number(kLdapPort));
}

void CServerDlg::OnBrowseCAFile()
{
    const QString path = CFileDialogs::OpenFile(this, QStringLiteral("Certificates (*.pem *.crt *.cer)"));
    // An empty path leaves the box as it was.
    if (!path.isEmpty())
        m_pCAFile->setText(path);
}

void CServerDlg::accept()
{
    if (DoDataExchange(true))
        QDialog::accept();
}
