#include "app/CMainFrame.h"

#include "app/CElidedLabel.h"
#include "app/CommandIds.h"
#include "dialogs/CAboutDlg.h"
#include "dialogs/CMatchesDlg.h"
#include "doc/CQuorDoc.h"
#include "kit/CMessageBox.h"
#include "panes/CEditEntryView.h"
#include "panes/CEntryView.h"
#include "panes/CListView.h"
#include "panes/CMessageView.h"
#include "panes/CSplitter.h"
#include "platform/CProfile.h"
#include "session/CConnectionList.h"
#include "session/LdapLibrary.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTextBrowser>
#include <QTimer>
#include <QToolBar>

using namespace CommandIds;

CMainFrame::CMainFrame(CQuorDoc& doc, QWidget* parent)
    : CPersistentFrame(parent)
    , m_doc(doc)
    , m_session(*this, doc)
{
    setWindowIcon(CAboutDlg::ProgramIcon());
    OnCreate();
    OnCreateClient();
    m_doc.AddObserver(this);
    m_focusConnection = connect(qApp, &QApplication::focusChanged, this,
                                [this](QWidget*, QWidget* now) { OnFocusChanged(now); });
    m_clipboardConnection =
        connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, &CMainFrame::OnClipboardChanged);
    LoadRecentFiles();
    UpdateTitle();
    UpdateCommandUI();
}

CMainFrame::~CMainFrame()
{
    // The base classes' destruction moves the focus; this part is gone then.
    disconnect(m_focusConnection);
    disconnect(m_clipboardConnection);
    // m_doc is a reference, so the document has to outlive the frame. The host is cleared just
    // when it is still this frame; another one set in the meantime stays.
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
    QPushButton* find = AddBarButton(kFind, QStringLiteral("F&ind"));
    find->setDefault(true);
    buttons->addWidget(find);
    buttons->addWidget(AddBarButton(kBrowse, QStringLiteral("&Browse")));
    buttons->addWidget(AddBarButton(kCancel, QStringLiteral("C&ancel")));
    // The editing commands' Update; shown only while an edit form is. Its
    // place stays free while it is hidden, so that showing it changes
    // neither the bar's minimum width nor the window's size; with the gap
    // before Exit the whole bar fits a window of the first start's width.
    QPushButton* update = AddBarButton(kUpdate, QStringLiteral("&Update"));
    QSizePolicy updatePolicy = update->sizePolicy();
    updatePolicy.setRetainSizeWhenHidden(true);
    update->setSizePolicy(updatePolicy);
    update->hide();
    buttons->addWidget(update);
    buttons->addSpacing(8);
    buttons->addWidget(AddBarButton(kAppExit, QStringLiteral("E&xit")));
    buttons->addWidget(AddBarButton(kHelp, QStringLiteral("Hel&p")));
    buttons->addStretch(1);
    grid->addLayout(buttons, 0, 0, 1, 2);

    auto* label = new QLabel(QStringLiteral("UF&N:"), bar);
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

    // The status bar, with what a running directory request has received.
    m_pStatusBar = new QStatusBar(this);
    m_pStatusBar->setObjectName(QStringLiteral("bar%1").arg(kStatusBar));
    m_pBusyText = new QLabel(m_pStatusBar);
    m_pBusyText->setObjectName(QStringLiteral("busyText"));
    m_pBusyProgress = new QProgressBar(m_pStatusBar);
    m_pBusyProgress->setObjectName(QStringLiteral("busyProgress"));
    // No end is known: the bar only runs.
    m_pBusyProgress->setRange(0, 0);
    m_pBusyProgress->setTextVisible(false);
    m_pBusyProgress->setMaximumWidth(m_pBusyProgress->fontMetrics().averageCharWidth() * 16);
    m_pBusyProgress->hide();
    // At the right, always: the bind identity, which gives way to the busy
    // indication when the bar is short of room.
    m_pIdentity = new CElidedLabel(m_pStatusBar);
    m_pIdentity->setObjectName(QStringLiteral("bindIdentity"));
    m_pStatusBar->addWidget(m_pBusyText, 1);
    m_pStatusBar->addPermanentWidget(m_pBusyProgress);
    m_pStatusBar->addPermanentWidget(m_pIdentity);
    setStatusBar(m_pStatusBar);

    // The View menu follows the bars however they are shown or hidden (the
    // dialog bar also by the window's context menu, both by the placement).
    m_pDlgBar->installEventFilter(this);
    m_pStatusBar->installEventFilter(this);
    m_pDlgBarContents = bar;
    m_pDlgBarContents->installEventFilter(this);
    UpdateMinimumWidth();
}

