/*
 * Lets the user choose the columns of the list view, building on the base dialog's two lists and
 * moves. The overrides translate between a layout item, its 16-bit value and the text of its line;
 * the one special item here is the name column, with the value -2. OnAddDN inserts that column and
 * then OnLayoutChanged turns its button off, so the button cannot add it twice. The check box is
 * shown from m_bShowNames on opening and read back on OK.
 */
#include "dialogs/CListLayoutDlg.h"

#include "doc/CQuorDoc.h"
#include "kit/CDataExchange.h"
#include "kit/CDialogUnits.h"

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include <algorithm>

CListLayoutDlg::CListLayoutDlg(QWidget* parent)
    : CLayoutDlg(parent, kClosing)
    , m_pAddDN(MakeButton(this, 124, QStringLiteral("Add &DN")))
    , m_pShowNames(new QCheckBox(QStringLiteral("Sho&w attribute names"), this))
{
    setWindowTitle(QStringLiteral("List View Layout"));
    // MakeButton names push buttons, so the check box gets its object name here.
    m_pShowNames->setObjectName(QStringLiteral("button118"));
    CDialogUnits::Place(CDialogUnits::Label(QStringLiteral("A&ttributes"), m_pLeft), 7, 7, 100, 8);
    CDialogUnits::Place(m_pLeft, 7, 18, 100, 148);
    CDialogUnits::Place(m_pMoveRight, 114, 40, 60, 14);
    CDialogUnits::Place(m_pMoveLeft, 114, 60, 60, 14);
    CDialogUnits::Place(m_pAddDN, 114, 90, 60, 14);
    CDialogUnits::Place(CDialogUnits::Label(QStringLiteral("&Selected attributes"), m_pRight), 181, 7, 100, 8);
    CDialogUnits::Place(m_pRight, 181, 18, 100, 130);
    CDialogUnits::Place(m_pShowNames, 181, 155, 100, 10);
    CDialogUnits::Place(m_pOk, 289, 18, 50, 14);
    CDialogUnits::Place(m_pCancel, 289, 38, 50, 14);
    CDialogUnits::Place(m_pHelp, 289, 58, 50, 14);
    CDialogUnits::Layout(this, 346, 173);

    connect(m_pAddDN, &QPushButton::clicked, this, &CListLayoutDlg::OnAddDN);
}

void CListLayoutDlg::OnInitDialog()
{
    CDataExchange::Check(m_pShowNames, false, m_bShowNames);
    CLayoutDlg::OnInitDialog();
}

void CListLayoutDlg::accept()
{
    // Read on OK alone, so Cancel leaves m_bShowNames as the caller set it.
    CDataExchange::Check(m_pShowNames, true, m_bShowNames);
    QDialog::accept();
}

bool CListLayoutDlg::SpecialValueOf(const std::string& item, std::int16_t& value) const
{
    // For any other item value stays untouched, and the result false tells the base that the item
    // is not special.
    if (item != CQuorDoc::kDistinguishedName)
        return false;
    value = kDistinguishedName;
    return true;
}

std::string CListLayoutDlg::SpecialItemOf(std::int16_t /*value*/) const
{
    // The value need not be looked at: the closing line has no layout item, which leaves the DN
    // column.
    return CQuorDoc::kDistinguishedName;
}

QString CListLayoutDlg::SpecialLineText(std::int16_t value) const
{
    return value == kDistinguishedName ? QString::fromLatin1(CQuorDoc::kDistinguishedName) : QStringLiteral("(end)");
}

QString CListLayoutDlg::HelpText() const
{
    return QStringLiteral("Select the attributes that you want to be displayed in the List View.\n\n"
                          "To add a new attribute:\n"
                          "Mark the attribute in the left list box and press the < --> > button.\n"
                          "Shortcut: doubleclick the item.\n\n"
                          "The attibute is inserted before the selected item in the right listbox so you may want to\n"
                          "select the position first by clicking in the left list box.\n\n"
                          "To delete an attribute:\n"
                          "Click the item in the left list box and press the < <-- > button.\n"
                          "Shortcut: doubleclick on the item.\n\n"
                          "By default Distinguished Name is present in the List view. If you remove\n"
                          "it you can add it with the <Add DN> button");
}

void CListLayoutDlg::OnLayoutChanged()
{
    m_pAddDN->setEnabled(std::find(m_selected.begin(), m_selected.end(), kDistinguishedName) == m_selected.end());
}

void CListLayoutDlg::OnAddDN()
{
    // With no line selected the column goes last, just before the closing line. With three names
    // the closing line is row 3: the column is inserted at 3, the closing line moves to 4, and row
    // + 1 selects it again.
    int row = SelectedLine(m_pRight);
    if (row < 0)
        row = ClosingLine();
    InsertLine(row, kDistinguishedName);
    SelectLine(m_pRight, row + 1);
    OnLayoutChanged();
}
