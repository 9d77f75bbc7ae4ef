/*
 * Tests how an attribute type is connected to a program and how a double click on one of its
 * values starts that program. A connection is one line under "Applications" in the settings file,
 * holding the program, a blank and the parameter; tests write it with Connect or through the
 * dialog and read it back with IniLine. ShowAnn inserts an entry and paints the pane, which must
 * happen before PointOf can say where a value is to be clicked. The program started records its
 * arguments in a file, and StartedArguments waits for that file. Both files are deleted before
 * each test, since their mere existence is used as evidence.
 */
#include "app/CMainFrame.h"
#include "app/CommandIds.h"
#include "dialogs/CLaunchAppDlg.h"
#include "doc/CQuorDoc.h"
#include "gui/support/CModalAnswerer.h"
#include "gui/support/ShellTestSupport.h"
#include "gui/support/ViewTestSupport.h"
#include "panes/CEntryView.h"
#include "platform/CProfile.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QtTest>

using namespace CommandIds;

namespace {

// The path comes from the build as a macro, which has to expand to a string literal for
// QStringLiteral to accept it.
const QString kWriteArgs = QStringLiteral(QUOR_WRITEARGS);

// Compared as a whole with the text of the message box, line break included.
const char* const kAskToSelect = "Please first select the attribute you want to connect to an application\n"
                                 "by clicking on an attribute value in the Entry View.";

// The entry the tests show: two mail values and a two-word name.
void InsertAnn(CQuorDoc& doc)
{
    // The name has two words so that %1 and %2 differ, and "title" is there as an attribute that
    // most tests leave without a program.
    doc.InsertEntry(viewtest::MakeEntry("cn=Ann Keldorn,o=Tekra,c=SE",
                                        {{"cn", {"Ann Keldorn"}},
                                         {"mail", {"ann@tekra.se", "a.keldorn@tekra.se"}},
                                         {"title", {"Engineer"}},
                                         {"objectClass", {"top", "person"}}}),
                    true, false);
}

}  // namespace

// Connecting attributes to programs and starting them from the entry pane
// of a main window; the program started is WriteArgs, which leaves its
// arguments in a file.
class TestLaunch : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    // Runs before each test function and each data row, so a row never finds the settings or
    // arguments of the one before.
    void init();

    void commandSitsInTheConfigureMenuAndFollowsTheIdleRule();
    void configuringNeedsExactlyOneSelectedValue();
    void dialogShowsTheConnectionRefusesBlanksAndWritesIt();
    void browseChoosesAnyExistingFileAndHelpShowsTheHelp();
    void cancelWritesNothing();
    void doubleClickStartsTheConnectedProgram_data();
    void doubleClickStartsTheConnectedProgram();
    void valuesReachTheProgramAsTheyAre_data();
    void valuesReachTheProgramAsTheyAre();
    void doubleClickWithoutConnectionOrValueDoesNothing();
    void failedStartShowsWhy();

private:
    QString IniPath() const { return m_dir.filePath(QStringLiteral("QUOR.INI")); }
    QString ArgsPath() const { return m_dir.filePath(QStringLiteral("args")); }
    // Writes a line such as "mail=/usr/bin/mailer -to %". The tests call it before they build the
    // shell.
    void Connect(const char* type, const QString& value) const
    {
        CProfile(IniPath().toStdString()).WriteProfileString("Applications", type, value.toStdString());
    }
    // The settings file's line of the type in "Applications" as written.
    QString IniLine(const QString& type) const;
    // The frame's entry pane with Ann painted, so its value spots are set.
    CEntryView* ShowAnn(CShell& shell);
    QPoint PointOf(CEntryView& view, const std::string& type, int index) const;
    // A double click as the window gets it: the first click's press, then
    // the double click.
    static void DoubleClick(CEntryView& view, QPoint point, Qt::KeyboardModifiers modifiers = {});
    // The arguments WriteArgs wrote; the started program is not waited
    // for, so this waits for its file.
    QStringList StartedArguments() const;

    QTemporaryDir m_dir;
    QString m_configDir;
};

void TestLaunch::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Done once for all tests; init() deletes only the settings file and the argument file and
    // leaves the rest of the folder alone.
    UseShippedConfig(m_dir.path(), m_configDir);
    // Set in the environment of the test, which the programs started from it inherit; this is how
    // WriteArgs learns where to write.
    qputenv("QUOR_WRITEARGS_FILE", ArgsPath().toLocal8Bit());
}

