/*
 * Lets the user build an ordered layout by moving names between a left list of available ones and
 * a right list of selected ones. SetUp turns names and layout into two index vectors, DoModal
 * shows them, and GetLayout turns the right one back into text. Each list widget matches its
 * vector row by row, so a change must touch both. Derived classes supply the lines that are not
 * names, and a closing line ends the right list, so that a name can be inserted after all the
 * others.
 */
#include "dialogs/CLayoutDlg.h"

#include "kit/CMessageBox.h"
#include "kit/DisplayText.h"

#include <QListWidget>
#include <QPushButton>

#include <algorithm>

namespace {

QListWidget* MakeList(QWidget* parent, int id)
{
    auto* list = new QListWidget(parent);
    list->setObjectName(QStringLiteral("list%1").arg(id));
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    // Sorting would reorder the lines and break their match with the vectors.
    list->setSortingEnabled(false);
    return list;
}

}  // namespace

QPushButton* CLayoutDlg::MakeButton(QWidget* parent, int id, const QString& text)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QStringLiteral("button%1").arg(id));
    return button;
}

CLayoutDlg::CLayoutDlg(QWidget* parent, std::int16_t closing)
    : QDialog(parent)
    , m_pLeft(MakeList(this, 101))
    , m_pRight(MakeList(this, 102))
    , m_pMoveRight(MakeButton(this, 105, QStringLiteral("--&>")))
    , m_pMoveLeft(MakeButton(this, 106, QStringLiteral("&<--")))
    , m_pHelp(MakeButton(this, 107, QStringLiteral("&Help")))
    , m_pOk(MakeButton(this, 1, QStringLiteral("OK")))
    , m_pCancel(MakeButton(this, 2, QStringLiteral("Cancel")))
    , m_nClosing(closing)
{
    m_pOk->setDefault(true);
    connect(m_pOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_pCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_pMoveRight, &QPushButton::clicked, this, &CLayoutDlg::OnMoveRight);
    connect(m_pMoveLeft, &QPushButton::clicked, this, &CLayoutDlg::OnMoveLeft);
    connect(m_pHelp, &QPushButton::clicked, this, &CLayoutDlg::OnHelp);
    // The first click of a double click has already selected the line, so the handlers can go by
    // the selection.
    connect(m_pLeft, &QListWidget::itemDoubleClicked, this, &CLayoutDlg::OnMoveRight);
    connect(m_pRight, &QListWidget::itemDoubleClicked, this, &CLayoutDlg::OnMoveLeft);
}

void CLayoutDlg::SetUp(const std::vector<std::string>& names, const std::vector<std::string>& layout)
{
    // An index must fit in std::int16_t and differ from the special values. Names beyond kMaxNames
    // are dropped and count as unknown in the layout.
    m_allNames.assign(names.begin(), names.begin() + static_cast<std::ptrdiff_t>(std::min(names.size(), kMaxNames)));
    m_available.clear();
    m_selected.clear();
    // Walking the names in order leaves m_available sorted, which ReturnToAvailable relies on.
    // Names a, b, c with the layout b give 0 and 2.
    for (std::size_t k = 0; k < m_allNames.size(); ++k)
        if (std::find(layout.begin(), layout.end(), m_allNames[k]) == layout.end())
            m_available.push_back(static_cast<std::int16_t>(k));

    for (const std::string& item : layout) {
        std::int16_t value = 0;
        if (SpecialValueOf(item, value)) {
            m_selected.push_back(value);
            continue;
        }
        // An unknown item is reported and left out, so GetLayout will not return it.
        const auto found = std::find(m_allNames.begin(), m_allNames.end(), item);
        if (found != m_allNames.end())
            m_selected.push_back(static_cast<std::int16_t>(found - m_allNames.begin()));
        else
            CMessageBox::ShowText(parentWidget(), "Unknown attribute type: " + item);
    }
}

int CLayoutDlg::DoModal()
{
    OnInitDialog();
    return exec();
}

