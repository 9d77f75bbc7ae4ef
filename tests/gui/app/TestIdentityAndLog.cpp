#include "app/CElidedLabel.h"
#include "app/CMainFrame.h"
#include "app/CommandIds.h"
#include "doc/CQuorDoc.h"
#include "gui/support/CModalAnswerer.h"
#include "gui/support/DirectoryTestSupport.h"
#include "gui/support/ShellTestSupport.h"
#include "kit/DisplayText.h"
#include "panes/CMessageView.h"
#include "support/CSampleDirectory.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QProgressBar>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace CommandIds;

namespace {

const char* const kAnonymousHint = "To search anonymously again: Menu: Directory/Bind As..., Anonymous.";

// The index of the log's line, or -1.
int LineOf(const CQuorDoc& doc, const std::string& line)
{
    const auto found = std::find(doc.m_messages.begin(), doc.m_messages.end(), line);
    return found == doc.m_messages.end() ? -1 : static_cast<int>(found - doc.m_messages.begin());
}

// Every line of the log shows whole in the message pane, without scrolling.
void CheckLinesFit(CMainFrame& frame, const CQuorDoc& doc)
{
    CMessageView* pane = frame.GetMessageView();
    const QFontMetrics metrics(pane->font());
    const int room = pane->viewport()->width();
    for (const std::string& line : doc.m_messages) {
        const int width = metrics.horizontalAdvance(DisplayToQString(line));
        QVERIFY2(width <= room, qPrintable(QStringLiteral("%1 of %2 pixels: %3")
                                               .arg(width)
                                               .arg(room)
                                               .arg(QString::fromStdString(line))));
    }
}

} // namespace

// What the window tells about the bind identity (the status bar, and the
// log after a refusal) and how the log's lines fit the message pane.
class TestIdentityAndLog : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void statusBarNamesTheIdentityTheNextBindSends();
    void identityGivesWayToTheBusyIndication();
    void tlsFailureLinesFitTheMessagePane();

private:
    void UseServer(int port, const QString& extra = QString());
    CElidedLabel* Identity(CShell& shell);

    QTemporaryDir m_dir;
    QString m_configDir;
    // Paused by a test: a server of this test executable's own.
    std::unique_ptr<CSampleDirectory> m_pServer;
};

void TestIdentityAndLog::initTestCase()
{
    QVERIFY(m_dir.isValid());
    UseShippedConfig(m_dir.path(), m_configDir);
    m_pServer = std::make_unique<CSampleDirectory>();
    QVERIFY2(m_pServer->IsRunning(), m_pServer->ErrorText().c_str());
}

void TestIdentityAndLog::init()
{
    UseServer(m_pServer->Port());
}

void TestIdentityAndLog::UseServer(int port, const QString& extra)
{
    QFile file(m_dir.filePath(QStringLiteral("QUOR.INI")));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QStringLiteral("[Configuration]\nserver=127.0.0.1\nport=%1\n%2").arg(port).arg(extra).toUtf8());
}

CElidedLabel* TestIdentityAndLog::Identity(CShell& shell)
{
    auto* label = shell.frame.findChild<CElidedLabel*>(QStringLiteral("bindIdentity"));
    return label && label->parentWidget() == shell.frame.statusBar() ? label : nullptr;
}

// The identity shown is the one that every later bind sends: after a
// refused Bind As the program keeps the name and password and sends them
// again, so the refused name shows, marked, and the log says after each
// refusal how to get out.
void TestIdentityAndLog::statusBarNamesTheIdentityTheNextBindSends()
{
    CShell shell;
    CMainFrame& f = shell.frame;
    CModalAnswerer answerer;
    CElidedLabel* identity = Identity(shell);
    QVERIFY(identity);
    QVERIFY(identity->isVisible());
    // The connection, named after its server, follows the identity.
    const QString on = QStringLiteral(" on 127.0.0.1");
    QCOMPARE(identity->text(), QStringLiteral("User: anonymous") + on);

    const std::string admin = m_pServer->BindDN();
    BindAs(shell, answerer, admin, m_pServer->Password());
    QVERIFY2(HasMessage(shell.doc, "Bind OK."), qPrintable(Messages(shell.doc)));
    QCOMPARE(identity->text(), QStringLiteral("User: ") + QString::fromStdString(admin) + on);

    // A wrong password: the hint follows the server's refusal at once.
    BindAs(shell, answerer, admin, "not the password");
    const int refused = LineOf(shell.doc, "Error: Invalid credentials");
    QVERIFY2(refused >= 0, qPrintable(Messages(shell.doc)));
    QCOMPARE(LineOf(shell.doc, kAnonymousHint), refused + 1);
    QVERIFY(HasMessage(shell.doc, "Bind failed."));
    const QString refusedText =
        QStringLiteral("User: ") + QString::fromStdString(admin) + QStringLiteral(" (refused)") + on;
    QCOMPARE(identity->text(), refusedText);
    QVERIFY(!f.GetAction(kModify)->isEnabled());

    // The next Find binds as that name again, and is refused again.
    m_pServer->MarkLog();
    FindName(shell, QStringLiteral("tekra,vsk,se"));
    QVERIFY2(m_pServer->LogSinceMark().find("BIND dn=\"" + admin + "\"") != std::string::npos,
             m_pServer->LogSinceMark().c_str());
    QCOMPARE(LineOf(shell.doc, kAnonymousHint), LineOf(shell.doc, "Error: Invalid credentials") + 1);
    QCOMPARE(int(shell.doc.m_nEntries), 0);
    QCOMPARE(identity->text(), refusedText);

    BindAs(shell, answerer, std::string(), std::string());
    QVERIFY2(HasMessage(shell.doc, "Bind OK."), qPrintable(Messages(shell.doc)));
    QCOMPARE(identity->text(), QStringLiteral("User: anonymous") + on);
    Click(f, kFind);
    QVERIFY2(HasMessage(shell.doc, "Added."), qPrintable(Messages(shell.doc)));
    QCOMPARE(LineOf(shell.doc, kAnonymousHint), -1);
    QVERIFY(answerer.Unexpected().isEmpty());
}

