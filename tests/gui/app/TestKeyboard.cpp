/*
 * Checks that the main window and its dialogs can be worked from the keyboard, covering access
 * keys, standard shortcuts, the focus of the panes and copying. The access key tests gather the
 * texts of a menu, a bar or a dialog in CAccessKeys, which reports a key used twice. The remaining
 * tests build a CShell, activate a window, send it key or mouse events and look for the outcome in
 * widgets, signals, pictures or the clipboard. Where a key opens a modal window, a CModalAnswerer
 * is told beforehand how to answer it. The settings folder is made anew before each test, so none
 * sees what an earlier one left.
 */
#include "app/CMainFrame.h"
#include "app/CommandIds.h"
#include "dialogs/CAboutDlg.h"
#include "dialogs/CBindAsDlg.h"
#include "dialogs/CEntryLayoutDlg.h"
#include "dialogs/CLaunchAppDlg.h"
#include "dialogs/CListLayoutDlg.h"
#include "dialogs/CMatchesDlg.h"
#include "dialogs/CNewEntryDlg.h"
#include "dialogs/CRdnDlg.h"
#include "dialogs/CSearchDlg.h"
#include "dialogs/CServerDlg.h"
#include "dialogs/CSortDlg.h"
#include "doc/CQuorDoc.h"
#include "gui/support/CModalAnswerer.h"
#include "gui/support/ShellTestSupport.h"
#include "gui/support/ViewTestSupport.h"
#include "panes/CEntryView.h"
#include "panes/CListView.h"
#include "panes/CMessageView.h"
#include "panes/CSplitter.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QToolBar>
#include <QtTest>

#include <functional>
#include <memory>

using namespace CommandIds;
using namespace viewtest;

