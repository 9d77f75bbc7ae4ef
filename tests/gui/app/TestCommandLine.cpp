/*
 * Starts the built program as a separate process and judges it from outside, by its exit status,
 * its output and the settings file it leaves behind. One data-driven test takes away every display
 * variable, to show that help, version and usage errors are dealt with before the window toolkit
 * starts. The other runs the program offscreen in a temporary folder, waits until it catches
 * SIGTERM, sends a signal and checks that it closed in an orderly way. That folder exists only
 * once the test runs, so the data rows write {dir} for it and Expanded fills it in. The wait reads
 * /proc and so needs Linux.
 */
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

// The built program started as a process, as a terminal or a desktop
// launcher starts it.
class TestCommandLine : public QObject {
    Q_OBJECT
private slots:
    void endsAtOnceWithoutADisplay_data();
    void endsAtOnceWithoutADisplay();
    void optionsTakeEffectAndSignalsCloseTheWindow_data();
    void optionsTakeEffectAndSignalsCloseTheWindow();
};

namespace {

// The process has its handler for SIGTERM: bit 15 of the caught-signal mask.
bool CatchesTerm(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    // A process that has already gone has no status file and counts as not catching the signal.
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : status.readAll().split('\n')) {
        // The mask is hexadecimal and signal n has the bit of value 1 << (n - 1), so SIGTERM, 15,
        // is 0x4000. A mask of 4002 gives true; 0002, which is SIGINT alone, gives false.
        if (line.startsWith("SigCgt:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) & (1ULL << (SIGTERM - 1))) != 0;
    }
    return false;
}

// The list is taken by value, so the row's own data stays as it was. Texts without the marker come
// back unchanged.
QStringList Expanded(QStringList texts, const QString& dir)
{
    texts.replaceInStrings(QStringLiteral("{dir}"), dir);
    return texts;
}

} // namespace

void TestCommandLine::endsAtOnceWithoutADisplay_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    // Pieces of text that must each occur in the stream. An empty list demands that the stream
    // itself is empty.
    QTest::addColumn<QStringList>("out");
    QTest::addColumn<QStringList>("err");

    // The pieces are looked for one by one, so the wording and layout between them are free to
    // change.
    const QStringList help{QStringLiteral("Usage: quor [options] [FILE|URL]\n"), QStringLiteral("-h, --help"),
                           QStringLiteral("-v, --version"), QStringLiteral("--config-dir <DIR>"),
                           QStringLiteral("--settings <FILE>"),
                           // The runs without a window and their exit statuses.
                           QStringLiteral("--find <TEXT>"), QStringLiteral("--browse "),
                           QStringLiteral("--search <FILTER>"), QStringLiteral("--base <DN>"),
                           QStringLiteral("--scope <base|one|sub>"), QStringLiteral("--url <URL>"),
                           QStringLiteral("--bind <DN>"), QStringLiteral("--password-file <FILE>"),
                           QStringLiteral("0 done, 1 nothing found or a directory error, 2 a usage error, 3 several\n"
                                          "entries match")};
    const QStringList version{QStringLiteral("Quor " QUOR_VERSION "\n")};
    // Joined to each error message into a single piece, so the hint has to follow the message
    // directly.
    const QString hint = QStringLiteral("Try 'quor --help' for more information.\n");
    QTest::newRow("--help") << QStringList{QStringLiteral("--help")} << 0 << help << QStringList();
    QTest::newRow("-h, with a document") << QStringList{QStringLiteral("-h"), QStringLiteral("a.qor")} << 0 << help
                                         << QStringList();
    QTest::newRow("--version") << QStringList{QStringLiteral("--version")} << 0 << version << QStringList();
    QTest::newRow("-v") << QStringList{QStringLiteral("-v")} << 0 << version << QStringList();
    // "--help-me" must be taken neither for a short way of writing an option nor for the name of a
    // document.
    QTest::newRow("unknown long option, not a document name")
        << QStringList{QStringLiteral("--help-me")} << 2 << QStringList()
        << QStringList{QStringLiteral("quor: Unknown option 'help-me'.\n") + hint};
    QTest::newRow("unknown short option before a document")
        << QStringList{QStringLiteral("-x"), QStringLiteral("a.qor")} << 2 << QStringList()
        << QStringList{QStringLiteral("quor: Unknown option 'x'.\n") + hint};
    // The first URL is accepted as the one to open, so the message names the second.
    QTest::newRow("two URLs in place of a document")
        << QStringList{QStringLiteral("ldap://ds.example.org/c=GB"), QStringLiteral("ldap://ds.example.org/c=SE")}
        << 2 << QStringList()
        << QStringList{QStringLiteral("quor: a URL is opened alone; 'ldap://ds.example.org/c=SE' is left over.\n") +
                       hint};
    QTest::newRow("option without its value")
        << QStringList{QStringLiteral("--settings")} << 2 << QStringList()
        << QStringList{QStringLiteral("quor: Missing value after '--settings'.\n") + hint};
}

