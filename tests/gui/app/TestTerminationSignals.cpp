#include "app/CTerminationSignals.h"
#include "app/CommandIds.h"
#include "gui/support/CModalAnswerer.h"
#include "gui/support/ShellTestSupport.h"

#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

class TestTerminationSignals : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void signalClosesTheWindowAsExitDoes_data();
    void signalClosesTheWindowAsExitDoes();
    void signalWhileExitAsksKeepsTheSignalsCaughtAfterCancel();
    void anIgnoredSignalStaysIgnored();

private:
    QTemporaryDir m_dir;
    QString m_configDir;
};

namespace {

bool IsCaught(int signal)
{
    struct sigaction current {};
    ::sigaction(signal, nullptr, &current);
    return current.sa_handler != SIG_DFL;
}

} // namespace

void TestTerminationSignals::initTestCase()
{
    QVERIFY(m_dir.isValid());
    UseShippedConfig(m_dir.path(), m_configDir);
}

void TestTerminationSignals::signalClosesTheWindowAsExitDoes_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM, the session ends") << int(SIGTERM);
    QTest::newRow("SIGINT, Ctrl+C in the terminal") << int(SIGINT);
}

void TestTerminationSignals::signalClosesTheWindowAsExitDoes()
{
    QFETCH(int, signal);
    QFile::remove(m_dir.filePath(QStringLiteral("QUOR.INI")));
    CShell shell;
    CMainFrame& f = shell.frame;
    {
        const CTerminationSignals closing(f);
        QVERIFY(IsCaught(SIGTERM));
        QVERIFY(IsCaught(SIGINT));
        shell.doc.SetModifiedFlag();

        // Unsaved changes are asked about; while the question is open a
        // second signal would end the program at once.
        CModalAnswerer answerer;
        bool bCaughtWhileAsking = true;
        answerer.Expect([&](QWidget* modal) {
            bCaughtWhileAsking = IsCaught(SIGTERM) || IsCaught(SIGINT);
            CModalAnswerer::PressCancel()(modal);
        });
        QCOMPARE(::raise(signal), 0);
        QTRY_COMPARE(answerer.Texts().size(), 1);
        QCOMPARE(answerer.Texts().constFirst(), QStringLiteral("Save changes to Untitled?"));
        QVERIFY(!bCaughtWhileAsking);
        // Cancel keeps the window and the program, and the signals caught.
        QTRY_VERIFY(IsCaught(signal));
        QVERIFY(f.isVisible());
        QVERIFY(shell.doc.IsModified());

        answerer.Expect(CModalAnswerer::PressNo());
        QCOMPARE(::raise(signal), 0);
        QTRY_VERIFY(!f.isVisible());
        QCOMPARE(answerer.Texts().size(), 2);
    }
    QVERIFY(!IsCaught(SIGTERM));
    QVERIFY(!IsCaught(SIGINT));
    // Closing saved the window placement and the settings.
    QFile settings(m_dir.filePath(QStringLiteral("QUOR.INI")));
    QVERIFY(settings.open(QIODevice::ReadOnly));
    QVERIFY(settings.readAll().contains("[Window size]"));
}

// Exit's question about unsaved changes is open when the signal comes: the
// window is closing already, and Cancel keeps it with the signals caught.
void TestTerminationSignals::signalWhileExitAsksKeepsTheSignalsCaughtAfterCancel()
{
    CShell shell;
    CMainFrame& f = shell.frame;
    const CTerminationSignals closing(f);
    shell.doc.SetModifiedFlag();
    CModalAnswerer answerer;
    answerer.Expect([](QWidget* modal) {
        QCOMPARE(::raise(SIGTERM), 0);
        // The handler has written its byte: the window hears of it now.
        QCoreApplication::processEvents();
        CModalAnswerer::PressCancel()(modal);
    });
    Run(f, CommandIds::kAppExit);
    QCOMPARE(answerer.Texts(), QStringList{QStringLiteral("Save changes to Untitled?")});
    QVERIFY(f.isVisible());
    QVERIFY(IsCaught(SIGTERM));
    QVERIFY(IsCaught(SIGINT));
}

// A program started in the background by a script has SIGINT ignored, so
// that Ctrl+C in the terminal leaves it alone: it stays so, before, while
// and after the window closes.
void TestTerminationSignals::anIgnoredSignalStaysIgnored()
{
    const auto ignored = [] {
        struct sigaction current {};
        ::sigaction(SIGINT, nullptr, &current);
        return current.sa_handler == SIG_IGN;
    };
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction before {};
    QCOMPARE(::sigaction(SIGINT, &ignore, &before), 0);
    {
        CShell shell;
        CMainFrame& f = shell.frame;
        const CTerminationSignals closing(f);
        QVERIFY(ignored());
        QVERIFY(IsCaught(SIGTERM));
        QCOMPARE(::raise(SIGTERM), 0);
        QTRY_VERIFY(!f.isVisible());
        QVERIFY(ignored());
    }
    QVERIFY(ignored());
    QVERIFY(!IsCaught(SIGTERM));
    ::sigaction(SIGINT, &before, nullptr);
}

QTEST_MAIN(TestTerminationSignals)
#include "TestTerminationSignals.moc"
