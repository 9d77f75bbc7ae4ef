/*
 * Turns the selected entry into a list of labels, text lines and photos with line numbers, and
 * paints those that meet the clip, on screen or on paper. BuildLayout has LayOutLines produce the
 * list and then measures it. The screen keeps its result in m_screenLayout until the entry, the
 * choice of attributes or the font changes, and each rebuild refills m_valueSpots with the
 * rectangles of the values. Printing has its own m_printLayout, which OnBeginPrinting must build
 * before OnPrint and OnEndPrinting drops. Items have to stay in ascending line order, since
 * DrawLines finds its start by binary search.
 */
#include "panes/CEntryView.h"

#include "doc/CCertificateSummary.h"
#include "doc/CQuorDoc.h"
#include "kit/DisplayText.h"
#include "model/BinaryValue.h"
#include "model/CEntry.h"
#include "model/CPostalAddress.h"
#include "model/Charset.h"
#include "platform/StringCompare.h"

#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <QPrinter>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <iterator>
#include <string_view>

namespace {

// Lines start this far below the top of the pane.
constexpr int kTopMargin = 10;
// The scroll area of a pane with no entry to show.
constexpr QSize kEmptySize(100, 50);
// Value lines longer than this many characters are measured and drawn in
// pieces of about kPieceLength: a paint then shapes only what it shows.
constexpr int kLongLine = 4096;
// A piece may run up to 128 characters longer while MeasureInPieces looks for a blank to end on.
constexpr int kPieceLength = 1024;

// A photo is drawn at most this many pixels high at 96 dots per inch, and
// never larger than it is; a selected one has a frame this wide.
constexpr int kPhotoHeight = 96;
constexpr int kPhotoFrame = 2;

constexpr std::string_view kPhotoTypes[] = {"jpegPhoto", "photo"};
constexpr std::string_view kCertificateTypes[] = {"userCertificate", "cACertificate", "userSMIMECertificate"};
// The operational attributes of RFC 4512, 3045, 4530 and 5020, of the password
// policy and of OpenLDAP's and 389 Directory Server's own: shown only when
// asked for.
constexpr std::string_view kOperationalTypes[] = {
    "createTimestamp", "modifyTimestamp", "creatorsName", "modifiersName", "structuralObjectClass",
    "governingStructureRule", "subschemaSubentry", "hasSubordinates", "numSubordinates", "subordinateCount",
    "entryUUID", "entryCSN", "entryDN", "contextCSN", "collectiveAttributeSubentries", "collectiveExclusions",
    "administrativeRole", "vendorName", "vendorVersion", "pwdChangedTime", "pwdAccountLockedTime",
    "pwdFailureTime", "pwdHistory", "pwdGraceUseTime", "pwdReset", "pwdPolicySubentry", "memberOf",
    "entryTtl", "nsUniqueId", "entryid", "parentid", "nscpEntryDN", "aci"};

// The type of a layout row ("name,type" or "type").
std::string LayoutType(const std::string& item)
{
    // "Name,cn" gives "cn", and "cn" without a comma is the type already.
    const std::string::size_type comma = item.find(',');
    return comma == std::string::npos ? item : item.substr(comma + 1);
}

// The type without its options ("userCertificate;binary").
std::string_view BaseType(std::string_view type)
{
    // Without a ";" find returns npos, and substr then keeps the whole type.
    return type.substr(0, type.find(';'));
}

// The attribute a layout row of type shows: the type itself, else the type
// with options ("userCertificate;binary", as servers name certificates).
const CAttribValues* FindShown(const CEntry& entry, const std::string& type)
{
    if (const CAttribValues* attribute = entry.FindAttribute(type))
        return attribute;
    // Only the first match is taken; LayOutOthers can still show a second one with other options.
    for (const CAttribValues& attribute : entry.m_attributes)
        if (CompareNoCase(BaseType(attribute.m_strType), type) == 0)
            return &attribute;
    return nullptr;
}

// Compares without regard to case and drops the options of type first, so "jpegPhoto;x" counts as
// "jpegPhoto". The names in the table must therefore have no options themselves.
template <std::size_t N>
bool IsOneOf(std::string_view type, const std::string_view (&types)[N])
{
    return std::any_of(std::begin(types), std::end(types),
                       [type](std::string_view one) { return CompareNoCase(BaseType(type), one) == 0; });
}

bool IsOperationalType(std::string_view type)
{
    return IsOneOf(type, kOperationalTypes);
}

// A photo's size on device: as it is on screen, where the toolkit scales
// for the display, and as large on paper at the printer's resolution; no
// higher than kPhotoHeight.
QSize PhotoSize(QSize image, const QPaintDevice* device)
{
    // At 600 dots per inch the scale is 6.25 and the limit 600 pixels, so a photo of 200 by 400
    // first becomes 1250 by 2500 and is then reduced to 300 by 600. On screen the same photo is
    // drawn at 48 by 96.
    const bool printer = device != nullptr && device->devType() == QInternal::Printer;
    const qreal scale = printer ? device->logicalDpiY() / 96.0 : 1.0;
    const QSize drawn(qRound(image.width() * scale), qRound(image.height() * scale));
    const int most = qRound(kPhotoHeight * scale);
    if (drawn.height() <= most)
        return drawn.expandedTo(QSize(1, 1));
    // A very wide, flat photo could round to a side of 0, hence the minimum of one pixel.
    return drawn.scaled(QSize(drawn.width(), most), Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

} // namespace

// Fills in what text lines and photos have in common. LayOutValue adds the image and its size for
// a photo, and BuildLayout adds the width and the pieces.
CEntryView::CLineItem CEntryView::TextItem(int line, bool bLabel, const std::string& text, const std::string& type,
                                           const std::string& label, int index)
{
    CLineItem item;
    item.m_nLine = line;
    item.m_bLabel = bLabel;
    item.m_text = DisplayToQString(text);
    item.m_strType = type;
    item.m_strLabel = label;
    item.m_nIndex = index;
    return item;
}

CEntryView::CEntryView(CQuorDoc* pDoc, QWidget* parent)
    : CScrollView(parent)
    , m_pDoc(pDoc)
{
    setFocusPolicy(Qt::StrongFocus);
    // The document keeps this view as an observer until the destructor takes it off, so the
    // document must live longer than the view.
    m_pDoc->AddObserver(this);
    OnInitialUpdate();
}

CEntryView::~CEntryView()
{
    m_pDoc->RemoveObserver(this);
}

void CEntryView::OnInitialUpdate()
{
    SetScrollSizes(kEmptySize, kEmptySize / 10, kEmptySize / 100);
}

void CEntryView::SetShownAttributes(bool bAll, bool bOperational)
{
    // Setting the same choice again keeps the layout, which is costly to build for a large entry.
    if (bAll == m_bShowAll && bOperational == m_bShowOperational)
        return;
    m_bShowAll = bAll;
    m_bShowOperational = bOperational;
    // Nothing is laid out here; the next paint finds the mark and rebuilds.
    m_screenLayout.m_bValid = false;
    viewport()->update();
}

void CEntryView::OnUpdate(int lHint, CHint* pHint)
{
    // Only the low 16 bits of the hint are compared, and such an update counts only when it comes
    // with a hint object. The layout then stays as it is.
    if (pHint != nullptr && static_cast<std::int16_t>(lHint) == -1)
        return;
    // The entry, the layout or their texts may have changed.
    m_screenLayout.m_bValid = false;
    // A new entry drops the selection, and with it the current value.
    if (!m_pDoc->IsValueSelected(m_strCurrentType, m_nCurrentIndex))
        m_strCurrentType.clear();
    viewport()->update();
}

int CEntryView::LayOutLines(const CEntry& entry, std::vector<CLineItem>& items, int lineHeight,
                            const QPaintDevice* device, int& labelChars) const
{
    int line = 2;
    // Starts as true so that a blank row at the head of the layout adds no second gap.
    bool lastBlank = true;
    labelChars = m_pDoc->m_nLabelWidth;
    // Remembers what the layout rows have shown, so that LayOutOthers does not repeat it.
    std::vector<const CAttribValues*> listed;
    for (std::size_t i = 0; i < m_pDoc->m_entryLayout.size(); ++i) {
        const std::string& item = m_pDoc->m_entryLayout[i];
        // Labels and syntaxes run parallel to the layout rows and are read with the same index.
        const std::string& label = m_pDoc->m_entryLabels[i];
        const std::string type = LayoutType(item);
        if (type == "blank") {
            // Several blank rows in a row, or blanks around skipped attributes, make a single
            // empty line.
            if (!lastBlank) {
                ++line;
                lastBlank = true;
            }
            continue;
        }
        const CAttribValues* attribute = FindShown(entry, type);
        if (attribute != nullptr)
            listed.push_back(attribute);
        if (attribute == nullptr || attribute->m_values.size() == 0) {
            if (m_pDoc->m_bShowAbsent) {
                // There is no value to take a type from, so the layout row's own type is used.
                items.push_back(TextItem(line, true, label, type, label, 0));
                ++line;
                lastBlank = false;
            }
            continue;
        }
        // The values' own type: a selected one is found by it.
        const std::string& shownType = attribute->m_strType;
        // The label does not advance the line: the first value stands beside it.
        items.push_back(TextItem(line, true, label, shownType, label, 0));
        lastBlank = false;
        const bool postal = m_pDoc->m_entrySyntaxes[i] == "PostalAddress";
        for (std::size_t j = 0; j < attribute->m_values.size(); ++j) {
            if (postal && j > 0)
                ++line;
            line = LayOutValue(attribute->m_values[j],
                               {shownType, label, static_cast<int>(j), postal, lineHeight, device}, line, items);
        }
    }
    // The others may widen the label column and change lastBlank, which LayOutReferral then needs
    // to place its own gap.
    line = LayOutOthers(entry, listed, items, line, lastBlank, lineHeight, device, labelChars);
    return LayOutReferral(entry, items, line, lastBlank);
}

// Appends the attributes the layout did not show, sorted by type, and returns the next free line.
// It raises labelChars when one of their labels is longer than those of the layout.
int CEntryView::LayOutOthers(const CEntry& entry, const std::vector<const CAttribValues*>& listed,
                             std::vector<CLineItem>& items, int line, bool& lastBlank, int lineHeight,
                             const QPaintDevice* device, int& labelChars) const
{
    if (!m_bShowAll && !m_bShowOperational)
        return line;
    std::vector<const CAttribValues*> others;
    for (const CAttribValues& attribute : entry.m_attributes) {
        const std::string& type = attribute.m_strType;
        // The two switches are independent: an operational type needs m_bShowOperational, any
        // other needs m_bShowAll. Attributes without values are left out even when absent ones are
        // shown for the layout rows.
        if (attribute.m_values.size() == 0 || (IsOperationalType(type) ? !m_bShowOperational : !m_bShowAll))
            continue;
        // A referral's ref has its own block.
        if (std::find(listed.begin(), listed.end(), &attribute) == listed.end() && CompareNoCase(type, "ref") != 0)
            others.push_back(&attribute);
    }
    if (others.empty())
        return line;
    // Stable, so types that differ only in case keep the order they have in the entry.
    std::stable_sort(others.begin(), others.end(), [](const CAttribValues* a, const CAttribValues* b) {
        return CompareNoCase(a->m_strType, b->m_strType) < 0;
    });
    if (!lastBlank)
        ++line;
    for (const CAttribValues* attribute : others) {
        std::string name = attribute->m_strType;
        std::string syntax;
        std::string label;
        // An attribute the document cannot look up, or has no label for, goes by its type.
        if (!m_pDoc->LookupAttribute(name, syntax, label) || label.empty())
            label = attribute->m_strType;
        // The document's label width need not cover these labels, and too small a count would let
        // the values start on top of them.
        labelChars = std::max(labelChars, static_cast<int>(DisplayToQString(label).size()));
        const std::string& type = attribute->m_strType;
        items.push_back(TextItem(line, true, label, type, label, 0));
        const bool postal = syntax == "PostalAddress";
        for (std::size_t j = 0; j < attribute->m_values.size(); ++j) {
            if (postal && j > 0)
                ++line;
            line = LayOutValue(attribute->m_values[j], {type, label, static_cast<int>(j), postal, lineHeight, device},
                               line, items);
        }
    }
    lastBlank = false;
    return line;
}

// Appends the lines of one value and returns the line after them. Text comes first, then a photo,
// then a certificate; a binary value that cannot be read as what its type promises falls through
// to the text of BinaryValueText.
int CEntryView::LayOutValue(const std::string& value, const CValuePlace& place, int line,
                            std::vector<CLineItem>& items)
{
    // Captures line by reference and advances it, so each call puts its text one line lower.
    const auto text = [&](const std::string& shown) {
        items.push_back(TextItem(line++, false, shown, place.m_strType, place.m_strLabel, place.m_nIndex));
    };
    if (!IsBinaryValue(place.m_strType, value)) {
        const std::string shown = T61ToAnsi(value);
        if (!place.m_bPostal) {
            text(shown);
            return line;
        }
        // Split after the conversion, so the pieces are display text already. They share one
        // index, and are selected together as one value.
        for (const std::string& piece : CPostalAddress::SplitPostalAddress(shown))
            text(piece);
        return line;
    }
    if (IsOneOf(place.m_strType, kPhotoTypes)) {
        QImage image;
        if (image.loadFromData(reinterpret_cast<const uchar*>(value.data()), static_cast<qsizetype>(value.size()))) {
            CLineItem item = TextItem(line, false, std::string(), place.m_strType, place.m_strLabel, place.m_nIndex);
            // The size is taken before the image is moved into the item.
            item.m_size = PhotoSize(image.size(), place.m_pDevice);
            item.m_image = std::move(image);
            const int h = std::max(1, place.m_nLineHeight);
            // Rounded up to whole lines, so that the next value starts below the photo: 96 pixels
            // at a line height of 18 take (96 + 17) / 18 = 6 lines.
            item.m_nSpan = std::max(1, (item.m_size.height() + h - 1) / h);
            line += item.m_nSpan;
            items.push_back(std::move(item));
            return line;
        }
    }
    if (IsOneOf(place.m_strType, kCertificateTypes)) {
        // A readable certificate takes three lines under the same value index, as an address does.
        if (const auto summary = CCertificateSummary::Read(value)) {
            text(summary->FormatSubject());
            text(summary->FormatIssuer());
            text(summary->FormatValidity());
            return line;
        }
    }
    text(BinaryValueText(value));
    return line;
}

int CEntryView::LayOutReferral(const CEntry& entry, std::vector<CLineItem>& items, int line, bool lastBlank) const
{
    // A referral object read as an entry names the server of its subtree,
    // whether the layout lists ref or not.
    const bool bListed = std::any_of(m_pDoc->m_entryLayout.begin(), m_pDoc->m_entryLayout.end(),
                                     [](const std::string& item) { return item == "ref" || item.ends_with(",ref"); });
    std::vector<std::string> urls;
    entry.GetValues("ref", urls);
    if (bListed || urls.empty())
        return line;
    if (!lastBlank)
        ++line;
    const std::string label = "Referral";
    items.push_back(TextItem(line, true, label, "ref", label, 0));
    // The first URL shares the line of the label, and the following ones go below it.
    for (std::size_t j = 0; j < urls.size(); ++j)
        items.push_back(TextItem(line++, false, urls[j], "ref", label, static_cast<int>(j)));
    return line;
}

// Needs a selected entry, which it uses without a check; OnDraw and OnBeginPrinting turn away the
// case of no entries first. The painter must already have its font and device, because all
// measures come from them.
void CEntryView::BuildLayout(CLayout& layout, const QPainter& painter) const
{
    const QFontMetrics metrics = painter.fontMetrics();
    layout.m_bValid = true;
    // At least 1, because line heights are divided by later on.
    layout.m_nLineHeight = std::max(1, metrics.height());
    layout.m_nCharWidth = metrics.averageCharWidth();
    layout.m_items.clear();
    const CEntry& entry = *m_pDoc->GetSelectedEntry();
    layout.m_dn = DisplayToQString(entry.FormatDN(false, ", "));
    int labelChars = 0;
    layout.m_nLines = LayOutLines(entry, layout.m_items, layout.m_nLineHeight, painter.device(), labelChars);
    // With 20 label characters of 7 pixels the values start at 24 * 7 = 168. Labels are drawn one
    // character in, so about three remain as a gap.
    layout.m_nValueX = (labelChars + 4) * layout.m_nCharWidth;
    layout.m_nTallest = 1;
    int widest = 0;
    for (CLineItem& item : layout.m_items) {
        if (item.m_bLabel)
            continue;
        // The tallest photo tells DrawLines how many lines above the clip it has to look.
        layout.m_nTallest = std::max(layout.m_nTallest, item.m_nSpan);
        if (!item.m_image.isNull()) {
            // A photo's width was settled with its size, so there is no text to measure.
            item.m_nWidth = item.m_size.width();
            widest = std::max(widest, item.m_nWidth);
            continue;
        }
        item.m_nWidth = item.m_text.size() <= kLongLine
                            ? metrics.horizontalAdvance(item.m_text)
                            : MeasureInPieces(item, QFontMetricsF(painter.font(), painter.device()));
        widest = std::max(widest, item.m_nWidth);
    }
    // The DN can be wider than any value. It starts one character in, and either way one character
    // stays free on the right.
    layout.m_nWidth = std::max(widest + layout.m_nValueX + layout.m_nCharWidth,
                               metrics.horizontalAdvance(layout.m_dn) + 2 * layout.m_nCharWidth);
}

// Cuts a long line into pieces and notes where each starts, as the sum of the widths before it.
// Returns the width of the whole line.
int CEntryView::MeasureInPieces(CLineItem& item, const QFontMetricsF& metrics)
{
    // Pieces end on character boundaries, after a blank where one is near so
    // that no kerned pair is split: each piece draws as in the whole line.
    const int length = static_cast<int>(item.m_text.size());
    QTextBoundaryFinder boundaries(QTextBoundaryFinder::Grapheme, item.m_text);
    int start = 0;
    qreal x = 0;
    while (start < length) {
        int cut = std::min(start + kPieceLength, length);
        // With a blank at 1030 the first cut moves from 1024 to 1031, just after it. Without one
        // in the next 128 characters the cut stays.
        const qsizetype blank = QStringView(item.m_text).mid(cut, kPieceLength / 8).indexOf(QLatin1Char(' '));
        if (blank >= 0)
            cut += static_cast<int>(blank) + 1;
        boundaries.setPosition(cut);
        // A cut inside a combined character moves on to its end. The cut lies beyond start and
        // only moves forward, so the loop always advances.
        if (!boundaries.isAtBoundary())
            boundaries.toNextBoundary();
        const int end = boundaries.position() < 0 ? length : static_cast<int>(boundaries.position());
        item.m_pieces.push_back({start, end - start, x});
        x += metrics.horizontalAdvance(item.m_text.mid(start, end - start));
        start = end;
    }
    return qRound(x);
}

const CEntryView::CLayout& CEntryView::ScreenLayout(const QPainter& painter)
{
    // The same font can measure differently on another screen.
    const QFontMetrics metrics = painter.fontMetrics();
    // Font and metrics are checked besides the mark, so a layout measured for another font or
    // screen is not used again.
    if (m_screenLayout.m_bValid && m_screenLayout.m_font == font() &&
        m_screenLayout.m_nLineHeight == std::max(1, metrics.height()) &&
        m_screenLayout.m_nCharWidth == metrics.averageCharWidth())
        return m_screenLayout;
    BuildLayout(m_screenLayout, painter);
    m_screenLayout.m_font = font();
    const int h = m_screenLayout.m_nLineHeight;
    // Refilled together with the layout, so pointers to the earlier spots are dead after this.
    m_valueSpots.clear();
    for (const CLineItem& item : m_screenLayout.m_items) {
        if (item.m_bLabel)
            continue;
        const QRect rect(m_screenLayout.m_nValueX, item.m_nLine * h + kTopMargin, item.m_nWidth, item.m_nSpan * h);
        m_valueSpots.push_back(
            std::make_unique<CValueSpot>(CValueSpot{item.m_strType, item.m_strLabel, item.m_nIndex, rect}));
    }
    return m_screenLayout;
}

// Draws in unscrolled coordinates, in which clip must be given too; the callers shift the painter.
// When printing, it leaves the scroll sizes, the value spots and the screen layout alone.
void CEntryView::OnDraw(QPainter& painter, const QRect& clip, bool printing, int ruleRight)
{
    const QColor text = printing ? QColor(Qt::black) : palette().color(QPalette::Text);
    painter.setPen(text);
    if (m_pDoc->m_nEntries == 0) {
        TextOut(painter, 0, 0, QStringLiteral("Entry view. No entry to show."));
        if (!printing) {
            m_valueSpots.clear();
            m_screenLayout.m_bValid = false;
            // Nothing left to scroll to: back to the sizes of a new pane.
            SetScrollSizesAfterPaint(kEmptySize, kEmptySize / 10, kEmptySize / 100);
        }
        return;
    }
    // The print layout is taken as it is, so OnBeginPrinting must have run.
    const CLayout& layout = printing ? m_printLayout : ScreenLayout(painter);
    const int h = layout.m_nLineHeight;
    const int cw = layout.m_nCharWidth;
    TextOut(painter, cw, kTopMargin, layout.m_dn);
    DrawLines(painter, layout, clip, printing);
    const int width = layout.m_nWidth;
    const int height = layout.m_nLines * h + kTopMargin;
    const int lines = layout.m_nLines;
    // A page step is a third of the whole and a line step the average line. The division is sound
    // because lines starts from 2 in LayOutLines and only grows.
    if (!printing)
        SetScrollSizesAfterPaint(QSize(width, height), QSize(width / 3, height / 3),
                                 QSize(width / lines, height / lines));
    // As long as the content at least, so the rule does not end short when the pane is scrolled
    // sideways.
    painter.drawLine(0, h + kTopMargin, std::max(ruleRight, width), h + kTopMargin);
}

void CEntryView::DrawLines(QPainter& painter, const CLayout& layout, const QRect& clip, bool printing)
{
    const int h = layout.m_nLineHeight;
    const int cw = layout.m_nCharWidth;
    const int valueX = layout.m_nValueX;
    const QPen text = painter.pen();
    // A line more on each side for glyphs that reach past their line.
    // A photo that starts above the clip may reach into it.
    const int firstLine = std::max(0, (clip.top() - kTopMargin) / h - layout.m_nTallest);
    const int lastLine = (clip.bottom() - kTopMargin) / h + 1;
    const auto first = std::lower_bound(layout.m_items.begin(), layout.m_items.end(), firstLine,
                                        [](const CLineItem& item, int line) { return item.m_nLine < line; });
    for (auto it = first; it != layout.m_items.end() && it->m_nLine <= lastLine; ++it) {
        const CLineItem& item = *it;
        const int y = item.m_nLine * h + kTopMargin;
        if (item.m_bLabel) {
            TextOut(painter, cw, y, item.m_text);
            continue;
        }
        // The selection belongs to the screen and is not printed.
        const bool selected = !printing && m_pDoc->IsValueSelected(item.m_strType, item.m_nIndex);
        if (!item.m_image.isNull()) {
            const QRect target(QPoint(valueX, y), item.m_size);
            // A selected photo is framed in the highlight, which it would hide.
            if (selected)
                painter.fillRect(target.adjusted(-kPhotoFrame, -kPhotoFrame, kPhotoFrame, kPhotoFrame),
                                 palette().color(QPalette::Highlight));
            painter.drawImage(target, item.m_image);
            continue;
        }
        const QRect rect(valueX, y, item.m_nWidth, h);
        if (selected) {
            painter.fillRect(rect, palette().color(QPalette::Highlight));
            painter.setPen(palette().color(QPalette::HighlightedText));
        }
        DrawValue(painter, item, valueX, y, clip);
        // Back to the plain text colour, or the following lines would be drawn in the highlighted
        // one.
        if (selected)
            painter.setPen(text);
    }
}

void CEntryView::DrawValue(QPainter& painter, const CLineItem& item, int x, int y, const QRect& clip)
{
    if (item.m_pieces.empty()) {
        TextOut(painter, x, y, item.m_text);
        return;
    }
    // A piece more on each side for glyphs that reach past their piece.
    const int left = clip.left() - x;
    const int right = clip.right() - x;
    // Finds the first piece starting right of the clip's left edge; two back are the piece before
    // the edge's own and then that one. With pieces at 0, 7000, 14000 and 21000 and an edge at
    // 15000, drawing starts at 7000. The minimum keeps the step inside the list.
    const auto after = std::upper_bound(item.m_pieces.begin(), item.m_pieces.end(), left,
                                        [](int position, const CPiece& piece) { return position < piece.m_dX; });
    for (auto it = after - std::min<std::ptrdiff_t>(2, after - item.m_pieces.begin()); it != item.m_pieces.end();
         ++it) {
        // drawText takes the baseline, so the ascent is added to the top of the line. The
        // fractional x keeps the pieces joined without gaps.
        painter.drawText(QPointF(x + it->m_dX, y + painter.fontMetrics().ascent()),
                         item.m_text.mid(it->m_nStart, it->m_nLength));
        // Tested after drawing, so that one piece beyond the right edge is still drawn.
        if (it->m_dX > right)
            break;
    }
}

void CEntryView::SetScrollSizesAfterPaint(QSize total, QSize page, QSize line)
{
    // Not while the viewport paints: a range change can scroll it.
    if (total != GetTotalSize())
        QMetaObject::invokeMethod(this, [this, total, page, line] { SetScrollSizes(total, page, line); },
                                  Qt::QueuedConnection);
}

void CEntryView::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    painter.setFont(font());
    const QPoint position = ScrollPosition();
    painter.translate(-position);
    // The painter moves up and left by the scroll position, so the exposed rectangle has to move
    // the other way to match.
    OnDraw(painter, event->rect().translated(position), false, viewport()->width());
    if (!hasFocus())
        return;
    // The focus mark frames the current value when it is in view, else the
    // whole pane.
    const std::vector<const CValueSpot*> values = ShownValues();
    const int current = CurrentValue(values);
    const QRect currentRect = current >= 0 ? ValueRect(*values[current]).translated(-position) : QRect();
    if (currentRect.intersects(viewport()->rect()))
        DrawFocusMark(painter, currentRect, palette().color(QPalette::HighlightedText));
    else
        DrawFocusMark(painter, viewport()->rect(), palette().color(QPalette::Text));
}

void CEntryView::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange)
        m_screenLayout.m_bValid = false;
    CScrollView::changeEvent(event);
}

