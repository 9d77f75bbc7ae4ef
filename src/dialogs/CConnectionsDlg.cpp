/*
 * Lists the profile's named connections and adds, copies, renames, deletes and edits them. The
 * dialog keeps no list of its own: each action reads a fresh one, changes it through
 * CConnectionList and has Refill show the result, or Refuse show the problem. Its one lasting
 * state is m_strCurrent, the connection in use, which may be empty. When that one is renamed,
 * deleted or edited, a signal tells whoever listens.
 */
#include "dialogs/CConnectionsDlg.h"

#include "dialogs/CServerDlg.h"
#include "kit/CDialogUnits.h"
#include "kit/CMessageBox.h"
#include "platform/CProfile.h"
#include "session/CConnectionList.h"
#include "session/CSessionSettings.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace {

QString FromUtf8(const std::string& text)
{
    return QString::fromStdString(text);
}

CConnectionList ReadList()
{
    return CConnectionList(CProfile());
}

}  // namespace

CConnectionsDlg::CConnectionsDlg(QWidget* parent)
    : QDialog(parent)
    , m_pList(new QListWidget(this))
    , m_pName(new QLineEdit(this))
    , m_pAdd(new QPushButton(QStringLiteral("&Add"), this))
    , m_pCopy(new QPushButton(QStringLiteral("&Copy"), this))
    , m_pRename(new QPushButton(QStringLiteral("&Rename"), this))
    , m_pDelete(new QPushButton(QStringLiteral("&Delete"), this))
    , m_pEdit(new QPushButton(QStringLiteral("&Edit..."), this))
    , m_pClose(new QPushButton(QStringLiteral("Close"), this))
{
    setWindowTitle(QStringLiteral("Connections"));
    m_pName->setMaxLength(static_cast<int>(CConnectionList::kMaxNameLength));
    CDialogUnits::Place(CDialogUnits::Label(QStringLiteral("C&onnections:"), m_pList), 10, 8, 120, 8);
    CDialogUnits::Place(m_pList, 10, 19, 130, 96);
    CDialogUnits::Place(CDialogUnits::Label(QStringLiteral("&Name:"), m_pName), 10, 125, 25, 8);
    CDialogUnits::Place(m_pName, 40, 123, 100, 13);
    // The buttons are 14 units high and 19 apart, so the five stand at 19, 38, 57, 76 and 95,
    // clear of Close at 122.
    int y = 19;
    for (QPushButton* button : {m_pAdd, m_pCopy, m_pRename, m_pDelete, m_pEdit}) {
        CDialogUnits::Place(button, 150, y, 50, 14);
        y += 19;
    }
    CDialogUnits::Place(m_pClose, 150, 122, 50, 14);
    m_pClose->setDefault(true);
    CDialogUnits::Layout(this, 210, 146);

    connect(m_pList, &QListWidget::currentRowChanged, this, &CConnectionsDlg::OnSelectionChanged);
    connect(m_pList, &QListWidget::itemDoubleClicked, this, &CConnectionsDlg::OnEdit);
    connect(m_pName, &QLineEdit::textChanged, this, &CConnectionsDlg::EnableButtons);
    connect(m_pAdd, &QPushButton::clicked, this, &CConnectionsDlg::OnAdd);
    connect(m_pCopy, &QPushButton::clicked, this, &CConnectionsDlg::OnCopy);
    connect(m_pRename, &QPushButton::clicked, this, &CConnectionsDlg::OnRename);
    connect(m_pDelete, &QPushButton::clicked, this, &CConnectionsDlg::OnDelete);
    connect(m_pEdit, &QPushButton::clicked, this, &CConnectionsDlg::OnEdit);
    connect(m_pClose, &QPushButton::clicked, this, &QDialog::accept);
}

int CConnectionsDlg::DoModal()
{
    // With no connection in use the list's own current one is selected, but no name is shown bold.
    Refill(m_strCurrent.empty() ? ReadList().GetCurrent() : m_strCurrent);
    m_pList->setFocus();
    return exec();
}

void CConnectionsDlg::Refill(const std::string& selected)
{
    const CConnectionList list = ReadList();
    m_pList->clear();
    for (const std::string& name : list.GetNames()) {
        auto* item = new QListWidgetItem(FromUtf8(name), m_pList);
        QFont font = item->font();
        font.setBold(IsCurrent(list, name));
        item->setFont(font);
    }
    // Rows follow the order of GetNames, so the place Find gives is used as the row. A name not
    // found selects the first row.
    const int row = list.Find(selected);
    m_pList->setCurrentRow(row < 0 ? 0 : row);
    EnableButtons();
}

std::string CConnectionsDlg::SelectedName() const
{
    const QListWidgetItem* item = m_pList->currentItem();
    return item ? item->text().toStdString() : std::string();
}

std::string CConnectionsDlg::TypedName() const
{
    return m_pName->text().toStdString();
}

// Compares places in the list, not spellings, so two names that Find takes for the same one match
// here. Ask before the list is changed: afterwards the old name may no longer be found.
bool CConnectionsDlg::IsCurrent(const CConnectionList& list, const std::string& name) const
{
    return !m_strCurrent.empty() && list.Find(m_strCurrent) == list.Find(name);
}

