/*
 * Asks for one naming value and refuses to close on OK while it is empty. DoModal puts the
 * heading, label and value into the controls; accept reads the value back and either closes the
 * dialog or shows a message and waits for another try.
 */
#include "dialogs/CRdnDlg.h"

#include "kit/CDataExchange.h"
#include "kit/CDialogUnits.h"
#include "kit/CMessageBox.h"
#include "kit/DisplayText.h"

#include <QLabel>
#include <QLineEdit>

CRdnDlg::CRdnDlg(QWidget* parent)
    : QDialog(parent)
    , m_pHeading(new QLabel(QStringLiteral("Static"), this))
    , m_pLabel(new QLabel(QStringLiteral("Label 1"), this))
    , m_pValue(new QLineEdit(this))
{
    setWindowTitle(QStringLiteral("RDN"));
    m_pHeading->setObjectName(QStringLiteral("static132"));
    m_pLabel->setObjectName(QStringLiteral("static133"));
    m_pLabel->setBuddy(m_pValue);
    CDialogUnits::Place(m_pHeading, 10, 15, 275, 8);
    CDialogUnits::Place(m_pLabel, 10, 45, 65, 8);
    CDialogUnits::Place(m_pValue, 75, 40, 160, 13);
    CDialogUnits::PlaceOkCancel(this, 170, 235, 80);
    CDialogUnits::Layout(this, 301, 108);
}

int CRdnDlg::DoModal()
{
    m_pHeading->setText(DisplayToQString(m_strHeading));
    // The label's first letter is the value box's access key.
    m_pLabel->setText(QLatin1Char('&') + WithAmpersandsShown(DisplayToQString(m_strLabel)));
    CDataExchange::Text(m_pValue, false, m_strValue);
    m_pValue->setFocus();
    return exec();
}

void CRdnDlg::accept()
{
    // The value is read before it is checked, so after a refused OK m_strValue is already empty,
    // and a Cancel that follows does not bring the earlier value back.
    CDataExchange::Text(m_pValue, true, m_strValue);
    if (m_strValue.empty()) {
        CMessageBox::ShowText(this, m_strLabel + " value is missing.");
        m_pValue->setFocus();
        return;
    }
    QDialog::accept();
}
