#include "panes/CListView.h"

#include "doc/CDocHost.h"
#include "doc/CQuorDoc.h"
#include "kit/DisplayText.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>

#include <algorithm>
#include <cstdint>

namespace {

// The toolkit draws text at positions below 2^25 pixels (its fixed-point
// coordinates); rows go no farther right than half of that.
constexpr std::int64_t kMaxPixels = std::int64_t{1} << 24;

// A width in characters as pixels: deep levels times a wide indentation
// times a wide font do not fit an int.
int CharsToPixels(int chars, int charWidth)
{
    return static_cast<int>(
        std::clamp<std::int64_t>(static_cast<std::int64_t>(chars) * charWidth, -kMaxPixels, kMaxPixels));
}

}  // namespace

CListView::CListView(CQuorDoc* pDoc, QWidget* parent)
    : CRowView(parent)
    , m_pDoc(pDoc)
{
    m_emptyText = QStringLiteral("List view. No entries in the list.");
    m_pDoc->AddObserver(this);
    OnInitialUpdate();
}

CListView::~CListView()
{
    m_pDoc->RemoveObserver(this);
}

void CListView::OnUpdate(int lHint, CHint* pHint)
{
    if (pHint == nullptr) {
        viewport()->update();
        return;
    }
    const auto row = static_cast<std::int16_t>(lHint);
    if (row < 0)
        return;
    RefreshRow(row, pHint->m_bRowsChanged != 0);
}

void CListView::RefreshRow(int row, bool toEnd)
{
    CRowView::RefreshRow(row, toEnd);
    // An emptied list shows its empty text, wherever the old rows were.
    if (GetRowCount() == 0)
        viewport()->update();
}

void CListView::MeasureRows(const QFontMetrics& metrics, int& rowWidth, int& rowHeight, int& charWidth)
{
    charWidth = metrics.averageCharWidth();
    rowHeight = metrics.height();
    rowWidth = CharsToPixels(m_pDoc->GetRowWidth(), charWidth);
}

int CListView::GetSelectedRow() const
{
    return m_pDoc->m_nEntries > 0 ? m_pDoc->m_nSelected : -1;
}

int CListView::GetRowCount() const
{
    return m_pDoc->m_nEntries;
}

int CListView::GetWidestRowChars() const
{
    // The list width with its indentation, so that a change of sort mode
    // that indents or stops indenting also renews the scroll width.
    return m_pDoc->GetRowWidth();
}

void CListView::DrawRow(QPainter& painter, int row, int y, bool /*selected*/)
{
    const int x = CharsToPixels(m_pDoc->GetRowIndent(row), painter.fontMetrics().averageCharWidth());
    TextOut(painter, x, y, DisplayToQString(m_pDoc->GetRowText(row)));
}

void CListView::SelectAdjacentRow(bool next)
{
    if (m_pDoc->IsEditing())
        return;
    m_pDoc->MoveSelection(next);
    if (m_pDoc->m_nEntries > 0)
        ShowEntryInFindBox(GetSelectedRow());
}

void CListView::SelectRow(int row)
{
    if (m_pDoc->IsEditing())
        return;
    // End on an empty list asks for row -1: there is nothing to select.
    if (row >= 0 && row < m_pDoc->m_nEntries) {
        m_pDoc->SelectRow(row);
        ShowEntryInFindBox(row);
    }
    setFocus(Qt::MouseFocusReason);
}

void CListView::ShowEntryInFindBox(int row)
{
    if (CDocHost* host = m_pDoc->GetHost())
        host->SetUFNText(m_pDoc->GetRowDN(row));
}

void CListView::OnChar(const std::string& typed)
{
    if (m_pDoc->IsEditing())
        return;
    if (m_pDoc->FindByFirstChar(typed))
        ShowEntryInFindBox(m_pDoc->m_nSelected);
}

void CListView::keyPressEvent(QKeyEvent* event)
{
    if (OnKeyDown(event))
        return;
    const QString text = event->text();
    if (text.size() == 1 && text.at(0).isPrint()) {
        const std::string typed = QStringToDisplay(text);
        if (!typed.empty()) {
            OnChar(typed);
            return;
        }
    }
    CRowView::keyPressEvent(event);
}

void CListView::mousePressEvent(QMouseEvent* event)
{
    if (!m_pDoc->IsEditing())
        setFocus(Qt::MouseFocusReason);
    CRowView::mousePressEvent(event);
}
