#pragma once

#include "doc/CDocHost.h"
#include "doc/CDocObserver.h"
#include "model/CDN.h"
#include "panes/CPersistentFrame.h"
#include "platform/CCharset.h"
#include "session/CLdapSession.h"
#include "session/CSessionHost.h"
#include "session/CSessionSettings.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

class CBindAsDlg;
class CElidedLabel;
class CEditEntryView;
class CEntry;
class CEntryView;
class CFilterSearchDlg;
class CListView;
class CMessageView;
class CQuorDoc;
class CSearchDlg;
class CSplitter;
class QAction;
class QLineEdit;
class QMenu;
class QLabel;
class QProgressBar;
class QPrinter;
class QPushButton;
class QStatusBar;
class QTextBrowser;
class QToolBar;

// The main window: the dialog bar (Find, Browse, Cancel, Update, Exit, Help
// and the UFN box), the three panes, the settings in memory, the bind
// identity, the run flags and the one connection to the directory. Every
// command is one QAction; UpdateCommandUI evaluates every enabling rule, so
// a disabled command can start from neither its menu item, its shortcut nor
// its button while a directory operation runs.
class CMainFrame : public CPersistentFrame, public CDocHost, public CSessionHost, public CDocObserver {
    Q_OBJECT
public:
    explicit CMainFrame(CQuorDoc& doc, QWidget* parent = nullptr);
    ~CMainFrame() override;

    CQuorDoc& GetDocument() const { return m_doc; }
    CLdapSession& GetSession() { return m_session; }
    QAction* GetAction(int id) const;
    QLineEdit* GetUFNBox() const { return m_pUFNBox; }
    QPushButton* GetBarButton(int id) const;
    QWidget* GetDialogBar() const override;
    CSplitter* GetSplitter() const { return m_pSplitter; }
    CListView* GetListView() const;
    CMessageView* GetMessageView() const;
    // The entry pane's view, or null while another view takes the pane.
    CEntryView* GetEntryView() const;
    // The edit form, or null while the entry view shows.
    CEditEntryView* GetEditView() const;

    // CDocHost
    void SetUFNText(const std::string& text) override;
    void Beep() override;
    Answer MessageBox(const std::string& text, Buttons buttons) override;
    void ShowInitialUFN() override;
    bool ChooseEntryType(const std::string& parent, const std::vector<std::string>& types,
                         std::string& chosen) override;
    bool AskNamingValue(const std::string& heading, const std::string& label, std::string& value) override;
    // The title's "[*]" marks a modified document.
    void ModifiedChanged(bool bModified) override;
    // CSessionHost
    void PumpMessage() override;
    int ChooseMatch(const std::string& text, const std::vector<std::string>& displayTexts) override;
    // CDocObserver: entry count and selection feed the enabling rules.
    void OnUpdate(int lHint, CHint* pHint) override;

    // The UFN box's text without trailing blanks and commas, at most 254 characters.
    std::string GetUFNText() const;
    void FocusUFNBox();
    // Sets every command's enabled state from the run flags, the document and
    // the UFN box; the dialog bar's buttons follow their commands.
    void UpdateCommandUI();

    // Opens a document file (the command line, Open and the recent files);
    // asks to save a modified document first. False when nothing was opened.
    bool OpenDocumentFile(const QString& path);
    // Asks "Save changes to ...?" for a modified document; false when the
    // user cancelled (or the save failed), so the document must stay.
    bool SaveModified();

