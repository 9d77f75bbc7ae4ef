/*
 * Shows which LDIF file is to be imported and asks whether to stop or go on after a refused
 * record. DoModal checks the radio button that matches m_bStopAtRefusal, and OK reads the choice
 * back before the dialog closes. Cancel leaves the member as the caller set it.
 */
#include "dialogs/CImportDlg.h"

#include "kit/CDialogUnits.h"

#include <QButtonGroup>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

CImportDlg::CImportDlg(const QString& fileName, QWidget* parent)
    : QDialog(parent)
    , m_pStop(new QRadioButton(QStringLiteral("&Stop at the first refused record"), this))
    , m_pGoOn(new QRadioButton(QStringLiteral("&Go on after a refused record"), this))
{
    setWindowTitle(QStringLiteral("Import LDIF"));
    auto* label = new QLabel(QStringLiteral("Import %1 into the directory.").arg(fileName), this);
    label->setObjectName(QStringLiteral("fileLabel"));
    label->setWordWrap(true);
    CDialogUnits::Place(label, 7, 7, 200, 20);
    auto* group = new QButtonGroup(this);
    group->addButton(m_pStop);
    group->addButton(m_pGoOn);
    m_pStop->setObjectName(QStringLiteral("stopButton"));
    m_pGoOn->setObjectName(QStringLiteral("goOnButton"));
    CDialogUnits::Place(m_pStop, 10, 32, 195, 10);
    CDialogUnits::Place(m_pGoOn, 10, 46, 195, 10);

    auto* okButton = new QPushButton(QStringLiteral("OK"), this);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    okButton->setObjectName(QStringLiteral("button1"));
    cancel->setObjectName(QStringLiteral("button2"));
    okButton->setDefault(true);
    CDialogUnits::Place(okButton, 215, 7, 50, 14);
    CDialogUnits::Place(cancel, 215, 25, 50, 14);
    // accept is virtual, so this connection reaches the override below, which reads the choice
    // before closing.
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    CDialogUnits::Layout(this, 271, 64);
}

int CImportDlg::DoModal()
{
    (m_bStopAtRefusal ? m_pStop : m_pGoOn)->setChecked(true);
    return exec();
}

void CImportDlg::accept()
{
    // The buttons exclude each other and DoModal has checked one of them, so this one alone tells
    // the choice.
    m_bStopAtRefusal = m_pStop->isChecked();
    QDialog::accept();
}