void CLayoutDlg::OnInitDialog()
{
    m_pLeft->clear();
    for (const std::int16_t index : m_available)
        m_pLeft->addItem(LineText(index));
    m_pRight->clear();
    // Added at each run, so SetUp, which empties m_selected, must be called before each DoModal.
    m_selected.push_back(m_nClosing);
    for (const std::int16_t value : m_selected)
        m_pRight->addItem(LineText(value));
    // This line exists even for an empty layout: it is then the closing line.
    SelectLine(m_pRight, 0);
    OnLayoutChanged();
}

std::vector<std::string> CLayoutDlg::GetLayout() const
{
    std::vector<std::string> layout;
    for (const std::int16_t value : m_selected) {
        if (value == m_nClosing)
            continue;
        layout.push_back(IsName(value) ? m_allNames[static_cast<std::size_t>(value)] : SpecialItemOf(value));
    }
    return layout;
}

bool CLayoutDlg::IsName(std::int16_t value) const
{
    return value >= 0 && static_cast<std::size_t>(value) < m_allNames.size();
}

QString CLayoutDlg::LineText(std::int16_t value) const
{
    return IsName(value) ? DisplayToQString(m_allNames[static_cast<std::size_t>(value)]) : SpecialLineText(value);
}

int CLayoutDlg::SelectedLine(const QListWidget* list)
{
    const QList<QListWidgetItem*> items = list->selectedItems();
    return items.isEmpty() ? -1 : list->row(items.first());
}

void CLayoutDlg::SelectLine(QListWidget* list, int row)
{
    if (row >= 0 && row < list->count()) {
        list->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
        return;
    }
    // Any other row, such as the one past the end after the last left line has moved, leaves
    // nothing selected.
    list->clearSelection();
    list->setCurrentRow(-1, QItemSelectionModel::Clear);
}

// Puts the value before the line now at row, in the widget and the vector alike.
void CLayoutDlg::InsertLine(int row, std::int16_t value)
{
    m_pRight->insertItem(row, LineText(value));
    m_selected.insert(m_selected.begin() + row, value);
}

// Gives the row where the name stands in the left list, or -1 for a special line, which simply
// disappears.
int CLayoutDlg::RemoveLine(int row)
{
    const std::int16_t value = m_selected[static_cast<std::size_t>(row)];
    // takeItem hands the item over to its caller, so it has to be deleted here.
    delete m_pRight->takeItem(row);
    m_selected.erase(m_selected.begin() + row);
    return IsName(value) ? ReturnToAvailable(value) : -1;
}

int CLayoutDlg::ReturnToAvailable(std::int16_t index)
{
    // Finds the place behind all smaller or equal indexes: with 0, 2, 5 available, 3 goes to row
    // 2. An equal index would stand just before that place.
    const auto place = std::upper_bound(m_available.begin(), m_available.end(), index);
    // Worked out before the insertion, which makes the iterator invalid.
    const int row = static_cast<int>(place - m_available.begin());
    // A name the layout held twice goes back once.
    if (row > 0 && m_available[static_cast<std::size_t>(row - 1)] == index)
        return row - 1;
    m_available.insert(place, index);
    m_pLeft->insertItem(row, LineText(index));
    return row;
}

void CLayoutDlg::OnMoveRight()
{
    const int left = SelectedLine(m_pLeft);
    if (left < 0)
        return;
    // Without a selection on the right, the name goes just before the closing line.
    int row = SelectedLine(m_pRight);
    if (row < 0)
        row = ClosingLine();
    const std::int16_t index = m_available[static_cast<std::size_t>(left)];
    InsertLine(row, index);
    delete m_pLeft->takeItem(left);
    m_available.erase(m_available.begin() + left);
    // The following name has moved up into this row, so repeated presses move one name after
    // another.
    SelectLine(m_pLeft, left);
    // The next move inserts after this one.
    SelectLine(m_pRight, row + 1);
    OnLayoutChanged();
}

void CLayoutDlg::OnMoveLeft()
{
    const int row = SelectedLine(m_pRight);
    // The closing line must stay, as it marks where names are appended.
    if (row < 0 || row == ClosingLine())
        return;
    const int left = RemoveLine(row);
    // The line below has moved up into this row; there is one in any case, at least the closing
    // line.
    SelectLine(m_pRight, row);
    if (left >= 0)
        SelectLine(m_pLeft, left);
    OnLayoutChanged();
}

void CLayoutDlg::OnHelp()
{
    CMessageBox::Show(this, HelpText());
}
