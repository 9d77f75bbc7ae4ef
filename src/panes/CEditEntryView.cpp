/*
 * Builds a scrollable column of labels and boxes from a CEditForm and hands the typed texts back
 * to that form when the changes are wanted. OnInitialUpdate makes the form and its widgets; one
 * row number then indexes m_labels, m_edits and the form's own row lists alike. Typing reaches
 * OnEditChange, which resizes the box, shifts the rows below and resizes the pane. Focus reaches
 * OnEditSetFocus through eventFilter and sets m_nCurrentRow, the row the edit commands work on.
 */
#include "panes/CEditEntryView.h"

#include "doc/CQuorDoc.h"
#include "kit/CFileDialogs.h"
#include "kit/CMessageBox.h"
#include "kit/DisplayText.h"
#include "model/CEntry.h"
#include "platform/CAtomicFile.h"

#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>

#include <algorithm>

namespace {

// Where the header, the labels and the boxes sit, in pixels.
constexpr int kLeft = 10;
constexpr int kHeaderTop = 4;
constexpr int kLabelGap = 5;
constexpr int kRowGap = 4;
// Room for this many average characters in a box.
constexpr int kBoxCharacters = 30;

// A box separates its lines by "\n" alone, so "a\r\nb" goes in as "a\nb"; GetRowText puts the
// "\r\n" back.
QString ToBoxText(const std::string& text)
{
    return DisplayToQString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

} // namespace

CEditEntryView::CEditEntryView(CQuorDoc* pDoc, QWidget* parent)
    : QScrollArea(parent)
    , m_pDoc(pDoc)
    , m_pPane(new QWidget)
{
    setObjectName(QStringLiteral("editEntryView"));
    // The pane keeps the size SetScrollSizes gives it instead of following the viewport.
    setWidgetResizable(false);
    // The scroll area takes ownership of the pane, and with it of the header, labels and boxes
    // made as its children.
    setWidget(m_pPane);
    // Without rows the form itself must be able to take the focus, see FocusFirstRow.
    setFocusPolicy(Qt::StrongFocus);
    m_pDoc->AddObserver(this);
}

CEditEntryView::~CEditEntryView()
{
    // The document keeps this view as an observer from the constructor on, so it must outlive the
    // view and be told when the view goes.
    m_pDoc->RemoveObserver(this);
}

// ------------------------------------------------------------ building the form

void CEditEntryView::OnInitialUpdate()
{
    // m_pForm doubles as the mark that the form is built. A call without a selected entry builds
    // nothing, and a later call can still do so.
    if (m_pForm || !m_pDoc->GetSelectedEntry())
        return;
    const QFontMetrics metrics(font());
    m_nLineHeight = metrics.lineSpacing();
    m_editMargins = MeasureEditMargins();
    // The doubling counts both side margins: with an average width of 7 and a margin of 5, 2 * (30
    // * 7 + 5) gives 430 pixels.
    m_nEditWidth = 2 * (kBoxCharacters * metrics.averageCharWidth() + m_editMargins.x());

    m_pForm = std::make_unique<CEditForm>(static_cast<EditMode>(m_pDoc->m_nEditMode), *m_pDoc->GetSelectedEntry());
    m_pDoc->BuildEditRows(m_pForm->m_rows);
    m_nLabelWidth = 0;
    // The widest label sets the width of the label column, so that all boxes start at the same x.
    for (const std::string& label : m_pForm->m_rows.m_labels)
        m_nLabelWidth = std::max(m_nLabelWidth, metrics.horizontalAdvance(DisplayToQString(label)));

    CreateHeader();
    // The first row clears the header: at a line height of 16 the header ends at 4 + 16 = 20 and
    // the row starts at 28.
    int top = m_nLineHeight + 12;
    int bottom = 0;
    for (int row = 0; row < m_pForm->m_rows.GetSize(); ++row) {
        int lines = 0;
        bool bModified = false;
        // Only a new entry made from a template has a default for its rows; otherwise the form
        // gets an empty one.
        const std::string templateDefault =
            m_pDoc->m_bFromTemplate && m_pDoc->IsNew() ? m_pDoc->GetTemplateDefault(row) : std::string();
        const std::string text =
            m_pForm->InitialText(row, m_pDoc->m_bFromTemplate != 0, templateDefault, lines, bModified);
        // A row reported with no lines still gets a box one line high.
        lines = std::max(lines, 1);
        // This count is what OnEditChange later compares with, so it must match the height the box
        // is created with.
        m_pForm->m_lineCounts.push_back(lines);
        m_pForm->m_modified.push_back(bModified ? 1 : 0);
        CreateRow(row, top, lines, ToBoxText(text));
        // QRect::bottom() is the last pixel inside the box, hence the 1 to get the edge below it.
        bottom = m_edits.back()->geometry().bottom() + 1;
        top = bottom + kRowGap;
    }
    // The 15 is kLeft plus kLabelGap, so the pane ends at the right edge of the boxes. Without
    // rows only the header needs height.
    m_sizeTotal = QSize(m_nLabelWidth + 15 + m_nEditWidth, GetRowCount() > 0 ? bottom : m_nLineHeight + 8);
    SetScrollSizes();
    // From here on OnEditChange treats a change as the user's.
    m_nCurrentRow = 0;
}

// Measures a throwaway box: a frame of 1 and a document margin of 4 give 5 pixels on each side.
// The result goes into both the width and the height of the boxes.
QPoint CEditEntryView::MeasureEditMargins() const
{
    QPlainTextEdit probe;
    probe.setFont(font());
    // The style settles the frame width only when the widget is polished, which otherwise waits
    // until it is shown.
    probe.ensurePolished();
    const int frame = probe.frameWidth();
    const int document = qRound(probe.document()->documentMargin());
    return QPoint(frame + document, frame + document);
}

void CEditEntryView::CreateHeader()
{
    const std::string text = m_pForm->Header();
    m_pHeader = new QLabel(DisplayToQString(text), m_pPane);
    m_pHeader->setObjectName(QStringLiteral("editHeader"));
    m_pHeader->setGeometry(kLeft, kHeaderTop, QFontMetrics(font()).horizontalAdvance(m_pHeader->text()),
                           m_nLineHeight);
    // The form may be on screen already: controls made now show themselves.
    m_pHeader->show();
}

void CEditEntryView::CreateRow(int row, int top, int lines, const QString& text)
{
    // A label with a buddy reads "&" as the mark of a shortcut key, so the ampersands of the text
    // need WithAmpersandsShown.
    auto* label = new QLabel(WithAmpersandsShown(DisplayToQString(m_pForm->m_rows.m_labels[row])), m_pPane);
    // Lowered by the box's top margin, so that the label lines up with the first line of text in
    // the box.
    label->setGeometry(kLeft, top + m_editMargins.y(), m_nLabelWidth, m_nLineHeight);
    m_labels.push_back(label);

    QWidget* box = CreateEditBox(row, text);
    // Three lines of 16 pixels with margins of 5 make a box of 58.
    const int height = m_nLineHeight * lines + 2 * m_editMargins.y();
    box->setGeometry(m_nLabelWidth + kLeft + kLabelGap, top, m_nEditWidth, height);
    label->setBuddy(box);
    label->show();
    box->show();
    m_edits.push_back(box);
}

// Picks the widget by the kind of row, binary before password. The lambdas keep the row number,
// which stays right because rows are only appended while the form is built.
QWidget* CEditEntryView::CreateEditBox(int row, const QString& text)
{
    QWidget* box = nullptr;
    if (m_pForm->IsBinaryRow(row)) {
        box = CreateBinaryBox(row);
    } else if (m_pForm->IsPasswordRow(row)) {
        auto* line = new QLineEdit(m_pPane);
        line->setEchoMode(QLineEdit::Password);
        line->setText(text);
        connect(line, &QLineEdit::textChanged, this, [this, row] { OnEditChange(row); });
        connect(line, &QLineEdit::selectionChanged, this, &CEditEntryView::editStateChanged);
        box = line;
    } else {
        auto* edit = new QPlainTextEdit(m_pPane);
        // Without wrapping a text block is exactly one shown line, which LineCountOf counts on.
        // Scroll bars are not needed, as the box grows with its lines.
        edit->setLineWrapMode(QPlainTextEdit::NoWrap);
        edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        edit->setTabChangesFocus(true);
        edit->setPlainText(text);
        // Connected after the first text is set, so that filling the box is not taken for a
        // change.
        connect(edit, &QPlainTextEdit::textChanged, this, [this, row] { OnEditChange(row); });
        connect(edit, &QPlainTextEdit::copyAvailable, this, &CEditEntryView::editStateChanged);
        connect(edit, &QPlainTextEdit::undoAvailable, this, &CEditEntryView::editStateChanged);
        box = edit;
    }
    box->setObjectName(QStringLiteral("edit101"));
    box->setFont(font());
    box->installEventFilter(this);
    return box;
}

QWidget* CEditEntryView::CreateBinaryBox(int row)
{
    auto* box = new QWidget(m_pPane);
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(m_editMargins.x(), 0, 0, 0);
    auto* sizes = new QLabel(box);
    sizes->setObjectName(QStringLiteral("binarySizes"));
    auto* replace = new QPushButton(QStringLiteral("Replace from File..."), box);
    replace->setObjectName(QStringLiteral("replaceFromFile"));
    auto* clear = new QPushButton(QStringLiteral("Clear"), box);
    clear->setObjectName(QStringLiteral("clearValue"));
    layout->addWidget(sizes, 1);
    layout->addWidget(replace);
    layout->addWidget(clear);
    // Focus given to the row, as FocusFirstRow and ValidateForm do, lands on this button.
    box->setFocusProxy(replace);
    connect(replace, &QPushButton::clicked, this, [this, row] {
        const QString path = CFileDialogs::OpenFile(this, QStringLiteral("Replace from File"), QString());
        if (!path.isEmpty())
            ReplaceFromFile(row, path);
    });
    connect(clear, &QPushButton::clicked, this, [this, row] { ClearBinaryRow(row); });
    sizes->setText(DisplayToQString(m_pForm->BinaryRowText(row)));
    return box;
}

bool CEditEntryView::ReplaceFromFile(int row, const QString& path)
{
    const QFileInfo info(path);
    const QString shown = QDir::toNativeSeparators(path);
    // Checked before reading, so that a huge file is not loaded first. A file of exactly
    // kMaxFileBytes passes, and a path that is no regular file is left to ReadFile to judge.
    if (info.isFile() && info.size() > kMaxFileBytes) {
        CMessageBox::Show(this, QStringLiteral("The file %1 is larger than 16 MB, too large for a value.").arg(shown));
        return false;
    }
    std::string bytes;
    if (!CAtomicFile::ReadFile(path.toStdString(), bytes)) {
        CMessageBox::Show(this, QStringLiteral("Can not read the file %1.").arg(shown));
        return false;
    }
    // Reached only after a complete read; both failures above leave the old value in place.
    m_pForm->SetBinaryValue(row, std::move(bytes));
    ShowBinaryRow(row);
    return true;
}

void CEditEntryView::ClearBinaryRow(int row)
{
    m_pForm->SetBinaryValue(row, std::string());
    ShowBinaryRow(row);
}

void CEditEntryView::ShowBinaryRow(int row)
{
    // Found by the object name CreateBinaryBox gives the label, so the two names must stay the
    // same.
    if (auto* sizes = m_edits[row]->findChild<QLabel*>(QStringLiteral("binarySizes")))
        sizes->setText(DisplayToQString(m_pForm->BinaryRowText(row)));
    emit editStateChanged();
}

void CEditEntryView::SetScrollSizes()
{
    m_pPane->resize(m_sizeTotal);
}

void CEditEntryView::FocusFirstRow()
{
    if (GetRowCount() > 0)
        m_edits[0]->setFocus();
    else
        setFocus();
}

// ------------------------------------------------------------ typing

bool CEditEntryView::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        const auto it = std::find(m_edits.begin(), m_edits.end(), watched);
        if (it != m_edits.end()) {
            const int row = static_cast<int>(it - m_edits.begin());
            // After the box's own focus handling, which may select its text.
            QMetaObject::invokeMethod(this, [this, row] { OnEditSetFocus(row); }, Qt::QueuedConnection);
        }
    }
    // The event is only observed, and the box still handles it.
    return QScrollArea::eventFilter(watched, event);
}

