#pragma once

#include <QDialog>

class QRadioButton;

// Import LDIF: what the import does after a record that the server
// refuses, chosen before anything is sent.
class CImportDlg : public QDialog {
    Q_OBJECT
public:
    // fileName: the file to import, shown as the dialog's first line.
    explicit CImportDlg(const QString& fileName, QWidget* parent = nullptr);

    // Shows the choice and runs the dialog; QDialog::Accepted when OK left
    // it with m_bStopAtRefusal read back.
    int DoModal();

    bool m_bStopAtRefusal = false;

    QRadioButton* StopButton() const { return m_pStop; }
    QRadioButton* GoOnButton() const { return m_pGoOn; }

public slots:
    void accept() override;

private:
    QRadioButton* m_pStop;
    QRadioButton* m_pGoOn;
};
