#include "app/CMainFrame.h"

#include "app/CommandIds.h"
#include "dialogs/CNewEntryDlg.h"
#include "dialogs/CRdnDlg.h"
#include "doc/CQuorDoc.h"
#include "kit/CMessageBox.h"
#include "model/CEntry.h"
#include "model/Charset.h"
#include "panes/CEditEntryView.h"
#include "panes/CEntryView.h"
#include "panes/CListView.h"
#include "panes/CSplitter.h"
#include "platform/StringCompare.h"

#include <QLineEdit>
#include <QPushButton>

using namespace CommandIds;

namespace {

// The pane that the edit form and the entry view take turns in.
constexpr int kEntryPane = 1;

// The size a view replacing the entry pane's gets.
QSize EntryPaneSize(const QWidget* pane)
{
    return QSize(pane->width(), pane->height() - 2);
}

// Overwrites a password before its memory goes.
void Wipe(std::string& text)
{
    // The size must be read before clear() sets it to 0. Zeros of the same length fit the string's
    // buffer, so they land on the password itself.
    text.assign(text.size(), '\0');
    text.clear();
}

} // namespace

// ------------------------------------------------------------ the two views

void CMainFrame::ShowEditView()
{
    // Every edit starts with an empty message pane.
    m_doc.ClearMessages();
    // Measured before ReplaceView, while the old view still fills the pane: one of 400 by 302
    // gives the new view 400 by 300.
    const QSize size = EntryPaneSize(m_pSplitter->widget(kEntryPane));
    m_pSplitter->ReplaceView<CEditEntryView>(
        kEntryPane, 0, [this] { return new CEditEntryView(&m_doc); }, size);
    CEditEntryView* view = GetEditView();
    connect(view, &CEditEntryView::editStateChanged, this, &CMainFrame::UpdateCommandUI);
    m_pActiveView = view;
    view->FocusFirstRow();
    m_bEditing = 1;
    GetBarButton(kUpdate)->show();
    UpdateCommandUI();
}

void CMainFrame::ShowEntryView()
{
    const QSize size = EntryPaneSize(m_pSplitter->widget(kEntryPane));
    m_pSplitter->ReplaceView<CEntryView>(
        kEntryPane, 0, [this] { return new CEntryView(&m_doc); }, size);
    ConnectEntryView(GetEntryView());
    m_bEditing = 0;
    m_doc.EndEdit();
    GetBarButton(kUpdate)->hide();
    m_pActiveView = GetListView();
    GetListView()->setFocus();
    UpdateCommandUI();
}

void CMainFrame::LeaveEditForm()
{
    if (m_doc.IsNew()) {
        m_doc.RemoveSelectedEntry(false);
        RestoreUFNBeforeNew();
    }
    ShowEntryView();
}

bool CMainFrame::BeginNew(bool bRepeat, const std::string& parent, const CDN& parentName)
{
    const QString before = m_pUFNBox->text();
    if (!m_doc.BeginNew(bRepeat, parent, parentName))
        return false;
    m_ufnBeforeNew = before;
    m_ufnOfNew = m_pUFNBox->text();
    return true;
}

void CMainFrame::RestoreUFNBeforeNew()
{
    if (m_pUFNBox->text() == m_ufnOfNew)
        m_pUFNBox->setText(m_ufnBeforeNew);
}

// ------------------------------------------------------------ dialogs of New

bool CMainFrame::ChooseEntryType(const std::string& parent, const std::vector<std::string>& types,
                                 std::string& chosen)
{
    CNewEntryDlg dlg(this);
    dlg.m_strParent = parent;
    dlg.m_typeNames = types;
    // With three types only 0 to 2 pass; a negative choice counts as cancelled. chosen keeps its
    // value when false is returned.
    if (dlg.DoModal() != QDialog::Accepted || dlg.m_nChosen < 0 ||
        dlg.m_nChosen >= static_cast<int>(types.size()))
        return false;
    chosen = types[dlg.m_nChosen];
    return true;
}

