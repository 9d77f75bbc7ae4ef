/*
 * Checks how the main window saves its rectangle, state and bars, how it takes them back at the
 * next start, and how its panes and buttons share the room. Closing a window writes the "Window
 * size" section of the settings and a later window reads it, so the round trips put each run in a
 * block of its own and depend on the order of the blocks. Other tests put their settings in place
 * first and then build the window, because the values are read when it is first activated. Damaged
 * or odd values must still give a usable window.
 */
#include "app/CMainFrame.h"
#include "app/CommandIds.h"
#include "doc/CQuorDoc.h"
#include "gui/app/CMainFrameFixture.h"
#include "gui/support/ShellTestSupport.h"
#include "panes/CSplitter.h"

#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QtTest>

#include <memory>

using namespace CommandIds;

namespace {

// The text of a menu bar's menu as shown, without its access key mark.
QStringList MenuTitles(QMenuBar* bar)
{
    // Gives one title for each action, in the same order, so an index into the result is also an
    // index into the bar's actions. text() returns a copy, so removing the "&" leaves the menu
    // itself alone.
    QStringList titles;
    for (const QAction* action : bar->actions())
        titles << action->text().remove(QLatin1Char('&'));
    return titles;
}

}  // namespace

// The tests work on a CShell, except barValuesOtherThanZeroOrOneLeaveTheBar, which has to set a
// bar before the window is activated and so builds document and frame itself.
class TestMainFramePlacement : public CMainFrameFixture {
    Q_OBJECT
private slots:
    void placementIsWrittenAndRestored();
    void damagedPlacementGivesAWindowWithinTheScreens_data();
    void damagedPlacementGivesAWindowWithinTheScreens();
    void resizeGivesThePanesTheirProportions();
    void rectOffEveryScreenReopensOnAScreen();
    void dialogBarButtonsKeepTheirWidthsInASmallWindow();
    void viewMenuShowsAndHidesTheBars();
    void minimizedFromNormalSavesTheNormalRectangle();
    void barValuesOtherThanZeroOrOneLeaveTheBar_data();
    void barValuesOtherThanZeroOrOneLeaveTheBar();
};

// Four runs, each starting from what the one before saved: normal, maximized with the dialog bar
// hidden, minimized and maximized together, and a last look at the restored state.
void TestMainFramePlacement::placementIsWrittenAndRestored()
{
    {
        // First start: the standard rectangle, the dialog bar shown.
        CShell shell;
        QCOMPARE(shell.frame.geometry(), QRect(4, 5, 540, 470));
        QVERIFY(shell.frame.GetDialogBar()->isVisible());
        QVERIFY(!shell.frame.isMaximized());
        // The left edge is negative on purpose, to check that the sign survives the settings.
        shell.frame.setGeometry(QRect(-4, 10, 604, 390));
        QVERIFY(shell.frame.close());
    }
    // The settings hold left, top, right and bottom, four characters each with the sign included.
    // QRect takes a width and a height, so the right edge is -4 + 604 = 600 and the bottom 10 +
    // 390 = 400.
    QCOMPARE(Ini("Window size", "Rect"), std::string("-004 0010 0600 0400"));
    QCOMPARE(Ini("Window size", "icon"), std::string("0"));
    QCOMPARE(Ini("Window size", "max"), std::string("0"));
    // "tool" stands for the dialog bar, which was visible on closing.
    QCOMPARE(Ini("Window size", "tool"), std::string("1"));
    {
        CShell shell;
        QCOMPARE(shell.frame.geometry(), QRect(-4, 10, 604, 390));
        shell.frame.GetDialogBar()->hide();
        shell.frame.showMaximized();
        QVERIFY(shell.frame.close());
    }
    // The normal rectangle is saved even though the window was maximized; otherwise restoring it
    // in the next run would have nowhere to return to.
    QCOMPARE(Ini("Window size", "Rect"), std::string("-004 0010 0600 0400"));
    QCOMPARE(Ini("Window size", "max"), std::string("1"));
    QCOMPARE(Ini("Window size", "tool"), std::string("0"));
    {
        // Reopens maximized; restoring returns to the saved rectangle.
        CShell shell;
        QVERIFY(shell.frame.isMaximized());
        QVERIFY(!shell.frame.GetDialogBar()->isVisible());
        shell.frame.showNormal();
        // A change of window state may arrive late from the window system, so the comparison is
        // retried for a while.
        QTRY_COMPARE(shell.frame.geometry(), QRect(-4, 10, 604, 390));
        // Both flags are set together, so "icon" and "max" must both be saved as 1.
        shell.frame.setWindowState(Qt::WindowMinimized | Qt::WindowMaximized);
        QVERIFY(shell.frame.close());
    }
    QCOMPARE(Ini("Window size", "icon"), std::string("1"));
    QCOMPARE(Ini("Window size", "max"), std::string("1"));
    {
        CShell shell;
        QVERIFY(shell.frame.isMinimized());
        // The maximized flag has to come back along with the minimized one, or the window would be
        // restored to its normal size.
        QVERIFY(shell.frame.windowState().testFlag(Qt::WindowMaximized));
    }
}

