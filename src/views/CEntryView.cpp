/*
 * Shows the document's selected entry as labelled lines, on screen and on paper, and lets the user
 * select and copy values. LayOutLines turns the document's layout lists into numbered lines,
 * OnDraw places them through DrawLines, and printing runs the same drawing shifted and clipped to
 * a page. A screen paint also records in m_valueSpots where the values stand; mousePressEvent
 * looks clicks up there, so a click is judged by the last paint. The selection itself lives in the
 * document, which the view observes from constructor to destructor.
 */
#include "views/CEntryView.h"

#include "doc/CQuorDoc.h"
#include "model/CEntry.h"
#include "model/CPostalAddress.h"
#include "views/DisplayText.h"

#include <QClipboard>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPrinter>

#include <algorithm>

namespace {

// Lines start this far below the top of the pane.
constexpr int kTopMargin = 10;
// The scroll area of a pane with no entry to show.
constexpr QSize kEmptySize(100, 50);

} // namespace

CEntryView::CEntryView(CQuorDoc* pDoc, QWidget* parent)
    : CScrollView(parent)
    , m_pDoc(pDoc)
{
    setFocusPolicy(Qt::StrongFocus);
    m_pDoc->AddObserver(this);
    OnInitialUpdate();
}

CEntryView::~CEntryView()
{
    // The document must outlive the view: it is called here once more, to drop a pointer that
    // would otherwise dangle.
    m_pDoc->RemoveObserver(this);
}

void CEntryView::OnInitialUpdate()
{
    // Dividing a QSize rounds, so the page step is 10 by 5 and the line step 1 by 1 (0.5 rounds
    // up).
    SetScrollSizes(kEmptySize, kEmptySize / 10, kEmptySize / 100);
}

void CEntryView::OnUpdate(int lHint, CHint* pHint)
{
    // The cast keeps the low 16 bits, so 65535 counts as -1 too. Without a hint object the same
    // number still repaints.
    if (pHint != nullptr && static_cast<std::int16_t>(lHint) == -1)
        return;
    viewport()->update();
}

int CEntryView::LayOutLines(const CEntry& entry, std::vector<CLineItem>& items) const
{
    int line = 2;
    // Starting as if after a blank drops blanks at the top; later the flag merges blanks that meet
    // because the attributes between them are absent and not shown.
    bool lastBlank = true;
    // The lists run in parallel: item i has its label in m_entryLabels and its syntax in
    // m_entrySyntaxes, so these need an element for every layout item.
    for (std::size_t i = 0; i < m_pDoc->m_entryLayout.size(); ++i) {
        const std::string& item = m_pDoc->m_entryLayout[i];
        const std::string& label = m_pDoc->m_entryLabels[i];
        const std::string::size_type comma = item.find(',');
        // What precedes the first comma is not part of the type: "x,mail" gives "mail".
        const std::string type = comma == std::string::npos ? item : item.substr(comma + 1);
        if (type == "blank") {
            if (!lastBlank) {
                ++line;
                lastBlank = true;
            }
            continue;
        }
        std::vector<std::string> values;
        entry.GetValues(type, values);
        if (values.empty()) {
            if (m_pDoc->m_bShowAbsent) {
                items.push_back({line, true, DisplayToQString(label), type, label, 0});
                ++line;
                lastBlank = false;
            }
            continue;
        }
        items.push_back({line, true, DisplayToQString(label), type, label, 0});
        lastBlank = false;
        const bool postal = m_pDoc->m_entrySyntaxes[i] == "PostalAddress";
        for (std::size_t j = 0; j < values.size(); ++j) {
            const int index = static_cast<int>(j);
            if (!postal) {
                items.push_back({line++, false, DisplayToQString(values[j]), type, label, index});
                continue;
            }
            if (j > 0)
                ++line;
            // The pieces share their value's index, so a click on one selects the whole address.
            for (const std::string& piece : CPostalAddress::SplitPostalAddress(values[j]))
                items.push_back({line++, false, DisplayToQString(piece), type, label, index});
        }
    }
    return line;
}