// Uses isHidden and not isVisible, because a bar also counts as invisible while the window itself
// isn't shown. setChecked doesn't emit triggered, so the handlers that show or hide the bars
// aren't called back from here.
void CMainFrame::UpdateBarChecks()
{
    GetAction(kViewDialogBar)->setChecked(!m_pDlgBar->isHidden());
    GetAction(kViewStatusBar)->setChecked(!m_pStatusBar->isHidden());
}

// Keeps the dialog bar from being squeezed below what its contents need. With hints of 508 for the
// bar and 500 for its contents the surround is 8, so contents that need at least 420 give a
// minimum of 428.
void CMainFrame::UpdateMinimumWidth()
{
    // What the tool bar adds around its one widget.
    const int frame = m_pDlgBar->sizeHint().width() - m_pDlgBarContents->sizeHint().width();
    m_pDlgBar->setMinimumWidth(m_pDlgBarContents->minimumSizeHint().width() + frame);
}

void CMainFrame::OnViewDialogBar()
{
    // Qt switches a checkable action before it emits triggered, so isChecked() is already the new
    // state.
    m_pDlgBar->setVisible(GetAction(kViewDialogBar)->isChecked());
}

void CMainFrame::OnViewStatusBar()
{
    m_pStatusBar->setVisible(GetAction(kViewStatusBar)->isChecked());
}

void CMainFrame::OnCreateClient()
{
    CreatePanes();
    ReadSettings();
    ShowBindIdentity();
    UpdateConnectionMenu();
}

// The order of adding fixes the pane numbers that the getters rely on: 0 is the list, 1 the entry
// or its edit form, 2 the messages. The list counts as active until a pane gets the focus.
void CMainFrame::CreatePanes()
{
    m_pSplitter = new CSplitter(this);
    auto* list = new CListView(&m_doc, m_pSplitter);
    m_pSplitter->addWidget(list);
    auto* entry = new CEntryView(&m_doc, m_pSplitter);
    ConnectEntryView(entry);
    m_pSplitter->addWidget(entry);
    m_pSplitter->addWidget(new CMessageView(&m_doc, m_pSplitter));
    setCentralWidget(m_pSplitter);
    m_pSplitter->SetInitialHeights(height());
    m_pSplitter->installEventFilter(this);
    m_pActiveView = list;
}

void CMainFrame::ConnectEntryView(CEntryView* view)
{
    // Selecting values enables Copy, and so its shortcut, at once.
    connect(view, &CEntryView::selectedValuesChanged, this, &CMainFrame::UpdateCommandUI);
    connect(view, &CEntryView::launchApplicationRequested, this, [this, view] { LaunchApplication(*view); });
    // The pane's context menu: Copy, Copy DN, Copy URL and Save Value As.
    view->setContextMenuPolicy(Qt::ActionsContextMenu);
    view->addAction(GetAction(kEditCopy));
    view->addAction(GetAction(kCopyDN));
    view->addAction(GetAction(kCopyURL));
    view->addAction(GetAction(kSaveValueAs));
    view->SetShownAttributes(GetAction(kShowAllAttributes)->isChecked(), GetAction(kShowOperational)->isChecked());
}

void CMainFrame::ReadSettings()
{
    const CProfile profile;
    m_strConnection = CConnectionList(profile).GetCurrent();
    TakeSettings(CSessionSettings::Read(profile));
}

void CMainFrame::TakeSettings(const CSessionSettings& settings)
{
    CCharset::SetMode(settings.m_nCharset);
    m_strServer = settings.m_strServer;
    m_strInitUFN = settings.m_strInitUFN;
    m_nPort = settings.m_nPort;
    m_nSizeLimit = settings.m_nSizeLimit;
    m_nTimeLimit = settings.m_nTimeLimit;
    m_bUseApprox = settings.m_bUseApprox;
    m_bKeepConnection = settings.m_bKeepConnection;
    m_bBoundAsUser = 0;
    m_strDefaultUser = settings.m_strDefaultUser;
    m_strBindUser.clear();
    m_strPassword.assign(m_strPassword.size(), '\0');
    m_strPassword.clear();
    m_security = settings.m_security;
    m_session.SetMaxIncoming(settings.m_nMaxIncoming);
    m_session.SetPageSize(settings.m_nPageSize);
    m_session.SetReferralOptions(settings.m_referrals);
    m_session.SetConnectTimeout(settings.m_nConnectTimeout);
    m_session.SetReadAll(settings.m_bShowAllAttributes, settings.m_bShowOperational);
    ShowAttributes(settings.m_bShowAllAttributes, settings.m_bShowOperational);
}

// Makes a button that acts through the command's action, so it obeys the same enabling rule as the
// menu item. The button has its own text because its access key can differ, and it has no parent
// until the bar's layout adopts it. Only the enabled state follows the action; showing or hiding
// is done on the button itself, as with Update.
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