int CEntryView::LinesPerPage(const QPainter& painter, const QPrinter& printer)
{
    const int h = std::max(1, painter.fontMetrics().height());
    // Counts whole lines only, and at least one, since the number of pages is found by dividing by
    // it.
    return std::max(1, (printer.height() - kTopMargin) / h);
}

int CEntryView::OnBeginPrinting(QPainter& painter, const QPrinter& printer)
{
    // With no entry one page is still printed, carrying the message from OnDraw.
    if (m_pDoc->m_nEntries == 0)
        return 1;
    BuildLayout(m_printLayout, painter);
    const int linesPerPage = LinesPerPage(painter, printer);
    // Rounded up: 130 lines at 61 to a page give (130 + 60) / 61 = 3 pages.
    return (m_printLayout.m_nLines + linesPerPage - 1) / linesPerPage;
}

// Prints one page, counted from 1, by sliding the whole layout up and clipping it to the page's
// band. The font must be the one OnBeginPrinting measured with, or the bands would not fit the
// lines.
void CEntryView::OnPrint(QPainter& painter, const QPrinter& printer, int page)
{
    const int h = std::max(1, painter.fontMetrics().height());
    const int linesPerPage = LinesPerPage(painter, printer);
    const int shift = (page - 1) * linesPerPage * h;
    // The first band includes the top margin and the later ones start after it, so the bands meet
    // exactly. With 61 lines of 16 pixels, page 1 covers 0 to 986 and page 2 covers 986 to 1962.
    const int bandTop = page == 1 ? 0 : shift + kTopMargin;
    const int bandBottom = shift + kTopMargin + linesPerPage * h;
    const QRect band(0, bandTop, printer.width(), bandBottom - bandTop);
    painter.save();
    painter.translate(0, -shift);
    // DrawLines also draws lines just outside the band; the clip keeps them from showing on two
    // pages.
    painter.setClipRect(band, Qt::IntersectClip);
    OnDraw(painter, band, true, printer.width());
    // Undoes the shift and the clip, which would otherwise add up from page to page.
    painter.restore();
}

void CEntryView::OnEndPrinting()
{
    // Lets go of the items and the decoded photos they hold.
    m_printLayout = CLayout();
}