void TestLaunch::init()
{
    // A file that isn't there makes remove() return false, which is fine here and therefore not
    // looked at.
    QFile::remove(IniPath());
    QFile::remove(ArgsPath());
}

QString TestLaunch::IniLine(const QString& type) const
{
    // Reads the bytes directly and not through CProfile, so blanks at the end of a line can be
    // checked too.
    QFile file(IniPath());
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    bool bInSection = false;
    for (const QByteArray& line : file.readAll().split('\n')) {
        // Each section line switches the flag on or off, so a "mail=" in another section is not
        // taken. The comparison is exact, and the "=" in the test below keeps "mail" from matching
        // a longer name that starts the same way.
        if (line.startsWith('['))
            bInSection = line == "[Applications]";
        else if (bInSection && line.startsWith(type.toUtf8() + '='))
            return QString::fromUtf8(line);
    }
    // A missing file and a missing line both give a null string, which equals none of the lines
    // the tests expect.
    return QString();
}

CEntryView* TestLaunch::ShowAnn(CShell& shell)
{
    InsertAnn(shell.doc);
    CEntryView* view = shell.frame.GetEntryView();
    // grab() paints at once, without waiting for the event loop to deliver a paint event.
    view->viewport()->grab();
    return view;
}

QPoint TestLaunch::PointOf(CEntryView& view, const std::string& type, int index) const
{
    // The spots are kept in coordinates of the whole content, so the scroll position is taken off:
    // a centre at (40, 300) with the pane scrolled down by 100 is clicked at (40, 200).
    const QPoint scroll(view.horizontalScrollBar()->value(), view.verticalScrollBar()->value());
    for (const auto& spot : view.GetValueSpots())
        if (spot->m_strType == type && spot->m_nIndex == index)
            return spot->m_rect.center() - scroll;
    // A value that has no spot gives a point outside the viewport, so none of the values is hit by
    // mistake.
    return QPoint(-1, -1);
}

void TestLaunch::DoubleClick(CEntryView& view, QPoint point, Qt::KeyboardModifiers modifiers)
{
    // The modifiers go with all three events, because it is the first press that selects the value
    // or, with Shift, adds it.
    QTest::mousePress(view.viewport(), Qt::LeftButton, modifiers, point);
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, modifiers, point);
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, modifiers, point);
}

QStringList TestLaunch::StartedArguments() const
{
    // Waits up to 20 seconds while events go on being handled. The marker texts are not among the
    // expected arguments, so a failure shows up as a readable difference in the caller's
    // comparison.
    if (!QTest::qWaitFor([this] { return QFile::exists(ArgsPath()); }, 20000))
        return {QStringLiteral("<not started>")};
    QFile file(ArgsPath());
    if (!file.open(QIODevice::ReadOnly))
        return {QStringLiteral("<unreadable>")};
    QStringList args;
    QByteArray bytes = file.readAll();
    for (qsizetype nul; (nul = bytes.indexOf('\0')) >= 0; bytes.remove(0, nul + 1))
        args << QString::fromUtf8(bytes.left(nul));
    return args;
}

void TestLaunch::commandSitsInTheConfigureMenuAndFollowsTheIdleRule()
{
    CShell shell;
    CMainFrame& f = shell.frame;
    QAction* action = f.GetAction(kLaunchApplication);
    QVERIFY(action);
    QCOMPARE(action->text(), QStringLiteral("&Launch application ..."));
    // Looked up by its text; if no menu is called "&Configure" the pointer stays null and the test
    // stops before using it.
    QMenu* configure = nullptr;
    for (QAction* menu : f.menuBar()->actions())
        if (menu->text() == QStringLiteral("&Configure"))
            configure = menu->menu();
    QVERIFY(configure);
    // The command has to be the last item of the menu, not merely somewhere in it.
    QCOMPARE(configure->actions().constLast(), action);

    // No entry and nothing selected: the command stays available and asks.
    QVERIFY(action->isEnabled());
    // The state is set directly, and UpdateCommandUI then applies the rule at once instead of when
    // the program is next idle.
    f.m_bBusy = 1;
    f.UpdateCommandUI();
    QVERIFY(!action->isEnabled());
    // Cleared before the other flag is set, so that each is shown to disable the command by
    // itself.
    f.m_bBusy = 0;
    f.m_bEditing = 1;
    f.UpdateCommandUI();
    QVERIFY(!action->isEnabled());
    f.m_bEditing = 0;
    f.UpdateCommandUI();
    QVERIFY(action->isEnabled());
}