void TestCommandLine::endsAtOnceWithoutADisplay()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QStringList, out);
    QFETCH(QStringList, err);

    // Without a platform the toolkit would abort the program if it started.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Each of these could lead the toolkit to a display on the machine that runs the test.
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        environment.remove(QString::fromLatin1(name));
    QProcess quor;
    quor.setProcessEnvironment(environment);
    quor.start(QStringLiteral(QUOR_PROGRAM), arguments);
    // Also false if the program couldn't be started at all.
    QVERIFY(quor.waitForFinished(60000));
    const QString stdOut = QString::fromLocal8Bit(quor.readAllStandardOutput());
    const QString stdErr = QString::fromLocal8Bit(quor.readAllStandardError());
    // Checked before the exit code, which means something only when the process ended by itself.
    QCOMPARE(quor.exitStatus(), QProcess::NormalExit);
    QCOMPARE(quor.exitCode(), exitCode);
    for (const QString& text : out)
        QVERIFY2(stdOut.contains(text), qPrintable(stdOut));
    // Errors must not reach standard output, nor help and version text standard error, so that
    // scripts can tell the two apart.
    if (out.isEmpty())
        QCOMPARE(stdOut, QString());
    for (const QString& text : err)
        QVERIFY2(stdErr.contains(text), qPrintable(stdErr));
    if (err.isEmpty())
        QCOMPARE(stdErr, QString());
}

void TestCommandLine::optionsTakeEffectAndSignalsCloseTheWindow_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("environment");
    QTest::addColumn<int>("signal");
    QTest::addColumn<QString>("settingsWritten");
    // An empty text here means that the row has no second settings file to check.
    QTest::addColumn<QString>("settingsUntouched");
    QTest::addColumn<QStringList>("err");

    const QString config = QStringLiteral("QUOR_CONFIG_DIR=" QUOR_SOURCE_DIR "/data");
    // Both places are given at once; the option must win and the variable's file must not even be
    // created.
    QTest::newRow("--settings over QUOR_INI, SIGTERM")
        << QStringList{QStringLiteral("--settings"), QStringLiteral("{dir}/option.ini")}
        << QStringList{config, QStringLiteral("QUOR_INI={dir}/variable.ini")} << int(SIGTERM)
        << QStringLiteral("{dir}/option.ini") << QStringLiteral("{dir}/variable.ini") << QStringList();
    // The test starts the program in {dir}, so the bare name has to end up as {dir}/option.ini.
    QTest::newRow("--settings relative to the working folder")
        << QStringList{QStringLiteral("--settings"), QStringLiteral("option.ini")}
        << QStringList{config, QStringLiteral("QUOR_INI={dir}/variable.ini")} << int(SIGTERM)
        << QStringLiteral("{dir}/option.ini") << QStringLiteral("{dir}/variable.ini") << QStringList();
    QTest::newRow("QUOR_INI without the option, SIGINT")
        << QStringList() << QStringList{config, QStringLiteral("QUOR_INI={dir}/variable.ini")} << int(SIGINT)
        << QStringLiteral("{dir}/variable.ini") << QString() << QStringList();
    // The platform named on the line wins over the variable's, which does not exist.
    QTest::newRow("the toolkit's own option passed on to it")
        << QStringList{QStringLiteral("-platform"), QStringLiteral("offscreen")}
        << QStringList{config, QStringLiteral("QUOR_INI={dir}/variable.ini"),
                       QStringLiteral("QT_QPA_PLATFORM=no-such-platform")}
        << int(SIGTERM) << QStringLiteral("{dir}/variable.ini") << QString() << QStringList();
    // A folder without data files is reported but doesn't stop the program: the row still expects
    // a normal close and saved settings.
    QTest::newRow("--config-dir over QUOR_CONFIG_DIR")
        << QStringList{QStringLiteral("--config-dir"), QStringLiteral("{dir}/empty")}
        << QStringList{config, QStringLiteral("QUOR_INI={dir}/variable.ini")} << int(SIGTERM)
        << QStringLiteral("{dir}/variable.ini") << QString()
        << QStringList{QStringLiteral("quor: can't read the data file {dir}/empty/attrib.cfg\n"),
                       QStringLiteral("quor: can't read the data file {dir}/empty/layout.cfg\n")};
}

