/*
 * Shows a text and a list of candidates and reports the chosen one as a position. DoModal fills
 * the controls from the members before it runs the dialog, and accept, reached by OK or a double
 * click, stores the current row in m_nChosen.
 */
#include "dialogs/CMatchesDlg.h"

#include "kit/CDialogUnits.h"
#include "kit/DisplayText.h"

#include <QLabel>
#include <QListWidget>

CMatchesDlg::CMatchesDlg(QWidget* parent)
    : QDialog(parent)
    , m_pText(new QLabel(QStringLiteral("Text obout the matches."), this))
    , m_pList(new QListWidget(this))
{
    setWindowTitle(QStringLiteral("Multiple matches"));
    m_pText->setWordWrap(true);
    m_pText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_pText->setTextFormat(Qt::PlainText);
    m_pList->setSelectionMode(QAbstractItemView::SingleSelection);
    // Rows must stay in the order of m_texts, because m_nChosen is an index into it.
    m_pList->setSortingEnabled(false);
    CDialogUnits::Place(m_pText, 15, 10, 195, 50);
    CDialogUnits::Place(m_pList, 15, 65, 245, 110);

    CDialogUnits::PlaceOkCancel(this, 140, 210, 195);
    connect(m_pList, &QListWidget::itemDoubleClicked, this, &CMatchesDlg::accept);
    CDialogUnits::Layout(this, 271, 218);
}

int CMatchesDlg::DoModal()
{
    OnInitDialog();
    return exec();
}

void CMatchesDlg::OnInitDialog()
{
    QString text = DisplayToQString(m_strText);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    m_pText->setText(text);
    m_pList->clear();
    for (const std::string& line : m_texts)
        m_pList->addItem(DisplayToQString(line));
    if (m_pList->count() > 0)
        m_pList->setCurrentRow(0);
    m_pList->setFocus();
}

void CMatchesDlg::accept()
{
    // With no candidates there is no current row, and -1 is stored.
    m_nChosen = static_cast<std::int16_t>(m_pList->currentRow());
    QDialog::accept();
}
