/*
 * Lays out, paints, scrolls and prints equal-height rows whose content comes from a derived class.
 * Painting runs from paintEvent through OnDraw to DrawRow. Keys and clicks become SelectRow or
 * SelectAdjacentRow calls, which a derived class such as CMessageView answers with RefreshRow to
 * scroll and repaint. Screen and printer share one set of row metrics, so painting, clicks and
 * printing measure again with their own font first. The m_last fields hold the state RefreshRow
 * compares with to find what has changed.
 */
#include "panes/CRowView.h"

#include "doc/CQuorDoc.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPrinter>
#include <QScrollBar>

#include <algorithm>
#include <limits>

namespace {

// One row more than the entry set holds: that row says "Too many rows.".
constexpr int kRowLimit = CQuorDoc::kMaxEntries + 1;
// Rows this high still keep every pixel position below the limit in an int.
constexpr int kMaxRowHeight = std::numeric_limits<int>::max() / (kRowLimit + 2);

}  // namespace

CRowView::CRowView(QWidget* parent)
    : CScrollView(parent)
{
    // Focus is given by the panes' own click handling, not by the toolkit.
    setFocusPolicy(Qt::TabFocus);
    // The derived class measures its rows; until then rows have the font's height.
    m_rowHeight = std::max(1, fontMetrics().height());
}

void CRowView::OnInitialUpdate()
{
    m_lastRowCount = GetRowCount();
    m_lastSelectedRow = GetSelectedRow();
    OnUpdate(0, nullptr);
}

void CRowView::ComputeRowMetrics(const QFontMetrics& metrics)
{
    MeasureRows(metrics, m_rowWidth, m_rowHeight, m_charWidth);
    // The height is a divisor, so it must be at least 1; the upper bound keeps RowTop's product
    // within an int.
    m_rowHeight = std::clamp(m_rowHeight, 1, kMaxRowHeight);
}

void CRowView::ResetScrollSizes()
{
    ComputeRowMetrics(fontMetrics());
    const int shown = std::min(GetRowCount(), RowLimit());
    const int clientHeight = viewport()->height();
    const QSize total(m_rowWidth, RowTop(shown));
    // A page step is one row less than fits, so a row stays in view as context: 100 pixels of
    // 18-pixel rows hold 5 and step 4, or 72 pixels. A tiny pane still steps one row.
    const QSize page(m_rowWidth / 5, std::max(m_rowHeight, (clientHeight / m_rowHeight - 1) * m_rowHeight));
    const QSize line(m_rowWidth / 20, m_rowHeight);
    SetScrollSizes(total, page, line);
}

QRect CRowView::ClientLogical() const
{
    return QRect(ScrollPosition(), viewport()->size());
}

QRect CRowView::RowRect(int row) const
{
    return RowSpanRect(row, row);
}

QRect CRowView::RowSpanRect(int first, int last) const
{
    const int top = RowTop(first) - verticalScrollBar()->value();
    const int bottom = RowTop(last + 1) - verticalScrollBar()->value();
    return QRect(0, top, viewport()->width(), std::max(0, bottom - top));
}

int CRowView::RowTop(int row) const
{
    // Nothing below the limit's row is drawn; a longer log must not overflow.
    return std::min(row, RowLimit()) * m_rowHeight;
}

bool CRowView::IsRowInView(int row) const
{
    int first = 0;
    int last = 0;
    RowsInRect(ClientLogical(), first, last, false);
    return row >= first && row <= last;
}

// The slack narrows the range at both edges. For 18-pixel rows and a rectangle from 0 to 100,
// including partial rows gives 0 to 5, excluding them 0 to 4. Without rows last is -1, below
// first, so the callers' loops and range tests find nothing.
void CRowView::RowsInRect(const QRect& rect, int& first, int& last, bool includePartial) const
{
    const int slack = includePartial ? 0 : m_rowHeight - 1;
    const int bottom = rect.y() + rect.height();
    first = (rect.y() + slack) / m_rowHeight;
    last = std::min((bottom - slack) / m_rowHeight, GetRowCount() - 1);
}