void CEditEntryView::OnEditSetFocus(int row)
{
    // The call was queued, so the focus may have moved on since; a box that lost it must not
    // become the current row.
    if (row >= GetRowCount() || !m_edits[row]->hasFocus())
        return;
    // Compared before m_nCurrentRow is overwritten, since EnsureRowVisible needs the direction of
    // the move.
    const bool bMovingDown = row > m_nCurrentRow;
    m_nCurrentRow = row;
    QWidget* box = m_edits[row];
    if (auto* edit = qobject_cast<QPlainTextEdit*>(box)) {
        QTextCursor cursor = edit->textCursor();
        cursor.clearSelection();
        edit->setTextCursor(cursor);
    } else if (auto* line = qobject_cast<QLineEdit*>(box)) {
        line->deselect();
    }
    EnsureRowVisible(box, bMovingDown);
    emit editStateChanged();
}

// Scrolls just far enough. Adding the pane's position turns the box's place into viewport
// coordinates: moving down to a box ending at 340 in a viewport 300 high adds 40 to the bar. Going
// up to the first row scrolls to 0, which brings the header back as well.
void CEditEntryView::EnsureRowVisible(QWidget* box, bool bMovingDown)
{
    QScrollBar* bar = verticalScrollBar();
    const QRect rect = box->geometry().translated(m_pPane->pos());
    const int clientHeight = viewport()->height();
    if (bMovingDown && rect.bottom() + 1 > clientHeight)
        bar->setValue(bar->value() + rect.bottom() + 1 - clientHeight);
    else if (rect.top() < 0)
        bar->setValue(m_nCurrentRow == 0 ? 0 : bar->value() + rect.top());
}

