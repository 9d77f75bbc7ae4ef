#include "app/CMainFrame.h"

#include "doc/CQuorDoc.h"
#include "kit/DisplayText.h"
#include "panes/CEditEntryView.h"
#include "panes/CEntryView.h"
#include "panes/CSplitter.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>

void CMainFrame::SetUFNText(const std::string& text)
{
    m_pUFNBox->setText(DisplayToQString(text));
}

std::string CMainFrame::GetUFNText() const
{
    return CLdapSession::TrimTypedName(QStringToDisplay(m_pUFNBox->text().left(CLdapSession::kTypedNameRoom)));
}

void CMainFrame::FocusUFNBox()
{
    m_pUFNBox->setFocus();
}

bool CMainFrame::EntryPaneTakesCommands() const
{
    return GetActiveView() == m_pSplitter->widget(1) && QApplication::focusWidget() != m_pUFNBox;
}

bool CMainFrame::CopyGoesToEntryView() const
{
    // The entry pane copies its selected values itself unless the keyboard
    // is in the UFN box.
    return EntryPaneTakesCommands() && GetEntryView();
}

bool CMainFrame::EditCommandsGoToEditView() const
{
    return EntryPaneTakesCommands() && GetEditView();
}

void CMainFrame::OnClearUFN()
{
    m_pUFNBox->clear();
    FocusUFNBox();
}

void CMainFrame::OnEditCopy()
{
    if (EditCommandsGoToEditView())
        GetEditView()->OnEditCopy();
    else if (CopyGoesToEntryView())
        GetEntryView()->Copy();
    else
        m_pUFNBox->copy();
}

void CMainFrame::OnCopyDN()
{
    const CEntry* entry = m_doc.GetSelectedEntry();
    if (!entry)
        return;
    // The stored name, escapes and quotes as the server wrote them, the form
    // that requests send; only its characters are the window's.
    QGuiApplication::clipboard()->setText(DisplayToQString(CCharset::DirectoryToDisplay(entry->m_dn.Format(1))));
}

void CMainFrame::OnEditCut()
{
    if (EditCommandsGoToEditView())
        GetEditView()->OnEditCut();
    else
        m_pUFNBox->cut();
}

void CMainFrame::OnEditPaste()
{
    if (EditCommandsGoToEditView())
        GetEditView()->OnEditPaste();
    else
        m_pUFNBox->paste();
}

void CMainFrame::OnEditUndo()
{
    if (EditCommandsGoToEditView())
        GetEditView()->OnEditUndo();
    else
        m_pUFNBox->undo();
}
