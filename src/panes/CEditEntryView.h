#pragma once

#include "doc/CDocObserver.h"
#include "edit/CEditForm.h"

#include <QScrollArea>
#include <QSize>

#include <memory>
#include <string>
#include <vector>

class CEntry;
class CQuorDoc;
class QLabel;

// The form in which the selected entry is modified, renamed or filled in
// as a new one: a header naming the operation and the entry, then one row
// per attribute, its label on the left and its edit box on the right (a
// binary row: the values' sizes, "Replace from File..." and "Clear"). A
// box grows and shrinks by one line height as lines are typed or removed,
// and the rows below move with it. The rows and what Update sends come
// from CEditForm; this view holds the widgets.
class CEditEntryView : public QScrollArea, public CDocObserver {
    Q_OBJECT
public:
    explicit CEditEntryView(CQuorDoc* pDoc, QWidget* parent = nullptr);
    ~CEditEntryView() override;

    // Builds the form for the document's edit; runs once.
    void OnInitialUpdate();
    void OnUpdate(int lHint, CHint* pHint) override;

    // Every mandatory row has text; otherwise the user is told which ones
    // and the first of them gets the focus.
    bool ValidateForm();
    void BuildChanges(CEntry& deleteList, CEntry& addList, bool& bChanged) const;
    void BuildNewRDN(std::string& newRDN, std::string& newDN, bool& bChanged) const;
    bool TakePassword(CEntry& deleteList, CEntry& addList, std::string& password) const;
    // The keyboard goes to the first row's box (or the form, without rows).
    void FocusFirstRow();

    // The edit commands on the current row's box, and their enabling.
    bool CanCopy() const;
    bool CanCut() const;
    // bClipboardText: the clipboard holds text (the main window keeps that
    // from the clipboard's change signal rather than asking for its data).
    bool CanPaste(bool bClipboardText) const;
    bool CanUndo() const;
    void OnEditCopy();
    void OnEditCut();
    void OnEditPaste();
    void OnEditUndo();

    int GetRowCount() const { return static_cast<int>(m_edits.size()); }
    int GetCurrentRow() const { return m_nCurrentRow; }
    int GetLineHeight() const { return m_nLineHeight; }
    QSize GetTotalSize() const { return m_sizeTotal; }
    QLabel* GetHeader() const { return m_pHeader; }
    QLabel* GetLabel(int row) const { return m_labels[row]; }
    QWidget* GetEdit(int row) const { return m_edits[row]; }
    // The box's text with CR LF between its lines, as display text (a
    // binary row's: its values' sizes, "" when cleared).
    std::string GetRowText(int row) const;
    // A binary row's value replaced by the file's bytes; false, after telling
    // the user, when the file cannot be read or is larger than kMaxFileBytes.
    static constexpr long long kMaxFileBytes = 16LL * 1024 * 1024;
    bool ReplaceFromFile(int row, const QString& path);
    void ClearBinaryRow(int row);
    const CEditForm& GetForm() const { return *m_pForm; }

signals:
    // A box's text, selection or undo state changed (the edit commands'
    // enabling).
    void editStateChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The edit box's text offsets from its edges (left and top).
    QPoint MeasureEditMargins() const;
    void CreateHeader();
    // One row: its label and its box of the given lines at the top y.
    void CreateRow(int row, int top, int lines, const QString& text);
    QWidget* CreateEditBox(int row, const QString& text);
    // A binary row's box: its values' sizes and the two buttons.
    QWidget* CreateBinaryBox(int row);
    // The binary row's box shows its values' sizes anew.
    void ShowBinaryRow(int row);
    void SetScrollSizes();
    void OnEditSetFocus(int row);
    void OnEditChange(int row);
    void MoveRows(int firstRow, int dy);
    void EnsureRowVisible(QWidget* box, bool bMovingDown);
    int LineCountOf(int row) const;
    QWidget* CurrentBox() const;
    std::vector<std::string> Texts() const;

    CQuorDoc* m_pDoc;
    QWidget* m_pPane;
    std::unique_ptr<CEditForm> m_pForm;
    std::vector<QWidget*> m_edits;
    std::vector<QLabel*> m_labels;
    QLabel* m_pHeader = nullptr;
    int m_nCurrentRow = -1;
    int m_nLineHeight = 0;
    QSize m_sizeTotal;
    int m_nLabelWidth = 0;
    int m_nEditWidth = 0;
    QPoint m_editMargins;
};
