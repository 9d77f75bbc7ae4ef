/*
 * Asks for the type of a new entry and reports it as an index into m_typeNames. DoModal copies the
 * parent's name and the types into the controls, and accept stores the chosen index; Cancel leaves
 * m_nChosen alone.
 */
#include "dialogs/CNewEntryDlg.h"

#include "kit/CDialogUnits.h"
#include "kit/DisplayText.h"

#include <QComboBox>
#include <QLabel>

CNewEntryDlg::CNewEntryDlg(QWidget* parent)
    : QDialog(parent)
    , m_pTypes(new QComboBox(this))
    , m_pParent(new QLabel(QStringLiteral("Static"), this))
{
    setWindowTitle(QStringLiteral("Create New Entry"));
    m_pTypes->setEditable(false);
    m_pParent->setObjectName(QStringLiteral("static132"));
    CDialogUnits::Place(new QLabel(QStringLiteral("New entry under:"), this), 10, 10, 57, 8);
    CDialogUnits::Place(m_pParent, 70, 10, 215, 8);
    CDialogUnits::Place(CDialogUnits::Label(QStringLiteral("&Entry type:"), m_pTypes), 10, 35, 41, 8);
    CDialogUnits::Place(m_pTypes, 70, 35, 125, 13);
    // Cancel and OK side by side at the bottom, as in the other dialogs.
    CDialogUnits::PlaceOkCancel(this, 170, 235, 90);
    CDialogUnits::Layout(this, 301, 118);
}

int CNewEntryDlg::DoModal()
{
    m_pParent->setText(DisplayToQString(m_strParent));
    // Emptied first, so that a second run does not list the types twice.
    m_pTypes->clear();
    for (const std::string& name : m_typeNames)
        m_pTypes->addItem(DisplayToQString(name));
    if (m_pTypes->count() > 0)
        m_pTypes->setCurrentIndex(0);
    m_pTypes->setFocus();
    return exec();
}

void CNewEntryDlg::accept()
{
    // The index matches m_typeNames because the box keeps the order of filling; it is -1 when no
    // types were given.
    m_nChosen = m_pTypes->currentIndex();
    QDialog::accept();
}