int CRowView::LastSelectableRow() const
{
    // With a RowLimit() of 11, rows 0 to 9 can be selected and row 10 carries the notice; without
    // rows the result is -1.
    return std::min(GetRowCount() - 1, RowLimit() - 2);
}

int CRowView::RowLimit() const
{
    return kRowLimit;
}

void CRowView::OnDraw(QPainter& painter, const QRect& clip, bool printing)
{
    if (GetRowCount() == 0 && !m_emptyText.isEmpty()) {
        TextOut(painter, 0, 0, m_emptyText);
        if (!printing) {
            // Not while the viewport paints: a range change can scroll it.
            QMetaObject::invokeMethod(this, [this] {
                // The call is queued, so rows may have arrived meanwhile; their scroll sizes must
                // not be overwritten.
                if (GetRowCount() != 0)
                    return;
                const QSize total(150, 50);
                SetScrollSizes(total, total / 10, total / 100);
                // These sizes stand for no rows: the next row renews them.
                m_lastRowCount = 0;
            }, Qt::QueuedConnection);
        }
        return;
    }
    int first = 0;
    int last = 0;
    RowsInRect(clip, first, last, true);
    const int selected = GetSelectedRow();
    const int limit = RowLimit();
    const QColor text = printing ? QColor(Qt::black) : palette().color(QPalette::Text);
    int y = RowTop(first);
    for (int r = first; r <= last; ++r) {
        if (r >= limit - 1) {
            painter.setPen(text);
            TextOut(painter, 0, y, QStringLiteral("Too many rows."));
            break;
        }
        const bool isSelected = r == selected;
        if (!printing) {
            const QRect band(clip.left(), y, clip.width(), m_rowHeight);
            painter.fillRect(band, palette().color(isSelected ? QPalette::Highlight : QPalette::Base));
            painter.setPen(isSelected ? palette().color(QPalette::HighlightedText) : text);
        } else {
            painter.setPen(text);
        }
        DrawRow(painter, r, y, isSelected);
        y += m_rowHeight;
    }
}

void CRowView::RefreshRow(int row, bool toEnd)
{
    const int count = GetRowCount();
    const int widest = GetWidestRowChars();
    // Sizes come first: the scroll bars need the new range before setValue below, which would
    // otherwise be cut to the old one.
    if (count != m_lastRowCount || widest != m_lastWidestRow) {
        ResetScrollSizes();
        if (widest != m_lastWidestRow)
            viewport()->update();
        m_lastRowCount = count;
        m_lastWidestRow = widest;
    }
    ComputeRowMetrics(fontMetrics());
    int first = 0;
    int last = 0;
    RowsInRect(ClientLogical(), first, last, false);
    // A row above the view goes to its top, one below it to its bottom: row 9 of 18-pixel rows in
    // a 100-pixel viewport scrolls to 180 - 100 = 80. A fully visible row causes no scrolling.
    if (row < first)
        verticalScrollBar()->setValue(RowTop(row));
    else if (row > last)
        verticalScrollBar()->setValue(std::max(0, RowTop(row + 1) - viewport()->height()));
    viewport()->update(toEnd ? RowSpanRect(row, count - 1) : RowRect(row));
    const int selected = GetSelectedRow();
    if (selected != m_lastSelectedRow) {
        // The focus mark leaves the pane's edges for the row.
        if (hasFocus() && !MarksRow(m_lastSelectedRow))
            viewport()->update();
        viewport()->update(RowRect(m_lastSelectedRow));
        m_lastSelectedRow = selected;
    }
}

int CRowView::OnBeginPrinting(QPainter& painter, const QPrinter& printer)
{
    const int pageHeight = printer.height();
    ComputeRowMetrics(painter.fontMetrics());
    m_rowsPerPage = std::max(1, pageHeight / m_rowHeight);
    const int printable = std::min(GetRowCount(), RowLimit() + 1);
    // Rounds up: 45 rows at 20 per page make (45 + 19) / 20 = 3 pages. No rows give 0, which
    // PrintPages raises to 1 so that the empty text can print.
    return (printable + m_rowsPerPage - 1) / m_rowsPerPage;
}

