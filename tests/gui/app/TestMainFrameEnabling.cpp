/*
 * Drives a real main frame with clicks, keys and clipboard changes, and checks which commands are
 * enabled before, during and after directory work. Find returns only when its wait has ended, so
 * the checks made during a wait sit in a single-shot timer that fires while Find is still on the
 * stack. A flag set in the timer's lambda then proves to the outer test that those checks were
 * reached. Each test builds its own CShell, but the clipboard outlives them, so the tests that
 * depend on it set its contents first.
 */
#include "app/CMainFrame.h"
#include "app/CommandIds.h"
#include "doc/CQuorDoc.h"
#include "gui/app/CMainFrameFixture.h"
#include "gui/support/CModalAnswerer.h"
#include "gui/support/ShellTestSupport.h"
#include "gui/support/ViewTestSupport.h"
#include "panes/CEntryView.h"
#include "panes/CListView.h"
#include "support/CSampleDirectory.h"
#include "support/CScriptedResponder.h"

#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QtTest>

#include <algorithm>

using namespace CommandIds;

class TestMainFrameEnabling : public CMainFrameFixture {
    Q_OBJECT
private slots:
    void cancelStopsAWaitingFindAndRulesBlockOtherCommands();
    void enablingFollowsTheClipboardTheBrowseAndTheSelection();
    void clearDocumentWaitsUntilACancelledWaitHasReturned();
    void pasteFollowsTheClipboardFromTheStart();
};

void TestMainFrameEnabling::cancelStopsAWaitingFindAndRulesBlockOtherCommands()
{
    // Declared before the shell, so the directory is destroyed after it. Its port is known only
    // once it runs, and the settings are written before the shell is built.
    CSampleDirectory own;
    QVERIFY2(own.IsRunning(), own.ErrorText().c_str());
    WriteIni(QStringLiteral("[Configuration]\nserver=127.0.0.1\nport=%1\n").arg(own.Port()));
    CShell shell;
    CMainFrame& f = shell.frame;
    CModalAnswerer answerer;

    // Cancel with nothing running does nothing.
    QVERIFY(!f.GetAction(kCancel)->isEnabled());
    // Called directly because a disabled action ignores being triggered.
    f.OnCancel();
    QCOMPARE(int(f.m_bBusy), 0);

    // A paused server keeps the Find waiting long enough for the 1500 ms timer to land inside it.
    QVERIFY(own.Pause());
    bool bChecked = false;
    QTimer::singleShot(1500, &f, [&] {
        // Set first, so it shows only that the timer fired. A failing check below returns from the
        // lambda alone, but Qt still records the test as failed.
        bChecked = true;
        QCOMPARE(int(f.m_bBusy), 1);
        for (const int id : {kFind, kBrowse, kSearch, kAppExit, kBindAs, kConfigServer, kConfigSearch, kFileNew,
                             kFileOpen, kFileSave, kFileSaveAs, kWriteTextfile, kExportLdif, kFilePrint, kDeleteEntry,
                             kClearDocument})
            QVERIFY2(!f.GetAction(id)->isEnabled(), qPrintable(QString::number(id)));
        for (const int id : {kFind, kBrowse, kAppExit})
            QVERIFY(!f.GetBarButton(id)->isEnabled());
        QVERIFY(f.GetAction(kCancel)->isEnabled());
        QVERIFY(f.GetBarButton(kCancel)->isEnabled());
        QVERIFY(f.GetAction(kClearUFN)->isEnabled());
        QVERIFY(f.GetAction(kHelp)->isEnabled());
        // Neither Enter in the box nor the shortcut starts a second Find.
        QTest::keyClick(f.GetUFNBox(), Qt::Key_Return);
        QTest::keyClick(f.GetUFNBox(), Qt::Key_F, Qt::ControlModifier);
        QTest::mouseClick(f.GetBarButton(kCancel), Qt::LeftButton);
        // Cancel clears the flag at once, but until the wait has noticed it
        // no other directory command can start.
        QCOMPARE(int(f.m_bBusy), 0);
        // m_bBusy is already 0 here, so enabling must depend on more than that flag.
        QVERIFY(!f.GetAction(kFind)->isEnabled());
        QVERIFY(!f.GetAction(kBindAs)->isEnabled());
    });
    Find(shell, QStringLiteral("keldorn,tekra,vsk,se"));
    QVERIFY(own.Resume());
    QVERIFY(bChecked);
    QVERIFY2(HasMessage(shell.doc, "Aborted."), qPrintable(Messages(shell.doc)));
    // A second Find started by Return or Ctrl+F would have logged this line twice. The count has
    // to come before the later Find, which connects again.
    QCOMPARE(int(std::count(shell.doc.m_messages.begin(), shell.doc.m_messages.end(),
                            std::string("Connecting to the server: 127.0.0.1"))),
             1);
    QCOMPARE(int(shell.doc.m_nEntries), 0);
    QCOMPARE(int(f.m_bBusy), 0);
    QVERIFY(f.GetAction(kFind)->isEnabled());
    QVERIFY(!f.GetAction(kCancel)->isEnabled());

    // The next command connects again and succeeds.
    Find(shell, QStringLiteral("keldorn,tekra,vsk,se"));
    QCOMPARE(int(shell.doc.m_nEntries), 1);
    QVERIFY(answerer.Unexpected().isEmpty());
}

