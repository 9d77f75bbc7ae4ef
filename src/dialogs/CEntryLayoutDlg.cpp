/*
 * Adds blank rows and the moving of whole lists to the two-list layout dialog of CLayoutDlg. The
 * handlers change the right list through InsertLine and RemoveLine, which keep the base class's
 * index vectors in step, and finish with OnLayoutChanged. Two values stand for lines without a
 * name: kBlank, saved as the item "blank", and kClosing, which ends the right list and is left out
 * by GetLayout.
 */
#include "dialogs/CEntryLayoutDlg.h"

#include "kit/CDialogUnits.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace {

// The entry layout's item of an empty row.
const char* const kBlankItem = "blank";

}  // namespace

// The base constructor has already built and connected the lists and the shared buttons, so they
// are only placed here; the three further buttons are connected here too.
CEntryLayoutDlg::CEntryLayoutDlg(QWidget* parent)
    : CLayoutDlg(parent, kClosing)
    , m_pAddBlank(MakeButton(this, 104, QStringLiteral("Add &blank")))
    , m_pAddAll(MakeButton(this, 120, QStringLiteral("&Add All -->")))
    , m_pRemoveAll(MakeButton(this, 121, QStringLiteral("<-- &Remove All")))
{
    setWindowTitle(QStringLiteral("Entry View Layout"));
    CDialogUnits::Place(CDialogUnits::Label(QStringLiteral("A&ttributes"), m_pLeft), 7, 7, 100, 8);
    CDialogUnits::Place(m_pLeft, 7, 18, 100, 158);
    CDialogUnits::Place(m_pMoveRight, 114, 40, 64, 14);
    CDialogUnits::Place(m_pMoveLeft, 114, 60, 64, 14);
    CDialogUnits::Place(m_pAddBlank, 114, 90, 64, 14);
    CDialogUnits::Place(m_pAddAll, 114, 120, 64, 14);
    CDialogUnits::Place(m_pRemoveAll, 114, 140, 64, 14);
    CDialogUnits::Place(CDialogUnits::Label(QStringLiteral("&Selected attributes"), m_pRight), 185, 7, 100, 8);
    CDialogUnits::Place(m_pRight, 185, 18, 100, 158);
    CDialogUnits::Place(m_pOk, 294, 18, 50, 14);
    CDialogUnits::Place(m_pCancel, 294, 38, 50, 14);
    CDialogUnits::Place(m_pHelp, 294, 58, 50, 14);
    CDialogUnits::Layout(this, 351, 183);

    connect(m_pAddBlank, &QPushButton::clicked, this, &CEntryLayoutDlg::OnAddBlank);
    connect(m_pAddAll, &QPushButton::clicked, this, &CEntryLayoutDlg::OnAddAll);
    connect(m_pRemoveAll, &QPushButton::clicked, this, &CEntryLayoutDlg::OnRemoveAll);
}

bool CEntryLayoutDlg::SpecialValueOf(const std::string& item, std::int16_t& value) const
{
    // SetUp asks here before it looks among the names, so "blank" in a layout means an empty row
    // even if a name is spelled the same. The comparison is exact.
    if (item != kBlankItem)
        return false;
    value = kBlank;
    return true;
}

std::string CEntryLayoutDlg::SpecialItemOf(std::int16_t /*value*/) const
{
    // The value needs no test: GetLayout skips the closing line and writes names itself, so only
    // kBlank arrives here.
    return kBlankItem;
}

QString CEntryLayoutDlg::SpecialLineText(std::int16_t value) const
{
    return value == kBlank ? QStringLiteral("      (blank)") : QStringLiteral("      (end)");
}

QString CEntryLayoutDlg::HelpText() const
{
    return QStringLiteral("Select the attributes that you want to be displayed in the Entry View.\n\n"
                          "To add a new attribute:\n"
                          "Mark the attribute in the left list box and press the < --> > button.\n"
                          "Shortcut: doubleclick the item.\n\n"
                          "The attibute is inserted before the selected item in the right listbox so you may want to\n"
                          "select the position first by clicking in the left box.\n\n"
                          "To delete an attribute:\n"
                          "Click the item in the right list box and press the < <-- > button.\n"
                          "Shortcut: doubleclick on the item.\n\n"
                          "You can insert blank rows by clicking the <Add blank> button. The line is inserted before\n"
                          "the marked item.\n\n"
                          "You can remove all selected attributes with the <Remove All> button.\n"
                          "The <Add All> button will add all attributes to the end.");
}

void CEntryLayoutDlg::OnAddBlank()
{
    const int row = SelectedLine(m_pRight);
    // The blank goes before the selected line; without one there is no place for it.
    if (row < 0)
        return;
    InsertLine(row, kBlank);
    SelectLine(m_pRight, row + 1);
    OnLayoutChanged();
}

void CEntryLayoutDlg::OnAddAll()
{
    // The right list keeps its selected line.
    int row = ClosingLine();
    // Each insertion pushes the closing line down, and row++ keeps the left list's order. With the
    // closing line at 3, two names land at 3 and 4 and the closing line ends at 5.
    for (const std::int16_t index : m_available)
        InsertLine(row++, index);
    // Cleared only after the loop, which walks this vector; the left list must be emptied with it,
    // as their rows correspond.
    m_available.clear();
    m_pLeft->clear();
    OnLayoutChanged();
}

void CEntryLayoutDlg::OnRemoveAll()
{
    // Runs from the bottom up, so that a removal does not shift the lines still to be removed.
    for (int row = ClosingLine() - 1; row >= 0; --row)
        RemoveLine(row);
    // The closing line alone is left: new attributes go before it.
    SelectLine(m_pRight, 0);
    OnLayoutChanged();
}
