#pragma once

#include <QDialog>

#include <string>
#include <vector>

class QComboBox;
class QLabel;

// Create New Entry: the entry type of a new entry below the selected one.
class CNewEntryDlg : public QDialog {
    Q_OBJECT
public:
    explicit CNewEntryDlg(QWidget* parent = nullptr);

    // Shows the parent and the types with the first one selected and runs
    // the dialog; QDialog::Accepted when OK left it with m_nChosen set.
    int DoModal();

    std::string m_strParent;
    std::vector<std::string> m_typeNames;
    int m_nChosen = -1;

    QComboBox* TypeList() const { return m_pTypes; }
    QLabel* ParentLabel() const { return m_pParent; }

public slots:
    void accept() override;

private:
    QComboBox* m_pTypes;
    QLabel* m_pParent;
};
