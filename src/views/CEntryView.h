#pragma once

#include "doc/CDocObserver.h"
#include "views/CScrollView.h"

#include <QRect>
#include <QSize>
#include <QString>

#include <memory>
#include <string>
#include <vector>

class CEntry;
class CQuorDoc;
class QPainter;
class QPrinter;

// The middle pane: the document's selected entry, its name above a rule and
// below it one labelled block per entry layout row, PostalAddress values on
// several lines. A click selects the value under it (Shift adds it); the
// selected values are highlighted and can be copied as plain text.
class CEntryView : public CScrollView, public CDocObserver {
    Q_OBJECT
public:
    // One drawn value line: where it is and which value it shows.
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
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    // One text of the pane before it is placed: a label or a value line.
    struct CLineItem {
        int m_nLine = 0;
        bool m_bLabel = false;
        QString m_text;
        std::string m_strType;
        std::string m_strLabel;
        int m_nIndex = 0;
    };

    // The labels and value lines of entry in layout order; returns the
    // number of lines used, the name and the empty line below it included.
    int LayOutLines(const CEntry& entry, std::vector<CLineItem>& items) const;
    // Draws the selected entry at logical coordinates; on screen it also
    // records the value spots and sets the scroll sizes.
    void OnDraw(QPainter& painter, bool printing, int ruleRight);
    // Draws the labels and values below the name, values at valueX and, on
    // screen, selected ones highlighted. Returns the widest value's width.
    int DrawLines(QPainter& painter, const std::vector<CLineItem>& items, int valueX, bool printing);
    // Sets new scroll sizes once the running paint is over.
    void SetScrollSizesAfterPaint(QSize total, QSize page, QSize line);
    // Whole lines per printed page; every page keeps the top margin of the first.
    static int LinesPerPage(const QPainter& painter, const QPrinter& printer);

    CQuorDoc* m_pDoc;
    std::vector<std::unique_ptr<CValueSpot>> m_valueSpots;
    std::string m_clickedAttribute;
};
