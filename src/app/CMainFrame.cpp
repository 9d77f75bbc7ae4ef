#include "app/CMainFrame.h"

#include "app/CAboutDlg.h"
#include "app/CBindAsDlg.h"
#include "app/CFileDialogs.h"
#include "app/CMatchesDlg.h"
#include "app/CMessageBox.h"
#include "app/CSearchDlg.h"
#include "app/CServerDlg.h"
#include "app/CommandIds.h"
#include "doc/CQuorDoc.h"
#include "platform/CConfigDir.h"
#include "platform/CProfile.h"
#include "views/Win1252QString.h"
#include "views/CEntryView.h"
#include "views/CListView.h"
#include "views/CMessageView.h"
#include "views/CSplitter.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QTextBrowser>
#include <QToolBar>
#include <QUrl>

using namespace CommandIds;

namespace {

const char* const kConfiguration = "Configuration";
const char* const kRecentFileList = "Recent File List";
const char* const kDocumentFilter = "Quor Files (*.qor)";
const char* const kNoServer = "Please enter a server. Menu: Configure/Server.";
// The UFN box is read with room for 254 characters.
constexpr int kUFNTextRoom = 254;

// The document's title and paths come from file names, which are UTF-8.
QString FileNameToQString(const std::string& name)
{
    return QString::fromStdString(name);
}

}  // namespace

CMainFrame::CMainFrame(CQuorDoc& doc, QWidget* parent)
    : CPersistentFrame(parent)
    , m_doc(doc)
    , m_session(*this)
{
    setWindowIcon(CAboutDlg::ProgramIcon());
    OnCreate();
    OnCreateClient();
    m_doc.AddObserver(this);
    m_focusConnection = connect(qApp, &QApplication::focusChanged, this,
                                [this](QWidget*, QWidget* now) { OnFocusChanged(now); });
    m_clipboardConnection =
        connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, &CMainFrame::UpdateCommandUI);
    LoadRecentFiles();
    UpdateTitle();
    UpdateCommandUI();
}

CMainFrame::~CMainFrame()
{
    // The base classes' destruction moves the focus; this part is gone then.
    disconnect(m_focusConnection);
    disconnect(m_clipboardConnection);
    m_doc.RemoveObserver(this);
    if (m_doc.GetHost() == this)
        m_doc.SetHost(nullptr);
}

// ------------------------------------------------------------ creation

void CMainFrame::OnCreate()
{
    CreateActions();
    CreateMenus();

    m_pDlgBar = new QToolBar(QStringLiteral("Dialog bar"), this);
    m_pDlgBar->setObjectName(QStringLiteral("bar%1").arg(kDialogBar));
    m_pDlgBar->setMovable(false);
    m_pDlgBar->setFloatable(false);
    m_pDlgBar->setAllowedAreas(Qt::TopToolBarArea);

    auto* bar = new QWidget(m_pDlgBar);
    auto* grid = new QGridLayout(bar);
    grid->setContentsMargins(4, 4, 4, 4);
    auto* buttons = new QHBoxLayout;
    QPushButton* find = AddBarButton(kFind, QStringLiteral("Find"));
    find->setDefault(true);
    buttons->addWidget(find);
    buttons->addWidget(AddBarButton(kBrowse, QStringLiteral("Browse")));
    buttons->addWidget(AddBarButton(kCancel, QStringLiteral("Cancel")));
    // The editing commands' Update; shown only while an edit form is.
    auto* update = new QPushButton(QStringLiteral("Update"), bar);
    update->setObjectName(QStringLiteral("button%1").arg(kUpdate));
    update->setFocusPolicy(Qt::NoFocus);
    update->hide();
    m_barButtons[kUpdate] = update;
    buttons->addWidget(update);
    buttons->addSpacing(16);
    buttons->addWidget(AddBarButton(kAppExit, QStringLiteral("Exit")));
    buttons->addWidget(AddBarButton(kHelp, QStringLiteral("Help")));
    buttons->addStretch(1);
    grid->addLayout(buttons, 0, 0, 1, 2);

    auto* label = new QLabel(QStringLiteral("UFN:"), bar);
    m_pUFNBox = new QLineEdit(bar);
    m_pUFNBox->setObjectName(QStringLiteral("ufnBox"));
    label->setBuddy(m_pUFNBox);
    grid->addWidget(label, 1, 0);
    grid->addWidget(m_pUFNBox, 1, 1);
    grid->setColumnStretch(1, 1);
    bar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_pDlgBar->addWidget(bar);
    addToolBar(Qt::TopToolBarArea, m_pDlgBar);

    // Enter in the UFN box runs Find, the default button.
    connect(m_pUFNBox, &QLineEdit::returnPressed, this, [this] {
        if (QAction* action = GetAction(kFind); action->isEnabled())
            action->trigger();
    });
    connect(m_pUFNBox, &QLineEdit::textChanged, this, &CMainFrame::UpdateCommandUI);
    connect(m_pUFNBox, &QLineEdit::selectionChanged, this, &CMainFrame::UpdateCommandUI);
}