void CEntryView::OnDraw(QPainter& painter, bool printing, int ruleRight)
{
    // The palette's text colour may be a light one meant for a dark pane, which would not show on
    // paper.
    const QColor text = printing ? QColor(Qt::black) : palette().color(QPalette::Text);
    painter.setPen(text);
    if (m_pDoc->m_nEntries == 0) {
        TextOut(painter, 0, 0, QStringLiteral("Entry view. No entry to show."));
        if (!printing) {
            // Otherwise the spots of the entry shown before would still answer clicks.
            m_valueSpots.clear();
            // Nothing left to scroll to: back to the sizes of a new pane.
            SetScrollSizesAfterPaint(kEmptySize, kEmptySize / 10, kEmptySize / 100);
        }
        return;
    }
    const QFontMetrics metrics = painter.fontMetrics();
    const int h = metrics.height();
    const int cw = metrics.averageCharWidth();
    // Labels start one character in, so a label of m_nLabelWidth average characters leaves a gap
    // of three before the values.
    const int valueX = (m_pDoc->m_nLabelWidth + 4) * cw;
    const CEntry& entry = *m_pDoc->GetSelectedEntry();
    const QString dn = DisplayToQString(entry.FormatDN(false, ", "));
    TextOut(painter, cw, kTopMargin, dn);

    std::vector<CLineItem> items;
    const int lines = LayOutLines(entry, items);
    const int widest = DrawLines(painter, items, valueX, printing);
    const int width = std::max(widest + valueX + cw, metrics.horizontalAdvance(dn) + 2 * cw);
    const int height = lines * h + kTopMargin;
    if (!printing)
        SetScrollSizesAfterPaint(QSize(width, height), QSize(width / 3, height / 3),
                                 QSize(width / lines, height / lines));
    // Drawn after the layout because it needs width: the rule must reach past the pane when the
    // text does, or it would end short after scrolling sideways.
    painter.drawLine(0, h + kTopMargin, std::max(ruleRight, width), h + kTopMargin);
}

// Returns the width of the widest value without valueX, which OnDraw adds; labels do not count.
int CEntryView::DrawLines(QPainter& painter, const std::vector<CLineItem>& items, int valueX, bool printing)
{
    const QFontMetrics metrics = painter.fontMetrics();
    const int h = metrics.height();
    const int cw = metrics.averageCharWidth();
    const QPen text = painter.pen();
    // Printing leaves the spots alone, since they must go on matching what the screen shows.
    if (!printing)
        m_valueSpots.clear();
    int widest = 0;
    for (const CLineItem& item : items) {
        const int y = item.m_nLine * h + kTopMargin;
        if (item.m_bLabel) {
            TextOut(painter, cw, y, item.m_text);
            continue;
        }
        const int w = metrics.horizontalAdvance(item.m_text);
        widest = std::max(widest, w);
        // In document coordinates, before the painter's scroll shift; the same rectangle is the
        // highlight and the click target.
        const QRect rect(valueX, y, w, h);
        const bool selected = !printing && m_pDoc->IsValueSelected(item.m_strType, item.m_nIndex);
        if (selected) {
            painter.fillRect(rect, palette().color(QPalette::Highlight));
            painter.setPen(palette().color(QPalette::HighlightedText));
        }
        TextOut(painter, valueX, y, item.m_text);
        // The next item needs the normal pen again.
        if (selected)
            painter.setPen(text);
        if (!printing)
            m_valueSpots.push_back(std::make_unique<CValueSpot>(
                CValueSpot{item.m_strType, item.m_strLabel, item.m_nIndex, rect}));
    }
    return widest;
}

// Posts the call to the event queue, to run after the paint. The test on the total keeps a repaint
// caused by the new sizes from posting the same sizes again without end. As this is the context
// object, Qt drops the call if the view is destroyed first.
void CEntryView::SetScrollSizesAfterPaint(QSize total, QSize page, QSize line)
{
    // Not while the viewport paints: a range change can scroll it.
    if (total != GetTotalSize())
        QMetaObject::invokeMethod(this, [this, total, page, line] { SetScrollSizes(total, page, line); },
                                  Qt::QueuedConnection);
}