void TestMainFrameEnabling::enablingFollowsTheClipboardTheBrowseAndTheSelection()
{
    UseSampleServer();
    CShell shell;
    CMainFrame& f = shell.frame;
    QClipboard* clipboard = QApplication::clipboard();
    QAction* paste = f.GetAction(kEditPaste);
    QMenu* edit = nullptr;
    for (QAction* item : f.menuBar()->actions())
        if (item->text() == QStringLiteral("&Edit"))
            edit = item->menu();
    // The menu is found by its exact text, ampersand included. If that text changes, the test
    // stops here instead of using a null pointer.
    QVERIFY(edit);

    // Paste follows the clipboard's own changes, with no menu opened: text
    // enables it, other data disables it; the opened menu shows the same.
    clipboard->clear();
    QVERIFY(!paste->isEnabled());
    clipboard->setText(QStringLiteral("tekra,vsk,se"));
    QVERIFY(paste->isEnabled());
    // The clipboard takes ownership of the mime data, so it is not deleted here.
    auto* image = new QMimeData;
    image->setImageData(QImage(2, 2, QImage::Format_RGB32));
    clipboard->setMimeData(image);
    QVERIFY(!paste->isEnabled());
    // popup returns at once, so the action can be checked while the menu is open.
    edit->popup(QPoint());
    QVERIFY(!paste->isEnabled());
    edit->hide();
    clipboard->setText(QStringLiteral("tekra,vsk,se"));
    edit->popup(QPoint());
    QVERIFY(paste->isEnabled());
    edit->hide();
    // The box gets keyboard focus only in an active window, and the Paste below relies on that
    // focus.
    f.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f));

    // After a Browse every idle command is back, with the ones that need
    // entries, and Cancel is not, on the dialog bar as in the menus.
    QVERIFY(!f.GetAction(kDeleteEntry)->isEnabled());
    QVERIFY(!f.GetAction(kClearDocument)->isEnabled());
    QVERIFY(!f.GetAction(kCopyURL)->isEnabled());
    // Emptied first, so that after the paste the box holds exactly the clipboard text when Browse
    // is clicked.
    f.GetUFNBox()->clear();
    f.FocusUFNBox();
    Run(f, kEditPaste);
    Click(f, kBrowse);
    // More than one entry is needed, because the Down key later has to reach another one.
    QVERIFY2(shell.doc.m_nEntries > 1, qPrintable(Messages(shell.doc)));
    for (const int id : {kFind, kBrowse, kSearch, kBindAs, kDeleteEntry, kClearDocument, kCopyURL, kFileSave,
                         kEditPaste})
        QVERIFY2(f.GetAction(id)->isEnabled(), qPrintable(QString::number(id)));
    QVERIFY(f.GetBarButton(kFind)->isEnabled());
    QVERIFY(f.GetBarButton(kBrowse)->isEnabled());
    QVERIFY(!f.GetAction(kCancel)->isEnabled());
    QVERIFY(!f.GetBarButton(kCancel)->isEnabled());

    // A value selected in the entry pane enables Copy; another entry
    // selected in the list clears the values and disables it again.
    CEntryView* entryView = f.GetEntryView();
    // grab paints the viewport immediately, so the value spots are read after a finished paint.
    entryView->viewport()->grab();
    QVERIFY(!entryView->GetValueSpots().empty());
    const QPoint value = entryView->GetValueSpots().front()->m_rect.center();
    entryView->setFocus();
    QVERIFY(!f.GetAction(kEditCopy)->isEnabled());
    QTest::mouseClick(entryView->viewport(), Qt::LeftButton, {}, value);
    QVERIFY(f.GetAction(kEditCopy)->isEnabled());
    QTest::keyClick(f.GetListView(), Qt::Key_Down);
    QVERIFY(shell.doc.m_nSelected > 0);
    QVERIFY(!f.GetAction(kEditCopy)->isEnabled());
}

