#pragma once

#include "dialogs/CLayoutDlg.h"

class QCheckBox;

// List View Layout: the columns of the list pane, the entry's name among
// them at most once, and whether values show their attribute names.
class CListLayoutDlg : public CLayoutDlg {
    Q_OBJECT
public:
    // The right list's values of the "Distinguished name" column and of the
    // closing line.
    static constexpr std::int16_t kDistinguishedName = -2;
    static constexpr std::int16_t kClosing = -1;

    explicit CListLayoutDlg(QWidget* parent = nullptr);

    QPushButton* AddDNButton() const { return m_pAddDN; }
    QCheckBox* ShowNamesBox() const { return m_pShowNames; }

    // "Show attribute names".
    std::int16_t m_bShowNames = 0;

public slots:
    void accept() override;

protected:
    bool SpecialValueOf(const std::string& item, std::int16_t& value) const override;
    std::string SpecialItemOf(std::int16_t value) const override;
    QString SpecialLineText(std::int16_t value) const override;
    QString HelpText() const override;
    // Add DN is offered while the layout has no DN column.
    void OnLayoutChanged() override;
    void OnInitDialog() override;

private:
    void OnAddDN();

    QPushButton* m_pAddDN;
    QCheckBox* m_pShowNames;
};