    // Command handlers.
    void OnFind();
    void OnBrowse();
    void OnCancel();
    void OnBindAs();
    void OnConfigServer();
    void OnConfigSearch();
    // The connections: the dialog, and a switch to the named one (false
    // when there was none to switch to, or no switch may start now).
    void OnConnections();
    bool SwitchConnection(const std::string& name);
    // The Directory menu's submenu of the connections, the current one checked.
    QMenu* GetConnectionMenu() const { return m_pConnectionMenu; }
    // What the title and the status bar name the connection by; empty for
    // a connection without a name.
    QString ConnectionLabel() const;
    void OnClearDocument();
    void OnDeleteEntry();
    void OnClearUFN();
    void OnEditCopy();
    void OnEditCut();
    void OnEditPaste();
    void OnEditUndo();
    void OnCopyDN();
    // The View menu: each shows or hides its bar.
    void OnViewDialogBar();
    void OnViewStatusBar();
    void OnFileNew();
    void OnFileOpen();
    bool OnFileSave();
    bool OnFileSaveAs();
    void OnOpenRecentFile(int index);
    void OnWriteTextfile();
    void OnExportLdif();
    void OnImportLdif();
    void OnFilePrint();
    void OnFilePrintPreview();
    void OnFilePrintSetup();
    void OnHelp();
    void OnAppAbout();
    // Editing the directory.
    void OnModify();
    void OnModifyRDN();
    void OnNew();
    void OnRepeatNew();
    void OnUpdateEntry();
    void OnDelete();
    // Connecting the selected value's attribute to a program, and starting
    // it from the entry pane (a double click there) with the selected values.
    void OnLaunchApplication();
    void LaunchApplication(CEntryView& view);
    // The edit form takes the entry pane, the messages cleared, and gives it back.
    void ShowEditView();
    void ShowEntryView();
    // The Layout menu: the two layout dialogs and the sort order.
    void OnEntryLayout();
    void OnListLayout();
    void OnSort();
    // Search with a filter, and LDAP URLs (CMainFrameSearch.cpp). OpenUrl
    // runs the request of an RFC 4516 URL; the window then goes on with the
    // URL's server as a connection without a name. A malformed URL is
    // refused with its reason; false when nothing was run.
    void OnSearch();
    void OnCopyURL();
    bool OpenUrl(const std::string& text);
    // The entry pane's attributes beside the layout's and binary values
    // (CMainFrameValues.cpp). The View choices are kept in the settings and
    // reach the session's reads; ShowAttributes sets them and the pane.
    void OnShownAttributes();
    void ShowAttributes(bool bAll, bool bOperational);
    void OnSaveValueAs();

    // The frame's state (see the settings file's "Configuration" section).
    std::int16_t m_bKeepConnection = 1;
    std::int16_t m_bBusy = 0;
    std::int16_t m_bEditing = 0;
    std::int16_t m_bUpdating = 0;
    // The Import LDIF choice, offered again at the next import; while an
    // import runs, the status bar counts its records.
    bool m_bImportStopsAtRefusal = false;
    bool m_bImporting = false;
    std::string m_strLastNewParent;
    // The same parent's name, for building the new entry's name.
    CDN m_lastNewParent;
    std::string m_strServer;
    std::int16_t m_bBoundAsUser = 0;
    std::string m_strBindUser;
    std::string m_strDefaultUser;
    // Held in memory only; never written to any file or log.
    std::string m_strPassword;
    std::uint16_t m_nPort = 0;
    std::uint16_t m_nSizeLimit = 0;
    std::uint16_t m_nTimeLimit = 0;
    std::int16_t m_bUseApprox = 0;
    std::string m_strInitUFN;
    // The "security" and "caFile" settings.
    CConnectionSecurity m_security;
    // The connection of the settings the window works on (UTF-8), empty for
    // one without a name, whose settings stay in memory.
    std::string m_strConnection;

protected:
    // Lets the user choose the printer and the pages (the print dialog);
    // false when the user cancelled.
    virtual bool DoPreparePrinting(QPrinter* printer);
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The first paint asks for the clipboard and opens libldap once it is
    // done (see m_bFirstPainted).
    void paintEvent(QPaintEvent* event) override;

private:
    // The settings file's section of the frame's settings.
    static constexpr const char* kConfiguration = CSessionSettings::kSection;
    static constexpr const char* kNoServer = "Please enter a server. Menu: Configure/Server.";

