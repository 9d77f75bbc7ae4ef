/*
 * Builds the window's commands and puts them into the menu bar. Each command becomes one QAction,
 * registered in m_actions under its id, and the menus fetch those same objects through GetAction,
 * so an enabled state or check mark set on an action shows wherever it appears. CreateActions must
 * therefore run before CreateMenus, which also copies the list of recent-file actions into the
 * File menu. A trigger from a menu or a key goes through a signal connection to a member function
 * of the frame. Opening a menu can first run an update, so that what it shows is current.
 */
#include "app/CMainFrame.h"

#include "app/CCommandKeyFilter.h"
#include "app/CommandIds.h"

#include <QMenuBar>

using namespace CommandIds;

// The handler's type is a template parameter because the commands pass member functions with
// different return types: OnFind returns nothing, OnFileSave and QWidget::close return bool. The
// definition stands ahead of CreateActions, whose calls instantiate it. An id must be used once: a
// second action under the same id would replace the map entry, while the first stayed alive on the
// window with its shortcut.
template <class THandler>
QAction* CMainFrame::AddAction(int id, const QString& text, const QList<QKeySequence>& keys, THandler handler)
{
    // The window is the parent and deletes the action, so the pointers in m_actions own nothing.
    auto* action = new QAction(text, this);
    action->setData(id);
    // The object name is built from the numeric id, so id 42 would give "command42". It lets
    // findChild reach an action without depending on its visible text.
    action->setObjectName(QStringLiteral("command%1").arg(id));
    // With several keys the first is the primary one, which the menu displays; an empty list
    // leaves the command without a shortcut.
    action->setShortcuts(keys);
    action->setShortcutContext(Qt::WindowShortcut);
    // The triggered signal carries a bool with the checked state. Qt drops it for handlers without
    // parameters and ignores whatever a handler returns.
    connect(action, &QAction::triggered, this, handler);
    // Adding the action to the window itself makes its shortcut work whether or not a menu holds
    // it. Two enabled actions with the same key in this window would be ambiguous to Qt, and
    // neither would be triggered.
    addAction(action);
    m_actions[id] = action;
    return action;
}

