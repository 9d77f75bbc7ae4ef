#pragma once

#include "panes/CRowView.h"

class CQuorDoc;

// The top pane: one row per entry of the document in display order,
// indented by tree level when the sort mode shows the hierarchy. Its
// selection is the document's; each selection made here also puts the
// entry's name into the UFN box through the document's host. While an entry
// is edited, clicks, selection keys and typing are ignored.
class CListView : public CRowView {
    Q_OBJECT
public:
    explicit CListView(CQuorDoc* pDoc, QWidget* parent = nullptr);
    ~CListView() override;

    CQuorDoc* GetDocument() const { return m_pDoc; }
    void OnUpdate(int lHint, CHint* pHint) override;
    void RefreshRow(int row, bool toEnd) override;

protected:
    void MeasureRows(const QFontMetrics& metrics, int& rowWidth, int& rowHeight, int& charWidth) override;
    int GetSelectedRow() const override;
    int GetRowCount() const override;
    int GetWidestRowChars() const override;
    void DrawRow(QPainter& painter, int row, int y, bool selected) override;
    void SelectAdjacentRow(bool next) override;
    void SelectRow(int row) override;

    void ShowEntryInFindBox(int row);
    // Type-ahead: the next entry whose key text starts with ch.
    // typed: one character, display text.
    void OnChar(const std::string& typed);

    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    CQuorDoc* m_pDoc;
};