void TestCommandLine::optionsTakeEffectAndSignalsCloseTheWindow()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, environment);
    QFETCH(int, signal);
    QFETCH(QString, settingsWritten);
    QFETCH(QString, settingsUntouched);
    QFETCH(QStringList, err);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Only the --config-dir row uses this folder; it stays empty so that its data files are
    // missing.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("empty")));
    QProcessEnvironment processEnvironment = QProcessEnvironment::systemEnvironment();
    // Set before the row's own variables, so that a row can replace it, as the one with
    // no-such-platform does.
    processEnvironment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Only the first "=" separates name from value; later ones stay in the value.
    for (const QString& setting : Expanded(environment, dir.path()))
        processEnvironment.insert(setting.section(QLatin1Char('='), 0, 0), setting.section(QLatin1Char('='), 1));
    QProcess quor;
    quor.setProcessEnvironment(processEnvironment);
    quor.setWorkingDirectory(dir.path());
    quor.start(QStringLiteral(QUOR_PROGRAM), Expanded(arguments, dir.path()));
    QVERIFY(quor.waitForStarted());
    // A signal sent before the handler is in place would kill the process outright. If the program
    // ends early the wait stops too, and the check of the state below reports it. SIGINT rows also
    // wait for the SIGTERM handler.
    QTRY_VERIFY_WITH_TIMEOUT(CatchesTerm(quor.processId()) || quor.state() == QProcess::NotRunning, 30000);
    QCOMPARE(quor.state(), QProcess::Running);
    QCOMPARE(::kill(static_cast<pid_t>(quor.processId()), signal), 0);
    QVERIFY(quor.waitForFinished(60000));
    const QString stdErr = QString::fromLocal8Bit(quor.readAllStandardError());
    // A process killed by the signal itself would count as crashed, so this shows that the signal
    // was handled.
    QCOMPARE(quor.exitStatus(), QProcess::NormalExit);
    QVERIFY2(quor.exitCode() == 0, qPrintable(stdErr));

    // Closing the window saved its placement into the settings file in use.
    QFile settings(Expanded({settingsWritten}, dir.path()).constFirst());
    QVERIFY(settings.open(QIODevice::ReadOnly));
    QVERIFY(settings.readAll().contains("[Window size]"));
    // The folder is new for each row, so a file that exists here can only have been written during
    // this run.
    if (!settingsUntouched.isEmpty())
        QVERIFY(!QFile::exists(Expanded({settingsUntouched}, dir.path()).constFirst()));
    for (const QString& text : Expanded(err, dir.path()))
        QVERIFY2(stdErr.contains(text), qPrintable(stdErr));
    // Rows that expect no errors must not complain about data files, and the others must. Only
    // this phrase counts, so other output of the toolkit on standard error is tolerated.
    QVERIFY2(err.isEmpty() == !stdErr.contains(QStringLiteral("can't read the data file")), qPrintable(stdErr));
}

// The test needs an event loop for its processes but no display of its own; only the program it
// starts has windows.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "TestCommandLine.moc"
