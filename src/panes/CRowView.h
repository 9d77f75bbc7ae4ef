#pragma once

#include "doc/CDocObserver.h"
#include "panes/CScrollView.h"

#include <QString>

class QFontMetrics;
class QPainter;
class QPrinter;

// A scrolling pane of one-line text rows of equal height with one
// highlighted row. It scrolls in whole rows so that a newly selected row is
// fully visible, turns keys and clicks into selection requests and prints
// its rows page by page. The derived class supplies the rows and decides
// what a selection request does. Coordinates are pixels; logical
// coordinates are those of the whole row area, device ones the viewport's.
class CRowView : public CScrollView, public CDocObserver {
    Q_OBJECT
public:
    explicit CRowView(QWidget* parent = nullptr);

    // Snapshots the row count and selection, then takes an update without
    // a hint object: the request to redraw everything.
    virtual void OnInitialUpdate();

    virtual void RefreshRow(int row, bool toEnd);
    // One row more than the entry set can hold: the row at RowLimit() - 1
    // says "Too many rows." and nothing is drawn below it.
    virtual int RowLimit() const;

    int GetRowHeight() const { return m_rowHeight; }
    int GetRowsPerPage() const { return m_rowsPerPage; }

protected:
    virtual void ComputeRowMetrics(const QFontMetrics& metrics);
    virtual void ResetScrollSizes();
    virtual QRect RowRect(int row) const;
    virtual QRect RowSpanRect(int first, int last) const;
    virtual int RowTop(int row) const;
    // The whole row is inside the viewport.
    bool IsRowInView(int row) const;
    // rect is logical with an exclusive bottom, as a repaint area is.
    virtual void RowsInRect(const QRect& rect, int& first, int& last, bool includePartial) const;
    // The last row a selection can reach: "Too many rows." takes the row after it.
    int LastSelectableRow() const;

    virtual void MeasureRows(const QFontMetrics& metrics, int& rowWidth, int& rowHeight, int& charWidth) = 0;
    virtual int GetSelectedRow() const = 0;
    virtual int GetRowCount() const = 0;
    virtual int GetWidestRowChars() const = 0;
    // Draws one row with its top at y; the text's colour is already set.
    virtual void DrawRow(QPainter& painter, int row, int y, bool selected) = 0;
    virtual void SelectAdjacentRow(bool next) = 0;
    virtual void SelectRow(int row) = 0;

    // Draws the rows that meet clip (logical coordinates).
    void OnDraw(QPainter& painter, const QRect& clip, bool printing);
    // Rows per page from the printer's height; the last page holds the last
    // printable row.
    int OnBeginPrinting(QPainter& painter, const QPrinter& printer) override;
    void OnPrint(QPainter& painter, const QPrinter& printer, int page) override;
    void OnEndPrinting() override;
    // The row-view keys; false for a key it leaves alone.
    bool OnKeyDown(QKeyEvent* event);
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

    QString m_emptyText;
    int m_rowWidth = 0;
    int m_rowHeight = 1;
    int m_charWidth = 1;
    int m_lastSelectedRow = 0;
    int m_lastRowCount = 0;
    int m_rowsPerPage = 1;
    int m_lastWidestRow = 0;

private:
    // The focus mark frames row (rather than the whole pane): a row that
    // is drawn and in view.
    bool MarksRow(int row) const;
    // The viewport's rectangle in logical coordinates.
    QRect ClientLogical() const;
};
