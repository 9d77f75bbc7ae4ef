#include "app/CMainFrame.h"
#include "app/CommandIds.h"
#include "dialogs/CNewEntryDlg.h"
#include "dialogs/CRdnDlg.h"
#include "doc/CQuorDoc.h"
#include "gui/support/CModalAnswerer.h"
#include "gui/support/DirectoryTestSupport.h"
#include "gui/support/ShellTestSupport.h"
#include "panes/CEditEntryView.h"
#include "support/CSampleDirectory.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace CommandIds;

namespace {

// The boxes the keyboard can be in: the UFN box without and with an edit
// form, and the form's rows of each kind.
enum class Box { ufn, ufnWithForm, oneLineRow, multiLineRow, passwordRow };

// Every box, by the name its cases give it.
const struct {
    const char* m_szName;
    Box m_box;
} kBoxes[] = {{"UFN box", Box::ufn},
              {"UFN box beside a form", Box::ufnWithForm},
              {"one-line row", Box::oneLineRow},
              {"multi-line row", Box::multiLineRow},
              {"password row", Box::passwordRow}};

const QString kMary = QStringLiteral("cn=Mary Jones,ou=Sales,o=Acme,c=GB");

// What is typed into the form's title, mail and password rows.
struct CTypedRows {
    QString m_strTitle;
    QStringList m_mail;
    QString m_strPassword;
};

const CTypedRows kKeyboardTester{QStringLiteral("Keyboard tester"),
                                 {QStringLiteral("mary.jones@acme.co.uk"), QStringLiteral("keys@acme.co.uk")},
                                 QStringLiteral("Key-Secret-1")};

QString TextOf(const QWidget* box)
{
    if (const auto* line = qobject_cast<const QLineEdit*>(box))
        return line->text();
    if (const auto* edit = qobject_cast<const QPlainTextEdit*>(box))
        return edit->toPlainText();
    return QString();
}

// A key that edits from the cursor on (the next word, the line) then shows.
void PutCursorAtStart(QWidget* box)
{
    if (auto* line = qobject_cast<QLineEdit*>(box))
        line->setCursorPosition(0);
    else if (auto* edit = qobject_cast<QPlainTextEdit*>(box))
        edit->moveCursor(QTextCursor::Start);
}

void TypeIntoRows(CEditEntryView& view, const CTypedRows& typed)
{
    SetRowText(view, RowOf(view, "title"), typed.m_strTitle);
    SetRowText(view, RowOf(view, "mail"), typed.m_mail.join(QLatin1Char('\n')));
    SetRowText(view, RowOf(view, "userPassword"), typed.m_strPassword);
}

} // namespace

Q_DECLARE_METATYPE(Box)

// The window's command keys against the text boxes' own keys, in a real X
// server: there, as on the desktops the program runs on, a line edit takes
// Ctrl+U (empty the line) as its own key, and every box Ctrl+Del (delete the
// next word).
class TestCommandKeys : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void updateKeySendsWhatWasTypedFromEveryBox_data();
    void updateKeySendsWhatWasTypedFromEveryBox();
    void commandKeysReachTheirCommandsFromEveryBox_data();
    void commandKeysReachTheirCommandsFromEveryBox();
    void deleteKeyDeletesTheNextWordInEveryBox_data();
    void deleteKeyDeletesTheNextWordInEveryBox();

private:
    // Bound as the sample's identity, a New started and cancelled (so that
    // Repeat New is offered), Mary Jones found and selected and the document
    // unmodified; for every box but the UFN box alone, Mary's Modify form
    // shows with its rows typed into.
    void SetUp(CShell& shell, CModalAnswerer& answerer, Box box, const CTypedRows& typed = kKeyboardTester);
    // The box of the kind, the window active and the keyboard in the box,
    // at its start.
    static QWidget* Focus(CShell& shell, Box box);

    QTemporaryDir m_dir;
    QString m_configDir;
    std::unique_ptr<CSampleDirectory> m_pServer;
};