void TestLaunch::configuringNeedsExactlyOneSelectedValue()
{
    CShell shell;
    CEntryView* view = ShowAnn(shell);
    CModalAnswerer answerer;

    // Nothing selected, then two values (Shift adds the second).
    answerer.Expect(CModalAnswerer::PressOk());
    Run(shell.frame, kLaunchApplication);
    // A plain click selects the first address alone; the Shift click after it makes two, which is
    // as wrong for this command as none.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, PointOf(*view, "mail", 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ShiftModifier, PointOf(*view, "mail", 1));
    answerer.Expect(CModalAnswerer::PressOk());
    Run(shell.frame, kLaunchApplication);

    // The same request appears in both cases, and no dialog for the connection is opened.
    QCOMPARE(answerer.Texts(), QStringList({QString::fromLatin1(kAskToSelect), QString::fromLatin1(kAskToSelect)}));
    QVERIFY(answerer.Unexpected().isEmpty());
    // Nothing may have been written, not even an empty settings file; init() had removed any
    // earlier one.
    QVERIFY(!QFile::exists(IniPath()));
}

void TestLaunch::dialogShowsTheConnectionRefusesBlanksAndWritesIt()
{
    // Written by hand, with blanks before the path.
    QFile ini(IniPath());
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write("[Applications]\nmail=   /usr/bin/oldmail -s %1\n");
    // Closing writes out the buffered text, so the shell built next finds the line in the file.
    ini.close();

    CShell shell;
    CEntryView* view = ShowAnn(shell);
    // The second address will do as well as the first, because the connection belongs to the type
    // and not to the value.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, PointOf(*view, "mail", 1));
    CModalAnswerer answerer;
    answerer.Expect(CModalAnswerer::OnDialog<CLaunchAppDlg>([](CLaunchAppDlg& d) {
        QCOMPARE(d.windowTitle(), QStringLiteral("Launch application"));
        QCOMPARE(d.AttributeLabel()->text(), QStringLiteral("E-mail (mail)"));
        // The stored line is divided at the first blank after the path: "/usr/bin/oldmail" is the
        // program and "-s %1", with its own blank, the parameter. The blanks before the path are
        // dropped.
        QCOMPARE(d.ApplicationBox()->text(), QStringLiteral("/usr/bin/oldmail"));
        QCOMPARE(d.ParameterBox()->text(), QStringLiteral("-s %1"));
        // A blank in the path would be taken for the end of the program name when the line is read
        // again, so accept() has to refuse it.
        d.ApplicationBox()->setText(QStringLiteral("/opt/My Mailer/mail"));
        d.ParameterBox()->setText(QStringLiteral("-to %"));
        d.accept();
    }));
    // Answers are used in the order given: the dialog, the box with the refusal, then the dialog
    // once more.
    answerer.Expect(CModalAnswerer::PressOk());
    answerer.Expect(CModalAnswerer::OnDialog<CLaunchAppDlg>([](CLaunchAppDlg& d) {
        QVERIFY(d.isVisible());
        // After the refusal the dialog is still open and the keyboard is in the box that has to be
        // corrected.
        QCOMPARE(d.focusWidget(), d.ApplicationBox());
        d.ApplicationBox()->setText(QStringLiteral("/usr/bin/newmail"));
        d.accept();
    }));
    Run(shell.frame, kLaunchApplication);
    QCOMPARE(answerer.Texts(), QStringList{QStringLiteral("Application can not contain blanks.")});
    // The "-to %" typed before the refusal was kept, since the second answer changed only the
    // program.
    QCOMPARE(IniLine(QStringLiteral("mail")), QStringLiteral("mail=/usr/bin/newmail -to %"));

    // An empty parameter is stored after the one blank, and the attribute
    // of a layout item with a name is its type.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, PointOf(*view, "cn", 0));
    answerer.Expect(CModalAnswerer::OnDialog<CLaunchAppDlg>([](CLaunchAppDlg& d) {
        QCOMPARE(d.AttributeLabel()->text(), QStringLiteral("Name (cn)"));
        QVERIFY(d.ApplicationBox()->text().isEmpty());
        QVERIFY(d.ParameterBox()->text().isEmpty());
        d.ApplicationBox()->setText(QStringLiteral("/usr/bin/finger"));
        d.accept();
    }));
    Run(shell.frame, kLaunchApplication);
    // The blank at the end separates the program from the empty parameter.
    QCOMPARE(IniLine(QStringLiteral("cn")), QStringLiteral("cn=/usr/bin/finger "));
    QVERIFY(answerer.Unexpected().isEmpty());
}

