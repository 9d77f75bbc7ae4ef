#pragma once

#include "dialogs/CRecentFilters.h"

#include <QDialog>

#include <ldap.h>

#include <cstdint>
#include <string>
#include <vector>

class QAbstractButton;
class QButtonGroup;
class QComboBox;
class QLineEdit;

// Search: the entries that an LDAP filter matches below a base. The base is
// a name as the user writes it (the list offers the caller's choices, the
// server's naming contexts), the scope base, one level or subtree, the
// filter one the user writes (the list offers the recent ones), the
// attributes those of the attribute list or all user attributes, and the
// size and time limits of this search. OK checks the filter and refuses
// one that is empty or malformed, saying where, with the dialog left open.
class CFilterSearchDlg : public QDialog {
    Q_OBJECT
public:
    explicit CFilterSearchDlg(QWidget* parent = nullptr);

    // Fills the controls, reads the recent filters from the settings file
    // and runs the dialog; QDialog::Accepted when OK left it with the
    // members read back and the filter written as the newest recent one.
    int DoModal();

    // The base shown, and the base as typed (display text).
    std::string m_strBase;
    // The further choices of the base list, after m_strBase.
    std::vector<std::string> m_bases;
    // LDAP_SCOPE_BASE, LDAP_SCOPE_ONELEVEL or LDAP_SCOPE_SUBTREE.
    int m_nScope = LDAP_SCOPE_SUBTREE;
    // The filter shown (empty: the newest recent one), and after OK the
    // filter to send (display text), as the check gives it.
    std::string m_strFilter;
    std::int16_t m_bAllAttributes = 0;
    std::uint16_t m_nSizeLimit = 0;
    std::uint16_t m_nTimeLimit = 0;

    QComboBox* BaseBox() const { return m_pBase; }
    // The radio button of a scope (the LDAP_SCOPE_ values).
    QAbstractButton* ScopeButton(int scope) const;
    QComboBox* FilterBox() const { return m_pFilter; }
    QAbstractButton* AttributeListButton() const;
    QAbstractButton* AllAttributesButton() const;
    QLineEdit* SizeLimitBox() const { return m_pSizeLimit; }
    QLineEdit* TimeLimitBox() const { return m_pTimeLimit; }

public slots:
    void accept() override;

private:
    void OnInitDialog();
    bool DoDataExchange(bool bSave);
    // The filter box holds a filter; else the reason has been shown and the
    // box has the focus, the cursor where the filter goes wrong.
    bool CheckFilter();

    QComboBox* m_pBase;
    QButtonGroup* m_pScopes;
    QComboBox* m_pFilter;
    QButtonGroup* m_pAttributes;
    QLineEdit* m_pSizeLimit;
    QLineEdit* m_pTimeLimit;
    CRecentFilters m_recentFilters;
};