void CMainFrame::OnCreateClient()
{
    CreatePanes();
    ReadSettings();
}

void CMainFrame::CreatePanes()
{
    m_pSplitter = new CSplitter(this);
    auto* list = new CListView(&m_doc, m_pSplitter);
    m_pSplitter->addWidget(list);
    auto* entry = new CEntryView(&m_doc, m_pSplitter);
    // Selecting values enables Copy, and so its shortcut, at once.
    connect(entry, &CEntryView::selectedValuesChanged, this, &CMainFrame::UpdateCommandUI);
    m_pSplitter->addWidget(entry);
    m_pSplitter->addWidget(new CMessageView(&m_doc, m_pSplitter));
    setCentralWidget(m_pSplitter);
    m_pSplitter->SetInitialHeights(height());
    m_pSplitter->installEventFilter(this);
    m_pActiveView = list;
}

void CMainFrame::ReadSettings()
{
    const CProfile profile;
    m_strServer = profile.GetProfileString(kConfiguration, "server", "");
    if (m_strServer.empty())
        CConfigDir::ReadDefaultConfig("server", m_strServer);
    m_strInitUFN = profile.GetProfileString(kConfiguration, "initUFN", "");
    if (m_strInitUFN.empty())
        CConfigDir::ReadDefaultConfig("initUFN", m_strInitUFN);
    m_nPort = static_cast<std::uint16_t>(profile.GetProfileInt(kConfiguration, "port", 0));
    m_nSizeLimit = static_cast<std::int16_t>(profile.GetProfileInt(kConfiguration, "sizeLimit", 500));
    m_nTimeLimit = static_cast<std::int16_t>(profile.GetProfileInt(kConfiguration, "timeLimit", 60));
    m_bUseApprox = static_cast<std::int16_t>(profile.GetProfileInt(kConfiguration, "useApprox", 1));
    m_bKeepConnection = static_cast<std::int16_t>(profile.GetProfileInt(kConfiguration, "keepConnection", 1));
    m_bBoundAsUser = 0;
    m_strDefaultUser = profile.GetProfileString(kConfiguration, "user", "");
    m_strBindUser.clear();
    m_strPassword.clear();
}

template <class THandler>
QAction* CMainFrame::AddAction(int id, const QString& text, const QList<QKeySequence>& keys, THandler handler)
{
    auto* action = new QAction(text, this);
    action->setData(id);
    action->setObjectName(QStringLiteral("command%1").arg(id));
    action->setShortcuts(keys);
    action->setShortcutContext(Qt::WindowShortcut);
    connect(action, &QAction::triggered, this, handler);
    addAction(action);
    m_actions[id] = action;
    return action;
}

