#pragma once

#include "views/CRowView.h"

class CQuorDoc;

// The bottom pane: the document's message log, one message per row. It
// follows the last message after every change of the log and ignores
// changes of the entry list. Its selection only highlights.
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

    CQuorDoc* m_pDoc;
};