void TestCommandKeys::initTestCase()
{
    // The fault shows only where Ctrl+U is a line edit's key.
    QVERIFY2(QKeySequence::keyBindings(QKeySequence::DeleteCompleteLine).contains(QKeySequence(Qt::CTRL | Qt::Key_U)),
             "needs the X11 keys: run in xvfb-run with QT_QPA_PLATFORM=xcb (tools/install-deps.sh installs xvfb)");
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
    QVERIFY(m_dir.isValid());
    UseShippedConfig(m_dir.path(), m_configDir);
    // The tests change the directory: a server of their own.
    m_pServer = std::make_unique<CSampleDirectory>();
    QVERIFY2(m_pServer->IsRunning(), m_pServer->ErrorText().c_str());
}

void TestCommandKeys::init()
{
    QFile file(m_dir.filePath(QStringLiteral("QUOR.INI")));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QStringLiteral("[Configuration]\nserver=127.0.0.1\nport=%1\n").arg(m_pServer->Port()).toUtf8());
}

void TestCommandKeys::SetUp(CShell& shell, CModalAnswerer& answerer, Box box, const CTypedRows& typed)
{
    CMainFrame& f = shell.frame;
    BindAsAdmin(shell, answerer, *m_pServer);
    QVERIFY(!QTest::currentTestFailed());
    FindName(shell, QStringLiteral("sales,acme,gb"));
    answerer.Expect(CModalAnswerer::OnDialog<CNewEntryDlg>([](CNewEntryDlg& d) {
        d.TypeList()->setCurrentIndex(d.TypeList()->findText(QStringLiteral("Employee")));
        d.accept();
    }));
    answerer.Expect(CModalAnswerer::OnDialog<CRdnDlg>([](CRdnDlg& d) {
        d.ValueBox()->setText(QStringLiteral("Never Made"));
        d.accept();
    }));
    Run(f, kNew);
    QVERIFY(f.GetEditView());
    Run(f, kCancel);
    FindName(shell, QStringLiteral("mary jones,sales,acme,gb"));
    QVERIFY(shell.doc.GetSelectedEntry());
    QCOMPARE(QString::fromStdString(shell.doc.GetSelectedEntry()->m_dn.Format(1)), kMary);
    shell.doc.SetModifiedFlag(false);
    if (box != Box::ufn) {
        Run(f, kModify);
        QVERIFY(f.GetEditView());
    }
    QVERIFY(answerer.Unexpected().isEmpty());
    if (CEditEntryView* view = f.GetEditView())
        TypeIntoRows(*view, typed);
}

QWidget* TestCommandKeys::Focus(CShell& shell, Box box)
{
    CMainFrame& f = shell.frame;
    const CEditEntryView* view = f.GetEditView();
    QWidget* widget = f.GetUFNBox();
    if (view && box == Box::oneLineRow)
        widget = view->GetEdit(RowOf(*view, "title"));
    else if (view && box == Box::multiLineRow)
        widget = view->GetEdit(RowOf(*view, "mail"));
    else if (view && box == Box::passwordRow)
        widget = view->GetEdit(RowOf(*view, "userPassword"));
    // A closed dialog may have left the window inactive.
    f.activateWindow();
    if (!QTest::qWaitForWindowActive(&f))
        return nullptr;
    widget->setFocus();
    QCoreApplication::processEvents();
    if (QApplication::focusWidget() != widget)
        return nullptr;
    PutCursorAtStart(widget);
    return widget;
}

// ------------------------------------------------------------ Update's key

void TestCommandKeys::updateKeySendsWhatWasTypedFromEveryBox_data()
{
    QTest::addColumn<Box>("box");
    QTest::newRow("UFN box") << Box::ufnWithForm;
    QTest::newRow("one-line row") << Box::oneLineRow;
    QTest::newRow("multi-line row") << Box::multiLineRow;
    QTest::newRow("password row") << Box::passwordRow;
}