    // Window creation: the dialog bar and menus, then the panes and settings.
    void OnCreate();
    void OnCreateClient();
    void CreatePanes();
    // The entry view's signals reach the frame (at creation and after an edit).
    void ConnectEntryView(CEntryView* view);
    void ReadSettings();
    // The settings of the current connection and the keys of every
    // connection, as read from the settings file.
    void TakeSettings(const CSessionSettings& settings);
    // A connection key of the current connection, written to the settings
    // file's Configuration and the connection's own section; nothing is
    // written for a connection without a name.
    void WriteConnectionKey(const char* key, const std::string& value);
    void WriteConnectionKey(const char* key, int value);
    // The connection named is now the settings file's current one: the
    // kept connection goes, its settings come in, the document takes its
    // character set, and the bind identity is anonymous again.
    void TakeConnection(const std::string& name);
    // The current connection's server settings were edited in the Connections dialog.
    void TakeServerSettings();
    void UpdateConnectionMenu();
    void CreateActions();
    void CreateMenus();
    // handler: a member function run when the action triggers.
    template <class THandler>
    QAction* AddAction(int id, const QString& text, const QList<QKeySequence>& keys, THandler handler);
    QPushButton* AddBarButton(int id, const QString& text);

    // A directory command runs between these two with its run flag (m_bBusy,
    // or m_bUpdating for the editing requests) set. The run is counted, so
    // that no other directory command starts and the window does not close
    // until its wait has returned, even after Cancel cleared the flag.
    void BeginDirectoryCommand(std::int16_t& runFlag);
    void EndDirectoryCommand(std::int16_t& runFlag);
    // Opens and binds with the frame's identity; after a wrong password
    // the log says how to bind anonymously again.
    bool OpenAndBind();
    // The same with the limits of one search.
    bool OpenAndBind(std::uint16_t sizeLimit, std::uint16_t timeLimit);
    // Search: the base choices (the selected entry, the naming contexts).
    void OfferSearchBases(CFilterSearchDlg& dlg) const;
    // Runs search as Browse runs its own: the log cleared, connected and
    // bound with the limits, the connection closed after unless kept, the
    // first entry selected when any came.
    void RunFilterSearch(std::uint16_t sizeLimit, std::uint16_t timeLimit, const std::function<int()>& search);
    // After a Browse or a search that received entries: the UFN box names the
    // entry selected and the list takes the keyboard; else the UFN box does.
    void ShowListed(int received);
    // Bind As: the user choices with the one preselected, and after OK the
    // chosen user, password and default user taken over.
    void OfferBindUsers(CBindAsDlg& dlg) const;
    void TakeBindIdentity(CBindAsDlg& dlg);
    // The status bar names the identity that the next bind sends: the bind
    // name, or "anonymous", marked when the server refused it last time.
    void ShowBindIdentity();
    // The directory character set changed: the open document and the
    // frame's own texts are converted, the choice written to the settings.
    void ChangeCharset(CCharset::Mode mode);
    // The same without writing anything.
    void ConvertCharset(CCharset::Mode mode);
    // Configure search: the current initial UFN, "NONE" and the list's texts.
    void OfferInitialUFNs(CSearchDlg& dlg) const;

    // The three update requests: true when the server took the change.
    bool UpdateModify(CEntry& entry, CEntry& deleteList, CEntry& addList, const std::string& password,
                      bool bPassword);
    bool UpdateNew(CEntry& entry, CEntry& deleteList, CEntry& addList, const std::string& password,
                   bool bPassword);
    bool UpdateModifyRDN(const std::string& dn, const std::string& newRDN, const std::string& newDN);
    // Reads the changed entry back into the document.
    void ReadBack(const std::string& dn);
    // The document's BeginNew, noting what the UFN box showed before the
    // new entry's skeleton put its name there.
    bool BeginNew(bool bRepeat, const std::string& parent, const CDN& parentName);
    // A new entry that was not made: the UFN box shows again what it showed
    // before the New, unless the user has typed into it since.
    void RestoreUFNBeforeNew();
    // The bind identity names the entry dn (written as the server knows it).
    bool IsBindUser(const std::string& dn) const;
    // Leaves the edit form without sending anything; a new entry's
    // skeleton goes.
    void LeaveEditForm();

