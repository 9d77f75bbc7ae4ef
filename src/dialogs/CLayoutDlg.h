#pragma once

#include <QDialog>
#include <QString>

#include <cstdint>
#include <string>
#include <vector>

class QListWidget;
class QPushButton;

// What the two layout dialogs share: the left list (101) holds the known
// attributes that are not in the layout, the right list (102) the layout,
// ending in a closing line that always stays. Moves work on indices into
// the copy of the known names, never on the names, so that the left list
// keeps the order of the known names. The derived dialog names the lines
// that are no attribute (a blank line, the DN column) and the closing line.
class CLayoutDlg : public QDialog {
    Q_OBJECT
public:
    // Copies the known names; every name the layout does not hold becomes
    // available. Each layout item is a special line, a known name, or else
    // reported ("Unknown attribute type: ", one box per item) and left out.
    // Called before the dialog runs.
    void SetUp(const std::vector<std::string>& names, const std::vector<std::string>& layout);
    // Fills the two lists, selects the first layout line and runs the
    // dialog; QDialog::Accepted when OK closed it.
    int DoModal();
    // The layout the right list shows, without its closing line.
    std::vector<std::string> GetLayout() const;

    QListWidget* LeftList() const { return m_pLeft; }
    QListWidget* RightList() const { return m_pRight; }

    // The document's known attribute names.
    std::vector<std::string> m_allNames;
    // The left list's lines: indices into m_allNames, ascending.
    std::vector<std::int16_t> m_available;
    // The right list's lines: an index into m_allNames or a special value;
    // once the dialog is open, the closing value is the last.
    std::vector<std::int16_t> m_selected;

protected:
    // At most this many names are offered, so that no index reaches the
    // special values above it.
    static constexpr std::size_t kMaxNames = 32000;

    CLayoutDlg(QWidget* parent, std::int16_t closing);

    // The special value of a layout item (a blank line, the DN column);
    // false when the item is none.
    virtual bool SpecialValueOf(const std::string& item, std::int16_t& value) const = 0;
    // The layout item and the right list's text of a special value; the
    // closing value has only a text.
    virtual std::string SpecialItemOf(std::int16_t value) const = 0;
    virtual QString SpecialLineText(std::int16_t value) const = 0;
    virtual QString HelpText() const = 0;
    // The right list gained or lost a line.
    virtual void OnLayoutChanged() {}
    virtual void OnInitDialog();

    // A push button named after its id, as the tests find it.
    static QPushButton* MakeButton(QWidget* parent, int id, const QString& text);
    bool IsName(std::int16_t value) const;
    int ClosingLine() const { return static_cast<int>(m_selected.size()) - 1; }
    static int SelectedLine(const QListWidget* list);
    // Selects the line, or nothing when there is no such line.
    static void SelectLine(QListWidget* list, int row);
    // Puts the value's line into the right list before row.
    void InsertLine(int row, std::int16_t value);
    // Takes the right list's line away; a name goes back to the left list,
    // and the result is its line there (-1 for a special line).
    int RemoveLine(int row);

    QListWidget* m_pLeft;
    QListWidget* m_pRight;
    QPushButton* m_pMoveRight;
    QPushButton* m_pMoveLeft;
    QPushButton* m_pHelp;
    QPushButton* m_pOk;
    QPushButton* m_pCancel;

private:
    void OnMoveRight();
    void OnMoveLeft();
    void OnHelp();
    QString LineText(std::int16_t value) const;
    // The line of the left list where the name now is.
    int ReturnToAvailable(std::int16_t index);

    const std::int16_t m_nClosing;
};