// Each file in the folder becomes a row, so a new damaged settings file is tested as soon as it is
// put there.
void TestMainFramePlacement::damagedPlacementGivesAWindowWithinTheScreens_data()
{
    QTest::addColumn<QString>("path");
    const QDir saved(QStringLiteral(QUOR_SOURCE_DIR "/tests/fuzz/regressions/profile"));
    const QStringList names = saved.entryList(QDir::Files);
    // A missing folder gives an empty list as well, and the test would then have no rows.
    QVERIFY(!names.isEmpty());
    for (const QString& name : names)
        QTest::newRow(qPrintable(name)) << saved.filePath(name);
}

// Settings that crashed the start (a rectangle whose width overflowed, one
// that asked for a window of gigabytes) give a window no larger than the
// screens.
void TestMainFramePlacement::damagedPlacementGivesAWindowWithinTheScreens()
{
    QFETCH(QString, path);
    // QFile::copy() does not replace an existing file, so the old settings must go first. Both
    // steps come before the shell, which reads them.
    QFile::remove(IniPath());
    QVERIFY(QFile::copy(path, IniPath()));
    QRect screens;
    for (const QScreen* screen : QGuiApplication::screens())
        screens |= screen->geometry();
    CShell shell;
    QVERIFY(shell.frame.isVisible());
    // The size alone is checked here; rectOffEveryScreenReopensOnAScreen deals with the position.
    const QSize size = shell.frame.geometry().size();
    QVERIFY2(size.width() <= screens.width() && size.height() <= screens.height(),
             qPrintable(QStringLiteral("%1x%2").arg(size.width()).arg(size.height())));
}

void TestMainFramePlacement::resizeGivesThePanesTheirProportions()
{
    CShell shell;
    CSplitter* splitter = shell.frame.GetSplitter();
    QCOMPARE(splitter->count(), 3);
    // Deliberately lopsided, so that the proportions found after the resize cannot be left over
    // from before.
    splitter->setSizes({300, 10, 10});
    shell.frame.resize(640, 700);
    QTRY_COMPARE(shell.frame.height(), 700);
    // Lets the pending layout events run before the pane sizes are read.
    QCoreApplication::processEvents();
    const QList<int> sizes = splitter->sizes();
    const double total = sizes[0] + sizes[1] + sizes[2];
    QVERIFY(total > 0);
    // The first two panes get 0.38 of the height each and the third 0.24: of 600 pixels, 228, 228
    // and 144. One pixel and 0.02 allow for rounding.
    QVERIFY(qAbs(sizes[0] - sizes[1]) <= 1);
    QVERIFY(qAbs(sizes[0] / total - 0.38 / 1.0) < 0.02);
    QVERIFY(qAbs(sizes[2] / total - 0.24) < 0.02);
}

void TestMainFramePlacement::rectOffEveryScreenReopensOnAScreen()
{
    // Left, top, right and bottom again, so the size is 5540 - 5000 = 540 by 4470 - 4000 = 470. It
    // must survive while the position is corrected.
    WriteIni(QStringLiteral("[Window size]\nRect=5000 4000 5540 4470\n"));
    CShell shell;
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QVERIFY2(screen.intersects(shell.frame.geometry()), qPrintable(QStringLiteral("%1,%2")
                                                                       .arg(shell.frame.geometry().x())
                                                                       .arg(shell.frame.geometry().y())));
    QCOMPARE(shell.frame.geometry().size(), QSize(540, 470));
}

