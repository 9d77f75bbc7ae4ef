#include "app/CMainFrame.h"

#include "dialogs/CEntryLayoutDlg.h"
#include "dialogs/CListLayoutDlg.h"
#include "dialogs/CSortDlg.h"
#include "doc/CQuorDoc.h"
#include "doc/SortMode.h"

#include <QApplication>
#include <QCursor>

#include <string>
#include <utility>
#include <vector>

namespace {

// The wait cursor while the list is sorted again.
class CWaitCursor {
public:
    CWaitCursor() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~CWaitCursor() { QApplication::restoreOverrideCursor(); }
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
};

}  // namespace

void CMainFrame::OnEntryLayout()
{
    CEntryLayoutDlg dlg(this);
    dlg.SetUp(m_doc.m_attrNames, m_doc.m_entryLayout);
    if (dlg.DoModal() == QDialog::Accepted) {
        std::vector<std::string> layout = dlg.GetLayout();
        // The document file keeps the layouts: a changed one is a change.
        if (layout != m_doc.m_entryLayout)
            m_doc.SetModifiedFlag();
        m_doc.m_entryLayout = std::move(layout);
        m_doc.RebuildEntryLayout();
        // The entry pane draws the selected entry with the new rows.
        m_doc.SelectRow(m_doc.m_nSelected);
    }
    FocusUFNBox();
}

void CMainFrame::OnListLayout()
{
    CListLayoutDlg dlg(this);
    dlg.m_bShowNames = m_doc.m_bShowTypes;
    dlg.SetUp(m_doc.m_attrNames, m_doc.m_listColumns);
    if (dlg.DoModal() == QDialog::Accepted) {
        std::vector<std::string> columns = dlg.GetLayout();
        const std::int16_t bShowTypes = dlg.m_bShowNames != 0 ? 1 : 0;
        if (columns != m_doc.m_listColumns || bShowTypes != m_doc.m_bShowTypes)
            m_doc.SetModifiedFlag();
        m_doc.m_listColumns = std::move(columns);
        m_doc.m_bShowTypes = bShowTypes;
        m_doc.RecalcRowWidth();
        // The selection renews the list's width; every row is drawn anew.
        m_doc.SelectRow(m_doc.m_nSelected);
        m_doc.UpdateAllViews(0, nullptr);
    }
    FocusUFNBox();
}

void CMainFrame::OnSort()
{
    CSortDlg dlg(this);
    dlg.m_names = m_doc.m_attrNames;
    dlg.m_nSortMode = static_cast<std::int16_t>(m_doc.m_nSortMode);
    dlg.m_strSortAttr1 = m_doc.m_strSortAttr1;
    dlg.m_strSortAttr2 = m_doc.m_strSortAttr2;
    if (dlg.DoModal() != QDialog::Accepted || !IsSortMode(dlg.m_nSortMode))
        return;
    const CWaitCursor wait;
    m_doc.ApplySort(static_cast<SortMode>(dlg.m_nSortMode), dlg.m_strSortAttr1, dlg.m_strSortAttr2);
}