void TestMainFrameEnabling::clearDocumentWaitsUntilACancelledWaitHasReturned()
{
    CScriptedResponder responder;
    QVERIFY(responder.IsRunning());
    // Only the search goes unanswered, so the wait is cancelled in the search step and ends with
    // "Search aborted." rather than the "Aborted." of a paused server.
    responder.QueueAnswer(CScriptedResponder::Search, CScriptedResponder::NeverAnswer());
    WriteIni(QStringLiteral("[Configuration]\nserver=127.0.0.1\nport=%1\n").arg(responder.Port()));
    CShell shell;
    CMainFrame& f = shell.frame;
    // Gives Clear Document something to clear without a server. With an empty document it would be
    // disabled anyway, and the checks during the wait would prove nothing.
    shell.doc.InsertEntry(viewtest::MakeEntry("c=SE"), true, false);
    f.UpdateCommandUI();
    QAction* clear = f.GetAction(kClearDocument);
    QVERIFY(clear->isEnabled());

    bool bChecked = false;
    QTimer::singleShot(1000, &f, [&] {
        QVERIFY(!clear->isEnabled());
        QTest::mouseClick(f.GetBarButton(kCancel), Qt::LeftButton);
        QCOMPARE(int(f.m_bBusy), 0);
        // The wait has not seen the cancel yet and may still store entries.
        f.UpdateCommandUI();
        // The refresh just before makes this a new answer given with m_bBusy at 0, not a state
        // left from before the cancel.
        QVERIFY(!clear->isEnabled());
        // Set last, so a failed check above also leaves the flag false.
        bChecked = true;
    });
    Find(shell, QStringLiteral("keldorn,tekra,vsk,se"));
    QVERIFY(bChecked);
    QVERIFY2(HasMessage(shell.doc, "Search aborted."), qPrintable(Messages(shell.doc)));
    QVERIFY(clear->isEnabled());
    // The entry inserted by hand is still there and the cancelled search added none.
    QCOMPARE(int(shell.doc.m_nEntries), 1);
}

// The clipboard is filled or emptied before each shell exists, so no change signal can set Paste;
// the state has to come from the window's own first query.
void TestMainFrameEnabling::pasteFollowsTheClipboardFromTheStart()
{
    QClipboard* clipboard = QApplication::clipboard();
    // The clipboard is asked once the window has first been drawn.
    clipboard->clear();
    {
        CShell shell;
        QVERIFY(QTest::qWaitForWindowExposed(&shell.frame));
        // Gives the query time to run. Polling would not do here, since a disabled state could
        // pass before the clipboard had been asked.
        QTest::qWait(20);
        QVERIFY(!shell.frame.GetAction(kEditPaste)->isEnabled());
    }
    clipboard->setText(QStringLiteral("vsk,se"));
    {
        CShell shell;
        QVERIFY(QTest::qWaitForWindowExposed(&shell.frame));
        // Polls, because the action may become enabled only some time after the window is exposed.
        QTRY_VERIFY(shell.frame.GetAction(kEditPaste)->isEnabled());
    }
    clipboard->clear();
}

QTEST_MAIN(TestMainFrameEnabling)
#include "TestMainFrameEnabling.moc"
