/*
 * Edits the program path and the parameter text for an attribute, whose name is only shown.
 * DoModal copies the members into the controls, and accept copies them back through the same
 * DoDataExchange once the path has passed its check. Browse offers a file dialog for the path.
 */
#include "dialogs/CLaunchAppDlg.h"

#include "kit/CDataExchange.h"
#include "kit/CDialogUnits.h"
#include "kit/CFileDialogs.h"
#include "kit/CMessageBox.h"
#include "kit/DisplayText.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

CLaunchAppDlg::CLaunchAppDlg(QWidget* parent)
    : QDialog(parent)
    , m_pApplication(new QLineEdit(this))
    , m_pParameter(new QLineEdit(this))
    , m_pAttribute(new QLabel(QStringLiteral("Static"), this))
    , m_pBrowse(new QPushButton(QStringLiteral("&Browse"), this))
    , m_pHelp(new QPushButton(QStringLiteral("&Help"), this))
{
    setWindowTitle(QStringLiteral("Launch application"));
    m_pAttribute->setObjectName(QStringLiteral("static141"));
    m_pApplication->setObjectName(QStringLiteral("edit139"));
    m_pParameter->setObjectName(QStringLiteral("edit140"));
    m_pBrowse->setObjectName(QStringLiteral("button102"));
    m_pHelp->setObjectName(QStringLiteral("button57669"));

    CDialogUnits::Place(new QLabel(QStringLiteral("Attribute:"), this), 10, 12, 45, 8);
    CDialogUnits::Place(m_pAttribute, 60, 12, 230, 8);
    CDialogUnits::Place(CDialogUnits::Label(QStringLiteral("&Application:"), m_pApplication), 10, 35, 45, 8);
    CDialogUnits::Place(m_pApplication, 60, 33, 175, 13);
    CDialogUnits::Place(m_pBrowse, 240, 32, 50, 14);
    CDialogUnits::Place(CDialogUnits::Label(QStringLiteral("&Parameter:"), m_pParameter), 10, 58, 45, 8);
    CDialogUnits::Place(m_pParameter, 60, 56, 230, 13);

    CDialogUnits::PlaceOkCancel(this, 185, 130, 98);
    CDialogUnits::Place(m_pHelp, 240, 98, 50, 14);
    connect(m_pBrowse, &QPushButton::clicked, this, &CLaunchAppDlg::OnBrowse);
    // A signal connected to a signal: the dialog shows no help itself but passes the request on
    // and stays open.
    connect(m_pHelp, &QPushButton::clicked, this, &CLaunchAppDlg::helpRequested);
    CDialogUnits::Layout(this, 301, 123);
}

int CLaunchAppDlg::DoModal()
{
    DoDataExchange(false);
    m_pApplication->setFocus();
    return exec();
}

// bSave false shows the members, true reads them back. The label cannot be typed in, so the
// attribute comes back as it was shown.
void CLaunchAppDlg::DoDataExchange(bool bSave)
{
    CDataExchange::Text(m_pApplication, bSave, m_strApplication);
    CDataExchange::Text(m_pParameter, bSave, m_strParameter);
    if (bSave)
        m_strAttribute = QStringToDisplay(m_pAttribute->text());
    else
        m_pAttribute->setText(DisplayToQString(m_strAttribute));
}

void CLaunchAppDlg::OnBrowse()
{
    // Programs here have no common file name ending: every file is offered.
    const QString path = CFileDialogs::OpenFile(this, QStringLiteral("Select application"), QString());
    // An empty path leaves the box and the member as they were.
    if (path.isEmpty())
        return;
    m_pApplication->setText(path);
    // The member follows at once, before OK, so callers should use it only after
    // QDialog::Accepted.
    m_strApplication = QStringToDisplay(path);
}

void CLaunchAppDlg::accept()
{
    // A space anywhere refuses the path, whether typed or browsed: "/opt/my app/run" fails, and so
    // does a space at the end. An empty path passes, and the parameter may hold blanks.
    if (m_pApplication->text().contains(QLatin1Char(' '))) {
        CMessageBox::ShowText(this, "Application can not contain blanks.");
        m_pApplication->setFocus();
        return;
    }
    DoDataExchange(true);
    QDialog::accept();
}
