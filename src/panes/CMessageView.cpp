/*
 * Observes the document's message log and turns its notifications into repaints. They arrive in
 * OnUpdate, which either redraws everything through FullRefresh or repaints the newest line
 * through RefreshLastRow, at once or after a short timer. Row data is read straight from the
 * document; what is kept here are snapshots for detecting changes. The document must outlive the
 * pane, because the destructor still calls it.
 */
#include "panes/CMessageView.h"

#include "doc/CQuorDoc.h"
#include "kit/DisplayText.h"

#include <QFontMetrics>
#include <QPainter>
#include <QScrollBar>

namespace {

// The running line of a wait changes at every poll: it is repainted at most
// this often (milliseconds).
constexpr int kProgressRepaintMs = 50;

}  // namespace

CMessageView::CMessageView(CQuorDoc* pDoc, QWidget* parent)
    : CRowView(parent)
    , m_pDoc(pDoc)
{
    m_progressTimer.setSingleShot(true);
    connect(&m_progressTimer, &QTimer::timeout, this, &CMessageView::RefreshLastRow);
    m_pDoc->AddObserver(this);
    // The base constructor cannot do this: the row methods are pure virtual there and reach this
    // class's versions only from here on.
    OnInitialUpdate();
}

CMessageView::~CMessageView()
{
    m_pDoc->RemoveObserver(this);
}

void CMessageView::OnUpdate(int lHint, CHint* pHint)
{
    if (pHint == nullptr) {
        FullRefresh();
        return;
    }
    // Only the low 16 bits count, read as signed: 0xFFFF gives -1 and passes, while 1 is ignored.
    if (static_cast<std::int16_t>(lHint) != -1)
        return;
    if (GetRowCount() == 0) {
        FullRefresh();
        return;
    }
    // Only the text of the shown last line changed: nothing moves, the
    // pixels of that line can wait for the next bounded repaint.
    const bool bOnlyLastText = GetRowCount() == m_lastRowCount && GetWidestRowChars() == m_lastWidestRow &&
                               GetSelectedRow() == m_lastSelectedRow && IsRowInView(GetRowCount() - 1);
    if (bOnlyLastText && m_sinceRepaint.isValid() && m_sinceRepaint.elapsed() < kProgressRepaintMs) {
        // After 20 ms the timer gets the remaining 30. A pending timer is left running, since it
        // draws whatever the text is when it fires.
        if (!m_progressTimer.isActive())
            m_progressTimer.start(static_cast<int>(kProgressRepaintMs - m_sinceRepaint.elapsed()));
        return;
    }
    RefreshLastRow();
}

void CMessageView::RefreshLastRow()
{
    m_progressTimer.stop();
    if (GetRowCount() == 0)
        return;
    RefreshRow(GetRowCount() - 1, false);
    m_sinceRepaint.start();
}

void CMessageView::FullRefresh()
{
    m_progressTimer.stop();
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
    ResetScrollSizes();
    // The sizes now belong to this log: a later change is measured from it.
    m_lastRowCount = GetRowCount();
    m_lastWidestRow = GetWidestRowChars();
    viewport()->update();
}

void CMessageView::MeasureRows(const QFontMetrics& metrics, int& rowWidth, int& rowHeight, int& charWidth)
{
    charWidth = metrics.averageCharWidth();
    rowHeight = metrics.height();
    rowWidth = m_pDoc->m_nMessageWidth * charWidth;
}

int CMessageView::GetSelectedRow() const
{
    return m_pDoc->m_nSelectedMessage;
}

int CMessageView::GetRowCount() const
{
    return static_cast<int>(m_pDoc->m_messages.size());
}

int CMessageView::GetWidestRowChars() const
{
    return m_pDoc->m_nMessageWidth;
}

void CMessageView::DrawRow(QPainter& painter, int row, int y, bool /*selected*/)
{
    TextOut(painter, 0, y, DisplayToQString(m_pDoc->m_messages[row]));
}

void CMessageView::SelectAdjacentRow(bool next)
{
    const int selected = m_pDoc->m_nSelectedMessage;
    if (next && selected < LastSelectableRow())
        m_pDoc->SelectMessage(selected + 1);
    else if (!next && selected > 0)
        m_pDoc->SelectMessage(selected - 1);
    // Runs even when the selection could not move, which scrolls the selected row back into view.
    RefreshRow(m_pDoc->m_nSelectedMessage, false);
}

void CMessageView::SelectRow(int row)
{
    // An empty log makes LastSelectableRow() -1, so the 0 of Home and the -1 of End are both
    // refused here.
    if (row >= 0 && row <= LastSelectableRow())
        m_pDoc->SelectMessage(row);
    RefreshRow(m_pDoc->m_nSelectedMessage, false);
}

void CMessageView::mousePressEvent(QMouseEvent* event)
{
    setFocus(Qt::MouseFocusReason);
    CRowView::mousePressEvent(event);
}
