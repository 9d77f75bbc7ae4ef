#pragma once

#include "dialogs/CLayoutDlg.h"

// Entry View Layout: which attributes the entry pane shows, in which order
// and with which blank lines.
class CEntryLayoutDlg : public CLayoutDlg {
    Q_OBJECT
public:
    // The right list's values of a blank line and of the closing line.
    static constexpr std::int16_t kBlank = 32001;
    static constexpr std::int16_t kClosing = 32002;

    explicit CEntryLayoutDlg(QWidget* parent = nullptr);

protected:
    bool SpecialValueOf(const std::string& item, std::int16_t& value) const override;
    std::string SpecialItemOf(std::int16_t value) const override;
    QString SpecialLineText(std::int16_t value) const override;
    QString HelpText() const override;

private:
    void OnAddBlank();
    void OnAddAll();
    void OnRemoveAll();

    QPushButton* m_pAddBlank;
    QPushButton* m_pAddAll;
    QPushButton* m_pRemoveAll;
};