// Gives null for an unknown id. Most callers here use the result unchecked, so a new id has to be
// registered in CreateActions before it appears in a menu or a rule.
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

// Pane 1 is shared by the entry view and the edit form. The cast tells whether the form is there
// now and gives null if not, so callers have to know or test it.
CEditEntryView* CMainFrame::GetEditView() const
{
    return dynamic_cast<CEditEntryView*>(m_pSplitter->widget(1));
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
    // These events come when a bar itself is shown or hidden, even while the window isn't on the
    // screen, so the checks are right before the window first appears.
    if ((watched == m_pDlgBar || watched == m_pStatusBar)
        && (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent))
        UpdateBarChecks();
    // A button shown or hidden (Update), or another font.
    if (watched == m_pDlgBarContents && event->type() == QEvent::LayoutRequest)
        UpdateMinimumWidth();
    // The filter just watches: the events go on to the base class and are not consumed here.
    return CPersistentFrame::eventFilter(watched, event);
}

void CMainFrame::paintEvent(QPaintEvent* event)
{
    CPersistentFrame::paintEvent(event);
    if (m_bFirstPainted)
        return;
    m_bFirstPainted = true;
    QTimer::singleShot(0, this, [this] {
        OnClipboardChanged();
        // While the user reads the window: a fresh process's first Find or
        // Browse would otherwise pay for the library's loading.
        OpenLdapLibrary();
    });
}

// Closing can be refused twice: while a request is running, and when SaveModified returns false.
// The session is unbound after both hurdles, so a refused close leaves the connection as it was.
void CMainFrame::closeEvent(QCloseEvent* event)
{
    if (m_nRunning > 0) {
        // Nothing may be destroyed under the running wait: cancel it and
        // close once it has returned.
        m_bCloseAfterWait = true;
        m_session.Cancel();
        // Clearing m_bBusy doesn't free the commands yet: m_nRunning is still above zero, and
        // UpdateCommandUI keeps them disabled until the wait has returned.
        m_bBusy = 0;
        event->ignore();
        return;
    }
    // An edit form that is left open sends nothing, and a new entry's
    // skeleton must not be saved with the document.
    if (m_bEditing)
        LeaveEditForm();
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

// Remembers the pane that last had the focus. When the focus goes to the UFN box or out of the
// program, PaneOf finds no pane and the last one stays active, so commands that act on a pane
// still have their target.
void CMainFrame::OnFocusChanged(QWidget* now)
{
    if (const int pane = m_pSplitter->PaneOf(now); pane >= 0)
        m_pActiveView = m_pSplitter->widget(pane);
    UpdateCommandUI();
}

// The remembered pane may have been replaced and deleted since. Its address is therefore compared
// with the present panes and never followed; if it isn't among them, the list is the answer.
QWidget* CMainFrame::GetActiveView() const
{
    for (int i = 0; i < m_pSplitter->count(); ++i)
        if (m_pSplitter->widget(i) == m_pActiveView)
            return m_pActiveView;
    return m_pSplitter->widget(0);
}

// ------------------------------------------------------------ host services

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
    // The word NONE, in capitals, leaves the box's text alone. An empty setting does set the text,
    // to nothing. The box gets the focus either way.
    if (m_strInitUFN != "NONE")
        SetUFNText(m_strInitUFN);
    FocusUFNBox();
}

void CMainFrame::PumpMessage()
{
    // A Browse waits for every entry in turn, and a turn of the event loop
    // at each is a glib iteration of its own; a few milliseconds between
    // turns answer the user as well.
    if (m_sinceEventsTaken.isValid() && !m_sinceEventsTaken.hasExpired(kEventsTakenMs))
        return;
    m_sinceEventsTaken.start();
    // The count is redrawn a few times a second: a new text relays the
    // status bar out, which at every entry slowed a Browse many times over.
    if (IsBusyShown() && m_sinceEntriesShown.hasExpired(kEntriesShownMs))
        ShowEntriesReceived(m_session.GetEntriesReceived());
    QCoreApplication::processEvents();
}

// Returns the number of the chosen text, or -1 if the dialog was cancelled, so the result must be
// tested before it is used as an index.
int CMainFrame::ChooseMatch(const std::string& text, const std::vector<std::string>& displayTexts)
{
    CMatchesDlg dlg(this);
    dlg.m_strText = text;
    dlg.m_texts = displayTexts;
    if (dlg.DoModal() != QDialog::Accepted)
        return -1;
    return dlg.m_nChosen;
}

void CMainFrame::OnUpdate(int lHint, CHint* pHint)
{
    // No enabling rule depends on the message log.
    if (lHint == -1 && pHint)
        return;
    // A hint of -1 without a hint object still gets here, as do all other hint values.
    UpdateCommandUI();
}