// Meant to run once: a second run would append to m_recentActions again and register every
// shortcut twice.
void CMainFrame::CreateActions()
{
    AddAction(kFileNew, QStringLiteral("&New"), {QKeySequence(Qt::CTRL | Qt::Key_N)}, &CMainFrame::OnFileNew);
    AddAction(kFileOpen, QStringLiteral("&Open..."), {QKeySequence(Qt::CTRL | Qt::Key_O)},
              &CMainFrame::OnFileOpen);
    AddAction(kFileSave, QStringLiteral("&Save"), {QKeySequence(Qt::CTRL | Qt::Key_S)}, &CMainFrame::OnFileSave);
    AddAction(kFileSaveAs, QStringLiteral("Save &As..."), {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)},
              &CMainFrame::OnFileSaveAs);
    AddAction(kWriteTextfile, QStringLiteral("&Write Textfile..."), {}, &CMainFrame::OnWriteTextfile);
    AddAction(kExportLdif, QStringLiteral("&Export LDIF..."), {}, &CMainFrame::OnExportLdif);
    AddAction(kImportLdif, QStringLiteral("&Import LDIF..."), {}, &CMainFrame::OnImportLdif);
    AddAction(kFilePrint, QStringLiteral("&Print..."), {QKeySequence(Qt::CTRL | Qt::Key_P)},
              &CMainFrame::OnFilePrint);
    AddAction(kFilePrintPreview, QStringLiteral("Print Pre&view"), {}, &CMainFrame::OnFilePrintPreview);
    AddAction(kFilePrintSetup, QStringLiteral("P&rint Setup..."), {}, &CMainFrame::OnFilePrintSetup);
    // Exit closes the window like its close button does, so closeEvent decides about both.
    AddAction(kAppExit, QStringLiteral("E&xit"), {QKeySequence(Qt::CTRL | Qt::Key_Q)}, &QWidget::close);

    AddAction(kEditUndo, QStringLiteral("&Undo"),
              {QKeySequence(Qt::CTRL | Qt::Key_Z), QKeySequence(Qt::ALT | Qt::Key_Backspace)},
              &CMainFrame::OnEditUndo);
    AddAction(kEditCut, QStringLiteral("Cu&t"),
              {QKeySequence(Qt::CTRL | Qt::Key_X), QKeySequence(Qt::SHIFT | Qt::Key_Delete)},
              &CMainFrame::OnEditCut);
    AddAction(kEditCopy, QStringLiteral("&Copy"),
              {QKeySequence(Qt::CTRL | Qt::Key_C), QKeySequence(Qt::CTRL | Qt::Key_Insert)},
              &CMainFrame::OnEditCopy);
    AddAction(kEditPaste, QStringLiteral("&Paste"),
              {QKeySequence(Qt::CTRL | Qt::Key_V), QKeySequence(Qt::SHIFT | Qt::Key_Insert)},
              &CMainFrame::OnEditPaste);
    AddAction(kDeleteEntry, QStringLiteral("Delete &Entry"), {}, &CMainFrame::OnDeleteEntry);
    AddAction(kClearDocument, QStringLiteral("Clear d&ocument"), {}, &CMainFrame::OnClearDocument);
    AddAction(kClearUFN, QStringLiteral("Clear UF&N Text Box"), {QKeySequence(Qt::CTRL | Qt::Key_D)},
              &CMainFrame::OnClearUFN);

    AddAction(kFind, QStringLiteral("&Find Entry"), {QKeySequence(Qt::CTRL | Qt::Key_F)}, &CMainFrame::OnFind);
    AddAction(kBrowse, QStringLiteral("&Browse"), {QKeySequence(Qt::CTRL | Qt::Key_B)}, &CMainFrame::OnBrowse);
    AddAction(kCancel, QStringLiteral("&Cancel"), {QKeySequence(Qt::Key_Escape)}, &CMainFrame::OnCancel);
    AddAction(kBindAs, QStringLiteral("Bind &As..."), {}, &CMainFrame::OnBindAs);
    AddAction(kConnections, QStringLiteral("&Connections..."), {}, &CMainFrame::OnConnections);
    AddAction(kModify, QStringLiteral("&Modify"), {QKeySequence(Qt::CTRL | Qt::Key_M)}, &CMainFrame::OnModify);
    AddAction(kModifyRDN, QStringLiteral("Modify &RDN"), {}, &CMainFrame::OnModifyRDN);
    AddAction(kNew, QStringLiteral("&New"), {}, &CMainFrame::OnNew);
    AddAction(kRepeatNew, QStringLiteral("Re&peat New"), {QKeySequence(Qt::CTRL | Qt::Key_R)},
              &CMainFrame::OnRepeatNew);
    AddAction(kUpdate, QStringLiteral("&Update"), {QKeySequence(Qt::CTRL | Qt::Key_U)}, &CMainFrame::OnUpdateEntry);
    AddAction(kDelete, QStringLiteral("&Delete"), {QKeySequence(Qt::CTRL | Qt::Key_Delete)}, &CMainFrame::OnDelete);

    AddAction(kEntryLayout, QStringLiteral("&Entry View Layout..."), {}, &CMainFrame::OnEntryLayout);
    AddAction(kListLayout, QStringLiteral("&List View Layout..."), {}, &CMainFrame::OnListLayout);
    AddAction(kSort, QStringLiteral("&Sort ..."), {}, &CMainFrame::OnSort);

    AddAction(kConfigServer, QStringLiteral("&Server ..."), {}, &CMainFrame::OnConfigServer);
    AddAction(kConfigSearch, QStringLiteral("S&earch ..."), {}, &CMainFrame::OnConfigSearch);
    AddAction(kLaunchApplication, QStringLiteral("&Launch application ..."), {}, &CMainFrame::OnLaunchApplication);

    AddAction(kHelp, QStringLiteral("&Help"), {QKeySequence(Qt::Key_F1)}, &CMainFrame::OnHelp);
    AddAction(kAppAbout, QStringLiteral("&About Quor..."), {}, &CMainFrame::OnAppAbout);

    AddAction(kCopyDN, QStringLiteral("Cop&y DN"), {}, &CMainFrame::OnCopyDN);
    AddAction(kSearch, QStringLiteral("&Search..."), {}, &CMainFrame::OnSearch);
    AddAction(kCopyURL, QStringLiteral("Copy U&RL"), {}, &CMainFrame::OnCopyURL);
    QAction* dialogBar = AddAction(kViewDialogBar, QStringLiteral("&Dialog Bar"), {}, &CMainFrame::OnViewDialogBar);
    QAction* statusBar = AddAction(kViewStatusBar, QStringLiteral("&Status Bar"), {}, &CMainFrame::OnViewStatusBar);
    // Both bars start out checked. Setting the check mark from code emits toggled but not
    // triggered, so neither view handler runs here.
    for (QAction* action : {dialogBar, statusBar}) {
        action->setCheckable(true);
        action->setChecked(true);
    }
    // This command and the next share one handler and start unchecked. Qt flips the check mark
    // before it emits triggered, so the handler finds the new state in the actions.
    AddAction(kShowAllAttributes, QStringLiteral("Show &All Attributes"), {}, &CMainFrame::OnShownAttributes)
        ->setCheckable(true);
    AddAction(kShowOperational, QStringLiteral("Show &Operational Attributes"), {}, &CMainFrame::OnShownAttributes)
        ->setCheckable(true);
    AddAction(kSaveValueAs, QStringLiteral("Sa&ve Value As..."), {}, &CMainFrame::OnSaveValueAs);

    // The command keys run their commands from the UFN box and the edit
    // form's boxes too. The clipboard's and Undo's act on the box as they
    // did, and Ctrl+Del stays the boxes' own (the next word goes): Delete is
    // reached from the panes.
    QList<QKeySequence> commandKeys;
    // The loop adds every key of an action: Find contributes Ctrl+F, Cancel contributes Escape,
    // and Write Textfile, having none, adds nothing. It has to follow the AddAction calls above,
    // since a command registered later would be missing from the list. The keys are copied, so
    // changing an action's shortcuts afterwards does not change this list.
    for (const auto& [id, action] : m_actions)
        if (id != kEditUndo && id != kEditCut && id != kEditCopy && id != kEditPaste && id != kDelete)
            commandKeys << action->shortcuts();
    const QList<QKeySequence> boxKeys = GetAction(kDelete)->shortcuts();
    new CCommandKeyFilter(this, commandKeys, boxKeys);

    // The recent-file actions have no text yet and stay hidden. They take consecutive ids from
    // kFileMru1 on, so no other command may use an id in that range. They get no shortcuts, which
    // is why they can be made after the key list.
    for (int i = 0; i < kRecentFiles; ++i) {
        auto* action = new QAction(this);
        action->setData(kFileMru1 + i);
        action->setObjectName(QStringLiteral("command%1").arg(kFileMru1 + i));
        action->setVisible(false);
        // The index is captured by value because the loop variable is gone when the action is
        // triggered; the third action, i = 2, opens index 2.
        connect(action, &QAction::triggered, this, [this, i] { OnOpenRecentFile(i); });
        m_recentActions << action;
        m_actions[kFileMru1 + i] = action;
    }
}