void TestLaunch::browseChoosesAnyExistingFileAndHelpShowsTheHelp()
{
    CShell shell;
    CEntryView* view = ShowAnn(shell);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, PointOf(*view, "mail", 0));
    CModalAnswerer answerer;
    // The shell is captured because the help window is searched for below the main frame and not
    // below the dialog.
    answerer.Expect(CModalAnswerer::OnDialog<CLaunchAppDlg>([&shell](CLaunchAppDlg& d) {
        d.HelpButton()->click();
        auto* help = shell.frame.findChild<QTextBrowser*>(QStringLiteral("helpWindow"));
        QVERIFY(help && help->isVisible());
        // Opening the help must not close the dialog that asked for it.
        QVERIFY(d.isVisible());
        d.BrowseButton()->click();
    }));
    // The ready-made handler is wrapped, so that the properties of the file dialog can be checked
    // before it is answered.
    const CModalAnswerer::Handler choose = CModalAnswerer::ChooseFile(kWriteArgs);
    answerer.Expect([choose](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Select application"));
        QCOMPARE(dialog->fileMode(), QFileDialog::ExistingFile);
        QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptOpen);
        // A program file has no ending of its own here: nothing is filtered out.
        QVERIFY(dialog->nameFilters().join(QString()).contains(QStringLiteral("(*)")));
        // Comes last because it answers the dialog.
        choose(modal);
    });
    answerer.Expect(CModalAnswerer::OnDialog<CLaunchAppDlg>([](CLaunchAppDlg& d) {
        // The chosen path has been put in the Application box; the dialog itself is still open and
        // is accepted only now.
        QCOMPARE(d.ApplicationBox()->text(), kWriteArgs);
        d.accept();
    }));
    Run(shell.frame, kLaunchApplication);
    QCOMPARE(IniLine(QStringLiteral("mail")), QStringLiteral("mail=") + kWriteArgs + QLatin1Char(' '));
    QVERIFY(answerer.Unexpected().isEmpty());
}

void TestLaunch::cancelWritesNothing()
{
    // A connection that already exists shows more than an empty file would: cancelling must
    // neither change nor remove it.
    Connect("mail", QStringLiteral("/usr/bin/mailer -to %"));
    CShell shell;
    CEntryView* view = ShowAnn(shell);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, PointOf(*view, "mail", 0));
    CModalAnswerer answerer;
    answerer.Expect(CModalAnswerer::OnDialog<CLaunchAppDlg>([](CLaunchAppDlg& d) {
        d.ApplicationBox()->setText(QStringLiteral("/usr/bin/other"));
        d.reject();
    }));
    Run(shell.frame, kLaunchApplication);
    QCOMPARE(IniLine(QStringLiteral("mail")), QStringLiteral("mail=/usr/bin/mailer -to %"));
}

void TestLaunch::doubleClickStartsTheConnectedProgram_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("parameter");
    // True when both mail addresses are selected before the program starts.
    QTest::addColumn<bool>("bTwoValues");
    QTest::addColumn<QStringList>("arguments");
    // The clipboard afterwards; "before" is what the test put there.
    QTest::addColumn<QString>("clipboard");

    // Without a "%" the program gets nothing of the value, which is put on the clipboard instead.
    QTest::newRow("empty parameter") << "mail" << "" << false << QStringList() << "ann@tekra.se";
    QTest::newRow("parameter without %") << "mail" << "-v --to" << false << QStringList({"-v", "--to"})
                                         << "ann@tekra.se";
    // Several values go to the clipboard one to a line.
    QTest::newRow("two values without %") << "mail" << "-v" << true << QStringList({"-v"})
                                          << "ann@tekra.se\na.keldorn@tekra.se";
    // The value replaces the "%", and the clipboard is left as it was.
    QTest::newRow("% with one value") << "mail" << "-to %" << false << QStringList({"-to", "ann@tekra.se"})
                                      << "before";
    // Both values go into the one argument where the "%" stands, with CR LF between them, and
    // don't become two arguments.
    QTest::newRow("% with two values") << "mail" << "-to %" << true
                                       << QStringList({"-to", "ann@tekra.se\r\na.keldorn@tekra.se"}) << "before";
    // %1 and %2 pick single words of "Ann Keldorn", here used in reverse: "Keldorn" for %2 and
    // "Ann" for %1.
    QTest::newRow("a word of the value") << "cn" << "-last %2 -first %1" << false
                                         << QStringList({"-last", "Keldorn", "-first", "Ann"}) << "before";
}

