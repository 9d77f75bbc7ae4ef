/*
 * Lays out the server settings dialog and moves its values between the public members and the
 * controls. The caller sets the members and calls DoModal, which fills the controls before the
 * modal loop starts. OK ends in accept, which runs the same exchange in the other direction and
 * closes the dialog only if that succeeds, so the members hold the input once DoModal returns
 * Accepted.
 */
#include "app/CServerDlg.h"

#include "app/CDataExchange.h"
#include "app/CDialogUnits.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

CServerDlg::CServerDlg(QWidget* parent)
    : QDialog(parent)
    , m_pServer(new QLineEdit(this))
    , m_pPort(new QLineEdit(this))
    , m_pKeep(new QCheckBox(QStringLiteral("Keep connection"), this))
    , m_pCharset(new QComboBox(this))
{
    setWindowTitle(QStringLiteral("Configure Server"));
    CDialogUnits::Place(new QLabel(QStringLiteral("Server"), this), 10, 25, 25, 7);
    CDialogUnits::Place(m_pServer, 45, 23, 135, 13);
    CDialogUnits::Place(new QLabel(QStringLiteral("Port"), this), 10, 50, 20, 10);
    CDialogUnits::Place(m_pPort, 45, 47, 25, 13);
    CDialogUnits::Place(new QLabel(QStringLiteral("(0 = use default ldap port)"), this), 80, 50, 100, 8);
    CDialogUnits::Place(m_pKeep, 10, 75, 115, 10);

    // The names of the settings file, in the order of the modes.
    for (const CCharset::Mode mode : {CCharset::utf8, CCharset::t61})
        m_pCharset->addItem(QString::fromLatin1(CCharset::NameOf(mode)), static_cast<int>(mode));
    auto* charsetLabel = new QLabel(QStringLiteral("Directory character set"), this);
    charsetLabel->setBuddy(m_pCharset);
    CDialogUnits::Place(charsetLabel, 10, 100, 85, 10);
    CDialogUnits::Place(m_pCharset, 100, 98, 60, 13);

    CDialogUnits::PlaceOkCancel(this, 80, 140, 140);
    CDialogUnits::Layout(this, 217, 163);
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
    // A port that is turned down ends the exchange here, and the false keeps accept from closing
    // the dialog.
    if (!CDataExchange::UnsignedInt(this, m_pPort, bSave, m_nPort))
        return false;
    CDataExchange::Check(m_pKeep, bSave, m_bKeepConnection);
    // Each row carries its mode number as item data, so the choice is matched by mode and not by
    // row position.
    if (bSave)
        m_nCharset = static_cast<CCharset::Mode>(m_pCharset->currentData().toInt());
    else
        m_pCharset->setCurrentIndex(m_pCharset->findData(static_cast<int>(m_nCharset)));
    return true;
}

void CServerDlg::accept()
{
    if (DoDataExchange(true))
        QDialog::accept();
}
