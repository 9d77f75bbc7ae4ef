#pragma once

#include <QAbstractScrollArea>
#include <QPoint>
#include <QSize>

class QColor;
class QPainter;
class QPrinter;
class QRect;
class QString;

// A pane that scrolls over a logical area of a set size: the scroll bars'
// ranges follow the total size and the viewport, the page and line sizes
// are their steps, and the viewport moves by pixels as the bars move. It
// prints its content page by page through the derived class's page hooks.
class CScrollView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit CScrollView(QWidget* parent = nullptr);

    // Prints the pane on printer, page by page (the printer's page range
    // when one is set), without highlight; an empty pane still prints one
    // page. Returns the number of pages printed. Serves Print and the print
    // preview's paint request.
    int PrintPages(QPrinter* printer);

protected:
    // Sets the pages up with the painter's font; returns the last page number.
    virtual int OnBeginPrinting(QPainter& painter, const QPrinter& printer) = 0;
    virtual void OnPrint(QPainter& painter, const QPrinter& printer, int page) = 0;
    // The printing is over: back to the screen's measures.
    virtual void OnEndPrinting() {}

    void SetScrollSizes(QSize total, QSize page, QSize line);
    QSize GetTotalSize() const { return m_totalSize; }
    // The logical point at the viewport's top left corner.
    QPoint ScrollPosition() const;
    // Draws text with its top left corner at (x, y).
    static void TextOut(QPainter& painter, int x, int y, const QString& text);
    // The keyboard focus mark: a dotted frame just inside rect, in the
    // viewport's coordinates (the pane's current row or value while it is in
    // view, else the whole viewport). Drawn while the pane has the focus.
    void DrawFocusMark(QPainter& painter, const QRect& rect, const QColor& color) const;

    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    QSize m_totalSize;
    QSize m_pageSize;
    QSize m_lineSize;
};