// Makes a sentence of the problem, "no such name" becoming "No such name.", and selects the typed
// name so that it can be typed over.
void CConnectionsDlg::Refuse(const std::string& problem)
{
    QString text = FromUtf8(problem);
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    CMessageBox::Show(this, text + QLatin1Char('.'));
    m_pName->setFocus();
    m_pName->selectAll();
}

// A name of spaces alone counts as not typed. Delete needs at least two connections, so the last
// one can't be removed with it.
void CConnectionsDlg::EnableButtons()
{
    const bool bSelected = m_pList->currentItem() != nullptr;
    const bool bTyped = !m_pName->text().trimmed().isEmpty();
    m_pAdd->setEnabled(bTyped);
    m_pCopy->setEnabled(bSelected && bTyped);
    m_pRename->setEnabled(bSelected && bTyped);
    m_pDelete->setEnabled(bSelected && m_pList->count() > 1);
    m_pEdit->setEnabled(bSelected);
}

void CConnectionsDlg::OnSelectionChanged()
{
    // Selecting a row replaces what was typed, so for a copy or a rename the row is chosen first
    // and the new name typed after.
    if (const QListWidgetItem* item = m_pList->currentItem())
        m_pName->setText(item->text());
    // Needed although setText can lead here through textChanged: that signal is not sent when the
    // text stays the same, nor when no item is current.
    EnableButtons();
}

void CConnectionsDlg::OnAdd()
{
    CConnectionList list = ReadList();
    std::string problem;
    if (!list.Add(TypedName(), problem))
        return Refuse(problem);
    // TypedName returns a copy, so the name outlives the change that Refill's new selection makes
    // to the box.
    Refill(TypedName());
}

void CConnectionsDlg::OnCopy()
{
    CConnectionList list = ReadList();
    std::string problem;
    if (!list.Copy(SelectedName(), TypedName(), problem))
        return Refuse(problem);
    Refill(TypedName());
}

void CConnectionsDlg::OnRename()
{
    CConnectionList list = ReadList();
    // Asked while the old name is still in the list.
    const bool bCurrent = IsCurrent(list, SelectedName());
    std::string problem;
    if (!list.Rename(SelectedName(), TypedName(), problem))
        return Refuse(problem);
    // Takes the name as the list holds it, which need not be spelled as typed. This relies on Find
    // giving a place, not a negative number, after a Rename that succeeded.
    const std::string renamed = list.GetNames()[static_cast<std::size_t>(list.Find(TypedName()))];
    if (bCurrent) {
        // Set before the signal, so that a slot called directly already reads the new name.
        m_strCurrent = renamed;
        emit currentRenamed();
    }
    Refill(renamed);
}

void CConnectionsDlg::OnDelete()
{
    const std::string name = SelectedName();
    const QString question = QStringLiteral("Delete the connection %1?").arg(FromUtf8(name));
    if (CMessageBox::Show(this, question, CMessageBox::okCancel) != CMessageBox::answerOk)
        return;
    // Read after the question is answered, so the removal works on the list as it is then, not as
    // it was before the wait.
    CConnectionList list = ReadList();
    const bool bCurrent = IsCurrent(list, name);
    std::string problem;
    if (!list.Remove(name, problem))
        return Refuse(problem);
    if (bCurrent) {
        // The connection in use is gone, so the list's current one takes its place before the
        // signal goes out.
        m_strCurrent = list.GetCurrent();
        emit currentDeleted();
    }
    Refill(m_strCurrent.empty() ? list.GetCurrent() : m_strCurrent);
}

// Reached by the button and by a double click. Works on a copy of the settings: nothing is written
// unless the server dialog is accepted.
void CConnectionsDlg::OnEdit()
{
    const std::string name = SelectedName();
    CSessionSettings settings;
    std::string problem;
    if (!CSessionSettings::Read(CProfile(), name, settings, problem))
        return Refuse(problem);
    CServerDlg dlg(this);
    dlg.setWindowTitle(QStringLiteral("Connection %1").arg(FromUtf8(name)));
    dlg.m_strServer = settings.m_strServer;
    dlg.m_nPort = settings.m_nPort;
    dlg.m_bKeepConnection = settings.m_bKeepConnection;
    dlg.m_nCharset = settings.m_nCharset;
    dlg.m_security = settings.m_security;
    if (dlg.DoModal() != QDialog::Accepted)
        return;
    CConnectionList list = ReadList();
    // The chain stops at the first key that fails, so problem tells of that one and the later keys
    // are not tried. The character set is written only when it was changed in the dialog.
    const bool bWritten = list.WriteKey(name, "server", dlg.m_strServer, problem)
                          && list.WriteKey(name, "port", std::to_string(dlg.m_nPort), problem)
                          && list.WriteKey(name, "keepConnection", std::to_string(dlg.m_bKeepConnection), problem)
                          && list.WriteKey(name, "security", dlg.m_security.m_strSecurity, problem)
                          && list.WriteKey(name, "caFile", dlg.m_security.m_strCAFile, problem)
                          && (dlg.m_nCharset == settings.m_nCharset
                              || list.WriteCharset(name, dlg.m_nCharset, problem));
    if (!bWritten)
        return Refuse(problem);
    // Editing leaves the names alone, so no Refill is needed. Changes to a connection that is not
    // in use are written without a signal.
    if (IsCurrent(list, name))
        emit currentEdited();
}
