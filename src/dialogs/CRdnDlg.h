#pragma once

#include <QDialog>

#include <string>

class QLabel;
class QLineEdit;

// RDN: the naming value of a new entry. OK with an empty value names the
// missing value and keeps the dialog open.
class CRdnDlg : public QDialog {
    Q_OBJECT
public:
    explicit CRdnDlg(QWidget* parent = nullptr);

    int DoModal();

    std::string m_strValue;
    std::string m_strHeading;
    std::string m_strLabel;

    QLineEdit* ValueBox() const { return m_pValue; }

public slots:
    void accept() override;

private:
    QLabel* m_pHeading;
    QLabel* m_pLabel;
    QLineEdit* m_pValue;
};