void TestCommandKeys::updateKeySendsWhatWasTypedFromEveryBox()
{
    QFETCH(Box, box);
    CShell shell;
    CMainFrame& f = shell.frame;
    CModalAnswerer answerer;
    // What each row gets is this case's own.
    const QString tag = QString::fromLatin1(QTest::currentDataTag());
    const QString title = QStringLiteral("Typed from the ") + tag;
    const QStringList mail{QStringLiteral("mary.jones@acme.co.uk"), QStringLiteral("typed@acme.co.uk")};
    const QString password = QStringLiteral("Typed-") + QString(tag).replace(QLatin1Char(' '), QLatin1Char('-'));
    SetUp(shell, answerer, box, {title, mail, password});
    QVERIFY(f.GetEditView() && !QTest::currentTestFailed());
    const QString name = f.GetUFNBox()->text();

    QWidget* focused = Focus(shell, box);
    QVERIFY(focused);
    QTest::keyClick(focused, Qt::Key_U, Qt::ControlModifier);

    QVERIFY2(HasMessage(shell.doc, "Password set."), qPrintable(Messages(shell.doc)));
    QVERIFY2(HasMessage(shell.doc, "Modify OK."), qPrintable(Messages(shell.doc)));
    QVERIFY(f.GetEntryView());
    const CDirectoryEntry entry = ReadDirectly(*m_pServer, kMary);
    QCOMPARE(entry.at(QStringLiteral("title")), QStringList{title});
    QCOMPARE(entry.at(QStringLiteral("mail")), mail);
    QVERIFY(CanBind(*m_pServer, kMary, password));
    QCOMPARE(f.GetUFNBox()->text(), name);
    QVERIFY(answerer.Unexpected().isEmpty());
}

// ------------------------------------------------------------ every command key

void TestCommandKeys::commandKeysReachTheirCommandsFromEveryBox_data()
{
    QTest::addColumn<Box>("box");
    QTest::addColumn<QKeyCombination>("key");
    QTest::addColumn<int>("command");
    // The command is offered there, so its key runs it; otherwise the key
    // does nothing, also not in the box.
    QTest::addColumn<bool>("runs");
    // The modal window the command opens, answered; or none.
    QTest::addColumn<CModalAnswerer::Handler>("answer");

    struct CCommandKey {
        const char* m_szName;
        QKeyCombination m_key;
        int m_nCommand;
        CModalAnswerer::Handler m_answer;
    };
    // Every key of the window but the clipboard's, Undo's and Delete's,
    // which act on the box.
    const CCommandKey keys[] = {
        {"Ctrl+N", Qt::CTRL | Qt::Key_N, kFileNew, {}},
        {"Ctrl+O", Qt::CTRL | Qt::Key_O, kFileOpen, CModalAnswerer::CancelDialog()},
        // An untitled document: Save asks for the name.
        {"Ctrl+S", Qt::CTRL | Qt::Key_S, kFileSave, CModalAnswerer::CancelDialog()},
        {"Ctrl+Shift+S", Qt::CTRL | Qt::SHIFT | Qt::Key_S, kFileSaveAs, CModalAnswerer::CancelDialog()},
        {"Ctrl+P", Qt::CTRL | Qt::Key_P, kFilePrint, CModalAnswerer::CancelDialog()},
        {"Ctrl+Q", Qt::CTRL | Qt::Key_Q, kAppExit, {}},
        {"Ctrl+D", Qt::CTRL | Qt::Key_D, kClearUFN, {}},
        {"Ctrl+F", Qt::CTRL | Qt::Key_F, kFind, {}},
        {"Ctrl+B", Qt::CTRL | Qt::Key_B, kBrowse, {}},
        {"Esc", QKeyCombination(Qt::Key_Escape), kCancel, {}},
        {"Ctrl+M", Qt::CTRL | Qt::Key_M, kModify, {}},
        // The naming value of the entry is asked for.
        {"Ctrl+R", Qt::CTRL | Qt::Key_R, kRepeatNew, CModalAnswerer::CancelDialog()},
        {"Ctrl+U", Qt::CTRL | Qt::Key_U, kUpdate, {}},
        {"F1", QKeyCombination(Qt::Key_F1), kHelp, {}},
    };
    for (const auto& box : kBoxes) {
        for (const CCommandKey& key : keys) {
            // Without a form every command but Cancel and Update is offered;
            // with one, only they, Clear UFN Text Box and Help.
            const bool bForm = box.m_box != Box::ufn;
            const bool bFormCommand = key.m_nCommand == kCancel || key.m_nCommand == kUpdate;
            const bool bAlways = key.m_nCommand == kClearUFN || key.m_nCommand == kHelp;
            const bool bRuns = bAlways || bFormCommand == bForm;
            QTest::addRow("%s, %s", box.m_szName, key.m_szName)
                << box.m_box << key.m_key << key.m_nCommand << bRuns
                << (bRuns ? key.m_answer : CModalAnswerer::Handler());
        }
    }
}