bool CMainFrame::AskNamingValue(const std::string& heading, const std::string& label, std::string& value)
{
    CRdnDlg dlg(this);
    dlg.m_strHeading = heading;
    dlg.m_strLabel = label;
    if (dlg.DoModal() != QDialog::Accepted)
        return false;
    value = dlg.m_strValue;
    return true;
}

// ------------------------------------------------------------ starting an edit

void CMainFrame::OnModify()
{
    if (m_bEditing || !m_doc.GetSelectedEntry())
        return;
    m_doc.BeginModify();
    ShowEditView();
}

void CMainFrame::OnModifyRDN()
{
    if (m_bEditing || !m_doc.GetSelectedEntry())
        return;
    m_doc.BeginModifyRDN();
    ShowEditView();
}

void CMainFrame::OnNew()
{
    const CEntry* pSelected = m_doc.GetSelectedEntry();
    if (m_bEditing || !pSelected)
        return;
    std::vector<std::string> classes;
    pSelected->GetValues("objectclass", classes);
    for (const std::string& objectClass : classes) {
        if (CompareNoCase(objectClass, "person") != 0)
            continue;
        const std::string question = std::string("Do you really want to create a new entry under ") +
                                     "the PERSON:\r\n" + pSelected->FormatDN(false, ", ");
        if (CMessageBox::ShowText(this, question, CMessageBox::okCancel) != CMessageBox::answerOk)
            return;
    }
    const std::string parent = pSelected->FormatDN(true, ", ");
    const CDN parentName = pSelected->m_dn;
    if (!BeginNew(false, parent, parentName))
        return;
    m_strLastNewParent = parent;
    m_lastNewParent = parentName;
    ShowEditView();
}

void CMainFrame::OnRepeatNew()
{
    if (m_bEditing || m_strLastNewParent.empty())
        return;
    if (!BeginNew(true, m_strLastNewParent, m_lastNewParent))
        return;
    ShowEditView();
}

// ------------------------------------------------------------ Update

void CMainFrame::OnUpdateEntry()
{
    CEditEntryView* view = GetEditView();
    if (!m_bEditing || m_bUpdating || !view || !view->ValidateForm())
        return;
    CEntry* pEntry = m_doc.GetSelectedEntry();
    if (!pEntry)
        return;

    CEntry deleteList;
    CEntry addList;
    bool bChanged = false;
    std::string newRDN;
    std::string newDN;
    if (m_doc.IsModifyRDN())
        view->BuildNewRDN(newRDN, newDN, bChanged);
    else
        view->BuildChanges(deleteList, addList, bChanged);

    bool bSucceeded = true;
    if (!bChanged && !m_doc.IsNew()) {
        m_doc.AddMessage("No change to the entry.");
    } else {
        std::string password;
        const bool bPassword = !m_doc.IsModifyRDN() && view->TakePassword(deleteList, addList, password);
        BeginDirectoryCommand(m_bUpdating);
        if (!OpenAndBind() || !m_session.SetAttributeList(m_doc.m_attrNames)) {
            bSucceeded = false;
        } else {
            if (m_doc.IsModify())
                bSucceeded = UpdateModify(*pEntry, deleteList, addList, password, bPassword);
            else if (m_doc.IsNew())
                bSucceeded = UpdateNew(*pEntry, deleteList, addList, password, bPassword);
            else
                bSucceeded = UpdateModifyRDN(pEntry->m_dn.Format(1), newRDN, newDN);
            if (!m_bKeepConnection)
                m_session.Unbind();
        }
        Wipe(password);
        EndDirectoryCommand(m_bUpdating);
    }
    if (bSucceeded && m_bEditing)
        ShowEntryView();
    else if (!bSucceeded && m_doc.IsNew())
        RestoreUFNBeforeNew();
    UpdateCommandUI();
}

