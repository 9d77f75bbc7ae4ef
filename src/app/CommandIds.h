#pragma once

// The program's command numbers. Each command is one QAction that carries its
// number (QAction::data), so menus, shortcuts and the dialog bar's buttons
// all run the same handler and share one enabled state.
namespace CommandIds {

// Directory and dialog bar
constexpr int kFind = 103;
constexpr int kBrowse = 126;
constexpr int kCancel = 102;
constexpr int kUpdate = 127;
constexpr int kBindAs = 32779;

// Editing the directory
constexpr int kModify = 128;
constexpr int kModifyRDN = 130;
constexpr int kNew = 129;
constexpr int kRepeatNew = 32783;
constexpr int kDelete = 131;

// Layout
constexpr int kEntryLayout = 32768;
constexpr int kListLayout = 32769;
constexpr int kSort = 32770;

// Configure
constexpr int kConfigServer = 32772;
constexpr int kConfigSearch = 32773;
constexpr int kLaunchApplication = 32785;

// Edit
constexpr int kClearDocument = 32778;
constexpr int kDeleteEntry = 32777;
constexpr int kClearUFN = 32780;
constexpr int kEditCopy = 57634;
constexpr int kEditCut = 57635;
constexpr int kEditPaste = 57637;
constexpr int kEditUndo = 57643;

// File
constexpr int kFileNew = 57600;
constexpr int kFileOpen = 57601;
constexpr int kFileSave = 57603;
constexpr int kFileSaveAs = 57604;
constexpr int kFilePrintSetup = 57606;
constexpr int kFilePrint = 57607;
constexpr int kFilePrintPreview = 57608;
constexpr int kFileMru1 = 57616;  // the four recent files: kFileMru1 + 0..3
constexpr int kWriteTextfile = 32774;
constexpr int kExportLdif = 32786;
constexpr int kImportLdif = 32820;
constexpr int kAppExit = 57665;

// Help
constexpr int kAppAbout = 57664;
constexpr int kHelp = 57669;

// The dialog bar
constexpr int kDialogBar = 59392;

// The status bar
constexpr int kStatusBar = 59393;

// View: the commands that show and hide a bar carry the bar's number.
constexpr int kViewDialogBar = kDialogBar;
constexpr int kViewStatusBar = kStatusBar;

// Edit: the selected entry's name, as the directory writes it, to the clipboard.
constexpr int kCopyDN = 32787;

// Directory: the Connections dialog (the Connection submenu's last item).
constexpr int kConnections = 32795;
// Directory: Search with a filter; Edit: the selected entry's LDAP URL to
// the clipboard.
constexpr int kSearch = 32800;
constexpr int kCopyURL = 32801;

// View: the entry pane shows the attributes the layout leaves out, the user
// ones and the operational ones; Edit: the selected value's bytes to a file.
constexpr int kShowAllAttributes = 32810;
constexpr int kShowOperational = 32811;
constexpr int kSaveValueAs = 32812;

// The number of recent files kept in the File menu.
constexpr int kRecentFiles = 4;

}  // namespace CommandIds
