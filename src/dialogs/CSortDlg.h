#pragma once

#include <QDialog>

#include <cstdint>
#include <string>
#include <vector>

class QAbstractButton;
class QButtonGroup;
class QComboBox;

// Sort entries: the list's order (one of four modes) and the attributes of
// the two modes that sort on one. An attribute may be picked from the known
// names or typed.
class CSortDlg : public QDialog {
    Q_OBJECT
public:
    explicit CSortDlg(QWidget* parent = nullptr);

    // Shows the mode and the two attributes, offers every name in both
    // combo boxes and runs the dialog; QDialog::Accepted when OK left it
    // with the members read back.
    int DoModal();

    // The attribute of "By organisation and attribute" (combo box 116).
    std::string m_strSortAttr1;
    // The attribute of "All entries on attribute" (combo box 117).
    std::string m_strSortAttr2;
    // The set radio button: 0 to 3 in the order of the modes, -1 for none.
    std::int16_t m_nSortMode = -1;
    // The document's known attribute names.
    std::vector<std::string> m_names;

    // The radio button of a mode (0 to 3).
    QAbstractButton* ModeButton(int mode) const;
    QComboBox* FirstAttrBox() const { return m_pAttr1; }
    QComboBox* SecondAttrBox() const { return m_pAttr2; }

public slots:
    void accept() override;

private:
    void OnInitDialog();
    void DoDataExchange(bool bSave);

    QButtonGroup* m_pModes;
    QComboBox* m_pAttr1;
    QComboBox* m_pAttr2;
};
