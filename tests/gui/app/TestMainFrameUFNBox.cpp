#include "app/CMainFrame.h"
#include "app/CommandIds.h"
#include "doc/CQuorDoc.h"
#include "gui/app/CMainFrameFixture.h"
#include "gui/support/ShellTestSupport.h"
#include "gui/support/ViewTestSupport.h"
#include "panes/CEntryView.h"
#include "panes/CMessageView.h"
#include "support/CScopedCharset.h"

#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QtTest>

using namespace CommandIds;

class TestMainFrameUFNBox : public CMainFrameFixture {
    Q_OBJECT
private slots:
    void clipboardCommandsActOnTheUFNBoxOrTheEntryPane();
    void copyGoesToTheEntryPaneOnlyWhenItIsActive();
    void copyDNCopiesTheNameAsTheDirectoryWritesIt_data();
    void copyDNCopiesTheNameAsTheDirectoryWritesIt();
};

void TestMainFrameUFNBox::clipboardCommandsActOnTheUFNBoxOrTheEntryPane()
{
    UseSampleServer();
    CShell shell;
    CMainFrame& f = shell.frame;
    QLineEdit* box = f.GetUFNBox();
    QApplication::clipboard()->clear();
    box->setText(QStringLiteral("tekra,vsk,se"));
    f.UpdateCommandUI();
    QVERIFY(!f.GetAction(kEditCopy)->isEnabled());
    QVERIFY(!f.GetAction(kEditCut)->isEnabled());
    QVERIFY(!f.GetAction(kEditPaste)->isEnabled());
    box->selectAll();
    Run(f, kEditCopy);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("tekra,vsk,se"));
    QVERIFY(f.GetAction(kEditPaste)->isEnabled());
    box->setSelection(0, 6);
    Run(f, kEditCut);
    QCOMPARE(box->text(), QStringLiteral("vsk,se"));
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("tekra,"));
    Run(f, kEditUndo);
    QCOMPARE(box->text(), QStringLiteral("tekra,vsk,se"));
    Run(f, kClearUFN);
    QVERIFY(box->text().isEmpty());
    QCOMPARE(f.focusWidget(), static_cast<QWidget*>(box));
    Run(f, kEditPaste);
    QCOMPARE(box->text(), QStringLiteral("tekra,"));

    // With the entry pane active, Copy copies its selected values.
    Find(shell, QStringLiteral("keldorn,tekra,vsk,se"));
    CEntryView* entryView = f.GetEntryView();
    entryView->viewport()->grab();
    const CEntryView::CValueSpot* name = FirstSpotOf(*entryView, "cn");
    QVERIFY(name);
    entryView->setFocus();
    QTest::mouseClick(entryView->viewport(), Qt::LeftButton, {}, name->m_rect.center());
    f.UpdateCommandUI();
    Run(f, kEditCopy);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("Erik Keldorn"));
}

void TestMainFrameUFNBox::copyGoesToTheEntryPaneOnlyWhenItIsActive()
{
    UseSampleServer();
    CShell shell;
    CMainFrame& f = shell.frame;
    Find(shell, QStringLiteral("keldorn,tekra,vsk,se"));
    CEntryView* entryView = f.GetEntryView();
    entryView->viewport()->grab();
    const CEntryView::CValueSpot* name = FirstSpotOf(*entryView, "cn");
    QVERIFY(name);
    QLineEdit* box = f.GetUFNBox();
    QClipboard* clipboard = QApplication::clipboard();

    // The entry pane is active but nothing in it is selected: no Copy.
    QTest::mouseClick(entryView->viewport(), Qt::LeftButton, {}, QPoint(1, 1));
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(entryView));
    QVERIFY(!entryView->CanCopy());
    QVERIFY(!f.GetAction(kEditCopy)->isEnabled());

    // A selected value: the menu command and its shortcut copy it.
    QTest::mouseClick(entryView->viewport(), Qt::LeftButton, {}, name->m_rect.center());
    QVERIFY(entryView->CanCopy());
    QVERIFY(f.GetAction(kEditCopy)->isEnabled());
    clipboard->clear();
    QTest::keyClick(entryView, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(clipboard->text(), QStringLiteral("Erik Keldorn"));

    // The keyboard back in the UFN box: Copy takes the box's selection.
    f.FocusUFNBox();
    box->setSelection(0, 4);
    QVERIFY(f.GetAction(kEditCopy)->isEnabled());
    Run(f, kEditCopy);
    QCOMPARE(clipboard->text(), QStringLiteral("Erik"));

    // Another pane active: the box again, even with a value still selected.
    QTest::mouseClick(entryView->viewport(), Qt::LeftButton, {}, name->m_rect.center());
    QTest::mouseClick(f.GetMessageView()->viewport(), Qt::LeftButton, {}, QPoint(2, 2));
    QVERIFY(entryView->CanCopy());
    box->setSelection(5, 7);
    f.UpdateCommandUI();
    QVERIFY(f.GetAction(kEditCopy)->isEnabled());
    Run(f, kEditCopy);
    QCOMPARE(clipboard->text(), QStringLiteral("Keldorn"));
}