int CEditEntryView::LineCountOf(int row) const
{
    if (const auto* edit = qobject_cast<const QPlainTextEdit*>(m_edits[row]))
        return edit->blockCount();
    return 1;
}

void CEditEntryView::OnEditChange(int row)
{
    emit editStateChanged();
    // Boxes get their first text before the form counts as built.
    if (m_nCurrentRow == -1 || row >= GetRowCount())
        return;
    // Set at the first change; typing the old text back does not clear it here.
    m_pForm->m_modified[row] = 1;
    const int lines = LineCountOf(row);
    // Going from one line to three gives a delta of 2, which at a line height of 16 moves the rows
    // below by 32 pixels.
    const int delta = lines - m_pForm->m_lineCounts[row];
    if (delta == 0)
        return;
    m_pForm->m_lineCounts[row] = lines;
    QWidget* box = m_edits[row];
    const int dy = delta * m_nLineHeight;
    // Growing moves the rows below first, shrinking resizes first, so that
    // no two boxes overlap meanwhile.
    if (delta > 0) {
        MoveRows(row + 1, dy);
        box->resize(box->width(), box->height() + dy);
    } else {
        box->resize(box->width(), box->height() + dy);
        MoveRows(row + 1, dy);
    }
    m_sizeTotal.setHeight(m_sizeTotal.height() + dy);
    SetScrollSizes();
    // Comes after the pane has grown, because the scroll bar cannot go beyond its old range before
    // that.
    if (delta > 0)
        EnsureRowVisible(box, true);
}

