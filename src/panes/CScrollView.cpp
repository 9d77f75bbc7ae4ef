/*
 * Provides a scrollable viewport with scroll bars sized in pixels, a page-by-page print loop and a
 * dotted focus frame. SetScrollSizes remembers the sizes it gets, and resizeEvent applies them
 * again to the new viewport. PrintPages drives the printing hooks in order: OnBeginPrinting once,
 * OnPrint for the chosen pages, OnEndPrinting last.
 */
#include "panes/CScrollView.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPrinter>
#include <QScrollBar>
#include <QString>

#include <algorithm>

CScrollView::CScrollView(QWidget* parent)
    : QAbstractScrollArea(parent)
{
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
}

void CScrollView::SetScrollSizes(QSize total, QSize page, QSize line)
{
    // Stored first, because the posted call at the end can resize the viewport and so reach
    // resizeEvent, which reads them back.
    m_totalSize = total;
    m_pageSize = page;
    m_lineSize = line;
    QScrollBar* horizontal = horizontalScrollBar();
    QScrollBar* vertical = verticalScrollBar();
    horizontal->setRange(0, std::max(0, total.width() - viewport()->width()));
    horizontal->setPageStep(std::max(1, page.width()));
    horizontal->setSingleStep(std::max(1, line.width()));
    vertical->setRange(0, std::max(0, total.height() - viewport()->height()));
    vertical->setPageStep(std::max(1, page.height()));
    vertical->setSingleStep(std::max(1, line.height()));
    // The toolkit shows or hides the scroll bars in a posted call; take it
    // now, so that the viewport has its final size before anything is placed.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

QPoint CScrollView::ScrollPosition() const
{
    return QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

void CScrollView::TextOut(QPainter& painter, int x, int y, const QString& text)
{
    // drawText places the baseline, so the ascent turns the row's top into it.
    painter.drawText(x, y + painter.fontMetrics().ascent(), text);
}

int CScrollView::PrintPages(QPrinter* printer)
{
    QPainter painter;
    if (!painter.begin(printer))
        return 0;
    painter.setFont(font());
    const int lastPage = std::max(1, OnBeginPrinting(painter, *printer));
    int from = 1;
    int to = lastPage;
    // A range of 5 to 9 in a 6-page document prints 5 and 6; one that starts past the end prints
    // nothing and returns 0.
    if (printer->printRange() == QPrinter::PageRange && printer->fromPage() > 0) {
        from = std::max(from, printer->fromPage());
        to = std::min(to, printer->toPage());
    }
    int printed = 0;
    for (int page = from; page <= to; ++page) {
        // begin() already opened the first page, so newPage() is for the later ones.
        if (printed > 0 && !printer->newPage())
            break;
        OnPrint(painter, *printer, page);
        ++printed;
    }
    painter.end();
    OnEndPrinting();
    return printed;
}

void CScrollView::DrawFocusMark(QPainter& painter, const QRect& rect, const QColor& color) const
{
    if (!hasFocus() || rect.isEmpty())
        return;
    painter.save();
    // The rectangle is in viewport coordinates, while the painter from CRowView::paintEvent is
    // shifted by the scroll position.
    painter.resetTransform();
    painter.setClipping(false);
    painter.setPen(QPen(color, 1, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    // A one-pixel outline extends one pixel past the rectangle's size, hence the -1 to keep it
    // inside.
    painter.drawRect(rect.adjusted(0, 0, -1, -1));
    painter.restore();
}

void CScrollView::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
}

void CScrollView::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

void CScrollView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    SetScrollSizes(m_totalSize, m_pageSize, m_lineSize);
}

void CScrollView::scrollContentsBy(int dx, int dy)
{
    // The focus mark is not moved with the content: it is drawn anew.
    if (hasFocus())
        viewport()->update();
    else
        viewport()->scroll(dx, dy);
}