namespace {

// The access key of a control or menu text ("" when it has none).
QKeySequence AccessKey(const QString& text)
{
    // "&Find" gives Alt+F. A doubled "&&" stands for a plain ampersand and gives no key.
    return QKeySequence::mnemonic(text);
}

// The access keys of one window or menu: each names its text, and a key
// taken twice is reported.
class CAccessKeys {
public:
    // Texts without a key are ignored. With "&Find" and then "&File", both Alt+F, the second call
    // records a clash naming both texts and then replaces the stored one, so a third Alt+F would
    // be reported against "&File".
    void Add(const QString& text)
    {
        const QKeySequence key = AccessKey(text);
        if (key.isEmpty())
            return;
        const QString name = key.toString();
        if (m_texts.contains(name))
            m_clashes << QStringLiteral("%1: \"%2\" and \"%3\"").arg(name, m_texts.value(name), text);
        m_texts.insert(name, text);
    }
    bool Has(const QKeySequence& key) const { return m_texts.contains(key.toString()); }
    const QStringList& Clashes() const { return m_clashes; }

private:
    // From the key's text, such as "Alt+F", to the text that used it last.
    QMap<QString, QString> m_texts;
    QStringList m_clashes;
};

// Makes a new dialog of the class, for a table of dialogs.
template <typename TDialog>
std::function<QDialog*()> Make()
{
    // The dialog is created when the function is called, not when the table is filled, and it
    // belongs to the caller.
    return [] { return new TDialog; };
}

// An input control of window.
bool IsInput(const QWidget* widget, const QWidget& window)
{
    // The line edit and the pop-up list of a combo box are reached through the combo box.
    if (widget->window() != &window)
        return false;
    // An editable combo box holds a line edit as its child; leaving that one out counts the pair
    // as a single input.
    if (qobject_cast<const QLineEdit*>(widget))
        return !qobject_cast<const QComboBox*>(widget->parentWidget());
    return qobject_cast<const QComboBox*>(widget) || qobject_cast<const QAbstractItemView*>(widget) ||
           qobject_cast<const QAbstractSpinBox*>(widget);
}

// OK and Cancel are reached with Enter and Esc.
bool IsOkOrCancel(const QAbstractButton* button)
{
    // Without the "&" a button written "&OK" is recognised as well.
    const QString text = QString(button->text()).remove(QLatin1Char('&'));
    return text == QLatin1String("OK") || text == QLatin1String("Cancel");
}

// Every button, check box and radio button has an access key, every input
// is named by a label whose access key gives it the focus (but for those
// that no label names), no label has a key that leads nowhere, and no key
// is taken twice.
void CheckAccessKeys(QWidget& window, int unnamedInputs)
{
    // One set serves labels, buttons and group boxes together, because their Alt keys all compete
    // within the same window.
    CAccessKeys keys;
    QList<const QWidget*> named;
    for (const QLabel* label : window.findChildren<QLabel*>()) {
        keys.Add(label->text());
        // Key and buddy must come together: "&Name:" with a buddy passes, "Name:" with a buddy
        // fails, and so does "&Name:" without one. A label that has neither is plain text and
        // passes.
        const bool key = !AccessKey(label->text()).isEmpty();
        QVERIFY2(key == (label->buddy() != nullptr), qPrintable(QStringLiteral("label ") + label->text()));
        if (label->buddy())
            named << label->buddy();
    }
    for (const QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
        // Skipped before keys.Add, so a key on OK or Cancel can't clash here either. Buttons
        // without a text, such as those showing only an icon, have nowhere to carry a key.
        if (IsOkOrCancel(button) || button->text().isEmpty())
            continue;
        keys.Add(button->text());
        QVERIFY2(!AccessKey(button->text()).isEmpty(), qPrintable(QStringLiteral("button ") + button->text()));
    }
    // A titled group box needs a key too, and it shares the set with the labels and buttons; one
    // without a title is let through.
    for (const QGroupBox* box : window.findChildren<QGroupBox*>()) {
        keys.Add(box->title());
        QVERIFY2(box->title().isEmpty() || !AccessKey(box->title()).isEmpty(), qPrintable(box->title()));
    }
    // Counts the inputs that are no label's buddy. The number must match exactly, so an input that
    // gains a label fails the check just like one that loses it, until the caller's number is
    // changed.
    int unnamed = 0;
    for (const QWidget* widget : window.findChildren<QWidget*>())
        if (IsInput(widget, window) && !named.contains(widget))
            ++unnamed;
    QCOMPARE(unnamed, unnamedInputs);
    // Asked only after all texts are in, so one failure lists all the clashes, one to a line.
    QVERIFY2(keys.Clashes().isEmpty(), qPrintable(keys.Clashes().join(QLatin1Char('\n'))));
}

}  // namespace

// The slots share only the temporary folder and the configuration path. Tests that need a main
// window build their own CShell on the stack, so selection, focus and documents don't carry over.
class TestKeyboard : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    // Qt Test calls this before each test function and before each row of a data table.
    void init();

    void menusGiveEveryItemAnAccessKey();
    void dialogBarKeysLeaveTheMenuBarsAlone();
    void dialogsGiveEveryControlAnAccessKey_data();
    void dialogsGiveEveryControlAnAccessKey();
    void rdnDialogNamesItsValueBox();
    void standardKeysRunTheirCommands();
    void escClosesTheHelpWindow();
    void panesTakeTheFocusByTabAndClick();
    void panesShowTheFocus_data();
    void panesShowTheFocus();
    void copyTakesTheValuesTheKeysSelected();

private:
    // An entry with two names and two mail addresses, selected.
    static void InsertAnn(CShell& shell);

    // Deleted with its contents when the test object goes.
    QTemporaryDir m_dir;
    QString m_configDir;
};

void TestKeyboard::initTestCase()
{
    // Set before the first widget exists, so that all windows are laid out with this font and not
    // with the desktop's default.
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
    // A failure in initTestCase keeps Qt Test from running the test functions, which could not
    // work without the folder.
    QVERIFY(m_dir.isValid());
}

void TestKeyboard::init()
{
    // This removes the folder itself along with its contents, so it has to be made again before
    // the configuration is put there.
    QDir(m_dir.path()).removeRecursively();
    QVERIFY(QDir().mkpath(m_dir.path()));
    UseShippedConfig(m_dir.path(), m_configDir);
}

