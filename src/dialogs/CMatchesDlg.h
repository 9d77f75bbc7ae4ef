#pragma once

#include <QDialog>

#include <cstdint>
#include <string>
#include <vector>

class QLabel;
class QListWidget;

// Multiple matches: the caller's text about the search and one line per
// candidate, in the caller's order; the choice is by position.
class CMatchesDlg : public QDialog {
    Q_OBJECT
public:
    explicit CMatchesDlg(QWidget* parent = nullptr);

    // Shows the text and the candidates with the first one selected and runs
    // the dialog; QDialog::Accepted with m_nChosen set when OK or a double
    // click chose a line.
    int DoModal();

    std::int16_t m_nChosen = -1;
    std::string m_strText;
    std::vector<std::string> m_texts;

    QLabel* TextLabel() const { return m_pText; }
    QListWidget* MatchList() const { return m_pList; }

public slots:
    void accept() override;

private:
    void OnInitDialog();

    QLabel* m_pText;
    QListWidget* m_pList;
};
