#pragma once

#include "doc/CDocObserver.h"
#include "panes/CScrollView.h"

#include <QFont>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

#include <memory>
#include <string>
#include <vector>

class CAttribValues;
class CEntry;
class CQuorDoc;
class QFontMetricsF;
class QPaintDevice;
class QPainter;
class QPrinter;

// The middle pane: the document's selected entry, its name above a rule and
// below it one labelled block per entry layout row, PostalAddress values on
// several lines; with every attribute shown, the entry's other attributes
// follow by type. A binary value shows as its size, a photo as the picture,
// a certificate as its subject, issuer and validity. A click selects the value under it (Shift adds it); the
// arrow keys, Home and End select the value above, below, first or last in
// the same way (Shift adds it). The selected values are highlighted and can
// be copied as plain text.
class CEntryView : public CScrollView, public CDocObserver {
    Q_OBJECT
public:
    // One value line of the shown entry, on screen or scrolled off it:
    // where it is and which value it shows.
    struct CValueSpot {
        std::string m_strType;
        std::string m_strLabel;
        int m_nIndex = 0;
        QRect m_rect;
    };

    explicit CEntryView(CQuorDoc* pDoc, QWidget* parent = nullptr);
    ~CEntryView() override;

    CQuorDoc* GetDocument() const { return m_pDoc; }
    void OnInitialUpdate();
    void OnUpdate(int lHint, CHint* pHint) override;

    // Show the entry's attributes that the layout does not list: the user
    // attributes (bAll), the operational ones (bOperational).
    void SetShownAttributes(bool bAll, bool bOperational);

    // Edit/Copy: enabled only while values are selected.
    bool CanCopy() const;
    void Copy();

    // The attribute type of the value clicked last; "" when that click hit
    // no value.
    const std::string& GetClickedAttribute() const { return m_clickedAttribute; }
    const std::vector<std::unique_ptr<CValueSpot>>& GetValueSpots() const { return m_valueSpots; }

signals:
    // The set of selected values changed by a click (Copy's enabling).
    void selectedValuesChanged();
    // A double click: the application connected to the clicked attribute
    // is to be started.
    void launchApplicationRequested();

protected:
    // As many pages as the entry's lines need.
    int OnBeginPrinting(QPainter& painter, const QPrinter& printer) override;
    void OnPrint(QPainter& painter, const QPrinter& printer, int page) override;
    void OnEndPrinting() override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // A run of a long line's text, drawn on its own so that a paint shapes
    // only the runs it shows; x is from the line's start, with the fraction
    // its first glyph has in the whole line.
    struct CPiece {
        int m_nStart = 0;
        int m_nLength = 0;
        qreal m_dX = 0;
    };

    // One text of the pane: a label or a value line, with its width; a long
    // value line also in pieces.
    struct CLineItem {
        int m_nLine = 0;
        bool m_bLabel = false;
        QString m_text;
        std::string m_strType;
        std::string m_strLabel;
        int m_nIndex = 0;
        int m_nWidth = 0;
        std::vector<CPiece> m_pieces;
        // A photo drawn in place of text, at m_size, over m_nSpan lines.
        QImage m_image;
        QSize m_size;
        int m_nSpan = 1;
    };

    // The selected entry's texts measured with one font: what a paint
    // draws. Made once per entry, layout and font, not at every paint.
    struct CLayout {
        bool m_bValid = false;
        QFont m_font;
        int m_nLineHeight = 1;
        int m_nCharWidth = 1;
        int m_nValueX = 0;
        QString m_dn;
        int m_nLines = 0;
        // The scroll width: the longer of the widest value line and the name.
        int m_nWidth = 0;
        // The most lines one item spans (a photo's).
        int m_nTallest = 1;
        // In line order.
        std::vector<CLineItem> m_items;
    };

