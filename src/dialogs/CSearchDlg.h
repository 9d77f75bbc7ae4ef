#pragma once

#include <QDialog>

#include <cstdint>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;

// Configure search: the initial UFN (one of the offered choices), the size
// and time limits, and approximate matching.
class CSearchDlg : public QDialog {
    Q_OBJECT
public:
    explicit CSearchDlg(QWidget* parent = nullptr);

    // Fills the controls, offers the choices with the first one selected and
    // runs the dialog; QDialog::Accepted when OK left it with the members read back.
    int DoModal();

    std::int16_t m_bUseApprox = 0;
    std::string m_strInitUFN;
    std::uint16_t m_nSizeLimit = 0;
    std::uint16_t m_nTimeLimit = 0;
    std::vector<std::string> m_initUFNs;

    QComboBox* InitUFNList() const { return m_pInitUFN; }
    QLineEdit* SizeLimitBox() const { return m_pSizeLimit; }
    QLineEdit* TimeLimitBox() const { return m_pTimeLimit; }
    QCheckBox* ApproxBox() const { return m_pApprox; }

public slots:
    void accept() override;

private:
    bool DoDataExchange(bool bSave);
    void OnInitDialog();

    QComboBox* m_pInitUFN;
    QLineEdit* m_pSizeLimit;
    QLineEdit* m_pTimeLimit;
    QCheckBox* m_pApprox;
};