void TestLaunch::doubleClickStartsTheConnectedProgram()
{
    QFETCH(QString, type);
    QFETCH(QString, parameter);
    QFETCH(bool, bTwoValues);
    QFETCH(QStringList, arguments);
    QFETCH(QString, clipboard);
    // With an empty parameter the line ends in a blank, just as the dialog stores it.
    Connect(type.toLatin1().constData(), kWriteArgs + QLatin1Char(' ') + parameter);
    CShell shell;
    CEntryView* view = ShowAnn(shell);
    // A known text, so that it can be told afterwards whether the start replaced the clipboard or
    // left it alone.
    QApplication::clipboard()->setText(QStringLiteral("before"));

    // The first click of the double click selects the value under it
    // (with Shift, in addition to the one selected before).
    const std::string attribute = type.toStdString();
    Qt::KeyboardModifiers modifiers;
    if (bTwoValues) {
        // Selects the first address, to which the double click with Shift then adds the second.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, PointOf(*view, attribute, 0));
        modifiers = Qt::ShiftModifier;
    }
    CModalAnswerer answerer;
    DoubleClick(*view, PointOf(*view, attribute, bTwoValues ? 1 : 0), modifiers);
    // Waits for the program, so the clipboard below is read after the start is over.
    QCOMPARE(StartedArguments(), arguments);
    QString copied = QApplication::clipboard()->text();
    // Lets the table write a plain "\n" whichever line end the clipboard hands back.
    copied.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QCOMPARE(copied, clipboard);
    QVERIFY(answerer.Texts().isEmpty());
    QVERIFY(answerer.Unexpected().isEmpty());
}

void TestLaunch::valuesReachTheProgramAsTheyAre_data()
{
    QTest::addColumn<QString>("parameter");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("arguments");

    // A tab in the value neither divides the argument nor turns into a blank.
    QTest::newRow("a tab") << "%" << "a\tb" << QStringList({"a\tb"});
    QTest::newRow("only a tab") << "%" << "\t" << QStringList({"\t"});
    QTest::newRow("quoted words") << "%" << "say \"hi there\"" << QStringList({"say \"hi there\""});
    // Blanks at both ends and the double blank in the middle are kept, and the "-v" after the
    // value remains an argument of its own.
    QTest::newRow("blanks") << "-to % -v" << " two  words " << QStringList({"-to", " two  words ", "-v"});
    QTest::newRow("a lone quote") << "%" << "\"" << QStringList({"\""});
    // Written without the C++ escapes the value is C:\x \"q; both backslashes and the quote arrive
    // unchanged.
    QTest::newRow("backslashes") << "%" << "C:\\x \\\"q" << QStringList({"C:\\x \\\"q"});
    // The value stays one argument although it holds a blank and begins like an option.
    QTest::newRow("a leading dash") << "-- %" << "-rf /" << QStringList({"--", "-rf /"});
    // The first word is "Ann, a tab and B" with its quotes, the second is -x; the parameter asks
    // for them the other way round.
    QTest::newRow("words of the value") << "%2 %1" << "\"Ann\tB\" -x" << QStringList({"-x", "\"Ann\tB\""});
    // The quotes of the parameter hold "to: %" together as one field and are dropped, while those
    // of the value are part of the text and stay.
    QTest::newRow("inside a quoted field") << "\"to: %\"" << "a \"b\"" << QStringList({"to: a \"b\""});
}

