#pragma once

#include "session/CConnectionSecurity.h"

#include <QDialog>

#include <cstdint>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// Bind As: the user (typed or chosen from the offered names) and the
// password of a named bind, or Anonymous. The password only passes through
// the members; it is never stored. A line says so when the password would
// travel unencrypted to another machine.
class CBindAsDlg : public QDialog {
    Q_OBJECT
public:
    explicit CBindAsDlg(QWidget* parent = nullptr);

    // Fills the controls, offers the choices, selects the preselected one and
    // runs the dialog; QDialog::Accepted when OK or Anonymous left it.
    int DoModal();

    std::string m_strUser;
    std::string m_strPassword;
    std::int16_t m_bSaveAsDefault = 0;
    std::int16_t m_bAnonymous = 0;
    std::int16_t m_nPreselected = -1;
    std::vector<std::string> m_users;
    // Where a named bind goes, and how the connection is secured there.
    std::string m_strServer;
    CConnectionSecurity::Mode m_nSecurity = CConnectionSecurity::none;

    QComboBox* UserBox() const { return m_pUser; }
    QLineEdit* PasswordBox() const { return m_pPassword; }
    QCheckBox* SaveAsDefaultBox() const { return m_pSaveAsDefault; }
    QPushButton* AnonymousButton() const { return m_pAnonymous; }
    QLabel* ClearTextWarning() const { return m_pClearText; }

public slots:
    void accept() override;

private:
    void DoDataExchange(bool bSave);
    void OnInitDialog();
    void OnAnonymous();
    // A server of the list is reached without TLS on another machine.
    bool IsPasswordExposed() const;

    QComboBox* m_pUser;
    QLineEdit* m_pPassword;
    QCheckBox* m_pSaveAsDefault;
    QPushButton* m_pAnonymous;
    QLabel* m_pClearText;
};
