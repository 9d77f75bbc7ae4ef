/*
 * Asks for the settings of an LDAP search and hands them back in the public members. DoModal reads
 * the recent filters, fills the lists and shows the members through DoDataExchange(false). OK
 * comes to accept, where DoDataExchange(true) reads the controls back and checks them; a refusal
 * keeps the dialog open. A filter that passes joins the recent ones in the settings file before
 * the dialog closes.
 */
#include "dialogs/CFilterSearchDlg.h"

#include "kit/CDataExchange.h"
#include "kit/CDialogUnits.h"
#include "kit/CMessageBox.h"
#include "kit/DisplayText.h"
#include "platform/CProfile.h"
#include "session/CLdapFilter.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include <algorithm>

namespace {

// The ids of the attribute choices.
enum { attributeList = 0, allAttributes = 1 };

QComboBox* MakeTextBox(QWidget* parent)
{
    auto* box = new QComboBox(parent);
    // Must come first: a combo box has a line edit only while it is editable, and setCompleter has
    // no effect without one.
    box->setEditable(true);
    // The text stays as typed: nothing completes it or joins the list.
    box->setCompleter(nullptr);
    box->setInsertPolicy(QComboBox::NoInsert);
    return box;
}

// Adds a choice whose id is the value it stands for. The scope buttons carry the LDAP_SCOPE_
// constants themselves, so checkedId() gives the scope without a table. The group's parent must be
// the dialog, which becomes the button's parent too.
QRadioButton* AddRadio(QButtonGroup* group, const QString& text, int id, int x, int y, int cx)
{
    auto* radio = new QRadioButton(text, qobject_cast<QWidget*>(group->parent()));
    group->addButton(radio, id);
    CDialogUnits::Place(radio, x, y, cx, 10);
    return radio;
}

}  // namespace

CFilterSearchDlg::CFilterSearchDlg(QWidget* parent)
    : QDialog(parent)
    , m_pBase(MakeTextBox(this))
    , m_pScopes(new QButtonGroup(this))
    , m_pFilter(MakeTextBox(this))
    , m_pAttributes(new QButtonGroup(this))
    , m_pSizeLimit(new QLineEdit(this))
    , m_pTimeLimit(new QLineEdit(this))
{
    setWindowTitle(QStringLiteral("Search"));
    m_pBase->lineEdit()->setPlaceholderText(QStringLiteral("Empty: the whole directory"));
    CDialogUnits::Place(CDialogUnits::Label(QStringLiteral("&Base"), m_pBase), 10, 12, 30, 8);
    CDialogUnits::Place(m_pBase, 50, 10, 240, 13);
    CDialogUnits::Place(new QLabel(QStringLiteral("Scope"), this), 10, 32, 30, 8);
    AddRadio(m_pScopes, QStringLiteral("Base &entry"), LDAP_SCOPE_BASE, 50, 31, 60);
    AddRadio(m_pScopes, QStringLiteral("&One level"), LDAP_SCOPE_ONELEVEL, 115, 31, 55);
    AddRadio(m_pScopes, QStringLiteral("S&ubtree"), LDAP_SCOPE_SUBTREE, 175, 31, 50);
    CDialogUnits::Place(CDialogUnits::Label(QStringLiteral("&Filter"), m_pFilter), 10, 52, 30, 8);
    CDialogUnits::Place(m_pFilter, 50, 50, 240, 13);
    CDialogUnits::Place(new QLabel(QStringLiteral("Read"), this), 10, 72, 30, 8);
    AddRadio(m_pAttributes, QStringLiteral("The attribute &list"), attributeList, 50, 71, 80);
    AddRadio(m_pAttributes, QStringLiteral("All u&ser attributes"), allAttributes, 135, 71, 90);
    CDialogUnits::Place(CDialogUnits::Label(QStringLiteral("Si&ze limit"), m_pSizeLimit), 10, 94, 35, 8);
    CDialogUnits::Place(m_pSizeLimit, 50, 92, 25, 13);
    CDialogUnits::Place(new QLabel(QStringLiteral("entries."), this), 80, 94, 30, 8);
    CDialogUnits::Place(CDialogUnits::Label(QStringLiteral("&Time limit"), m_pTimeLimit), 135, 94, 35, 8);
    CDialogUnits::Place(m_pTimeLimit, 175, 92, 25, 13);
    CDialogUnits::Place(new QLabel(QStringLiteral("seconds."), this), 205, 94, 35, 8);

    CDialogUnits::PlaceOkCancel(this, 185, 240, 117);
    CDialogUnits::Layout(this, 300, 140);
}

QAbstractButton* CFilterSearchDlg::ScopeButton(int scope) const
{
    // Null for a number that is not one of the three scopes added in the constructor.
    return m_pScopes->button(scope);
}