void TestKeyboard::InsertAnn(CShell& shell)
{
    shell.doc.InsertEntry(MakeEntry("cn=Ann Keldorn,o=Tekra,c=SE",
                                    {{"cn", {"Ann Keldorn", "Anna Keldorn"}},
                                     {"mail", {"ann@tekra.se", "a.keldorn@tekra.se"}}}),
                          true, false);
    // Runs the events queued so far, so that the caller doesn't start with work left over from the
    // insert.
    QCoreApplication::processEvents();
}

// ------------------------------------------------------------ access keys

void TestKeyboard::menusGiveEveryItemAnAccessKey()
{
    CShell shell;
    // The titles have a set of their own: their keys work from the window, while an item's key
    // counts only inside its open menu.
    CAccessKeys titles;
    for (QAction* top : shell.frame.menuBar()->actions()) {
        titles.Add(top->text());
        QVERIFY2(!AccessKey(top->text()).isEmpty(), qPrintable(top->text()));
        // A work list instead of recursion: submenus found on the way are appended and taken in
        // turn, so menus of any depth are covered.
        QList<QMenu*> menus{top->menu()};
        while (!menus.isEmpty()) {
            QMenu* menu = menus.takeFirst();
            // A title in the menu bar that opens no menu ends the test here.
            QVERIFY(menu);
            // A new set for each menu, since the same letter may be used again in another menu or
            // submenu.
            CAccessKeys items;
            for (QAction* action : menu->actions()) {
                // Neither separators nor hidden items can be chosen, so they need no key and can't
                // clash.
                if (action->isSeparator() || !action->isVisible())
                    continue;
                // Names menu and item in the failure message, as an item's text alone may occur in
                // several menus.
                const QString where = menu->title() + QStringLiteral(" / ") + action->text();
                QVERIFY2(!AccessKey(action->text()).isEmpty(), qPrintable(where));
                items.Add(action->text());
                if (action->menu())
                    menus << action->menu();
            }
            QVERIFY2(items.Clashes().isEmpty(), qPrintable(items.Clashes().join(QLatin1Char('\n'))));
        }
    }
    QVERIFY2(titles.Clashes().isEmpty(), qPrintable(titles.Clashes().join(QLatin1Char('\n'))));
}

void TestKeyboard::dialogBarKeysLeaveTheMenuBarsAlone()
{
    CShell shell;
    CMainFrame& f = shell.frame;
    QWidget* bar = f.GetDialogBar();
    // The bar's Alt keys are keys of the whole window, beside the menu titles'.
    CAccessKeys keys;
    for (QAction* top : f.menuBar()->actions())
        keys.Add(top->text());
    for (const QAbstractButton* button : bar->findChildren<QAbstractButton*>()) {
        // A button without text has no place for an access key and is passed over.
        if (button->text().isEmpty())
            continue;
        QVERIFY2(!AccessKey(button->text()).isEmpty(), qPrintable(button->text()));
        keys.Add(button->text());
    }
    for (const QLabel* label : bar->findChildren<QLabel*>()) {
        QVERIFY2(!AccessKey(label->text()).isEmpty(), qPrintable(label->text()));
        // A label's key moves the focus to its buddy, so this is what makes the key press further
        // down arrive in the UFN box.
        QCOMPARE(label->buddy(), static_cast<QWidget*>(f.GetUFNBox()));
        keys.Add(label->text());
    }
    QVERIFY2(keys.Clashes().isEmpty(), qPrintable(keys.Clashes().join(QLatin1Char('\n'))));

    // The keys work: the label's key brings the keyboard back to the UFN
    // box, and Find's key runs Find (with no name it says so).
    f.ActivateFrame();
    // Without an active window QApplication::focusWidget() is null, and the shortcuts of the
    // window don't fire.
    QVERIFY(QTest::qWaitForWindowActive(&f));
    // Moves the focus away first; otherwise the next check would pass even if the key did nothing.
    f.GetListView()->setFocus();
    // The sequence for "UF&N:" is Alt+N. key() takes the bare N out of it, and Alt is passed
    // separately as the modifier.
    QTest::keyClick(f.GetListView(), AccessKey(QStringLiteral("UF&N:"))[0].key(), Qt::AltModifier);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(f.GetUFNBox()));
    CModalAnswerer answerer;
    // Has to be in place before the key is sent, because the message box runs its own event loop
    // until it is answered.
    answerer.Expect(CModalAnswerer::PressOk());
    QTest::keyClick(f.GetUFNBox(), AccessKey(f.GetBarButton(kFind)->text())[0].key(), Qt::AltModifier);
    // A Qt button set off by its shortcut is first shown pressed and clicks a moment later, so the
    // answer is waited for and not checked at once.
    QTRY_COMPARE(answerer.Pending(), 0);
    // value(0) gives an empty string when no box came up, so the check fails cleanly without
    // reading past the end of the list.
    QVERIFY(answerer.Texts().value(0).startsWith(QStringLiteral("There is no name entered to find.")));
    QVERIFY(answerer.Unexpected().isEmpty());
}