// However small the window is made, the dialog bar's buttons get their
// full widths, the editing commands' Update button too when it shows.
void TestMainFramePlacement::dialogBarButtonsKeepTheirWidthsInASmallWindow()
{
    CShell shell;
    CMainFrame& f = shell.frame;
    const auto check = [&f](const char* when) {
        // Far too narrow for the buttons, so the window has to hold itself wider than asked.
        f.resize(60, 200);
        QCoreApplication::processEvents();
        for (const int id : {kFind, kBrowse, kCancel, kUpdate, kAppExit, kHelp}) {
            QPushButton* button = f.GetBarButton(id);
            // isHidden() is true for a button that is itself hidden, whatever the state of its
            // parents; such a button takes no room and is skipped.
            if (button->isHidden())
                continue;
            QVERIFY2(button->width() >= button->sizeHint().width(),
                     qPrintable(QStringLiteral("%1: %2 %3 < %4")
                                    .arg(QLatin1String(when), button->text())
                                    .arg(button->width())
                                    .arg(button->sizeHint().width())));
            // The corner is converted to the frame's coordinates: a button with its full width
            // could still reach past the window's edge.
            QVERIFY2(f.rect().contains(button->mapTo(&f, button->rect().bottomRight())), when);
        }
    };
    check("the bar as it starts");
    f.GetBarButton(kUpdate)->show();
    check("with Update");
    f.GetBarButton(kUpdate)->hide();
    // Lets the layout drop Update again, so that the minimum width below is measured without it.
    QCoreApplication::processEvents();
    // The first start's window is not made wider.
    QVERIFY2(f.minimumSizeHint().width() <= 540, qPrintable(QString::number(f.minimumSizeHint().width())));
}

// View, after Edit: "Dialog Bar" and "Status Bar" show and hide their bars,
// and their check marks follow the bars however they are shown or hidden.
void TestMainFramePlacement::viewMenuShowsAndHidesTheBars()
{
    {
        CShell shell;
        CMainFrame& f = shell.frame;
        QStringList titles = MenuTitles(f.menuBar());
        // indexOf() gives -1 for a missing title, so with both menus missing the comparison is -1
        // with 0 and still fails.
        QCOMPARE(titles.indexOf(QStringLiteral("View")), titles.indexOf(QStringLiteral("Edit")) + 1);
        QMenu* view = f.menuBar()->actions().value(titles.indexOf(QStringLiteral("View")))->menu();
        QCOMPARE(view->title(), QStringLiteral("&View"));
        QAction* dialogBar = f.GetAction(kViewDialogBar);
        QAction* statusBar = f.GetAction(kViewStatusBar);
        // The bars, then the entry pane's attribute choices.
        const QList<QAction*> actions = view->actions();
        // Two bars, a separator and two attribute choices.
        QCOMPARE(actions.size(), 5);
        QCOMPARE(actions.mid(0, 2), (QList<QAction*>{dialogBar, statusBar}));
        QVERIFY(actions[2]->isSeparator());
        QCOMPARE(actions.mid(3), (QList<QAction*>{f.GetAction(kShowAllAttributes), f.GetAction(kShowOperational)}));
        QCOMPARE(dialogBar->text(), QStringLiteral("&Dialog Bar"));
        QCOMPARE(statusBar->text(), QStringLiteral("&Status Bar"));
        QWidget* bar = f.GetDialogBar();
        QVERIFY(dialogBar->isCheckable() && dialogBar->isChecked() && bar->isVisible());
        QVERIFY(statusBar->isCheckable() && statusBar->isChecked() && f.statusBar()->isVisible());

        dialogBar->trigger();
        QVERIFY(!bar->isVisible());
        QVERIFY(!dialogBar->isChecked());
        dialogBar->trigger();
        QVERIFY(bar->isVisible());
        QVERIFY(dialogBar->isChecked());

        // The window's context menu still hides the bar; View follows.
        const std::unique_ptr<QMenu> context(f.createPopupMenu());
        // createPopupMenu() hands the menu over to its caller, so the unique_ptr deletes it at the
        // end of the block.
        QVERIFY(context);
        QAction* toggle = nullptr;
        // The toggle is found by its text, which has a small "b", unlike the View menu's "Dialog
        // Bar".
        for (QAction* action : context->actions())
            if (action->text() == QStringLiteral("Dialog bar"))
                toggle = action;
        QVERIFY(toggle);
        toggle->trigger();
        QVERIFY(!bar->isVisible());
        // The bar was hidden without the View action being triggered, so its check mark must
        // follow the bar and not its own clicks.
        QVERIFY(!dialogBar->isChecked());

        statusBar->trigger();
        QVERIFY(!f.statusBar()->isVisible());
        QVERIFY(!statusBar->isChecked());
        QVERIFY(f.close());
    }
    QCOMPARE(Ini("Window size", "tool"), std::string("0"));
    QCOMPARE(Ini("Window size", "status"), std::string("0"));
    {
        // Restored hidden, with the check marks off.
        CShell shell;
        CMainFrame& f = shell.frame;
        QVERIFY(!f.GetDialogBar()->isVisible());
        QVERIFY(!f.statusBar()->isVisible());
        QVERIFY(!f.GetAction(kViewDialogBar)->isChecked());
        QVERIFY(!f.GetAction(kViewStatusBar)->isChecked());
        // Shows the status bar alone again, so the value saved next must change from 0 to 1.
        f.GetAction(kViewStatusBar)->trigger();
        QVERIFY(f.statusBar()->isVisible());
        QVERIFY(f.close());
    }
    QCOMPARE(Ini("Window size", "status"), std::string("1"));
}