void TestMainFrameUFNBox::copyDNCopiesTheNameAsTheDirectoryWritesIt_data()
{
    QTest::addColumn<QString>("charset");
    QTest::addColumn<QByteArray>("dn");
    // Escapes as the server wrote them; the letters in the window's characters.
    QTest::newRow("UTF-8") << QStringLiteral("UTF-8")
                           << QByteArray("cn=G\xC3\xB6te\\, Anna+uid=ga,ou=R\\2BD,o=VSK,c=SE");
    QTest::newRow("T.61") << QStringLiteral("T.61") << QByteArray("cn=G\xC8ote\\, Anna+uid=ga,ou=R\\2BD,o=VSK,c=SE");
}

// Edit > Copy DN and the entry pane's context menu copy the selected
// entry's name as the directory writes it, not as the panes show it.
void TestMainFrameUFNBox::copyDNCopiesTheNameAsTheDirectoryWritesIt()
{
    QFETCH(QString, charset);
    QFETCH(QByteArray, dn);
    const CScopedCharset restore(CCharset::utf8);
    WriteIni(QStringLiteral("[Configuration]\ncharset=%1\n").arg(charset));
    CShell shell;
    CMainFrame& f = shell.frame;
    // The pairs of a multi-valued name joined as the program sends them.
    const QString expected = QStringLiteral("cn=G\u00f6te\\, Anna+ uid=ga,ou=R\\2BD,o=VSK,c=SE");
    QClipboard* clipboard = QApplication::clipboard();
    clipboard->clear();

    // In the Edit menu after Copy, with an access key of its own there.
    QAction* copyDN = f.GetAction(kCopyDN);
    const QList<QAction*> edit = f.menuBar()->actions().value(1)->menu()->actions();
    QCOMPARE(edit.value(edit.indexOf(f.GetAction(kEditCopy)) + 1), copyDN);
    QCOMPARE(copyDN->text(), QStringLiteral("Cop&y DN"));
    for (const QAction* other : edit)
        if (other != copyDN && !other->isSeparator())
            QVERIFY2(!other->text().contains(QStringLiteral("&y"), Qt::CaseInsensitive), qPrintable(other->text()));
    QVERIFY(!copyDN->isEnabled());

    shell.doc.InsertEntry(viewtest::MakeEntry(dn.toStdString()), true, true);
    shell.doc.InsertEntry(viewtest::MakeEntry("cn=Bo,o=VSK,c=SE"), true, true);
    // The entry four levels down.
    for (int row = 0; shell.doc.GetSelectedEntry()->m_dn.GetSize() != 4; ++row)
        shell.doc.SelectRow(row);
    QVERIFY(copyDN->isEnabled());
    Run(f, kCopyDN);
    QCOMPARE(clipboard->text(), expected);

    // The entry pane's context menu: Copy for its selected values, Copy DN, Copy URL.
    clipboard->clear();
    CEntryView* pane = f.GetEntryView();
    pane->viewport()->grab();
    QTest::mouseClick(pane->viewport(), Qt::LeftButton, {}, QPoint(1, 1));
    QStringList offered;
    bool bCopyEnabled = true;
    QTimer::singleShot(0, &f, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(menu);
        for (QAction* action : menu->actions())
            offered << action->text();
        bCopyEnabled = f.GetAction(kEditCopy)->isEnabled();
        menu->close();
        copyDN->trigger();
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(1, 1), pane->viewport()->mapToGlobal(QPoint(1, 1)));
    QApplication::sendEvent(pane->viewport(), &event);
    QCOMPARE(offered, (QStringList{f.GetAction(kEditCopy)->text(), copyDN->text(), f.GetAction(kCopyURL)->text(),
                                   f.GetAction(kSaveValueAs)->text()}));
    // No value is selected: nothing to Copy.
    QVERIFY(!bCopyEnabled);
    QCOMPARE(clipboard->text(), expected);
}

QTEST_MAIN(TestMainFrameUFNBox)
#include "TestMainFrameUFNBox.moc"