bool CMainFrame::UpdateModify(CEntry& entry, CEntry& deleteList, CEntry& addList, const std::string& password,
                              bool bPassword)
{
    const std::string dn = entry.m_dn.Format(1);
    // The password first: when the values fail afterwards, sending the
    // form again sets the same password again and does no harm.
    if (bPassword && !m_session.SetPassword(dn, password))
        return false;
    // When both lists are empty no modify request is sent; a password set above is then the whole
    // update.
    if ((!deleteList.m_attributes.empty() || !addList.m_attributes.empty()) &&
        !m_session.ModifyEntry(&entry, &deleteList, &addList))
        return false;
    ReadBack(dn);
    return true;
}

bool CMainFrame::UpdateNew(CEntry& entry, CEntry& deleteList, CEntry& addList, const std::string& password,
                           bool bPassword)
{
    if (!m_session.AddEntry(&entry, &deleteList, &addList))
        return false;
    // Taken before RemoveSelectedEntry, since entry is the selected one that is removed there. The
    // document then gets the directory's own version through ReadBack.
    const std::string dn = entry.m_dn.Format(1);
    // The entry exists now, so the password can be set; a refusal is in
    // the log and leaves the entry without one.
    if (bPassword)
        m_session.SetPassword(dn, password);
    m_doc.RemoveSelectedEntry(false);
    ReadBack(dn);
    return true;
}

bool CMainFrame::UpdateModifyRDN(const std::string& dn, const std::string& newRDN, const std::string& newDN)
{
    if (!m_session.ModifyRDN(dn, newRDN))
        return false;
    if (m_bBoundAsUser && IsBindUser(dn)) {
        m_strBindUser = T61ToAnsi(newDN);
        ShowBindIdentity();
    }
    m_doc.RemoveSelectedEntry(true);
    ReadBack(newDN);
    return true;
}

// A failed read is only logged: the update itself has gone through, so the callers still return
// true.
void CMainFrame::ReadBack(const std::string& dn)
{
    m_doc.AddMessage("Reading the entry back.");
    if (!m_session.ReadEntry(dn))
        m_doc.AddMessage("Could not retrieve the entry.");
}

bool CMainFrame::IsBindUser(const std::string& dn) const
{
    // The bind name may be written with blanks after the commas, as the
    // Bind As list offers the document's names.
    if (m_strBindUser == T61ToAnsi(dn))
        return true;
    CDN bound;
    return bound.ParseDisplay(m_strBindUser) && bound.Format(1) == dn;
}

// ------------------------------------------------------------ Delete

void CMainFrame::OnDelete()
{
    const CEntry* pEntry = m_doc.GetSelectedEntry();
    if (!pEntry || m_bEditing || m_bUpdating)
        return;
    const std::string question = "Delete " + pEntry->FormatDN(false, ", ") + " from the document and the X.500 directory";
    // Cancel is the default: an Enter pressed out of habit deletes nothing.
    if (CMessageBox::ShowText(this, question, CMessageBox::okCancel, CMessageBox::cancelDefault) !=
        CMessageBox::answerOk)
        return;
    const CDN name = pEntry->m_dn;
    const std::string dn = name.Format(1);
    m_doc.ClearMessages();
    // Cancel reaches the bind too.
    BeginDirectoryCommand(m_bUpdating);
    bool bDeleted = false;
    if (OpenAndBind()) {
        bDeleted = m_session.DeleteEntry(dn);
        if (!m_bKeepConnection)
            m_session.Unbind();
    }
    EndDirectoryCommand(m_bUpdating);
    // The list may have moved the selection while the request waited.
    const int index = bDeleted ? m_doc.FindEntry(name) : -1;
    if (index < 0)
        return;
    m_doc.SelectRow(m_doc.RowOfEntry(index));
    m_doc.RemoveSelectedEntry(true);
}