void CRowView::OnPrint(QPainter& painter, const QPrinter& printer, int page)
{
    // A repaint of the screen between two pages measures with the screen's font.
    ComputeRowMetrics(painter.fontMetrics());
    // Pages count from 1: page 3 with 20 rows of 18 pixels starts at 720, and the translation
    // below brings that to the paper's top.
    const int top = m_rowHeight * m_rowsPerPage * (page - 1);
    const QRect clip(0, top, printer.width(), m_rowHeight * m_rowsPerPage);
    painter.save();
    painter.translate(0, -top);
    // RowsInRect also counts the row starting exactly at the clip's bottom; clipping keeps it off
    // this page.
    painter.setClipRect(clip, Qt::IntersectClip);
    OnDraw(painter, clip, true);
    painter.restore();
}

void CRowView::OnEndPrinting()
{
    ComputeRowMetrics(fontMetrics());
}

bool CRowView::OnKeyDown(QKeyEvent* event)
{
    QScrollBar* vertical = verticalScrollBar();
    QScrollBar* horizontal = horizontalScrollBar();
    switch (event->key()) {
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        // Paging moves the view and leaves the selection alone; the key counts as handled even
        // when everything fits.
        if (viewport()->height() < GetTotalSize().height()) {
            const int step = vertical->pageStep();
            vertical->setValue(vertical->value() + (event->key() == Qt::Key_PageUp ? -step : step));
        }
        return true;
    case Qt::Key_End:
        SelectRow(LastSelectableRow());
        return true;
    case Qt::Key_Home:
        SelectRow(0);
        return true;
    case Qt::Key_Left:
    case Qt::Key_Right:
        if (viewport()->width() < GetTotalSize().width()) {
            const int step = m_rowWidth / 20;
            horizontal->setValue(horizontal->value() + (event->key() == Qt::Key_Left ? -step : step));
        }
        return true;
    case Qt::Key_Up:
        SelectAdjacentRow(false);
        return true;
    case Qt::Key_Down:
        SelectAdjacentRow(true);
        return true;
    default:
        return false;
    }
}

void CRowView::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    painter.setFont(font());
    const QPoint position = ScrollPosition();
    painter.translate(-position);
    ComputeRowMetrics(painter.fontMetrics());
    OnDraw(painter, event->rect().translated(position), false);
    // The focus mark frames the selected row, else the whole pane.
    if (MarksRow(GetSelectedRow()))
        DrawFocusMark(painter, RowRect(GetSelectedRow()), palette().color(QPalette::HighlightedText));
    else
        DrawFocusMark(painter, viewport()->rect(), palette().color(QPalette::Text));
}

bool CRowView::MarksRow(int row) const
{
    // Partly visible is enough. Once the selected row is scrolled out, paintEvent frames the whole
    // pane instead.
    return row >= 0 && row <= LastSelectableRow() && RowRect(row).intersects(viewport()->rect());
}

void CRowView::resizeEvent(QResizeEvent* event)
{
    CScrollView::resizeEvent(event);
    // The base class has just applied the old page step; it depends on the viewport's height and
    // is worked out anew here.
    ResetScrollSizes();
}

void CRowView::keyPressEvent(QKeyEvent* event)
{
    if (!OnKeyDown(event))
        QAbstractScrollArea::keyPressEvent(event);
}

void CRowView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    ComputeRowMetrics(fontMetrics());
    const QPoint point = event->position().toPoint() + ScrollPosition();
    int first = 0;
    int last = 0;
    // A one-pixel rectangle finds the row under the point: y 40 with 18-pixel rows gives row 2.
    // The test below drops clicks under the last row.
    RowsInRect(QRect(point, QSize(1, 1)), first, last, true);
    if (first <= GetRowCount() - 1)
        SelectRow(first);
}

void CRowView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // No effect of its own: the first click of it has already selected.
    event->ignore();
}