void CMainFrame::CreateActions()
{
    AddAction(kFileNew, QStringLiteral("&New"), {QKeySequence(Qt::CTRL | Qt::Key_N)}, &CMainFrame::OnFileNew);
    AddAction(kFileOpen, QStringLiteral("&Open..."), {QKeySequence(Qt::CTRL | Qt::Key_O)},
              &CMainFrame::OnFileOpen);
    AddAction(kFileSave, QStringLiteral("&Save"), {QKeySequence(Qt::CTRL | Qt::Key_S)}, &CMainFrame::OnFileSave);
    AddAction(kFileSaveAs, QStringLiteral("Save &As..."), {}, &CMainFrame::OnFileSaveAs);
    AddAction(kWriteTextfile, QStringLiteral("Write Textfile..."), {}, &CMainFrame::OnWriteTextfile);
    AddAction(kFilePrint, QStringLiteral("&Print..."), {QKeySequence(Qt::CTRL | Qt::Key_P)},
              &CMainFrame::OnFilePrint);
    AddAction(kFilePrintPreview, QStringLiteral("Print Pre&view"), {}, &CMainFrame::OnFilePrintPreview);
    AddAction(kFilePrintSetup, QStringLiteral("P&rint Setup..."), {}, &CMainFrame::OnFilePrintSetup);
    AddAction(kAppExit, QStringLiteral("E&xit"), {}, &QWidget::close);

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
    AddAction(kDeleteEntry, QStringLiteral("Delete Entry"), {}, &CMainFrame::OnDeleteEntry);
    AddAction(kClearDocument, QStringLiteral("Clear document"), {}, &CMainFrame::OnClearDocument);
    AddAction(kClearUFN, QStringLiteral("Clear UFN Text Box"), {QKeySequence(Qt::CTRL | Qt::Key_D)},
              &CMainFrame::OnClearUFN);

    AddAction(kFind, QStringLiteral("Find Entry"), {QKeySequence(Qt::CTRL | Qt::Key_F)}, &CMainFrame::OnFind);
    AddAction(kBrowse, QStringLiteral("Browse"), {QKeySequence(Qt::CTRL | Qt::Key_B)}, &CMainFrame::OnBrowse);
    AddAction(kCancel, QStringLiteral("Cancel"), {QKeySequence(Qt::Key_Escape)}, &CMainFrame::OnCancel);
    AddAction(kBindAs, QStringLiteral("Bind As..."), {}, &CMainFrame::OnBindAs);

    AddAction(kConfigServer, QStringLiteral("Server ..."), {}, &CMainFrame::OnConfigServer);
    AddAction(kConfigSearch, QStringLiteral("Search ..."), {}, &CMainFrame::OnConfigSearch);

    AddAction(kHelp, QStringLiteral("&Help"), {QKeySequence(Qt::Key_F1)}, &CMainFrame::OnHelp);
    AddAction(kAppAbout, QStringLiteral("&About Quor..."), {}, &CMainFrame::OnAppAbout);

    for (int i = 0; i < kRecentFiles; ++i) {
        auto* action = new QAction(this);
        action->setData(kFileMru1 + i);
        action->setObjectName(QStringLiteral("command%1").arg(kFileMru1 + i));
        action->setVisible(false);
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
    file->addSeparator();
    file->addAction(GetAction(kFilePrint));
    file->addAction(GetAction(kFilePrintPreview));
    file->addAction(GetAction(kFilePrintSetup));
    m_pRecentSeparator = file->addSeparator();
    file->addActions(m_recentActions);
    file->addSeparator();
    file->addAction(GetAction(kAppExit));

    QMenu* edit = bar->addMenu(QStringLiteral("&Edit"));
    edit->addAction(GetAction(kEditUndo));
    edit->addSeparator();
    edit->addAction(GetAction(kEditCut));
    edit->addAction(GetAction(kEditCopy));
    edit->addAction(GetAction(kEditPaste));
    edit->addSeparator();
    edit->addAction(GetAction(kDeleteEntry));
    edit->addAction(GetAction(kClearDocument));
    edit->addAction(GetAction(kClearUFN));

    QMenu* directory = bar->addMenu(QStringLiteral("&Directory"));
    directory->addAction(GetAction(kFind));
    directory->addAction(GetAction(kBrowse));
    directory->addAction(GetAction(kCancel));
    directory->addSeparator();
    directory->addAction(GetAction(kBindAs));

    QMenu* configure = bar->addMenu(QStringLiteral("&Configure"));
    configure->addAction(GetAction(kConfigServer));
    configure->addAction(GetAction(kConfigSearch));

    QMenu* help = bar->addMenu(QStringLiteral("&Help"));
    help->addAction(GetAction(kHelp));
    help->addSeparator();
    help->addAction(GetAction(kAppAbout));

    for (QMenu* menu : {file, edit, directory, configure, help})
        connect(menu, &QMenu::aboutToShow, this, &CMainFrame::UpdateCommandUI);
}

QPushButton* CMainFrame::AddBarButton(int id, const QString& text)
{
    QAction* action = GetAction(id);
    auto* button = new QPushButton(text);
    button->setObjectName(QStringLiteral("button%1").arg(id));
    // The buttons leave the keyboard focus where it is (in the UFN box).
    button->setFocusPolicy(Qt::NoFocus);
    connect(button, &QPushButton::clicked, action, &QAction::trigger);
    connect(action, &QAction::changed, button, [button, action] { button->setEnabled(action->isEnabled()); });
    m_barButtons[id] = button;
    return button;
}

QAction* CMainFrame::GetAction(int id) const
{
    const auto it = m_actions.find(id);
    return it == m_actions.end() ? nullptr : it->second;
}

QPushButton* CMainFrame::GetBarButton(int id) const
{
    const auto it = m_barButtons.find(id);
    return it == m_barButtons.end() ? nullptr : it->second;
}

QWidget* CMainFrame::GetDialogBar() const
{
    return m_pDlgBar;
}

CListView* CMainFrame::GetListView() const
{
    return dynamic_cast<CListView*>(m_pSplitter->widget(0));
}

CEntryView* CMainFrame::GetEntryView() const
{
    return dynamic_cast<CEntryView*>(m_pSplitter->widget(1));
}

CMessageView* CMainFrame::GetMessageView() const
{
    return dynamic_cast<CMessageView*>(m_pSplitter->widget(2));
}

// ------------------------------------------------------------ window events

bool CMainFrame::eventFilter(QObject* watched, QEvent* event)
{
    // Every resize gives the panes their standard proportions again.
    if (watched == m_pSplitter && event->type() == QEvent::Resize && !isMinimized())
        m_pSplitter->ResizePanes(height() - (menuWidget() ? menuWidget()->height() : 0));
    return CPersistentFrame::eventFilter(watched, event);
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    if (m_nRunning > 0) {
        // Nothing may be destroyed under the running wait: cancel it and
        // close once it has returned.
        m_bCloseAfterWait = true;
        m_session.Cancel();
        m_bBusy = 0;
        event->ignore();
        return;
    }
    if (!SaveModified()) {
        event->ignore();
        return;
    }
    OnDestroy();
    if (m_pHelp)
        m_pHelp->close();
    m_session.Unbind();
    event->accept();
}

void CMainFrame::OnFocusChanged(QWidget* now)
{
    if (const int pane = m_pSplitter->PaneOf(now); pane >= 0)
        m_pActiveView = m_pSplitter->widget(pane);
    UpdateCommandUI();
}

QWidget* CMainFrame::GetActiveView() const
{
    for (int i = 0; i < m_pSplitter->count(); ++i)
        if (m_pSplitter->widget(i) == m_pActiveView)
            return m_pActiveView;
    return m_pSplitter->widget(0);
}

// ------------------------------------------------------------ host services

void CMainFrame::SetUFNText(const std::string& text)
{
    m_pUFNBox->setText(Win1252ToQString(text));
}

void CMainFrame::Beep()
{
    QApplication::beep();
}

CDocHost::Answer CMainFrame::MessageBox(const std::string& text, Buttons buttons)
{
    const CMessageBox::Answer answer =
        CMessageBox::ShowText(this, text, buttons == okCancel ? CMessageBox::okCancel : CMessageBox::ok);
    return answer == CMessageBox::answerCancel ? answerCancel : answerOk;
}

void CMainFrame::ShowInitialUFN()
{
    if (m_strInitUFN != "NONE")
        SetUFNText(m_strInitUFN);
    FocusUFNBox();
}

void CMainFrame::PumpMessage()
{
    QCoreApplication::processEvents();
}

int CMainFrame::ChooseMatch(const std::string& text, const std::vector<std::string>& displayTexts)
{
    CMatchesDlg dlg(this);
    dlg.m_strText = text;
    dlg.m_texts = displayTexts;
    if (dlg.DoModal() != QDialog::Accepted)
        return -1;
    return dlg.m_nChosen;
}

void CMainFrame::OnUpdate(int, CHint*)
{
    UpdateCommandUI();
}

std::string CMainFrame::GetUFNText() const
{
    std::string text = QStringToWin1252(m_pUFNBox->text().left(kUFNTextRoom));
    const std::size_t end = text.find_last_not_of(" ,");
    text.erase(end == std::string::npos ? 0 : end + 1);
    return text;
}

void CMainFrame::FocusUFNBox()
{
    m_pUFNBox->setFocus();
}

// ------------------------------------------------------------ enabling rules

bool CMainFrame::CopyGoesToEntryView() const
{
    // The entry pane copies its selected values itself unless the keyboard
    // is in the UFN box.
    return GetActiveView() == m_pSplitter->widget(1) && GetEntryView() && QApplication::focusWidget() != m_pUFNBox;
}

void CMainFrame::UpdateCommandUI()
{
    if (m_actions.empty() || !m_pSplitter)
        return;
    // A cancelled wait runs until its next poll: nothing new starts before.
    const bool bWaiting = m_nRunning > 0;
    const bool bIdle = !m_bBusy && !m_bEditing && !m_bUpdating && !bWaiting;
    const bool bEntries = m_doc.m_nEntries > 0;
    for (const int id : {kFind, kBrowse, kAppExit, kConfigServer, kConfigSearch, kFileNew, kFileOpen, kFileSave,
                         kFileSaveAs, kFilePrint, kFilePrintPreview, kFilePrintSetup, kAppAbout, kWriteTextfile})
        GetAction(id)->setEnabled(bIdle);
    for (QAction* action : m_recentActions)
        action->setEnabled(bIdle);
    GetAction(kCancel)->setEnabled(m_bBusy || m_bEditing || m_bUpdating);
    GetAction(kClearDocument)->setEnabled(!m_bBusy && !m_bEditing && !bWaiting && bEntries);
    GetAction(kDeleteEntry)->setEnabled(bIdle && bEntries);
    GetAction(kBindAs)->setEnabled(bIdle);

    const bool bSelection = m_pUFNBox->hasSelectedText();
    GetAction(kEditCopy)->setEnabled(CopyGoesToEntryView() ? GetEntryView()->CanCopy() : bSelection);
    GetAction(kEditCut)->setEnabled(bSelection);
    const QMimeData* clip = QGuiApplication::clipboard()->mimeData();
    GetAction(kEditPaste)->setEnabled(clip && clip->hasText());
    GetAction(kEditUndo)->setEnabled(m_pUFNBox->isUndoAvailable());
}

// ------------------------------------------------------------ directory commands

void CMainFrame::BeginDirectoryCommand(std::int16_t& runFlag)
{
    ++m_nRunning;
    runFlag = 1;
    UpdateCommandUI();
}

void CMainFrame::EndDirectoryCommand(std::int16_t& runFlag)
{
    runFlag = 0;
    --m_nRunning;
    UpdateCommandUI();
    if (m_nRunning == 0 && m_bCloseAfterWait) {
        m_bCloseAfterWait = false;
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    }
}

bool CMainFrame::OpenAndBind()
{
    return m_session.OpenAndBind(m_strServer, m_nPort, m_bBoundAsUser != 0, m_strBindUser, m_strPassword,
                                 m_nSizeLimit, m_nTimeLimit, &m_doc);
}

void CMainFrame::OnFind()
{
    BeginDirectoryCommand(m_bBusy);
    const std::string text = GetUFNText();
    if (text.empty()) {
        CMessageBox::Show(this, QStringLiteral("There is no name entered to find.\r\n\r\n"
                                               "An example: keldorn,tekra,vsk,se\r\n\r\n"
                                               "You can try Browse with an empty textbox.\r\n"));
    } else if (m_strServer.empty()) {
        CMessageBox::Show(this, QString::fromLatin1(kNoServer));
    } else {
        m_doc.ClearMessages();
        if (OpenAndBind()) {
            if (!m_session.SetAttributeList(m_doc.m_attrNames)) {
                m_session.Unbind();
            } else {
                m_session.SearchFor(m_bUseApprox != 0, text);
                if (!m_bKeepConnection)
                    m_session.Unbind();
            }
        }
    }
    EndDirectoryCommand(m_bBusy);
    FocusUFNBox();
}

void CMainFrame::OnBrowse()
{
    if (m_strServer.empty()) {
        CMessageBox::Show(this, QString::fromLatin1(kNoServer));
        FocusUFNBox();
        return;
    }
    BeginDirectoryCommand(m_bBusy);
    const std::string text = GetUFNText();
    m_doc.ClearMessages();
    int received = 0;
    if (OpenAndBind()) {
        if (m_session.SetAttributeList(m_doc.m_attrNames)) {
            const int row = m_doc.m_nSelected;
            if (m_doc.m_nEntries > 0 && text == m_doc.GetRowDN(row))
                received = m_session.BrowseUnderDN(m_doc.GetSelectedEntry()->m_dn.Format(1));
            else
                received = m_session.BrowseUnderUFN(m_bUseApprox != 0, text);
        }
        if (!m_bKeepConnection)
            m_session.Unbind();
    }
    EndDirectoryCommand(m_bBusy);
    if (received > 0 && m_doc.m_nEntries > 0) {
        SetUFNText(m_doc.GetRowDN(m_doc.m_nSelected));
        m_pSplitter->widget(0)->setFocus();
        return;
    }
    FocusUFNBox();
}

void CMainFrame::OnCancel()
{
    if (m_bBusy) {
        m_session.Cancel();
        m_bBusy = 0;
        UpdateCommandUI();
    } else if (m_bEditing && m_bUpdating) {
        m_session.Cancel();
    }
}

void CMainFrame::OfferBindUsers(CBindAsDlg& dlg) const
{
    if (!m_strBindUser.empty())
        dlg.m_users.push_back(m_strBindUser);
    if (!m_strDefaultUser.empty() && m_strDefaultUser != m_strBindUser)
        dlg.m_users.push_back(m_strDefaultUser);
    const bool bOwnChoices = !dlg.m_users.empty();
    for (int row = 0; row < m_doc.m_nEntries; ++row) {
        const std::string dn = m_doc.GetRowDN(row, true);
        if (dn != m_strBindUser)
            dlg.m_users.push_back(dn);
    }
    if (bOwnChoices)
        dlg.m_nPreselected = 0;
    else if (m_doc.m_nEntries > 0)
        dlg.m_nPreselected = m_doc.m_nSelected;
}

void CMainFrame::TakeBindIdentity(CBindAsDlg& dlg)
{
    m_strBindUser = dlg.m_strUser;
    m_strPassword = dlg.m_strPassword;
    dlg.m_strPassword.assign(dlg.m_strPassword.size(), '\0');
    if (dlg.m_bAnonymous) {
        m_bBoundAsUser = 0;
        m_strPassword.clear();
        m_strBindUser.clear();
    } else {
        m_bBoundAsUser = 1;
    }
    if (dlg.m_bSaveAsDefault)
        CProfile().WriteProfileString(kConfiguration, "user", m_strBindUser);
}

void CMainFrame::OnBindAs()
{
    CBindAsDlg dlg(this);
    OfferBindUsers(dlg);
    if (dlg.DoModal() != QDialog::Accepted)
        return;
    m_session.Unbind();
    TakeBindIdentity(dlg);

    BeginDirectoryCommand(m_bBusy);
    m_doc.ClearMessages();
    if (OpenAndBind()) {
        m_session.AddMessage("Bind OK.");
        if (!m_bKeepConnection)
            m_session.Unbind();
    } else {
        m_bBoundAsUser = 0;
        m_session.AddMessage("Bind failed.");
    }
    EndDirectoryCommand(m_bBusy);
    FocusUFNBox();
}

void CMainFrame::OnConfigServer()
{
    CServerDlg dlg(this);
    dlg.m_strServer = m_strServer;
    dlg.m_nPort = m_nPort;
    dlg.m_bKeepConnection = m_bKeepConnection;
    if (dlg.DoModal() == QDialog::Accepted) {
        m_strServer = dlg.m_strServer;
        m_nPort = dlg.m_nPort;
        m_bKeepConnection = dlg.m_bKeepConnection;
        CProfile profile;
        profile.WriteProfileString(kConfiguration, "server", m_strServer);
        profile.WriteProfileInt(kConfiguration, "port", m_nPort);
        profile.WriteProfileInt(kConfiguration, "keepConnection", m_bKeepConnection);
        m_session.Unbind();
    }
    FocusUFNBox();
}

void CMainFrame::OfferInitialUFNs(CSearchDlg& dlg) const
{
    dlg.m_strInitUFN = m_strInitUFN;
    dlg.m_initUFNs.push_back(m_strInitUFN);
    if (m_strInitUFN != "NONE")
        dlg.m_initUFNs.push_back("NONE");
    for (int row = 0; row < m_doc.m_nEntries; ++row) {
        const std::string text = m_doc.GetRowText(row);
        if (text != m_strInitUFN)
            dlg.m_initUFNs.push_back(text);
    }
}

void CMainFrame::OnConfigSearch()
{
    if (m_strInitUFN.empty())
        m_strInitUFN = "NONE";
    CSearchDlg dlg(this);
    dlg.m_bUseApprox = m_bUseApprox;
    dlg.m_nSizeLimit = static_cast<std::uint16_t>(m_nSizeLimit);
    dlg.m_nTimeLimit = static_cast<std::uint16_t>(m_nTimeLimit);
    OfferInitialUFNs(dlg);
    if (dlg.DoModal() == QDialog::Accepted) {
        m_bUseApprox = dlg.m_bUseApprox;
        m_nSizeLimit = static_cast<std::int16_t>(dlg.m_nSizeLimit);
        m_nTimeLimit = static_cast<std::int16_t>(dlg.m_nTimeLimit);
        CProfile profile;
        profile.WriteProfileInt(kConfiguration, "useApprox", m_bUseApprox);
        profile.WriteProfileInt(kConfiguration, "sizeLimit", m_nSizeLimit);
        profile.WriteProfileInt(kConfiguration, "timeLimit", m_nTimeLimit);
        if (dlg.m_strInitUFN != m_strInitUFN) {
            m_strInitUFN = dlg.m_strInitUFN;
            profile.WriteProfileString(kConfiguration, "initUFN", m_strInitUFN);
        }
    }
    FocusUFNBox();
}

void CMainFrame::OnClearDocument()
{
    if (CMessageBox::Show(this, QStringLiteral("All entries will be deleted in the document ?"),
                          CMessageBox::okCancel) != CMessageBox::answerOk)
        return;
    m_doc.ClearDocument();
    FocusUFNBox();
}

void CMainFrame::OnDeleteEntry()
{
    const std::string question = "Delete " + m_doc.GetRowDN(m_doc.m_nSelected, false) + " from the document ?";
    if (CMessageBox::ShowText(this, question, CMessageBox::okCancel) != CMessageBox::answerOk)
        return;
    m_doc.RemoveSelectedEntry(true);
}

void CMainFrame::OnClearUFN()
{
    m_pUFNBox->clear();
    FocusUFNBox();
}

void CMainFrame::OnEditCopy()
{
    if (CopyGoesToEntryView())
        GetEntryView()->Copy();
    else
        m_pUFNBox->copy();
}

void CMainFrame::OnEditCut()
{
    m_pUFNBox->cut();
}

void CMainFrame::OnEditPaste()
{
    m_pUFNBox->paste();
}

void CMainFrame::OnEditUndo()
{
    m_pUFNBox->undo();
}

// ------------------------------------------------------------ file commands

void CMainFrame::UpdateTitle()
{
    setWindowTitle(FileNameToQString(m_doc.GetTitle()) + QStringLiteral(" - Quor"));
}

bool CMainFrame::SaveModified()
{
    if (!m_doc.IsModified())
        return true;
    const QString question = QStringLiteral("Save changes to %1?").arg(FileNameToQString(m_doc.GetTitle()));
    switch (CMessageBox::Show(this, question, CMessageBox::yesNoCancel)) {
    case CMessageBox::answerYes:
        return OnFileSave();
    case CMessageBox::answerNo:
        return true;
    default:
        return false;
    }
}

void CMainFrame::OnFileNew()
{
    if (!SaveModified())
        return;
    m_doc.OnNewDocument();
    UpdateTitle();
    UpdateCommandUI();
}

void CMainFrame::OnFileOpen()
{
    const QString path = CFileDialogs::OpenFile(this, QString::fromLatin1(kDocumentFilter));
    if (!path.isEmpty())
        OpenDocumentFile(path);
}

bool CMainFrame::OpenDocumentFile(const QString& path)
{
    if (!SaveModified())
        return false;
    const QString absolute = QFileInfo(path).absoluteFilePath();
    if (!m_doc.LoadDocument(absolute.toStdString())) {
        CMessageBox::Show(this, QStringLiteral("Can't open the document %1.").arg(QDir::toNativeSeparators(path)));
        RemoveFromRecentFiles(absolute);
        return false;
    }
    AddToRecentFiles(absolute);
    UpdateTitle();
    UpdateCommandUI();
    return true;
}

bool CMainFrame::SaveDocumentAs(const QString& path)
{
    if (!m_doc.SaveDocument(path.toStdString())) {
        CMessageBox::Show(this, QStringLiteral("Can't save the document %1.").arg(QDir::toNativeSeparators(path)));
        return false;
    }
    AddToRecentFiles(path);
    UpdateTitle();
    return true;
}

bool CMainFrame::OnFileSave()
{
    const std::string& path = m_doc.GetPathName();
    if (path.empty())
        return OnFileSaveAs();
    return SaveDocumentAs(QString::fromStdString(path));
}

bool CMainFrame::OnFileSaveAs()
{
    const QString suggested = m_doc.GetPathName().empty() ? FileNameToQString(m_doc.GetTitle())
                                                          : QString::fromStdString(m_doc.GetPathName());
    const QString path = CFileDialogs::SaveFile(this, suggested, QString::fromLatin1(kDocumentFilter),
                                                QStringLiteral("qor"));
    if (path.isEmpty())
        return false;
    return SaveDocumentAs(QFileInfo(path).absoluteFilePath());
}

void CMainFrame::OnOpenRecentFile(int index)
{
    if (index < m_recentFiles.size())
        OpenDocumentFile(m_recentFiles.at(index));
}

void CMainFrame::OnWriteTextfile()
{
    const QString path =
        CFileDialogs::SaveFile(this, FileNameToQString(m_doc.GetTextFileName()), QString(), QStringLiteral("txt"));
    if (path.isEmpty())
        return;
    switch (m_doc.WriteTextFile(path.toStdString())) {
    case CQuorDoc::textFileWritten:
        break;
    case CQuorDoc::textFileNotCreated:
        CMessageBox::Show(this, QStringLiteral("Can not open the file."));
        break;
    case CQuorDoc::textFileWriteFailed:
        CMessageBox::Show(this, QStringLiteral("Can't write the file %1.").arg(QDir::toNativeSeparators(path)));
        break;
    }
}

void CMainFrame::LoadRecentFiles()
{
    const CProfile profile;
    m_recentFiles.clear();
    for (int i = 1; i <= kRecentFiles; ++i) {
        const std::string path = profile.GetProfileString(kRecentFileList, "File" + std::to_string(i), "");
        if (!path.empty())
            m_recentFiles << QString::fromStdString(path);
    }
    UpdateRecentFileMenu();
}

void CMainFrame::SaveRecentFiles() const
{
    CProfile profile;
    for (int i = 0; i < kRecentFiles; ++i)
        profile.WriteProfileString(kRecentFileList, "File" + std::to_string(i + 1),
                                   i < m_recentFiles.size() ? m_recentFiles.at(i).toStdString() : std::string());
}

void CMainFrame::AddToRecentFiles(const QString& path)
{
    m_recentFiles.removeAll(path);
    m_recentFiles.prepend(path);
    while (m_recentFiles.size() > kRecentFiles)
        m_recentFiles.removeLast();
    SaveRecentFiles();
    UpdateRecentFileMenu();
}

void CMainFrame::RemoveFromRecentFiles(const QString& path)
{
    if (m_recentFiles.removeAll(path) == 0)
        return;
    SaveRecentFiles();
    UpdateRecentFileMenu();
}

void CMainFrame::UpdateRecentFileMenu()
{
    for (int i = 0; i < kRecentFiles; ++i) {
        QAction* action = m_recentActions.at(i);
        const bool bUsed = i < m_recentFiles.size();
        action->setVisible(bUsed);
        if (bUsed)
            action->setText(QStringLiteral("&%1 %2").arg(i + 1).arg(QDir::toNativeSeparators(m_recentFiles.at(i))));
    }
    m_pRecentSeparator->setVisible(!m_recentFiles.isEmpty());
}

// ------------------------------------------------------------ printing and help

void CMainFrame::PrintActivePane(QPrinter* printer)
{
    if (auto* pane = dynamic_cast<CScrollView*>(GetActiveView()))
        pane->PrintPages(printer);
}

bool CMainFrame::DoPreparePrinting(QPrinter* printer)
{
    QPrintDialog dialog(printer, this);
    return dialog.exec() == QDialog::Accepted;
}

void CMainFrame::OnFilePrint()
{
    if (DoPreparePrinting(&m_printer))
        PrintActivePane(&m_printer);
}

void CMainFrame::OnFilePrintPreview()
{
    QPrintPreviewDialog preview(&m_printer, this);
    connect(&preview, &QPrintPreviewDialog::paintRequested, this,
            [this](QPrinter* printer) { PrintActivePane(printer); });
    preview.exec();
}

void CMainFrame::OnFilePrintSetup()
{
    QPageSetupDialog dialog(&m_printer, this);
    dialog.exec();
}

void CMainFrame::OnHelp()
{
    const QString path = QString::fromStdString(CConfigDir::PathOf("quor-help.html"));
    if (!QFile::exists(path)) {
        CMessageBox::Show(this, QStringLiteral("Can not open the help file %1.").arg(path));
        return;
    }
    if (!m_pHelp) {
        m_pHelp = new QTextBrowser(this);
        m_pHelp->setWindowFlag(Qt::Window);
        m_pHelp->setObjectName(QStringLiteral("helpWindow"));
        m_pHelp->setWindowTitle(QStringLiteral("Quor Help"));
        m_pHelp->resize(560, 480);
    }
    m_pHelp->setSource(QUrl::fromLocalFile(path));
    m_pHelp->show();
    m_pHelp->raise();
}

void CMainFrame::OnAppAbout()
{
    CAboutDlg dlg(this);
    dlg.exec();
}
