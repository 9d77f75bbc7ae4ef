/*
 * Asks for the user and password of a bind, or for an anonymous one. The caller sets the members,
 * calls DoModal and reads them back: OnInitDialog copies them into the controls, and OK or
 * Anonymous copies the controls back. Cancel copies nothing.
 */
#include "dialogs/CBindAsDlg.h"

#include "kit/CDataExchange.h"
#include "kit/CDialogUnits.h"
#include "kit/CMessageBox.h"
#include "kit/DisplayText.h"
#include "session/CServerAddress.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <vector>

CBindAsDlg::CBindAsDlg(QWidget* parent)
    : QDialog(parent)
    , m_pUser(new QComboBox(this))
    , m_pPassword(new QLineEdit(this))
    , m_pSaveAsDefault(new QCheckBox(QStringLiteral("&Save as default"), this))
    , m_pAnonymous(new QPushButton(QStringLiteral("&Anonymous"), this))
    , m_pClearText(new QLabel(QStringLiteral("Without TLS the password is sent unencrypted."), this))
{
    setWindowTitle(QStringLiteral("Bind As"));
    m_pUser->setEditable(true);
    m_pUser->setInsertPolicy(QComboBox::NoInsert);
    m_pPassword->setEchoMode(QLineEdit::Password);
    CDialogUnits::Place(CDialogUnits::Label(QStringLiteral("&User"), m_pUser), 20, 15, 30, 8);
    CDialogUnits::Place(m_pUser, 65, 15, 215, 13);
    CDialogUnits::Place(CDialogUnits::Label(QStringLiteral("&Password"), m_pPassword), 20, 45, 35, 8);
    CDialogUnits::Place(m_pPassword, 65, 45, 135, 13);
    CDialogUnits::Place(m_pSaveAsDefault, 20, 75, 80, 10);
    CDialogUnits::Place(m_pClearText, 20, 90, 260, 8);

    CDialogUnits::Place(m_pAnonymous, 90, 105, 50, 14);
    CDialogUnits::PlaceOkCancel(this, 150, 210, 105);
    connect(m_pAnonymous, &QPushButton::clicked, this, &CBindAsDlg::OnAnonymous);
    CDialogUnits::Layout(this, 297, 148);
}

int CBindAsDlg::DoModal()
{
    OnInitDialog();
    const int result = exec();
    // The box is emptied however the dialog was left; after OK the password is in m_strPassword,
    // for the caller to use and clear.
    m_pPassword->clear();
    return result;
}

void CBindAsDlg::OnInitDialog()
{
    DoDataExchange(false);
    // Reset for each run, since accept skips its checks while this is set.
    m_bAnonymous = 0;
    for (const std::string& user : m_users)
        m_pUser->addItem(DisplayToQString(user));
    if (m_nPreselected >= 0 && m_nPreselected < m_pUser->count()) {
        m_pUser->setCurrentIndex(m_nPreselected);
        m_pPassword->setFocus();
    } else {
        // Qt selects the first item added to an empty combo box, which overwrites the text, so the
        // selection is taken off and m_strUser written again. An index out of range ends here too,
        // such as 2 with two users.
        m_pUser->setCurrentIndex(-1);
        m_pUser->setEditText(DisplayToQString(m_strUser));
        m_pUser->setFocus();
    }
    m_pClearText->setVisible(IsPasswordExposed());
}

bool CBindAsDlg::IsPasswordExposed() const
{
    std::vector<CServerAddress> servers;
    std::string problem;
    // A list the session will not connect to exposes nothing either, but
    // the warning errs on the safe side.
    if (!CServerAddress::ParseList(m_strServer, 0, m_nSecurity, servers, problem))
        return m_nSecurity == CConnectionSecurity::none;
    // A clear connection that stays on this machine exposes nothing.
    return std::any_of(servers.begin(), servers.end(), [](const CServerAddress& server) {
        // One such server in the list is enough: a loopback host and a remote one, both without
        // TLS, show the warning.
        return server.GetMode() == CConnectionSecurity::none && !CConnectionSecurity::IsLoopbackHost(server.GetHost());
    });
}

void CBindAsDlg::DoDataExchange(bool bSave)
{
    if (bSave)
        m_strUser = QStringToDisplay(m_pUser->currentText());
    else
        m_pUser->setEditText(DisplayToQString(m_strUser));
    CDataExchange::Text(m_pPassword, bSave, m_strPassword);
    CDataExchange::Check(m_pSaveAsDefault, bSave, m_bSaveAsDefault);
}

// Goes straight to QDialog::accept, past the checks below, so both boxes may be empty. What was
// typed is still copied to the members, so the caller has to look at m_bAnonymous first.
void CBindAsDlg::OnAnonymous()
{
    m_bAnonymous = 1;
    DoDataExchange(true);
    QDialog::accept();
}

// A missing user or password keeps the dialog open with the focus on the empty box. Only emptiness
// is tested: a single space passes.
void CBindAsDlg::accept()
{
    if (!m_bAnonymous) {
        if (m_pUser->currentText().isEmpty()) {
            CMessageBox::Show(this, QStringLiteral("No user."));
            m_pUser->setFocus();
            return;
        }
        if (m_pPassword->text().isEmpty()) {
            CMessageBox::Show(this, QStringLiteral("No password."));
            m_pPassword->setFocus();
            return;
        }
    }
    DoDataExchange(true);
    QDialog::accept();
}