void CEditEntryView::MoveRows(int firstRow, int dy)
{
    for (int row = firstRow; row < GetRowCount(); ++row) {
        m_labels[row]->move(m_labels[row]->pos() + QPoint(0, dy));
        m_edits[row]->move(m_edits[row]->pos() + QPoint(0, dy));
    }
}

void CEditEntryView::OnUpdate(int lHint, CHint* pHint)
{
    // Only the low 16 bits of the hint count, so 0x1FFFF is skipped like -1. Other updates merely
    // repaint: the boxes are not filled again, and what was typed stays.
    if (pHint != nullptr && static_cast<std::int16_t>(lHint) == -1)
        return;
    m_pPane->update();
}

// ------------------------------------------------------------ Update

std::string CEditEntryView::GetRowText(int row) const
{
    if (m_pForm->IsBinaryRow(row))
        return m_pForm->BinaryRowText(row);
    QString text;
    if (const auto* edit = qobject_cast<const QPlainTextEdit*>(m_edits[row]))
        text = edit->toPlainText();
    else if (const auto* line = qobject_cast<const QLineEdit*>(m_edits[row]))
        text = line->text();
    return QStringToDisplay(text.replace(QLatin1Char('\n'), QStringLiteral("\r\n")));
}

std::vector<std::string> CEditEntryView::Texts() const
{
    // A binary row gives the form its bytes, not the sizes it shows.
    std::vector<std::string> texts;
    for (int row = 0; row < GetRowCount(); ++row)
        texts.push_back(m_pForm->IsBinaryRow(row) ? m_pForm->BinaryRowBytes(row) : GetRowText(row));
    return texts;
}