QAbstractButton* CFilterSearchDlg::AttributeListButton() const
{
    return m_pAttributes->button(attributeList);
}

QAbstractButton* CFilterSearchDlg::AllAttributesButton() const
{
    return m_pAttributes->button(allAttributes);
}

int CFilterSearchDlg::DoModal()
{
    OnInitDialog();
    return exec();
}

void CFilterSearchDlg::OnInitDialog()
{
    // Read before the exchange below, which falls back on the newest recent filter.
    m_recentFilters = CRecentFilters::Read(CProfile());
    // The lists are filled first: a first item added to an empty box
    // would become its text.
    m_pBase->clear();
    // The current base leads the list and is skipped among the further choices, so it appears
    // once: "o=A" with the choices "o=A" and "o=B" gives "o=A", "o=B".
    if (!m_strBase.empty())
        m_pBase->addItem(DisplayToQString(m_strBase));
    for (const std::string& base : m_bases)
        if (base != m_strBase)
            m_pBase->addItem(DisplayToQString(base));
    m_pFilter->clear();
    for (const std::string& filter : m_recentFilters.GetFilters())
        m_pFilter->addItem(DisplayToQString(filter));
    DoDataExchange(false);
    m_pFilter->setFocus();
    // Selected after the exchange has set the text, so that typing replaces the whole filter.
    m_pFilter->lineEdit()->selectAll();
}

bool CFilterSearchDlg::DoDataExchange(bool bSave)
{
    if (bSave) {
        // These members change before the checks below have passed, so callers should use them
        // only after QDialog::Accepted.
        m_strBase = QStringToDisplay(m_pBase->currentText());
        m_nScope = m_pScopes->checkedId();
        m_bAllAttributes = m_pAttributes->checkedId() == allAttributes ? 1 : 0;
    } else {
        m_pBase->setEditText(DisplayToQString(m_strBase));
        // A scope without a button leaves the group as it was.
        if (QAbstractButton* radio = m_pScopes->button(m_nScope))
            radio->setChecked(true);
        m_pAttributes->button(m_bAllAttributes ? allAttributes : attributeList)->setChecked(true);
        const std::vector<std::string>& recent = m_recentFilters.GetFilters();
        // The condition groups as (a filter is set || there are no recent ones). The newest recent
        // filter is therefore shown only when m_strFilter is empty, and the box stays empty when
        // both are missing.
        const std::string shown = !m_strFilter.empty() || recent.empty() ? m_strFilter : recent.front();
        // Filling the list made its first item current. Dropping it clears the edit text, so this
        // has to come before the text is set.
        m_pFilter->setCurrentIndex(-1);
        m_pFilter->setEditText(DisplayToQString(shown));
    }
    // The first refusal ends the exchange: the limits are not read until the filter is accepted.
    if (bSave && !CheckFilter())
        return false;
    if (!CDataExchange::UnsignedInt(this, m_pSizeLimit, bSave, m_nSizeLimit))
        return false;
    return CDataExchange::UnsignedInt(this, m_pTimeLimit, bSave, m_nTimeLimit);
}

bool CFilterSearchDlg::CheckFilter()
{
    const std::string text = QStringToDisplay(m_pFilter->currentText());
    QLineEdit* edit = m_pFilter->lineEdit();
    // Spaces and tabs alone count as an empty filter and are refused before parsing.
    if (text.find_first_not_of(" \t") == std::string::npos) {
        CMessageBox::Show(this, QStringLiteral("Please enter a filter, for example (cn=Keldorn*)."));
        m_pFilter->setFocus();
        return false;
    }
    CLdapFilter::SFault fault;
    // m_strFilter takes the filter as Parse gives it, which need not be the typed text; accept
    // stores that form among the recent ones.
    if (CLdapFilter::Parse(text, m_strFilter, fault))
        return true;
    CMessageBox::ShowText(this, CLdapFilter::FaultText(text, fault));
    // The fault's offset counts in the std::string, where a letter can take several bytes, while
    // the cursor counts in the box's QString. The text before the fault is converted and measured
    // for that reason; an offset past the end puts the cursor after the last character.
    m_pFilter->setFocus();
    // The box counts its own characters.
    edit->setCursorPosition(int(DisplayToQString(text.substr(0, std::min(fault.nOffset, text.size()))).size()));
    return false;
}

void CFilterSearchDlg::accept()
{
    if (!DoDataExchange(true))
        return;
    // Reached only when every check has passed, so a refused filter does not enter the recent
    // list.
    m_recentFilters.Add(m_strFilter);
    CProfile profile;
    m_recentFilters.Write(profile);
    QDialog::accept();
}