// While a request waits, the running count and bar show whole and the
// identity, cut short, stays beside them; the window keeps its size.
void TestIdentityAndLog::identityGivesWayToTheBusyIndication()
{
    CShell shell;
    CMainFrame& f = shell.frame;
    CModalAnswerer answerer;
    CElidedLabel* identity = Identity(shell);
    QVERIFY(identity);
    auto* text = f.findChild<QLabel*>(QStringLiteral("busyText"));
    auto* progress = f.findChild<QProgressBar*>(QStringLiteral("busyProgress"));
    QVERIFY(text && progress);
    // No such entry: the server refuses the name as it refuses a password.
    const std::string longName = "cn=Someone With A Name Long Enough To Fill The Bar,ou=International,o=VSK,c=SE";
    BindAs(shell, answerer, longName, "any");
    QVERIFY2(HasMessage(shell.doc, "Bind failed."), qPrintable(Messages(shell.doc)));
    QCoreApplication::processEvents();
    const QSize size = f.size();
    const QString idle = identity->ShownText();

    // A Find whose bind the paused server does not answer.
    QVERIFY(m_pServer->Pause());
    bool bChecked = false;
    QTimer::singleShot(800, &f, [&] {
        bChecked = true;
        QVERIFY(progress->isVisible());
        QVERIFY(identity->isVisible());
        QVERIFY2(text->width() >= text->sizeHint().width(), qPrintable(text->text()));
        QVERIFY(progress->width() >= progress->sizeHint().width());
        QVERIFY(text->geometry().right() < progress->x());
        QVERIFY(progress->geometry().right() < identity->x());
        QVERIFY(identity->geometry().right() < f.statusBar()->width());
        QVERIFY2(identity->ShownText().endsWith(QChar(0x2026)), qPrintable(identity->ShownText()));
        QVERIFY2(identity->ShownText().size() > 6 && identity->ShownText().size() < idle.size(),
                 qPrintable(identity->ShownText() + QStringLiteral(" / ") + idle));
        QCOMPARE(f.size(), size);
        Click(f, kCancel);
    });
    FindName(shell, QStringLiteral("tekra,vsk,se"));
    QVERIFY(m_pServer->Resume());
    QVERIFY(bChecked);
    QCoreApplication::processEvents();
    QCOMPARE(f.size(), size);
    QVERIFY(answerer.Unexpected().isEmpty());
}

// LDAPS to a server whose certificate the system does not trust: the
// library's line, then the explanation, each whole in the pane of a window
// at the first start's size; so is the hint after a refused password.
void TestIdentityAndLog::tlsFailureLinesFitTheMessagePane()
{
    {
        const CSampleDirectory& tls = CSampleDirectory::SharedTls();
        QVERIFY2(tls.IsRunning(), tls.ErrorText().c_str());
        UseServer(tls.LdapsPort(), QStringLiteral("security=ldaps\n"));
        CShell shell;
        CMainFrame& f = shell.frame;
        QCOMPARE(f.size(), QSize(540, 470));
        FindName(shell, QStringLiteral("tekra,vsk,se"));
        const std::vector<std::string> expected{
            "Error: Connect error, (unknown error code)",
            "TLS with '127.0.0.1' failed: its certificate is not trusted,",
            "or it names another host, or the port has no TLS."};
        CheckLinesFit(f, shell.doc);
        QVERIFY2(std::search(shell.doc.m_messages.begin(), shell.doc.m_messages.end(), expected.begin(),
                             expected.end()) != shell.doc.m_messages.end(),
                 qPrintable(Messages(shell.doc)));
    }
    {
        UseServer(m_pServer->Port());
        CShell shell;
        CModalAnswerer answerer;
        BindAs(shell, answerer, m_pServer->BindDN(), "not the password");
        QVERIFY2(HasMessage(shell.doc, kAnonymousHint), qPrintable(Messages(shell.doc)));
        CheckLinesFit(shell.frame, shell.doc);
        QVERIFY(answerer.Unexpected().isEmpty());
    }
}

QTEST_MAIN(TestIdentityAndLog)
#include "TestIdentityAndLog.moc"
