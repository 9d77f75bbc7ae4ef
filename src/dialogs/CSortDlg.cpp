/*
 * Lets the user pick one of four sort modes and the attributes that two of them sort on. The radio
 * buttons carry the mode as their id in the button group, so the checked id is the value of
 * m_nSortMode. DoModal fills both attribute boxes with the known names and then shows the members;
 * accept reads everything back and closes without checking it, so an attribute may be a text that
 * is not among the names.
 */
#include "dialogs/CSortDlg.h"

#include "kit/CDialogUnits.h"
#include "kit/DisplayText.h"

#include <QAbstractItemView>
#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

namespace {

QComboBox* MakeAttrBox(QWidget* parent, int id)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QStringLiteral("combo%1").arg(id));
    box->setEditable(true);
    // The text stays as typed: nothing completes it or joins the list.
    box->setCompleter(nullptr);
    box->setInsertPolicy(QComboBox::NoInsert);
    return box;
}

void ExchangeText(QComboBox* box, bool bSave, std::string& text)
{
    if (bSave) {
        text = QStringToDisplay(box->currentText());
        return;
    }
    // Filling the box made its first name the current one. Dropping that choice first leaves no
    // item selected when the text is set, so an empty attribute shows as an empty box.
    box->setCurrentIndex(-1);
    box->setEditText(DisplayToQString(text));
}

}  // namespace

CSortDlg::CSortDlg(QWidget* parent)
    : QDialog(parent)
    , m_pModes(new QButtonGroup(this))
{
    setWindowTitle(QStringLiteral("Sort entries"));
    // The frames lie under the rows they frame.
    CDialogUnits::Place(new QGroupBox(this), 5, 25, 205, 30);
    CDialogUnits::Place(new QGroupBox(this), 5, 60, 205, 30);

    const QString texts[] = {QStringLiteral("&Distinguished Name"), QStringLiteral("&By organisation and attribute"),
                             QStringLiteral("&All entries on attribute"), QStringLiteral("As &retrieved")};
    // The second and third rows lie inside the two frames, level with the attribute boxes placed
    // below.
    const int rows[] = {10, 37, 72, 100};
    for (int mode = 0; mode < 4; ++mode) {
        auto* radio = new QRadioButton(texts[mode], this);
        radio->setObjectName(QStringLiteral("button%1").arg(107 + mode));
        // The id must equal the mode, because DoDataExchange stores checkedId and looks the button
        // up by m_nSortMode. The object names run from button107 for mode 0 to button110 for mode
        // 3.
        m_pModes->addButton(radio, mode);
        CDialogUnits::Place(radio, 10, rows[mode], 115, 10);
    }
    m_pAttr1 = MakeAttrBox(this, 116);
    m_pAttr2 = MakeAttrBox(this, 117);
    CDialogUnits::Place(m_pAttr1, 130, 35, 75, 13);
    CDialogUnits::Place(m_pAttr2, 130, 70, 75, 13);

    auto* okButton = new QPushButton(QStringLiteral("OK"), this);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    okButton->setObjectName(QStringLiteral("button1"));
    cancel->setObjectName(QStringLiteral("button2"));
    okButton->setDefault(true);
    CDialogUnits::Place(okButton, 215, 10, 50, 14);
    CDialogUnits::Place(cancel, 215, 30, 50, 14);
    // accept is virtual, so this connection still runs CSortDlg::accept, which reads the controls
    // first.
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    CDialogUnits::Layout(this, 271, 128);
}

QAbstractButton* CSortDlg::ModeButton(int mode) const
{
    // Null for a mode outside 0 to 3.
    return m_pModes->button(mode);
}

int CSortDlg::DoModal()
{
    OnInitDialog();
    return exec();
}

void CSortDlg::OnInitDialog()
{
    // The lists are filled first: a first item added to an empty box
    // would become its text.
    for (QComboBox* box : {m_pAttr1, m_pAttr2}) {
        // A repeated run starts from an empty list, so names do not pile up.
        box->clear();
        for (const std::string& name : m_names)
            box->addItem(DisplayToQString(name));
        // The drop-down list shows long names whole.
        QAbstractItemView* view = box->view();
        view->setMinimumWidth(view->sizeHintForColumn(0) + view->verticalScrollBar()->sizeHint().width());
    }
    DoDataExchange(false);
}

void CSortDlg::DoDataExchange(bool bSave)
{
    // Without a mode (-1) no radio button is set.
    if (bSave)
        m_nSortMode = static_cast<std::int16_t>(m_pModes->checkedId());
    else if (QAbstractButton* radio = m_pModes->button(m_nSortMode))
        radio->setChecked(true);
    // Both attributes are exchanged whatever the mode, so the one not in use keeps its text too.
    ExchangeText(m_pAttr1, bSave, m_strSortAttr1);
    ExchangeText(m_pAttr2, bSave, m_strSortAttr2);
}

void CSortDlg::accept()
{
    DoDataExchange(true);
    QDialog::accept();
}