void TestKeyboard::dialogsGiveEveryControlAnAccessKey_data()
{
    // The column holds a function that makes the dialog, so each row creates its dialog only when
    // that row runs.
    QTest::addColumn<std::function<QDialog*()>>("make");
    // Inputs beside which no label stands: the matches list, the sort keys.
    QTest::addColumn<int>("unnamedInputs");
    // A 0 demands that every input of the dialog is the buddy of some label.
    QTest::newRow("About") << Make<CAboutDlg>() << 0;
    QTest::newRow("Bind As") << Make<CBindAsDlg>() << 0;
    QTest::newRow("Multiple matches") << Make<CMatchesDlg>() << 1;
    QTest::newRow("Configure search") << Make<CSearchDlg>() << 0;
    QTest::newRow("Configure Server") << Make<CServerDlg>() << 0;
    QTest::newRow("Entry View Layout") << Make<CEntryLayoutDlg>() << 0;
    QTest::newRow("List View Layout") << Make<CListLayoutDlg>() << 0;
    QTest::newRow("Sort entries") << Make<CSortDlg>() << 2;
    QTest::newRow("Launch application") << Make<CLaunchAppDlg>() << 0;
    QTest::newRow("Create New Entry") << Make<CNewEntryDlg>() << 0;
}

void TestKeyboard::dialogsGiveEveryControlAnAccessKey()
{
    QFETCH(std::function<QDialog*()>, make);
    QFETCH(int, unnamedInputs);
    // The dialog is never shown: labels, buddies and buttons are examined as the constructor left
    // them, and the pointer deletes it at the end of the row.
    const std::unique_ptr<QDialog> dialog(make());
    CheckAccessKeys(*dialog, unnamedInputs);
}

void TestKeyboard::rdnDialogNamesItsValueBox()
{
    // The label is the attribute's, known only when the dialog runs.
    CRdnDlg dlg;
    // The members are filled before DoModal, as the controls are looked at only while the dialog
    // runs.
    dlg.m_strHeading = "New RDN for: Ann Keldorn";
    dlg.m_strLabel = "Name & title";
    CModalAnswerer answerer;
    answerer.Expect(CModalAnswerer::OnDialog<CRdnDlg>([](CRdnDlg& d) {
        CheckAccessKeys(d, 0);
        // Of "Name & title" the label makes "&Name && title": the "&" put in front gives the key
        // Alt+N, and the one in the text is doubled so that it doesn't become a key itself.
        const auto* label = d.findChild<QLabel*>(QStringLiteral("static133"));
        QVERIFY(label);
        // An "&" of the label is shown as it is.
        QCOMPARE(label->text(), QStringLiteral("&Name && title"));
        // Ends the modal loop, so that DoModal below returns.
        d.reject();
    }));
    dlg.DoModal();
    // Shows that the handler really ran; without this the test would pass even if no dialog had
    // appeared.
    QCOMPARE(answerer.Pending(), 0);
}

// ------------------------------------------------------------ standard keys