// The started program gets exactly the fields of the parameter, each with
// the values put in, however the values would split as a command line.
void TestLaunch::valuesReachTheProgramAsTheyAre()
{
    QFETCH(QString, parameter);
    QFETCH(QString, value);
    QFETCH(QStringList, arguments);
    Connect("title", kWriteArgs + QLatin1Char(' ') + parameter);
    CShell shell;
    // Builds its own entry, as the row's value has to stand in "title"; a value under test is thus
    // never mixed with the addresses of the usual one.
    shell.doc.InsertEntry(viewtest::MakeEntry("cn=Ann Keldorn,o=Tekra,c=SE", {{"cn", {"Ann Keldorn"}},
                                                                               {"title", {value.toStdString()}},
                                                                               {"objectClass", {"top", "person"}}}),
                          true, false);
    CEntryView* view = shell.frame.GetEntryView();
    // The value spots come from painting, so PointOf would find nothing without this.
    view->viewport()->grab();
    CModalAnswerer answerer;
    DoubleClick(*view, PointOf(*view, "title", 0));
    QCOMPARE(StartedArguments(), arguments);
    QVERIFY(answerer.Texts().isEmpty());
    QVERIFY(answerer.Unexpected().isEmpty());
}

void TestLaunch::doubleClickWithoutConnectionOrValueDoesNothing()
{
    // The program connected to "mail" does work, so a start by mistake would leave its file.
    Connect("mail", kWriteArgs + QStringLiteral(" -to %"));
    CShell shell;
    CEntryView* view = ShowAnn(shell);
    QApplication::clipboard()->setText(QStringLiteral("before"));
    CModalAnswerer answerer;
    // A value of an attribute without a program, then a place without a value.
    DoubleClick(*view, PointOf(*view, "title", 0));
    // The click did reach the value: its type is noted even though no program belongs to it.
    QCOMPARE(view->GetClickedAttribute(), std::string("title"));
    // Near the lower left corner, below the last value; the clicked attribute must become empty
    // again and not stay "title".
    DoubleClick(*view, QPoint(2, view->viewport()->height() - 2));
    QCOMPARE(view->GetClickedAttribute(), std::string());
    // That nothing starts can't be waited for, so a program started by mistake is given 300 ms to
    // write its file.
    QTest::qWait(300);
    QVERIFY(!QFile::exists(ArgsPath()));
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("before"));
    QVERIFY(answerer.Texts().isEmpty());
    QVERIFY(answerer.Unexpected().isEmpty());
}

void TestLaunch::failedStartShowsWhy()
{
    // Two different failures: here the folder exists and the file doesn't, while in the next path
    // the folder is missing too. Each has its own message.
    const QString missing = m_dir.filePath(QStringLiteral("missing-mailer"));
    const QString noFolder = m_dir.filePath(QStringLiteral("no-folder/finger"));
    Connect("mail", missing + QStringLiteral(" -to %"));
    Connect("cn", noFolder + QLatin1Char(' '));
    CShell shell;
    CEntryView* view = ShowAnn(shell);
    QApplication::clipboard()->setText(QStringLiteral("before"));

    CModalAnswerer answerer;
    // Used for both failures, so each must show the same kind of box, with the entry pane as its
    // parent.
    const auto stopBoxOfThePane = [view](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        QVERIFY(box);
        QCOMPARE(box->windowTitle(), QStringLiteral("error"));
        QCOMPARE(box->icon(), QMessageBox::Critical);
        QCOMPARE(box->parentWidget(), static_cast<QWidget*>(view));
        box->button(QMessageBox::Ok)->click();
    };
    answerer.Expect(stopBoxOfThePane);
    DoubleClick(*view, PointOf(*view, "mail", 0));
    // Without "%" in the parameter the value is on the clipboard before the start fails.
    answerer.Expect(stopBoxOfThePane);
    DoubleClick(*view, PointOf(*view, "cn", 0));

    // The message gives the command line as it was to be started, with the address already in
    // place of the "%". The second has an empty parameter, so nothing follows the path.
    QCOMPARE(answerer.Texts(),
             QStringList({QStringLiteral("Exec failed: %1 -to ann@tekra.se\n\nError: File was not found.").arg(missing),
                          QStringLiteral("Exec failed: %1\n\nError: Path was not found.").arg(noFolder)}));
    // Left by the second start; the first has a "%" and so doesn't put its address there.
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("Ann Keldorn"));
    QVERIFY(answerer.Unexpected().isEmpty());
}

// Supplies main() and the application object, without which neither the widgets nor the clipboard
// could be used.
QTEST_MAIN(TestLaunch)
#include "TestLaunch.moc"
