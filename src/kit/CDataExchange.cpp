/*
 * Copies one value per call between a control and a variable, with bSave choosing the direction:
 * true reads the control, false fills it. A number that fails its check leaves value as it was.
 */
#include "kit/CDataExchange.h"

#include "kit/CMessageBox.h"
#include "kit/DisplayText.h"

#include <QCheckBox>
#include <QLineEdit>

void CDataExchange::Text(QLineEdit* edit, bool bSave, std::string& value)
{
    if (bSave)
        value = QStringToDisplay(edit->text());
    else
        edit->setText(DisplayToQString(value));
}

bool CDataExchange::UnsignedInt(QWidget* dialog, QLineEdit* edit, bool bSave, std::uint16_t& value)
{
    if (!bSave) {
        edit->setText(QString::number(value));
        return true;
    }
    const QString text = edit->text().trimmed();
    bool bDigits = !text.isEmpty();
    for (const QChar ch : text)
        bDigits = bDigits && ch >= u'0' && ch <= u'9';
    bool bOk = false;
    // toUInt leaves bOk false when the digits overflow, so 99999999999 fails there and 70000 fails
    // the 0xFFFF test; blank text or a sign never gets this far.
    const uint number = bDigits ? text.toUInt(&bOk) : 0;
    if (!bOk || number > 0xFFFF) {
        CMessageBox::Show(dialog, QStringLiteral("Please enter an integer."));
        edit->setFocus();
        edit->selectAll();
        return false;
    }
    value = static_cast<std::uint16_t>(number);
    return true;
}

void CDataExchange::Check(QCheckBox* box, bool bSave, std::int16_t& value)
{
    if (bSave)
        value = box->isChecked() ? 1 : 0;
    else
        box->setChecked(value != 0);
}