    // How a value is laid out: its type, label and index, whether it is a
    // PostalAddress, and the device's line height for a photo.
    struct CValuePlace {
        const std::string& m_strType;
        const std::string& m_strLabel;
        int m_nIndex;
        bool m_bPostal;
        int m_nLineHeight;
        const QPaintDevice* m_pDevice;
    };

    // The labels and value lines of entry in layout order, then the shown
    // attributes the layout does not list; returns the number of lines used,
    // the name and the empty line below it included. labelChars: the longest
    // label's length in characters.
    int LayOutLines(const CEntry& entry, std::vector<CLineItem>& items, int lineHeight, const QPaintDevice* device,
                    int& labelChars) const;
    // The entry's attributes that the layout leaves out and the choices
    // show, after a blank line, from line on.
    // listed: the attributes the layout's rows showed.
    int LayOutOthers(const CEntry& entry, const std::vector<const CAttribValues*>& listed,
                     std::vector<CLineItem>& items, int line, bool& lastBlank, int lineHeight,
                     const QPaintDevice* device, int& labelChars) const;
    // The lines of one value from line on; returns the line after them.
    static int LayOutValue(const std::string& value, const CValuePlace& place, int line,
                           std::vector<CLineItem>& items);
    // The lines of the entry's ref, after a blank line, from line on.
    int LayOutReferral(const CEntry& entry, std::vector<CLineItem>& items, int line, bool lastBlank) const;
    // A label (bLabel) or value line of text.
    static CLineItem TextItem(int line, bool bLabel, const std::string& text, const std::string& type,
                              const std::string& label, int index);
    // Lays out and measures the selected entry with the painter's font.
    void BuildLayout(CLayout& layout, const QPainter& painter) const;
    // Splits a long value line into pieces and measures them, each from the
    // fraction at which the one before it ends; returns the line's width.
    static int MeasureInPieces(CLineItem& item, const QFontMetricsF& metrics);
    // The screen's layout, made anew when it is out of date; the value
    // spots follow it.
    const CLayout& ScreenLayout(const QPainter& painter);
    // Draws the selected entry at logical coordinates, the lines that meet
    // clip; on screen it also sets the scroll sizes.
    void OnDraw(QPainter& painter, const QRect& clip, bool printing, int ruleRight);
    // Draws the labels and values that meet clip, on screen selected ones
    // highlighted.
    void DrawLines(QPainter& painter, const CLayout& layout, const QRect& clip, bool printing);
    // Draws a value line from x at y, of a long one only the pieces that meet clip.
    static void DrawValue(QPainter& painter, const CLineItem& item, int x, int y, const QRect& clip);
    // The value the keys move from (the last one clicked or reached by a
    // key): its position among values, the shown ones; -1 when there is none.
    int CurrentValue(const std::vector<const CValueSpot*>& values) const;
    // The shown values in drawing order, each by the first of its spots.
    std::vector<const CValueSpot*> ShownValues() const;
    // The logical rectangle of all lines of the value of spot.
    QRect ValueRect(const CValueSpot& spot) const;
    // Selects the value as a click on it does (bAdd: as a Shift-click) and
    // makes it the current one.
    void SelectValue(const CValueSpot& spot, bool bAdd);
    // Scrolls so that the logical rect is in view, its left edge at least.
    void ScrollIntoView(const QRect& rect);
    // Sets new scroll sizes once the running paint is over.
    void SetScrollSizesAfterPaint(QSize total, QSize page, QSize line);
    // Whole lines per printed page; every page keeps the top margin of the first.
    static int LinesPerPage(const QPainter& painter, const QPrinter& printer);

    CQuorDoc* m_pDoc;
    std::vector<std::unique_ptr<CValueSpot>> m_valueSpots;
    std::string m_clickedAttribute;
    // The current value: its attribute type ("" for none) and index.
    std::string m_strCurrentType;
    int m_nCurrentIndex = 0;
    bool m_bShowAll = false;
    bool m_bShowOperational = false;
    CLayout m_screenLayout;
    // The printer's, from the start of printing to its end.
    CLayout m_printLayout;
};