void TestCommandKeys::commandKeysReachTheirCommandsFromEveryBox()
{
    QFETCH(Box, box);
    QFETCH(QKeyCombination, key);
    QFETCH(int, command);
    QFETCH(bool, runs);
    QFETCH(CModalAnswerer::Handler, answer);
    CShell shell;
    CMainFrame& f = shell.frame;
    CModalAnswerer answerer;
    SetUp(shell, answerer, box);
    QVERIFY(!QTest::currentTestFailed());
    QPointer<QWidget> focused = Focus(shell, box);
    QVERIFY(focused);
    const QString typed = TextOf(focused);
    QVERIFY(!typed.isEmpty());
    QAction* action = f.GetAction(command);
    QCOMPARE(action->isEnabled(), runs);
    QSignalSpy triggered(action, &QAction::triggered);
    if (answer)
        answerer.Expect(answer);

    QTest::keyClick(focused, key.key(), key.keyboardModifiers());
    QCOMPARE(triggered.count(), runs ? 1 : 0);
    if (!runs) {
        QVERIFY(focused);
        QCOMPARE(TextOf(focused), typed);
    }
    QCOMPARE(answerer.Pending(), 0);
    QVERIFY2(answerer.Unexpected().isEmpty(), qPrintable(answerer.Unexpected().join(QLatin1Char('\n'))));
    if (f.GetEditView())
        Run(f, kCancel);
}

// ------------------------------------------------------------ Ctrl+Del

void TestCommandKeys::deleteKeyDeletesTheNextWordInEveryBox_data()
{
    QTest::addColumn<Box>("box");
    for (const auto& box : kBoxes)
        QTest::newRow(box.m_szName) << box.m_box;
}

// Delete is a command of the panes; in a box the key edits the box, also
// where Delete is offered (the UFN box without a form).
void TestCommandKeys::deleteKeyDeletesTheNextWordInEveryBox()
{
    QFETCH(Box, box);
    CShell shell;
    CMainFrame& f = shell.frame;
    CModalAnswerer answerer;
    SetUp(shell, answerer, box);
    QVERIFY(!QTest::currentTestFailed());
    QPointer<QWidget> focused = Focus(shell, box);
    QVERIFY(focused);
    const QString typed = TextOf(focused);
    QSignalSpy triggered(f.GetAction(kDelete), &QAction::triggered);

    QTest::keyClick(focused, Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(triggered.count(), 0);
    QVERIFY(focused);
    const QString left = TextOf(focused);
    QVERIFY2(left.size() < typed.size() && typed.endsWith(left), qPrintable(typed + QStringLiteral(" -> ") + left));
    QVERIFY2(answerer.Unexpected().isEmpty(), qPrintable(answerer.Unexpected().join(QLatin1Char('\n'))));
    if (f.GetEditView())
        Run(f, kCancel);
}

QTEST_MAIN(TestCommandKeys)
#include "TestCommandKeys.moc"