void TestKeyboard::standardKeysRunTheirCommands()
{
    CShell shell;
    CMainFrame& f = shell.frame;
    f.ActivateFrame();
    QVERIFY(QTest::qWaitForWindowActive(&f));

    // Save As: the file dialog asks for the name.
    QSignalSpy saveAs(f.GetAction(kFileSaveAs), &QAction::triggered);
    CModalAnswerer answerer;
    // The file dialog opens while the key press is being handled, and keyClick comes back only
    // after it has been cancelled.
    answerer.Expect(CModalAnswerer::CancelDialog());
    QTest::keyClick(f.GetUFNBox(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    // One key press must trigger the action exactly once. If two actions claimed the same
    // shortcut, Qt would treat it as ambiguous and trigger neither.
    QCOMPARE(saveAs.count(), 1);
    QCOMPARE(answerer.Pending(), 0);

    // Quit: the unchanged document lets the window close.
    f.ActivateFrame();
    // The file dialog took the activation, so the frame must be active again before the next
    // shortcut.
    QVERIFY(QTest::qWaitForWindowActive(&f));
    QSignalSpy exit(f.GetAction(kAppExit), &QAction::triggered);
    QTest::keyClick(f.GetUFNBox(), Qt::Key_Q, Qt::ControlModifier);
    QCOMPARE(exit.count(), 1);
    QVERIFY(!f.isVisible());
    QVERIFY(answerer.Unexpected().isEmpty());
}

void TestKeyboard::escClosesTheHelpWindow()
{
    CShell shell;
    CMainFrame& f = shell.frame;
    Run(f, kHelp);
    // The help is found as a child object of the frame, although it is a window of its own that is
    // activated separately.
    auto* help = f.findChild<QTextBrowser*>(QStringLiteral("helpWindow"));
    QVERIFY(help && help->isVisible());
    help->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(help));
    QTest::keyClick(help, Qt::Key_Escape);
    // The pointer is used again after Esc, so closing may hide the window but must not delete it
    // on the spot.
    QVERIFY(!help->isVisible());
    // The main window's Esc (Cancel) was not meant.
    QVERIFY(f.isVisible());
}

// ------------------------------------------------------------ the panes

void TestKeyboard::panesTakeTheFocusByTabAndClick()
{
    CShell shell;
    CMainFrame& f = shell.frame;
    InsertAnn(shell);
    f.ActivateFrame();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    // The order matters: it is the order in which Tab has to reach the panes from the UFN box.
    const QList<QWidget*> panes{f.GetListView(), f.GetEntryView(), f.GetMessageView()};

    f.FocusUFNBox();
    for (QWidget* pane : panes) {
        // The key goes to whatever has the focus now, so each step starts where the last one
        // ended: UFN box, list, entry, messages.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), pane);
    }
    for (QWidget* pane : panes) {
        // Puts the focus back outside the panes, so that it can only have come from the click.
        f.FocusUFNBox();
        // In a scroll area the viewport gets the mouse events, while the pane around it is the one
        // that takes the focus.
        QTest::mouseClick(static_cast<QAbstractScrollArea*>(pane)->viewport(), Qt::LeftButton, {}, QPoint(2, 2));
        QCOMPARE(QApplication::focusWidget(), pane);
    }
}

void TestKeyboard::panesShowTheFocus_data()
{
    // The pane's index in the splitter: 0 is the list, 1 the entry, 2 the messages.
    QTest::addColumn<int>("pane");
    QTest::addColumn<bool>("entries");
    // The selected row or value scrolled out of the pane.
    QTest::addColumn<bool>("scrolledAway");
    QTest::newRow("list, selected row") << 0 << true << false;
    QTest::newRow("list, selected row scrolled away") << 0 << true << true;
    QTest::newRow("list, no entries") << 0 << false << false;
    QTest::newRow("entry, a value selected") << 1 << true << false;
    QTest::newRow("entry, the value scrolled away") << 1 << true << true;
    QTest::newRow("entry, no entry") << 1 << false << false;
    QTest::newRow("messages") << 2 << true << false;
}

void TestKeyboard::panesShowTheFocus()
{
    QFETCH(int, pane);
    QFETCH(bool, entries);
    QFETCH(bool, scrolledAway);
    CShell shell;
    CMainFrame& f = shell.frame;
    if (scrolledAway) {
        std::vector<std::string> mail;
        // One set of data serves both scrolled cases: forty further entries make the list long,
        // and forty addresses make Ann's entry long.
        for (int i = 0; i < 40; ++i) {
            const std::string name = "Person " + std::to_string(i);
            shell.doc.InsertEntry(MakeEntry("cn=" + name + ",o=Tekra,c=SE"), true, false);
            mail.push_back("person" + std::to_string(i) + "@tekra.se");
        }
        shell.doc.InsertEntry(MakeEntry("cn=Ann Keldorn,o=Tekra,c=SE", {{"mail", mail}}), true, false);
        // Ann's row, the first, is the selected one.
        shell.doc.SelectRow(0);
        // Ann was inserted last but must stand in row 0. If the order of the list changed, the
        // rows below would test another entry than the one meant.
        QCOMPARE(shell.doc.GetRowText(0), std::string("Ann Keldorn, Tekra, SE"));
        QCoreApplication::processEvents();
    } else if (entries) {
        InsertAnn(shell);
    }
    f.ActivateFrame();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    // The cast is unchecked, so each widget of the splitter used here has to be a scroll area.
    auto* view = static_cast<QAbstractScrollArea*>(f.GetSplitter()->widget(pane));
    // Only the entry pane needs this key press: there a value has to be selected first, while in
    // the list the entry's row already is.
    if (pane == 1 && entries) {
        view->setFocus();
        QTest::keyClick(view, Qt::Key_Down);
        QVERIFY(shell.doc.HasSelectedValues());
    }
    if (scrolledAway) {
        // The entry pane learns its scroll size from a paint.
        view->viewport()->grab();
        QCoreApplication::processEvents();
        QScrollBar* scroll = view->verticalScrollBar();
        // Makes sure the scrolling goes further than one pane height. With a viewport 200 high the
        // maximum must be at least 201, so what stood at the top is wholly out of sight at the
        // end.
        QVERIFY(scroll->maximum() > view->viewport()->height());
        scroll->setValue(scroll->maximum());
    }
    // Delivers pending events first, so the picture shows the present state. Only the viewport is
    // taken; a change in the frame or the scroll bars around it doesn't count as showing the
    // focus.
    const auto shown = [view] {
        QCoreApplication::processEvents();
        return view->viewport()->grab().toImage();
    };
    view->setFocus();
    const QImage focused = shown();
    f.FocusUFNBox();
    const QImage unfocused = shown();
    QVERIFY(focused != unfocused);
    view->setFocus();
    // Going back must give the first picture again, which ties the difference to the focus and not
    // to something that changed in the meantime.
    QCOMPARE(shown(), focused);
}

void TestKeyboard::copyTakesTheValuesTheKeysSelected()
{
    CShell shell;
    CMainFrame& f = shell.frame;
    InsertAnn(shell);
    f.ActivateFrame();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    CEntryView* view = f.GetEntryView();
    view->setFocus();
    QClipboard* clipboard = QApplication::clipboard();

    // Down to the second name, Shift+Down adds the first address: Ctrl+C
    // and Edit, Copy copy both.
    QTest::keyClick(view, Qt::Key_Down);
    // The first Down selected "Ann Keldorn"; this one moves on to "Anna Keldorn" and drops the
    // first.
    QTest::keyClick(view, Qt::Key_Down);
    QTest::keyClick(view, Qt::Key_Down, Qt::ShiftModifier);
    QVERIFY(f.GetAction(kEditCopy)->isEnabled());
    // Emptied before each way of copying, so the text compared can't be left over from the one
    // before.
    clipboard->clear();
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    // The values are joined by CR LF in the order of the pane, with no line end after the last.
    QCOMPARE(clipboard->text(), QStringLiteral("Anna Keldorn\r\nann@tekra.se"));
    clipboard->clear();
    Run(f, kEditCopy);
    QCOMPARE(clipboard->text(), QStringLiteral("Anna Keldorn\r\nann@tekra.se"));
}

// Supplies main() with the application object. The .moc file is included below because the
// Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestKeyboard)
#include "TestKeyboard.moc"
