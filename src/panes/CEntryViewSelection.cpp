/*
 * Turns clicks and navigation keys into a selection of attribute values that the document holds,
 * and copies that selection as text. Both input paths search the value spots left by painting and
 * end in SelectValue, which updates the document, remembers the current value by type and index,
 * schedules a repaint and signals the change. The remembered value is where the next arrow key
 * starts from. Keys also scroll the chosen value into view.
 */
#include "panes/CEntryView.h"

#include "doc/CQuorDoc.h"
#include "kit/DisplayText.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>

#include <algorithm>

// The values selected with the mouse and the keyboard, and Copy.

bool CEntryView::CanCopy() const
{
    return m_pDoc->HasSelectedValues();
}

void CEntryView::Copy()
{
    if (m_pDoc->m_nEntries == 0)
        return;
    const std::string text = m_pDoc->GetSelectedValuesText();
    // With nothing to copy, the clipboard keeps its former content.
    if (text.empty())
        return;
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(DisplayToQString(text));
}

void CEntryView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    // Spots are in logical coordinates, so the scroll offset is added: a click at y 30 with the
    // view scrolled by 200 is looked up at y 230.
    const QPoint point = event->position().toPoint() + ScrollPosition();
    const auto spot = std::find_if(m_valueSpots.begin(), m_valueSpots.end(),
                                   [&point](const auto& candidate) { return candidate->m_rect.contains(point); });
    if (spot == m_valueSpots.end()) {
        // A miss also forgets the current value, so the next Down starts at the first value and Up
        // at the last.
        m_clickedAttribute.clear();
        m_strCurrentType.clear();
        if (m_pDoc->HasSelectedValues()) {
            m_pDoc->ClearSelectedValues();
            viewport()->update();
            emit selectedValuesChanged();
        }
        return;
    }
    SelectValue(**spot, event->modifiers() & Qt::ShiftModifier);
}

void CEntryView::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (key != Qt::Key_Up && key != Qt::Key_Down && key != Qt::Key_Home && key != Qt::Key_End) {
        CScrollView::keyPressEvent(event);
        return;
    }
    // The value spots are those of the last paint: an entry shown since has none yet.
    if (!m_screenLayout.m_bValid && m_pDoc->m_nEntries > 0)
        viewport()->repaint();
    // Gathered only after the repaint, because these are bare pointers into the spots, which a new
    // layout replaces.
    const std::vector<const CValueSpot*> values = ShownValues();
    if (values.empty()) {
        CScrollView::keyPressEvent(event);
        return;
    }
    const int last = static_cast<int>(values.size()) - 1;
    const int current = CurrentValue(values);
    // With five values, Down from index 4 stays at 4, and Up without a current value goes to 4.
    int next = 0;
    if (key == Qt::Key_Home)
        next = 0;
    else if (key == Qt::Key_End)
        next = last;
    else if (current < 0)
        next = key == Qt::Key_Down ? 0 : last;
    else
        next = std::clamp(current + (key == Qt::Key_Down ? 1 : -1), 0, last);
    SelectValue(*values[next], event->modifiers() & Qt::ShiftModifier);
    ScrollIntoView(ValueRect(*values[next]));
}

int CEntryView::CurrentValue(const std::vector<const CValueSpot*>& values) const
{
    if (m_strCurrentType.empty())
        return -1;
    const auto it = std::find_if(values.begin(), values.end(), [this](const CValueSpot* spot) {
        return spot->m_strType == m_strCurrentType && spot->m_nIndex == m_nCurrentIndex;
    });
    return it == values.end() ? -1 : static_cast<int>(it - values.begin());
}

std::vector<const CEntryView::CValueSpot*> CEntryView::ShownValues() const
{
    // The lines of one PostalAddress value follow each other.
    std::vector<const CValueSpot*> values;
    // Comparing with the last value kept is enough to merge adjacent lines: a three-line address
    // gives one entry, its first line.
    for (const auto& spot : m_valueSpots)
        if (values.empty() || values.back()->m_strType != spot->m_strType ||
            values.back()->m_nIndex != spot->m_nIndex)
            values.push_back(spot.get());
    return values;
}

QRect CEntryView::ValueRect(const CValueSpot& spot) const
{
    // Uniting with a null rectangle yields the other one, so the origin is not drawn in.
    QRect rect;
    for (const auto& line : m_valueSpots)
        if (line->m_strType == spot.m_strType && line->m_nIndex == spot.m_nIndex)
            rect |= line->m_rect;
    return rect;
}

void CEntryView::SelectValue(const CValueSpot& spot, bool bAdd)
{
    if (!bAdd)
        m_pDoc->ClearSelectedValues();
    m_clickedAttribute = spot.m_strType;
    m_strCurrentType = spot.m_strType;
    m_nCurrentIndex = spot.m_nIndex;
    m_pDoc->AddSelectedValue(spot.m_strType, spot.m_strLabel, spot.m_nIndex);
    viewport()->update();
    emit selectedValuesChanged();
}

void CEntryView::ScrollIntoView(const QRect& rect)
{
    QScrollBar* vertical = verticalScrollBar();
    // QRect::bottom() is top + height - 1, hence the + 1: for rows 300 to 319 in a viewport 200
    // high, the bar goes to 120.
    if (rect.top() < vertical->value())
        vertical->setValue(rect.top());
    else if (rect.bottom() >= vertical->value() + viewport()->height())
        vertical->setValue(rect.bottom() + 1 - viewport()->height());
    QScrollBar* horizontal = horizontalScrollBar();
    if (rect.left() < horizontal->value() || rect.left() >= horizontal->value() + viewport()->width())
        horizontal->setValue(rect.left());
}

void CEntryView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mouseDoubleClickEvent(event);
        return;
    }
    // Qt delivers the first click as a press beforehand, so m_clickedAttribute is already set, or
    // empty after a miss.
    emit launchApplicationRequested();
}
