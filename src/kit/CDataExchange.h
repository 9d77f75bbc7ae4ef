#pragma once

#include <cstdint>
#include <string>

class QCheckBox;
class QLineEdit;
class QWidget;

// The dialogs' exchange between controls and members. Strings are the
// program's display texts; numeric fields hold decimal unsigned 16-bit
// integers. Save-direction calls return false when the control's text does
// not pass the check: the field then has the focus, "Please enter an
// integer." has been shown and the dialog stays open.
class CDataExchange {
public:
    static void Text(QLineEdit* edit, bool bSave, std::string& value);
    static bool UnsignedInt(QWidget* dialog, QLineEdit* edit, bool bSave, std::uint16_t& value);
    static void Check(QCheckBox* box, bool bSave, std::int16_t& value);
};