// Minimized straight from the normal state, the window keeps no separate
// normal placement of its own: the rectangle it had before is the one
// saved, and the one it restores to at the next start.
void TestMainFramePlacement::minimizedFromNormalSavesTheNormalRectangle()
{
    const QRect normal(30, 40, 600, 400);
    {
        CShell shell;
        shell.frame.setGeometry(normal);
        // The window must be in place before it is minimized, since this is the rectangle expected
        // in the settings.
        QTRY_COMPARE(shell.frame.geometry(), normal);
        shell.frame.showMinimized();
        QTRY_VERIFY(shell.frame.isMinimized());
        QVERIFY(!shell.frame.isMaximized());
        // Where the window system puts a minimized window is not its place.
        shell.frame.move(-32000, -32000);
        QVERIFY(shell.frame.close());
    }
    // 30 + 600 and 40 + 400 give the right edge 630 and the bottom 440; nothing of the move to
    // -32000 may show.
    QCOMPARE(Ini("Window size", "Rect"), std::string("0030 0040 0630 0440"));
    QCOMPARE(Ini("Window size", "icon"), std::string("1"));
    QCOMPARE(Ini("Window size", "max"), std::string("0"));
    {
        // Reopened minimized and closed so again, it keeps the rectangle.
        CShell shell;
        QVERIFY(shell.frame.isMinimized());
        QVERIFY(!shell.frame.windowState().testFlag(Qt::WindowMaximized));
        // This run never had a normal state, so the rectangle can come only from the settings read
        // at its start.
        shell.frame.move(-32000, -32000);
        QVERIFY(shell.frame.close());
    }
    QCOMPARE(Ini("Window size", "Rect"), std::string("0030 0040 0630 0440"));
    {
        CShell shell;
        shell.frame.showNormal();
        QTRY_COMPARE(shell.frame.geometry(), normal);
    }
}

void TestMainFramePlacement::barValuesOtherThanZeroOrOneLeaveTheBar_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("shownBefore");
    QTest::addColumn<bool>("shownAfter");
    for (const char* key : {"tool", "status"}) {
        // Both starting states are needed: a value such as "2" must leave a shown bar shown and a
        // hidden one hidden, which one state alone could not tell from a default. Among the
        // values, 65537 and -65535 both have 1 in their low 16 bits, so cutting them to 16 bits
        // would wrongly give "1".
        for (const bool shown : {true, false}) {
            const QString state = QLatin1String(shown ? "shown" : "hidden");
            QTest::addRow("%s=1, %s", key, qPrintable(state)) << key << "1" << shown << true;
            QTest::addRow("%s=0, %s", key, qPrintable(state)) << key << "0" << shown << false;
            // Neither shown nor hidden: the bar stays as it is.
            for (const char* value : {"2", "-1", "10", "65537", "-65535"})
                QTest::addRow("%s=%s, %s", key, value, qPrintable(state)) << key << value << shown << shown;
        }
    }
}

void TestMainFramePlacement::barValuesOtherThanZeroOrOneLeaveTheBar()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(bool, shownBefore);
    QFETCH(bool, shownAfter);
    // Holds the one key under test, so the other bar has no saved value.
    WriteIni(QStringLiteral("[Window size]\n%1=%2\n").arg(key, value));
    // The window as CShell builds it, with the bar set before the first
    // activation reads the settings.
    CQuorDoc doc;
    // The frame is declared after the document it refers to and is therefore destroyed before it.
    CMainFrame frame(doc);
    doc.SetHost(&frame);
    doc.OnNewDocument();
    // The cast gives both branches the common type QWidget*, so either bar can be handled the same
    // way.
    QWidget* bar = key == QLatin1String("tool") ? frame.GetDialogBar() : static_cast<QWidget*>(frame.statusBar());
    QWidget* other = key == QLatin1String("tool") ? static_cast<QWidget*>(frame.statusBar()) : frame.GetDialogBar();
    // Must come before ActivateFrame, which applies the saved value on top of this state.
    bar->setVisible(shownBefore);
    frame.ActivateFrame();
    // isVisibleTo() looks at the bar's state relative to the frame, so the result does not depend
    // on whether the frame itself is on screen.
    QCOMPARE(bar->isVisibleTo(&frame), shownAfter);
    // The other bar keeps its default.
    QVERIFY(other->isVisibleTo(&frame));
    // The frame goes first when the function ends, so the document must not keep a pointer to it.
    doc.SetHost(nullptr);
}

// This defines a main() of its own, so these tests form a separate program from those of
// TestMainFrameFile.
QTEST_MAIN(TestMainFramePlacement)
#include "TestMainFramePlacement.moc"