void CEntryView::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(viewport());
    painter.setFont(font());
    // Brings the scrolled-to part to the viewport's corner; mousePressEvent adds the same offset
    // back.
    painter.translate(-ScrollPosition());
    OnDraw(painter, false, viewport()->width());
}

int CEntryView::LinesPerPage(const QPainter& painter, const QPrinter& printer)
{
    const int h = std::max(1, painter.fontMetrics().height());
    // A height of 1010 with lines of 20 gives (1010 - 10) / 20 = 50. The lower bound of 1 keeps
    // OnBeginPrinting from dividing by zero.
    return std::max(1, (printer.height() - kTopMargin) / h);
}

int CEntryView::OnBeginPrinting(QPainter& painter, const QPrinter& printer)
{
    if (m_pDoc->m_nEntries == 0)
        return 1;
    std::vector<CLineItem> items;
    const int lines = LayOutLines(*m_pDoc->GetSelectedEntry(), items);
    const int linesPerPage = LinesPerPage(painter, printer);
    // Rounds up: 101 lines at 50 a page give 150 / 50 = 3 pages.
    return (lines + linesPerPage - 1) / linesPerPage;
}

void CEntryView::OnPrint(QPainter& painter, const QPrinter& printer, int page)
{
    const int h = std::max(1, painter.fontMetrics().height());
    const int linesPerPage = LinesPerPage(painter, printer);
    // Pages count from 1. With 50 lines of 20, page 2 has shift 1000 and a band from 1010 to 2010,
    // starting where page 1's ends. Page 1 begins at 0 to take in the top margin.
    const int shift = (page - 1) * linesPerPage * h;
    const int bandTop = page == 1 ? 0 : shift + kTopMargin;
    const int bandBottom = shift + kTopMargin + linesPerPage * h;
    painter.save();
    painter.translate(0, -shift);
    // Set after the translation, so the rectangle is in document coordinates like the band; it
    // cuts off the lines of other pages, which OnDraw draws as well.
    painter.setClipRect(QRect(0, bandTop, printer.width(), bandBottom - bandTop), Qt::IntersectClip);
    OnDraw(painter, true, printer.width());
    painter.restore();
}

bool CEntryView::CanCopy() const
{
    return m_pDoc->HasSelectedValues();
}

void CEntryView::Copy()
{
    if (m_pDoc->m_nEntries == 0)
        return;
    const std::string text = m_pDoc->GetSelectedValuesText();
    // Returning here keeps what the clipboard already holds.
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
    // The spots are in document coordinates, so the scroll offset is added to the viewport's
    // point.
    const QPoint point = event->position().toPoint() + ScrollPosition();
    const auto spot = std::find_if(m_valueSpots.begin(), m_valueSpots.end(),
                                   [&point](const auto& candidate) { return candidate->m_rect.contains(point); });
    if (spot == m_valueSpots.end()) {
        m_clickedAttribute.clear();
        // A click beside the values drops the selection, but the signal goes out just when there
        // was one to drop.
        if (m_pDoc->HasSelectedValues()) {
            m_pDoc->ClearSelectedValues();
            viewport()->update();
            emit selectedValuesChanged();
        }
        return;
    }
    // Shift adds to the selection; a plain click starts a new one.
    if (!(event->modifiers() & Qt::ShiftModifier))
        m_pDoc->ClearSelectedValues();
    const CValueSpot& hit = **spot;
    m_clickedAttribute = hit.m_strType;
    m_pDoc->AddSelectedValue(hit.m_strType, hit.m_strLabel, hit.m_nIndex);
    viewport()->update();
    emit selectedValuesChanged();
}

void CEntryView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mouseDoubleClickEvent(event);
        return;
    }
    // Qt sends the first press of a double-click through mousePressEvent, so m_clickedAttribute is
    // already set by now, or empty when that press hit no value.
    emit launchApplicationRequested();
}
