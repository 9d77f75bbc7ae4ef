#pragma once

#include "platform/CCharset.h"
#include "session/CConnectionSecurity.h"

#include <QDialog>

#include <cstdint>
#include <string>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

// Configure Server: the servers (one or more, tried in order; see
// CServerAddress), the port of those that name none (0 for the protocol's), whether the connection stays open between commands, its
// security (none, StartTLS or LDAPS, with the CA certificate file that the
// server's certificate is checked against) and the character set the
// directory keeps its text in.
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
    // An unknown security word shows no choice and is kept unless one is made.
    CConnectionSecurity m_security;

    QLineEdit* ServerBox() const { return m_pServer; }
    QLineEdit* PortBox() const { return m_pPort; }
    QCheckBox* KeepConnectionBox() const { return m_pKeep; }
    QComboBox* CharsetBox() const { return m_pCharset; }
    // The choices in the order of CConnectionSecurity::Mode.
    QComboBox* SecurityBox() const { return m_pSecurity; }
    QLineEdit* CAFileBox() const { return m_pCAFile; }
    QPushButton* BrowseButton() const { return m_pBrowse; }

public slots:
    void accept() override;

private:
    bool DoDataExchange(bool bSave);
    // The server box holds a list of servers, or nothing; else the reason is
    // shown and the box has the focus.
    bool CheckServerList();
    void OnInitDialog();
    void ExchangeSecurity(bool bSave);
    // Suggests the port that goes with the new choice.
    void OnSecurityChanged(int index);
    // The CA file matters only where there is TLS.
    void EnableCAFile();
    void OnBrowseCAFile();

    QLineEdit* m_pServer;
    QLineEdit* m_pPort;
    QCheckBox* m_pKeep;
    QComboBox* m_pCharset;
    QComboBox* m_pSecurity;
    QLineEdit* m_pCAFile;
    QPushButton* m_pBrowse;
    // The choice shown before the last change.
    int m_nShownSecurity = -1;
};