void CMainFrame::CreateMenus()
{
    QMenuBar* bar = menuBar();
    QMenu* file = bar->addMenu(QStringLiteral("&File"));
    file->addAction(GetAction(kFileNew));
    file->addAction(GetAction(kFileOpen));
    file->addAction(GetAction(kFileSave));
    file->addAction(GetAction(kFileSaveAs));
    file->addSeparator();
    file->addAction(GetAction(kWriteTextfile));
    file->addAction(GetAction(kExportLdif));
    file->addAction(GetAction(kImportLdif));
    file->addSeparator();
    file->addAction(GetAction(kFilePrint));
    file->addAction(GetAction(kFilePrintPreview));
    file->addAction(GetAction(kFilePrintSetup));
    // Kept in a member so that the separator can still be reached once the menu is built. While
    // the recent files are hidden, it meets the separator after them, and QMenu by default draws
    // such neighbours as one.
    m_pRecentSeparator = file->addSeparator();
    file->addActions(m_recentActions);
    file->addSeparator();
    file->addAction(GetAction(kAppExit));

    QMenu* edit = bar->addMenu(QStringLiteral("&Edit"));
    edit->addAction(GetAction(kEditUndo));
    edit->addSeparator();
    edit->addAction(GetAction(kEditCut));
    edit->addAction(GetAction(kEditCopy));
    edit->addAction(GetAction(kCopyDN));
    edit->addAction(GetAction(kCopyURL));
    edit->addAction(GetAction(kEditPaste));
    edit->addAction(GetAction(kSaveValueAs));
    edit->addSeparator();
    edit->addAction(GetAction(kDeleteEntry));
    edit->addAction(GetAction(kClearDocument));
    edit->addAction(GetAction(kClearUFN));

    QMenu* view = bar->addMenu(QStringLiteral("&View"));
    view->addAction(GetAction(kViewDialogBar));
    view->addAction(GetAction(kViewStatusBar));
    view->addSeparator();
    view->addAction(GetAction(kShowAllAttributes));
    view->addAction(GetAction(kShowOperational));

    QMenu* directory = bar->addMenu(QStringLiteral("&Directory"));
    directory->addAction(GetAction(kFind));
    directory->addAction(GetAction(kBrowse));
    directory->addAction(GetAction(kSearch));
    directory->addAction(GetAction(kCancel));
    directory->addSeparator();
    // The order of the ids here is the order in the menu.
    for (const int id : {kModify, kModifyRDN, kNew, kRepeatNew, kUpdate, kDelete})
        directory->addAction(GetAction(id));
    directory->addSeparator();
    directory->addAction(GetAction(kBindAs));
    m_pConnectionMenu = directory->addMenu(QStringLiteral("C&onnection"));
    m_pConnectionMenu->setObjectName(QStringLiteral("connectionMenu"));
    // The submenu has its own update just before it opens, so it can follow connections changed
    // since the last time; the Directory menu around it is connected to UpdateCommandUI below.
    connect(m_pConnectionMenu, &QMenu::aboutToShow, this, &CMainFrame::UpdateConnectionMenu);

    QMenu* layout = bar->addMenu(QStringLiteral("&Layout"));
    layout->addAction(GetAction(kEntryLayout));
    layout->addAction(GetAction(kListLayout));
    layout->addAction(GetAction(kSort));

    QMenu* configure = bar->addMenu(QStringLiteral("&Configure"));
    configure->addAction(GetAction(kConfigServer));
    configure->addAction(GetAction(kConfigSearch));
    configure->addAction(GetAction(kLaunchApplication));

    QMenu* help = bar->addMenu(QStringLiteral("&Help"));
    help->addAction(GetAction(kHelp));
    help->addSeparator();
    help->addAction(GetAction(kAppAbout));

    // The enabling rules are evaluated again just before one of these menus opens. Since the
    // actions are shared, the result also holds for their shortcuts.
    for (QMenu* menu : {file, edit, directory, layout, configure, help})
        connect(menu, &QMenu::aboutToShow, this, &CMainFrame::UpdateCommandUI);
}
