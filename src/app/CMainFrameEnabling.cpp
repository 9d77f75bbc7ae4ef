/*
 * Decides which of the window's commands can be used at the moment. UpdateCommandUI works out the
 * whole state afresh from the busy, editing and updating flags, the count of running waits, the
 * bind state, the entry count and the selection, so it has to run again after one of these
 * changes. Whether the clipboard holds text is kept in m_bClipboardText, which OnClipboardChanged
 * renews before it starts the same pass.
 */
#include "app/CMainFrame.h"

#include "app/CommandIds.h"
#include "doc/CQuorDoc.h"
#include "panes/CEditEntryView.h"
#include "panes/CEntryView.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>

using namespace CommandIds;

bool CMainFrame::ClipboardHoldsText()
{
    // The clipboard may have no data object at all; null counts as no text.
    const QMimeData* clip = QGuiApplication::clipboard()->mimeData();
    return clip && clip->hasText();
}

void CMainFrame::OnClipboardChanged()
{
    m_bClipboardText = ClipboardHoldsText();
    UpdateCommandUI();
}

void CMainFrame::UpdateCommandUI()
{
    // Until the actions and the splitter exist there is nothing to switch, and the code below uses
    // both.
    if (m_actions.empty() || !m_pSplitter)
        return;
    // A cancelled wait runs until its next poll: nothing new starts before.
    const bool bWaiting = m_nRunning > 0;
    const bool bIdle = !m_bBusy && !m_bEditing && !m_bUpdating && !bWaiting;
    const bool bEntries = m_doc.m_nEntries > 0;
    for (const int id : {kFind, kBrowse, kAppExit, kConfigServer, kConfigSearch, kFileNew, kFileOpen, kFileSave,
                         kFileSaveAs, kFilePrint, kFilePrintPreview, kFilePrintSetup, kAppAbout, kWriteTextfile,
                         kExportLdif, kEntryLayout, kListLayout, kSort, kLaunchApplication})
        GetAction(id)->setEnabled(bIdle);
    for (QAction* action : m_recentActions)
        action->setEnabled(bIdle);
    // Not simply the opposite of bIdle: with m_nRunning at 1 and the three flags clear, the other
    // commands are off and so is Cancel.
    GetAction(kCancel)->setEnabled(m_bBusy || m_bEditing || m_bUpdating);
    GetAction(kClearDocument)->setEnabled(!m_bBusy && !m_bEditing && !bWaiting && bEntries);
    GetAction(kDeleteEntry)->setEnabled(bIdle && bEntries);
    GetAction(kBindAs)->setEnabled(bIdle);
    // A switch or an edit of the connections changes the server under the
    // command or the edit form.
    GetAction(kConnections)->setEnabled(bIdle);
    m_pConnectionMenu->menuAction()->setEnabled(bIdle);

    for (const int id : {kModify, kModifyRDN, kNew, kDelete})
        GetAction(id)->setEnabled(bIdle && m_bBoundAsUser && bEntries);
    GetAction(kImportLdif)->setEnabled(bIdle && m_bBoundAsUser);
    GetAction(kUpdate)->setEnabled(m_bEditing && !m_bUpdating);
    GetAction(kRepeatNew)->setEnabled(bIdle && !m_strLastNewParent.empty());
    // Copying a name or a URL only reads the selected entry, so it stays possible while a request
    // runs.
    GetAction(kCopyDN)->setEnabled(bEntries);
    GetAction(kSearch)->setEnabled(bIdle);
    GetAction(kCopyURL)->setEnabled(bEntries);
    std::string selectedType;
    std::string selectedLabel;
    GetAction(kSaveValueAs)->setEnabled(GetEntryView() != nullptr &&
                                        m_doc.GetSingleSelectedValue(selectedType, selectedLabel));

    // The edit handlers route by the same test, so each action's state belongs to the pane that
    // will get the command. The return keeps the UFN box's rules below from overwriting it.
    if (EditCommandsGoToEditView()) {
        const CEditEntryView* view = GetEditView();
        GetAction(kEditCopy)->setEnabled(view->CanCopy());
        GetAction(kEditCut)->setEnabled(view->CanCut());
        GetAction(kEditPaste)->setEnabled(view->CanPaste(m_bClipboardText));
        GetAction(kEditUndo)->setEnabled(view->CanUndo());
        return;
    }
    const bool bSelection = m_pUFNBox->hasSelectedText();
    GetAction(kEditCopy)->setEnabled(CopyGoesToEntryView() ? GetEntryView()->CanCopy() : bSelection);
    // OnEditCut has no branch for the entry view: there Cut still acts on the UFN box, while Copy
    // may act on the pane.
    GetAction(kEditCut)->setEnabled(bSelection);
    GetAction(kEditPaste)->setEnabled(m_bClipboardText);
    GetAction(kEditUndo)->setEnabled(m_pUFNBox->isUndoAvailable());
}
