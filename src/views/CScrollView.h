#pragma once

#include <QAbstractScrollArea>
#include <QPoint>
#include <QSize>

class QPainter;
class QPrinter;
class QString;

// A pane that scrolls over a logical area of a set size: the scroll bars'
// ranges follow the total size and the viewport, the page and line sizes
// are their steps, and the viewport moves by pixels as the bars move.
class CScrollView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit CScrollView(QWidget* parent = nullptr);

protected:
    void SetScrollSizes(QSize total, QSize page, QSize line);
    QSize GetTotalSize() const { return m_totalSize; }
    // The logical point at the viewport's top left corner.
    QPoint ScrollPosition() const;
    // Draws text with its top left corner at (x, y).
    static void TextOut(QPainter& painter, int x, int y, const QString& text);
    // The pages from 1 to lastPage that a print takes: the printer's page
    // range when one is set.
    static void PagesToPrint(const QPrinter& printer, int lastPage, int& from, int& to);

    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    QSize m_totalSize;
    QSize m_pageSize;
    QSize m_lineSize;
};