    // The pane that gets the view commands (Copy, Print).
    QWidget* GetActiveView() const;
    void OnFocusChanged(QWidget* now);
    // The entry pane is the active view and the keyboard is not in the UFN box.
    bool EntryPaneTakesCommands() const;
    bool CopyGoesToEntryView() const;
    // The edit commands go to the edit form (not to the UFN box).
    bool EditCommandsGoToEditView() const;
    // Asking for the clipboard's data goes to the windowing system: it is
    // asked once per change of the clipboard, not at every evaluation.
    static bool ClipboardHoldsText();
    void OnClipboardChanged();

    void UpdateTitle();
    // The View menu's check marks say which bars are shown.
    void UpdateBarChecks();
    // The window is no narrower than the dialog bar with its buttons at
    // their full widths.
    void UpdateMinimumWidth();
    // While a directory request runs: a wait cursor over the panes (not
    // over the dialog bar, so that Cancel stays as it is) and, in the status
    // bar, a running bar and the number of entries received so far.
    void BeginBusyIndication();
    // The running bar is shown from the start of the indication to its end.
    bool IsBusyShown() const;
    void ShowEntriesReceived(int count);
    void EndBusyIndication();
    void LoadRecentFiles();
    void SaveRecentFiles() const;
    void AddToRecentFiles(const QString& path);
    void RemoveFromRecentFiles(const QString& path);
    void UpdateRecentFileMenu();
    bool SaveDocumentAs(const QString& path);
    void PrintActivePane(QPrinter* printer);
    QPrinter* GetPrinter();

    CQuorDoc& m_doc;
    CLdapSession m_session;
    CSplitter* m_pSplitter = nullptr;
    QToolBar* m_pDlgBar = nullptr;
    // The dialog bar's buttons and UFN box.
    QWidget* m_pDlgBarContents = nullptr;
    QStatusBar* m_pStatusBar = nullptr;
    QLabel* m_pBusyText = nullptr;
    QProgressBar* m_pBusyProgress = nullptr;
    CElidedLabel* m_pIdentity = nullptr;
    // No bind has been sent since the connection was switched: the last
    // answer was another server's.
    bool m_bBindAnswerStale = false;
    QMenu* m_pConnectionMenu = nullptr;
    static constexpr int kEntriesShownMs = 100;
    QElapsedTimer m_sinceEntriesShown;
    // The session asks for the window's events at every message it waits
    // for; they are taken at most this often.
    static constexpr int kEventsTakenMs = 4;
    QElapsedTimer m_sinceEventsTaken;
    QLineEdit* m_pUFNBox = nullptr;
    // The UFN box's text before the running New, and the new entry's name
    // that the New put there.
    QString m_ufnBeforeNew;
    QString m_ufnOfNew;
    std::map<int, QAction*> m_actions;
    std::map<int, QPushButton*> m_barButtons;
    QList<QAction*> m_recentActions;
    QAction* m_pRecentSeparator = nullptr;
    QStringList m_recentFiles;
    QPointer<QWidget> m_pActiveView;
    QTextBrowser* m_pHelp = nullptr;
    // Made at the first print command: a printer asks the print system
    // (CUPS) for its destinations, which the start must not wait for.
    std::unique_ptr<QPrinter> m_pPrinter;
    QMetaObject::Connection m_focusConnection;
    QMetaObject::Connection m_clipboardConnection;
    bool m_bClipboardText = false;
    // The clipboard's data is first asked for, and libldap opened, after the
    // window's first picture; the clipboard's changes are followed from the
    // start. The question goes to the clipboard's owner, which may take its
    // time, and nothing in that picture depends on either.
    bool m_bFirstPainted = false;
    // Directory commands running (a modal choice can nest inside one).
    int m_nRunning = 0;
    // The window was asked to close while a wait ran.
    bool m_bCloseAfterWait = false;
};
