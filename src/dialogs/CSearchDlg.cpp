/*
 * Edits the search settings: an initial UFN from a list, two numeric limits and a matching option.
 * DoDataExchange moves the values both ways, to the controls when bSave is false and to the
 * members when it is true. DoModal fills the controls and then the list of choices; accept closes
 * the dialog when each value could be read back.
 */
#include "dialogs/CSearchDlg.h"

#include "kit/CDataExchange.h"
#include "kit/CDialogUnits.h"
#include "kit/DisplayText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

CSearchDlg::CSearchDlg(QWidget* parent)
    : QDialog(parent)
    , m_pInitUFN(new QComboBox(this))
    , m_pSizeLimit(new QLineEdit(this))
    , m_pTimeLimit(new QLineEdit(this))
    , m_pApprox(new QCheckBox(QStringLiteral("&Use approximate matching"), this))
{
    setWindowTitle(QStringLiteral("Configure search"));
    m_pInitUFN->setEditable(false);
    CDialogUnits::Place(CDialogUnits::Label(QStringLiteral("&Initial UFN:"), m_pInitUFN), 10, 10, 38, 8);
    CDialogUnits::Place(m_pInitUFN, 10, 25, 240, 13);
    CDialogUnits::Place(CDialogUnits::Label(QStringLiteral("&Size limit"), m_pSizeLimit), 10, 60, 30, 8);
    CDialogUnits::Place(m_pSizeLimit, 45, 55, 25, 13);
    CDialogUnits::Place(new QLabel(QStringLiteral("entries."), this), 75, 60, 45, 8);
    CDialogUnits::Place(CDialogUnits::Label(QStringLiteral("&Time limit"), m_pTimeLimit), 10, 85, 35, 8);
    CDialogUnits::Place(m_pTimeLimit, 45, 80, 25, 13);
    CDialogUnits::Place(new QLabel(QStringLiteral("seconds."), this), 75, 85, 30, 8);
    CDialogUnits::Place(m_pApprox, 10, 110, 105, 10);

    CDialogUnits::PlaceOkCancel(this, 140, 200, 145);
    CDialogUnits::Layout(this, 261, 168);
}

int CSearchDlg::DoModal()
{
    OnInitDialog();
    return exec();
}

void CSearchDlg::OnInitDialog()
{
    DoDataExchange(false);
    m_pInitUFN->clear();
    for (const std::string& choice : m_initUFNs)
        m_pInitUFN->addItem(DisplayToQString(choice));
    // The box opens at the first choice, whatever m_strInitUFN holds.
    if (m_pInitUFN->count() > 0)
        m_pInitUFN->setCurrentIndex(0);
}

bool CSearchDlg::DoDataExchange(bool bSave)
{
    // With no choices offered the index is -1 and m_strInitUFN keeps its value.
    if (bSave && m_pInitUFN->currentIndex() >= 0)
        m_strInitUFN = QStringToDisplay(m_pInitUFN->currentText());
    // A refused number ends the exchange, and accept then leaves the dialog open. Members read
    // before it already have their new values, those after it still the old ones.
    if (!CDataExchange::UnsignedInt(this, m_pSizeLimit, bSave, m_nSizeLimit))
        return false;
    if (!CDataExchange::UnsignedInt(this, m_pTimeLimit, bSave, m_nTimeLimit))
        return false;
    CDataExchange::Check(m_pApprox, bSave, m_bUseApprox);
    return true;
}

void CSearchDlg::accept()
{
    if (DoDataExchange(true))
        QDialog::accept();
}
