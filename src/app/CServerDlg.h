#pragma once

#include "platform/CCharset.h"

#include <QDialog>

#include <cstdint>
#include <string>

class QCheckBox;
class QComboBox;
class QLineEdit;

// Configure Server: the host, the port (0 lets the library choose its
// default), whether the connection stays open between commands and the
// character set the directory keeps its text in.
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
    CCharset::Mode m_nCharset = CCharset::utf8;

    QLineEdit* ServerBox() const { return m_pServer; }
    QLineEdit* PortBox() const { return m_pPort; }
    QCheckBox* KeepConnectionBox() const { return m_pKeep; }
    QComboBox* CharsetBox() const { return m_pCharset; }

public slots:
    void accept() override;

private:
    bool DoDataExchange(bool bSave);
    void OnInitDialog();

    QLineEdit* m_pServer;
    QLineEdit* m_pPort;
    QCheckBox* m_pKeep;
    QComboBox* m_pCharset;
};
