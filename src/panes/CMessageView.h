#pragma once

#include "panes/CRowView.h"

#include <QElapsedTimer>
#include <QTimer>

class CQuorDoc;

// The bottom pane: the document's message log, one message per row. It
// follows the last message after every change of the log and ignores
// changes of the entry list. Its selection only highlights. A line whose
// text changes again and again (a wait's running count) is repainted at a
// bounded rate, so a long Browse does not spend its time drawing the count.
class CMessageView : public CRowView {
    Q_OBJECT
public:
    explicit CMessageView(CQuorDoc* pDoc, QWidget* parent = nullptr);
    ~CMessageView() override;

    CQuorDoc* GetDocument() const { return m_pDoc; }
    void OnUpdate(int lHint, CHint* pHint) override;

protected:
    void MeasureRows(const QFontMetrics& metrics, int& rowWidth, int& rowHeight, int& charWidth) override;
    int GetSelectedRow() const override;
    int GetRowCount() const override;
    int GetWidestRowChars() const override;
    void DrawRow(QPainter& painter, int row, int y, bool selected) override;
    void SelectAdjacentRow(bool next) override;
    void SelectRow(int row) override;

    void mousePressEvent(QMouseEvent* event) override;

private:
    // Back to the top left with fresh scroll sizes, everything repainted.
    void FullRefresh();
    // Follows and repaints the last message now.
    void RefreshLastRow();

    CQuorDoc* m_pDoc;
    // The pending repaint of the last line, and the time since the last one.
    QTimer m_progressTimer;
    QElapsedTimer m_sinceRepaint;
};
