#pragma once

#include <QDialog>

#include <cstdint>
#include <string>

class QCheckBox;
class QLineEdit;

// Configure Server: the host, the port (0 lets the library choose its
// default) and whether the connection stays open between commands.
class CServerDlg : public QDialog {
    Q_OBJECT
public:
    explicit CServerDlg(QWidget* parent = nullptr);

    // Fills the controls from the members and runs the dialog; QDialog::Accepted
    // when OK left it with the members read back.
    int DoModal();

    std::string m_strServer;
    std::uint16_t m_nPort = 0;
    std::int16_t m_bKeepConnection = 0;

    QLineEdit* ServerBox() const { return m_pServer; }
    QLineEdit* PortBox() const { return m_pPort; }
    QCheckBox* KeepConnectionBox() const { return m_pKeep; }

public slots:
    void accept() override;

private:
    bool DoDataExchange(bool bSave);
    void OnInitDialog();

    QLineEdit* m_pServer;
    QLineEdit* m_pPort;
    QCheckBox* m_pKeep;
};