bool CEditEntryView::ValidateForm()
{
    if (!m_pForm)
        return true;
    int firstRow = -1;
    // firstRow stays -1 unless the form names a row, hence the range check before the focus is
    // set.
    const std::string message = m_pForm->CheckMandatoryRows(Texts(), firstRow);
    if (message.empty())
        return true;
    CMessageBox::ShowText(this, message);
    if (firstRow >= 0 && firstRow < GetRowCount())
        m_edits[firstRow]->setFocus();
    return false;
}

void CEditEntryView::BuildChanges(CEntry& deleteList, CEntry& addList, bool& bChanged) const
{
    // Set here as well, so that the caller gets a definite answer when no form was built.
    bChanged = false;
    if (m_pForm)
        m_pForm->BuildChanges(Texts(), deleteList, addList, bChanged);
}

void CEditEntryView::BuildNewRDN(std::string& newRDN, std::string& newDN, bool& bChanged) const
{
    bChanged = false;
    if (m_pForm)
        m_pForm->BuildNewRDN(Texts(), newRDN, newDN, bChanged);
}

bool CEditEntryView::TakePassword(CEntry& deleteList, CEntry& addList, std::string& password) const
{
    return m_pForm && m_pForm->TakePassword(deleteList, addList, password);
}

// ------------------------------------------------------------ edit commands

QWidget* CEditEntryView::CurrentBox() const
{
    // Covers the time before the form is built, when the row is -1, and a form without rows, where
    // it is 0.
    if (m_nCurrentRow < 0 || m_nCurrentRow >= GetRowCount())
        return nullptr;
    return m_edits[m_nCurrentRow];
}

bool CEditEntryView::CanCopy() const
{
    QWidget* box = CurrentBox();
    if (const auto* edit = qobject_cast<const QPlainTextEdit*>(box))
        return edit->textCursor().hasSelection();
    // A password box gives nothing away.
    return false;
}

bool CEditEntryView::CanCut() const
{
    return CanCopy();
}

bool CEditEntryView::CanPaste(bool bClipboardText) const
{
    return bClipboardText && CurrentBox();
}

bool CEditEntryView::CanUndo() const
{
    QWidget* box = CurrentBox();
    if (const auto* edit = qobject_cast<const QPlainTextEdit*>(box))
        return edit->document()->isUndoAvailable();
    if (const auto* line = qobject_cast<const QLineEdit*>(box))
        return line->isUndoAvailable();
    return false;
}

void CEditEntryView::OnEditCopy()
{
    // The cast leaves out the password box, in line with CanCopy; pasting and undoing accept both
    // kinds of box.
    if (auto* edit = qobject_cast<QPlainTextEdit*>(CurrentBox()))
        edit->copy();
}

void CEditEntryView::OnEditCut()
{
    if (auto* edit = qobject_cast<QPlainTextEdit*>(CurrentBox()))
        edit->cut();
}

void CEditEntryView::OnEditPaste()
{
    QWidget* box = CurrentBox();
    if (auto* edit = qobject_cast<QPlainTextEdit*>(box))
        edit->paste();
    else if (auto* line = qobject_cast<QLineEdit*>(box))
        line->paste();
}

void CEditEntryView::OnEditUndo()
{
    QWidget* box = CurrentBox();
    if (auto* edit = qobject_cast<QPlainTextEdit*>(box))
        edit->undo();
    else if (auto* line = qobject_cast<QLineEdit*>(box))
        line->undo();
}
