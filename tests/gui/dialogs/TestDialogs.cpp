/*
 * Runs the program's modal dialogs and message boxes under Qt Test and checks what they show, what
 * they refuse and what they hand back in their members. A typical test queues handlers on a
 * CModalAnswerer, fills a dialog's members and calls DoModal; while that call blocks, the handlers
 * take their turns in the order queued, drive the controls and end the dialog. Refused input takes
 * three turns: the dialog, the message box, and the same dialog again. The members are compared
 * after DoModal has returned. The tests share one settings file, named by the QUOR_INI environment
 * variable and removed before every test, so that recent filters do not pass from one test to the
 * next.
 */
#include "dialogs/CBindAsDlg.h"
#include "dialogs/CConnectionsDlg.h"
#include "dialogs/CEntryLayoutDlg.h"
#include "dialogs/CFilterSearchDlg.h"
#include "dialogs/CLaunchAppDlg.h"
#include "dialogs/CListLayoutDlg.h"
#include "dialogs/CMatchesDlg.h"
#include "dialogs/CNewEntryDlg.h"
#include "dialogs/CRdnDlg.h"
#include "dialogs/CSearchDlg.h"
#include "dialogs/CServerDlg.h"
#include "dialogs/CSortDlg.h"
#include "gui/support/CModalAnswerer.h"
#include "kit/CDialogLook.h"
#include "kit/CMessageBox.h"
#include "platform/CProfile.h"
#include "support/CScopedCharset.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QAbstractButton>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

using Mode = CConnectionSecurity::Mode;
// QFETCH and the test tables carry these values through Qt's meta-type system, which the macro
// makes them known to. It has to stand at global scope, so it cannot move into the unnamed
// namespace below.
Q_DECLARE_METATYPE(Mode)
Q_DECLARE_METATYPE(CMessageBox::Buttons)
Q_DECLARE_METATYPE(CMessageBox::DefaultButton)
Q_DECLARE_METATYPE(CMessageBox::Answer)

namespace {

// The push buttons of the dialog that the keyboard can reach, but OK.
QList<QPushButton*> OtherButtons(const QWidget& dialog)
{
    // Visibility and focus policy are read at the time of the call, so call this from a handler
    // while the dialog is on screen; before that isVisible() is false and the list comes back
    // empty. The '&' that marks a shortcut is taken out of a copy of the text, so "&OK" is left
    // out as well as "OK". The order is that of findChildren, and enterOnAnyButtonMeansOk relies
    // on it being the same in each new dialog of one kind.
    QList<QPushButton*> buttons;
    for (QPushButton* button : dialog.findChildren<QPushButton*>())
        if (button->isVisible() && button->isEnabled() && (button->focusPolicy() & Qt::TabFocus) &&
            QString(button->text()).remove(QLatin1Char('&')) != QLatin1String("OK"))
            buttons << button;
    return buttons;
}

}  // namespace

// Qt Test finds the tests through the private slots and runs them in the order declared. A slot
// named like another with _data at its end fills the table for that other one and is not a test
// itself. A new test must be declared among the slots, or it is never run.
class TestDialogs : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    // Called by Qt Test before each test function, and before each row of one that has a table.
    void init();
    void serverDialogExchangesMembers();
    void serverDialogOffersSecurityAndACAFile();
    void serverDialogTakesAListOfServersAndRefusesAMalformedOne();
    void serverDialogSuggestsThePortOfTheSecurity_data();
    void serverDialogSuggestsThePortOfTheSecurity();
    void numericFieldsRejectNonIntegers_data();
    void numericFieldsRejectNonIntegers();
    void searchDialogOffersOnlyTheChoices();
    void connectionsDialogOffersWhatTheListAllows();
    void filterSearchDialogPrefillsAndReadsBack();
    void filterSearchDialogRefusesAFilterWhereItIsWrong_data();
    void filterSearchDialogRefusesAFilterWhereItIsWrong();
    void filterSearchDialogKeepsTheLastTenFiltersNewestFirst();
    void bindAsChecksUserThenPassword();
    void bindAsAnonymousClosesWithoutChecks();
    void bindAsPreselectedChoiceFocusesPassword();
    void bindAsSaysWhenThePasswordGoesUnencrypted_data();
    void bindAsSaysWhenThePasswordGoesUnencrypted();
    void matchesDialogChoosesByPosition();
    void messageBoxAnswers();
    void enterOnAnyButtonMeansOk_data();
    void enterOnAnyButtonMeansOk();
    void enterInAMessageBoxPressesItsDefault_data();
    void enterInAMessageBoxPressesItsDefault();
    void okAndCancelSitSideBySideAtTheBottom_data();
    void okAndCancelSitSideBySideAtTheBottom();

private:
    // The settings file of the dialogs that keep settings (Search's recent filters).
    QTemporaryDir m_settingsDir;
    // Both the environment variable and the tests' own CProfile objects take the path from here,
    // so that they speak of the same file.
    QString IniPath() const { return m_settingsDir.filePath(QStringLiteral("QUOR.INI")); }
};

void TestDialogs::initTestCase()
{
    // The program's dialogs behave as its application object sets them up.
    CDialogLook::Install(*qApp);
    QVERIFY(m_settingsDir.isValid());
    // Has to be set before the first dialog that reads or writes settings is run; otherwise the
    // recent filters would not go to the file that the tests look into.
    qputenv("QUOR_INI", IniPath().toLocal8Bit());
}

void TestDialogs::init()
{
    // The result is ignored on purpose: a test that wrote no settings leaves no file to remove.
    // Tests rely on the clean start, such as the one that checks that a refused filter creates no
    // file at all.
    QFile::remove(IniPath());
}

void TestDialogs::serverDialogExchangesMembers()
{
    // The character set decides which bytes the members hold. With t61 the "ö" typed below comes
    // back as the one byte F6, where UTF-8 would give the two bytes C3 B6.
    const CScopedCharset charset(CCharset::t61);
    CModalAnswerer answerer;
    CServerDlg dlg;
    dlg.m_strServer = "ldap.example.se";
    dlg.m_nPort = 389;
    dlg.m_bKeepConnection = 1;
    // A QCOMPARE or QVERIFY that fails inside a handler returns from the handler only. The test is
    // marked as failed, but the rest of the handler, with the accept() or reject() that ends the
    // dialog, is skipped, and DoModal's result is then checked all the same.
    answerer.Expect(CModalAnswerer::OnDialog<CServerDlg>([](CServerDlg& d) {
        QCOMPARE(d.ServerBox()->text(), QStringLiteral("ldap.example.se"));
        QCOMPARE(d.PortBox()->text(), QStringLiteral("389"));
        QVERIFY(d.KeepConnectionBox()->isChecked());
        QCOMPARE(d.focusWidget(), d.ServerBox());
        d.ServerBox()->setText(QStringLiteral("h\u00f6st"));
        // Blanks around the number are allowed: " 1389 " is read as 1389.
        d.PortBox()->setText(QStringLiteral(" 1389 "));
        d.KeepConnectionBox()->setChecked(false);
        d.accept();
    }));
    QCOMPARE(dlg.DoModal(), int(QDialog::Accepted));
    QCOMPARE(dlg.m_strServer, std::string("h\xf6st"));
    // QCOMPARE wants the same type on both sides, hence the casts to int here and further down,
    // whatever type the member has.
    QCOMPARE(int(dlg.m_nPort), 1389);
    QCOMPARE(int(dlg.m_bKeepConnection), 0);
    QVERIFY(answerer.Unexpected().isEmpty());

    // Cancel leaves the members as they were filled.
    CServerDlg cancelled;
    cancelled.m_strServer = "a";
    answerer.Expect(CModalAnswerer::OnDialog<CServerDlg>([](CServerDlg& d) {
        d.ServerBox()->setText(QStringLiteral("b"));
        d.reject();
    }));
    QCOMPARE(cancelled.DoModal(), int(QDialog::Rejected));
    QCOMPARE(cancelled.m_strServer, std::string("a"));
}

void TestDialogs::serverDialogTakesAListOfServersAndRefusesAMalformedOne()
{
    // One DoModal call takes all three turns. The first accept() is refused for the fourth server,
    // the box is answered with OK, and the third handler meets the same dialog, mends the list and
    // accepts.
    CModalAnswerer answerer;
    CServerDlg dlg;
    answerer.Expect(CModalAnswerer::OnDialog<CServerDlg>([](CServerDlg& d) {
        d.ServerBox()->setText(QStringLiteral("ds1.example.se ldap://ds2.example.se:1389/ [::1]:389 x:port"));
        d.accept();
    }));
    answerer.Expect(CModalAnswerer::PressOk());
    answerer.Expect(CModalAnswerer::OnDialog<CServerDlg>([](CServerDlg& d) {
        // Still visible, with the focus in the server box: the refused accept() did not close the
        // dialog, and the user can type on where the mistake is.
        QVERIFY(d.isVisible());
        QCOMPARE(d.focusWidget(), d.ServerBox());
        d.ServerBox()->setText(QStringLiteral("ds1.example.se ldap://ds2.example.se:1389/ [::1]:389"));
        d.accept();
    }));
    QCOMPARE(dlg.DoModal(), int(QDialog::Accepted));
    QCOMPARE(answerer.Texts(),
             QStringList{QStringLiteral("Server 'x:port': the port 'port' is not a number from 1 to 65535.")});
    // The list is kept in one string as it was typed, with its URL form, brackets and ports; the
    // dialog checks the servers but does not rewrite them.
    QCOMPARE(dlg.m_strServer, std::string("ds1.example.se ldap://ds2.example.se:1389/ [::1]:389"));
    QVERIFY(answerer.Unexpected().isEmpty());
}

void TestDialogs::serverDialogOffersSecurityAndACAFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString caFile = dir.filePath(QStringLiteral("site-ca.pem"));
    QFile file(caFile);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // An empty file will do, since the test follows only its path from the file dialog to the
    // member.
    file.close();

    CModalAnswerer answerer;
    CServerDlg dlg;
    // Port and security start as a matching pair, 636 with LDAPS. The change to StartTLS further
    // down is what turns the port into the 389 checked after DoModal.
    dlg.m_nPort = 636;
    dlg.m_security.m_strSecurity = "ldaps";
    dlg.m_security.m_strCAFile = "/etc/quor/old-ca.pem";
    answerer.Expect(CModalAnswerer::OnDialog<CServerDlg>([](CServerDlg& d) {
        QCOMPARE(d.SecurityBox()->count(), 3);
        QCOMPARE(d.SecurityBox()->currentText(), QStringLiteral("LDAPS"));
        QCOMPARE(d.CAFileBox()->text(), QStringLiteral("/etc/quor/old-ca.pem"));
        // Showing the settings leaves the port as it was.
        QCOMPARE(d.PortBox()->text(), QStringLiteral("636"));
        QVERIFY(d.CAFileBox()->isEnabled());
        // The mode's number is used as the row, so the order of the choices in the box must follow
        // the order of the enumeration. A new mode put between the others has to be put in the
        // same place in the box.
        d.SecurityBox()->setCurrentIndex(CConnectionSecurity::startTls);
        // The click opens the file dialog on top of this one, and that takes the next handler in
        // the queue. The handler after it sees the server dialog again, now with the chosen path
        // in its box.
        d.BrowseButton()->click();
    }));
    answerer.Expect(CModalAnswerer::ChooseFile(caFile));
    answerer.Expect(CModalAnswerer::OnDialog<CServerDlg>([caFile](CServerDlg& d) {
        QCOMPARE(d.CAFileBox()->text(), caFile);
        d.accept();
    }));
    QCOMPARE(dlg.DoModal(), int(QDialog::Accepted));
    QCOMPARE(dlg.m_security.m_strSecurity, std::string("starttls"));
    QCOMPARE(dlg.m_security.m_strCAFile, caFile.toStdString());
    // The port was never typed by the handlers: 636 became 389 when LDAPS was left for StartTLS.
    QCOMPARE(int(dlg.m_nPort), 389);

    // Without TLS there is no CA file to choose; an empty one means the
    // system's certificates.
    CServerDlg clear;
    answerer.Expect(CModalAnswerer::OnDialog<CServerDlg>([](CServerDlg& d) {
        QCOMPARE(d.SecurityBox()->currentText(), QStringLiteral("None"));
        QVERIFY(!d.CAFileBox()->isEnabled());
        QVERIFY(!d.BrowseButton()->isEnabled());
        // The box and the Browse button follow the choice at once, without OK being pressed first.
        d.SecurityBox()->setCurrentIndex(CConnectionSecurity::ldaps);
        QVERIFY(d.CAFileBox()->isEnabled());
        d.accept();
    }));
    QCOMPARE(clear.DoModal(), int(QDialog::Accepted));
    QCOMPARE(clear.m_security.m_strSecurity, std::string("ldaps"));
    QCOMPARE(clear.m_security.m_strCAFile, std::string());

    // An unknown word shows no choice and stays until one is made.
    CServerDlg unknown;
    unknown.m_security.m_strSecurity = "tls";
    answerer.Expect(CModalAnswerer::OnDialog<CServerDlg>([](CServerDlg& d) {
        QCOMPARE(d.SecurityBox()->currentIndex(), -1);
        d.accept();
    }));
    QCOMPARE(unknown.DoModal(), int(QDialog::Accepted));
    QCOMPARE(unknown.m_security.m_strSecurity, std::string("tls"));
    QVERIFY(answerer.Unexpected().isEmpty());
}

// The rows pin down one rule: only a port that goes with the old choice is replaced. On the way to
// LDAPS 0 and 389 become 636, and on the way from LDAPS 636 becomes 389. A port of the user's own,
// such as 1389 or 1636, stays, and so do 0 and 389 between no TLS and StartTLS.
void TestDialogs::serverDialogSuggestsThePortOfTheSecurity_data()
{
    QTest::addColumn<Mode>("from");
    QTest::addColumn<Mode>("to");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("suggested");
    QTest::newRow("library default to LDAPS") << CConnectionSecurity::none << CConnectionSecurity::ldaps
                                              << QStringLiteral("0") << QStringLiteral("636");
    QTest::newRow("389 to LDAPS") << CConnectionSecurity::startTls << CConnectionSecurity::ldaps
                                  << QStringLiteral("389") << QStringLiteral("636");
    QTest::newRow("another port to LDAPS") << CConnectionSecurity::none << CConnectionSecurity::ldaps
                                           << QStringLiteral("1389") << QStringLiteral("1389");
    QTest::newRow("636 from LDAPS to none") << CConnectionSecurity::ldaps << CConnectionSecurity::none
                                            << QStringLiteral("636") << QStringLiteral("389");
    QTest::newRow("636 from LDAPS to StartTLS") << CConnectionSecurity::ldaps << CConnectionSecurity::startTls
                                                << QStringLiteral("636") << QStringLiteral("389");
    QTest::newRow("another port from LDAPS") << CConnectionSecurity::ldaps << CConnectionSecurity::none
                                             << QStringLiteral("1636") << QStringLiteral("1636");
    QTest::newRow("389 to StartTLS") << CConnectionSecurity::none << CConnectionSecurity::startTls
                                     << QStringLiteral("389") << QStringLiteral("389");
    QTest::newRow("0 to StartTLS") << CConnectionSecurity::none << CConnectionSecurity::startTls
                                   << QStringLiteral("0") << QStringLiteral("0");
}

void TestDialogs::serverDialogSuggestsThePortOfTheSecurity()
{
    QFETCH(Mode, from);
    QFETCH(Mode, to);
    QFETCH(QString, port);
    QFETCH(QString, suggested);
    CModalAnswerer answerer;
    CServerDlg dlg;
    dlg.m_security.m_strSecurity = CConnectionSecurity::Word(from);
    // The port travels as text because that is what the box shows; the rows' numbers all fit in 16
    // bits, so the cast loses nothing.
    dlg.m_nPort = static_cast<std::uint16_t>(port.toUInt());
    answerer.Expect(CModalAnswerer::OnDialog<CServerDlg>([to, suggested](CServerDlg& d) {
        // In every row "to" differs from "from". That matters, because a combo box reports no
        // change when its current row is set again, and nothing would be suggested. The port is
        // compared before any OK, so the suggestion has to come from the change of choice itself.
        d.SecurityBox()->setCurrentIndex(to);
        QCOMPARE(d.PortBox()->text(), suggested);
        d.reject();
    }));
    QCOMPARE(dlg.DoModal(), int(QDialog::Rejected));
}

void TestDialogs::numericFieldsRejectNonIntegers_data()
{
    // Each text is tried in the port box and in both limit boxes. 65536 is the first number that
    // 16 bits cannot hold; the test itself then enters 65535, the last one that must be taken.
    // "12x" makes sure that a number at the start of the text is not enough.
    QTest::addColumn<QString>("text");
    QTest::newRow("letters") << QStringLiteral("abc");
    QTest::newRow("empty") << QString();
    QTest::newRow("negative") << QStringLiteral("-1");
    QTest::newRow("above 16 bits") << QStringLiteral("65536");
    QTest::newRow("digits then letters") << QStringLiteral("12x");
}

void TestDialogs::numericFieldsRejectNonIntegers()
{
    QFETCH(QString, text);
    CModalAnswerer answerer;

    // The server dialog's port: the box, then the dialog still open.
    CServerDlg server;
    // With a server filled in, the port is the one thing left for the dialog to complain about.
    server.m_strServer = "host";
    answerer.Expect(CModalAnswerer::OnDialog<CServerDlg>([text](CServerDlg& d) {
        d.PortBox()->setText(text);
        d.accept();
    }));
    answerer.Expect(CModalAnswerer::PressOk());
    answerer.Expect(CModalAnswerer::OnDialog<CServerDlg>([](CServerDlg& d) {
        QVERIFY(d.isVisible());
        QCOMPARE(d.focusWidget(), d.PortBox());
        d.PortBox()->setText(QStringLiteral("65535"));
        d.accept();
    }));
    QCOMPARE(server.DoModal(), int(QDialog::Accepted));
    QCOMPARE(answerer.Texts(), QStringList{QStringLiteral("Please enter an integer.")});
    QCOMPARE(int(server.m_nPort), 65535);

    // The search dialog's size and time limits.
    for (const bool bSizeField : {true, false}) {
        // Texts() goes on collecting for as long as the answerer is used. Without Clear() the
        // comparison at the end of the round would also find the messages of the port box and of
        // the round before.
        answerer.Clear();
        CSearchDlg search;
        search.m_initUFNs = {"NONE"};
        answerer.Expect(CModalAnswerer::OnDialog<CSearchDlg>([text, bSizeField](CSearchDlg& d) {
            (bSizeField ? d.SizeLimitBox() : d.TimeLimitBox())->setText(text);
            d.accept();
        }));
        answerer.Expect(CModalAnswerer::PressOk());
        answerer.Expect(CModalAnswerer::OnDialog<CSearchDlg>([bSizeField](CSearchDlg& d) {
            // Both limits give the same message, so the focus is what tells the user which of the
            // two is wrong.
            QCOMPARE(d.focusWidget(), bSizeField ? d.SizeLimitBox() : d.TimeLimitBox());
            // The wrong text is still in the box, and another OK would be refused again; the round
            // therefore ends with Cancel.
            d.reject();
        }));
        QCOMPARE(search.DoModal(), int(QDialog::Rejected));
        QCOMPARE(answerer.Texts(), QStringList{QStringLiteral("Please enter an integer.")});
    }
    QVERIFY(answerer.Unexpected().isEmpty());
}

void TestDialogs::searchDialogOffersOnlyTheChoices()
{
    CModalAnswerer answerer;
    CSearchDlg dlg;
    dlg.m_bUseApprox = 1;
    dlg.m_nSizeLimit = 500;
    dlg.m_nTimeLimit = 60;
    dlg.m_strInitUFN = "se";
    // The current choice is matched by its text, "se", in this list. Row 2 is picked later, and
    // its full text, commas included, is what must come back in m_strInitUFN.
    dlg.m_initUFNs = {"se", "NONE", "Sales, Acme, SE"};
    answerer.Expect(CModalAnswerer::OnDialog<CSearchDlg>([](CSearchDlg& d) {
        QComboBox* list = d.InitUFNList();
        QVERIFY(!list->isEditable());
        QCOMPARE(list->count(), 3);
        QCOMPARE(list->currentText(), QStringLiteral("se"));
        QCOMPARE(list->itemText(2), QStringLiteral("Sales, Acme, SE"));
        QCOMPARE(d.SizeLimitBox()->text(), QStringLiteral("500"));
        QCOMPARE(d.TimeLimitBox()->text(), QStringLiteral("60"));
        QVERIFY(d.ApproxBox()->isChecked());
        list->setCurrentIndex(2);
        d.SizeLimitBox()->setText(QStringLiteral("20"));
        // 0 is a valid limit and must come back as 0, not be taken for an empty box.
        d.TimeLimitBox()->setText(QStringLiteral("0"));
        d.ApproxBox()->setChecked(false);
        d.accept();
    }));
    QCOMPARE(dlg.DoModal(), int(QDialog::Accepted));
    QCOMPARE(dlg.m_strInitUFN, std::string("Sales, Acme, SE"));
    QCOMPARE(int(dlg.m_nSizeLimit), 20);
    QCOMPARE(int(dlg.m_nTimeLimit), 0);
    QCOMPARE(int(dlg.m_bUseApprox), 0);
}

void TestDialogs::connectionsDialogOffersWhatTheListAllows()
{
    QTemporaryDir dir;
    // This test works on a settings file of its own, in a directory of its own. The earlier value
    // is kept so that the tests after this one find the shared file again.
    const QByteArray previous = qgetenv("QUOR_INI");
    const QString ini = dir.filePath(QStringLiteral("QUOR.INI"));
    qputenv("QUOR_INI", ini.toLocal8Bit());
    {
        // The inner block closes the file, and so writes it out, before the dialog reads it.
        QFile file(ini);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Only the plain configuration is there and no section for a named connection. The dialog
        // still lists one connection, under the name of its server.
        file.write("[Configuration]\nserver=ldap.example.se\n");
    }
    CModalAnswerer answerer;
    CConnectionsDlg dlg;
    dlg.m_strCurrent = "ldap.example.se";
    answerer.Expect(CModalAnswerer::OnDialog<CConnectionsDlg>([](CConnectionsDlg& d) {
        // The settings' one connection, selected, its name ready to change.
        QCOMPARE(d.ListBox()->count(), 1);
        QCOMPARE(d.NameBox()->text(), QStringLiteral("ldap.example.se"));
        QVERIFY(d.AddButton()->isEnabled());
        QVERIFY(d.EditButton()->isEnabled());
        // The only connection in the list cannot be deleted. The copy made below brings the count
        // to two, and Delete becomes available.
        QVERIFY(!d.DeleteButton()->isEnabled());
        // A name is needed to add, copy or rename.
        d.NameBox()->setText(QStringLiteral("  "));
        // Two blanks count as no name, so the three buttons that need one must all be off.
        for (const QPushButton* button : {d.AddButton(), d.CopyButton(), d.RenameButton()})
            QVERIFY2(!button->isEnabled(), qPrintable(button->text()));
        d.NameBox()->setText(QStringLiteral("Work"));
        // The copy takes its server from the selected connection and its name, "Work", from the
        // box. It is written to the settings at the click, which the check of the section
        // "Connection Work" after DoModal confirms.
        d.CopyButton()->click();
        QCOMPARE(d.ListBox()->count(), 2);
        QVERIFY(d.DeleteButton()->isEnabled());
        // Enter closes: each change is written already.
        QTest::keyClick(d.ListBox(), Qt::Key_Return);
    }));
    QCOMPARE(dlg.DoModal(), int(QDialog::Accepted));
    QVERIFY(answerer.Unexpected().isEmpty());
    QCOMPARE(QString::fromStdString(CProfile(ini.toStdString()).GetProfileString("Connection Work", "server", "")),
             QStringLiteral("ldap.example.se"));
    qputenv("QUOR_INI", previous);
}

void TestDialogs::filterSearchDialogPrefillsAndReadsBack()
{
    // Both rounds run in one test function, so the settings file is not removed between them. The
    // second round, in T.61, therefore starts with the filter that the first one stored in UTF-8.
    for (const CCharset::Mode mode : {CCharset::utf8, CCharset::t61}) {
        const CScopedCharset charset(mode);
        // Members hold text in the current character set, so the same name has different bytes in
        // the two rounds, while the controls must show the same letters in both.
        const std::string base = CCharset::Utf8ToDisplay("cn=Göran Öberg, ou=Ekonomi, o=VSK, c=SE");
        CModalAnswerer answerer;
        CFilterSearchDlg dlg;
        dlg.m_strBase = base;
        // The base stands second here, yet the dialog has to show it first and not repeat it:
        // base, "o=VSK,c=SE", "c=GB" make three rows, not four.
        dlg.m_bases = {"o=VSK,c=SE", base, "c=GB"};
        dlg.m_nSizeLimit = 500;
        dlg.m_nTimeLimit = 30;
        answerer.Expect(CModalAnswerer::OnDialog<CFilterSearchDlg>([mode](CFilterSearchDlg& d) {
            QComboBox* bases = d.BaseBox();
            QVERIFY(bases->isEditable());
            QCOMPARE(bases->currentText(), QStringLiteral("cn=Göran Öberg, ou=Ekonomi, o=VSK, c=SE"));
            // The base shown comes first, and once.
            QCOMPARE(bases->count(), 3);
            QCOMPARE(bases->itemText(1), QStringLiteral("o=VSK,c=SE"));
            QCOMPARE(bases->itemText(2), QStringLiteral("c=GB"));
            // Neither the scope nor the kind of attributes was set on the dialog, so these are its
            // defaults: the whole subtree, and the listed attributes only.
            QVERIFY(d.ScopeButton(LDAP_SCOPE_SUBTREE)->isChecked());
            QVERIFY(d.AttributeListButton()->isChecked());
            QCOMPARE(d.SizeLimitBox()->text(), QStringLiteral("500"));
            QCOMPARE(d.TimeLimitBox()->text(), QStringLiteral("30"));
            // No filter was used before the first round; the second offers
            // the first one's filter, whatever the character set.
            if (mode == CCharset::utf8) {
                QCOMPARE(d.FilterBox()->count(), 0);
                QCOMPARE(d.FilterBox()->currentText(), QString());
            } else {
                QCOMPARE(d.FilterBox()->count(), 1);
                QCOMPARE(d.FilterBox()->currentText(), QStringLiteral("(sn=Öberg)"));
            }
            // The cast gives QCOMPARE two pointers of one type, which it needs to compile.
            QCOMPARE(d.focusWidget(), static_cast<QWidget*>(d.FilterBox()));

            // Row 1 is "o=VSK,c=SE", since the base shown has taken row 0.
            bases->setCurrentIndex(1);
            d.ScopeButton(LDAP_SCOPE_ONELEVEL)->click();
            QVERIFY(!d.ScopeButton(LDAP_SCOPE_SUBTREE)->isChecked());
            // The two groups of choices are apart.
            d.AllAttributesButton()->click();
            QVERIFY(d.ScopeButton(LDAP_SCOPE_ONELEVEL)->isChecked());
            // The blanks are trimmed and the missing parentheses added: " sn=Öberg " comes back,
            // and is stored, as "(sn=Öberg)".
            d.FilterBox()->setEditText(QStringLiteral(" sn=Öberg "));
            d.SizeLimitBox()->setText(QStringLiteral("20"));
            d.accept();
        }));
        QCOMPARE(dlg.DoModal(), int(QDialog::Accepted));
        QCOMPARE(dlg.m_strBase, std::string("o=VSK,c=SE"));
        QCOMPARE(dlg.m_nScope, int(LDAP_SCOPE_ONELEVEL));
        QCOMPARE(int(dlg.m_bAllAttributes), 1);
        QCOMPARE(dlg.m_strFilter, CCharset::Utf8ToDisplay("(sn=Öberg)"));
        QCOMPARE(int(dlg.m_nSizeLimit), 20);
        // The handler did not touch the time limit, so it has to come through unchanged next to
        // the size limit that was edited.
        QCOMPARE(int(dlg.m_nTimeLimit), 30);
        // The member is in the display character set, but the settings file holds UTF-8 in both
        // rounds. That is what lets a filter stored under one character set be offered under the
        // other.
        QCOMPARE(CProfile(IniPath().toStdString()).GetProfileString("Recent Filters", "Filter1", ""),
                 std::string("(sn=Öberg)"));

        // Cancel leaves the members as they were filled.
        CFilterSearchDlg cancelled;
        // Differs from the default, the subtree, so that the test can tell a member that was kept
        // from one that was reset or overwritten.
        cancelled.m_nScope = LDAP_SCOPE_BASE;
        answerer.Expect(CModalAnswerer::OnDialog<CFilterSearchDlg>([](CFilterSearchDlg& d) {
            QVERIFY(d.ScopeButton(LDAP_SCOPE_BASE)->isChecked());
            d.ScopeButton(LDAP_SCOPE_SUBTREE)->click();
            d.reject();
        }));
        QCOMPARE(cancelled.DoModal(), int(QDialog::Rejected));
        QCOMPARE(cancelled.m_nScope, int(LDAP_SCOPE_BASE));
        QVERIFY(answerer.Unexpected().isEmpty());
    }
}

void TestDialogs::filterSearchDialogRefusesAFilterWhereItIsWrong_data()
{
    QTest::addColumn<QString>("filter");
    // The messages count characters from 1, while a cursor position counts the characters before
    // it, so the cursor is always one less than the number in the text.
    QTest::addColumn<QString>("text");
    // Where the cursor is put in the filter box; -1: anywhere.
    QTest::addColumn<int>("cursor");
    // Blanks alone count as an empty filter, which has a message of its own without a position.
    QTest::newRow("empty") << QStringLiteral("  ") << QStringLiteral("Please enter a filter, for example (cn=Keldorn*).")
                           << -1;
    // Characters are counted as the box counts them, not as bytes.
    QTest::newRow("unbalanced, after non-ASCII")
        << QStringLiteral("(sn=Öberg") << QStringLiteral("The filter is wrong at character 10: a ')' is missing.") << 9;
    // "(cn=Åsa Ek)" has 11 characters, so the "x" is the twelfth and the cursor goes to 11, right
    // before it. Counted in UTF-8 bytes the "Å" would take two, and both numbers would be one too
    // high.
    QTest::newRow("trailing text")
        << QStringLiteral("(cn=Åsa Ek)x")
        << QStringLiteral("The filter is wrong at character 12: nothing may follow the filter's last ')'.") << 11;
    // The type "cn" ends at the fifth character, and the blank after it, the sixth, stands where
    // "=" or another filter type has to be.
    QTest::newRow("blank in the type")
        << QStringLiteral("(&(cn =a))")
        << QStringLiteral("The filter is wrong at character 6: a filter type ('=', '~=', '>=', '<=' or ':=') is expected.")
        << 5;
}

// The message says where, the box has the focus with the cursor there, the
// dialog stays open, and nothing is kept from it.
void TestDialogs::filterSearchDialogRefusesAFilterWhereItIsWrong()
{
    QFETCH(QString, filter);
    QFETCH(QString, text);
    QFETCH(int, cursor);
    CModalAnswerer answerer;
    CFilterSearchDlg dlg;
    answerer.Expect(CModalAnswerer::OnDialog<CFilterSearchDlg>([filter](CFilterSearchDlg& d) {
        d.FilterBox()->setEditText(filter);
        d.accept();
    }));
    answerer.Expect(CModalAnswerer::PressOk());
    answerer.Expect(CModalAnswerer::OnDialog<CFilterSearchDlg>([filter, cursor](CFilterSearchDlg& d) {
        QVERIFY(d.isVisible());
        QCOMPARE(d.focusWidget(), static_cast<QWidget*>(d.FilterBox()));
        // The text is left exactly as it was typed, so that it can be mended on the spot and the
        // cursor position fits it.
        QCOMPARE(d.FilterBox()->currentText(), filter);
        if (cursor >= 0)
            QCOMPARE(d.FilterBox()->lineEdit()->cursorPosition(), cursor);
        d.reject();
    }));
    QCOMPARE(dlg.DoModal(), int(QDialog::Rejected));
    QCOMPARE(answerer.Texts(), QStringList{text});
    QVERIFY(dlg.m_strFilter.empty());
    // The file was removed before this row began, so its absence shows that the refused filter was
    // not added to the recent ones.
    QVERIFY(!QFile::exists(IniPath()));
    QVERIFY(answerer.Unexpected().isEmpty());
}

void TestDialogs::filterSearchDialogKeepsTheLastTenFiltersNewestFirst()
{
    CModalAnswerer answerer;
    // A list written by hand: an empty key and a repeated filter are passed over.
    {
        CProfile profile(IniPath().toStdString());
        // Of the four keys two rows remain. The empty Filter2 must not end the reading, or
        // "(uid=b)" in Filter4 would be lost, and the second "(uid=a)" must not be offered again.
        for (const auto& [key, value] : {std::pair{"Filter1", "(uid=a)"}, std::pair{"Filter2", ""},
                                         std::pair{"Filter3", "(uid=a)"}, std::pair{"Filter4", "(uid=b)"}})
            QVERIFY(profile.WriteProfileString("Recent Filters", key, value));
    }
    CFilterSearchDlg written;
    answerer.Expect(CModalAnswerer::OnDialog<CFilterSearchDlg>([](CFilterSearchDlg& d) {
        QCOMPARE(d.FilterBox()->count(), 2);
        QCOMPARE(d.FilterBox()->itemText(0), QStringLiteral("(uid=a)"));
        QCOMPARE(d.FilterBox()->itemText(1), QStringLiteral("(uid=b)"));
        d.reject();
    }));
    written.DoModal();
    // The twelve searches below have to start from an empty list, or the hand-written filters
    // would be among those counted.
    QFile::remove(IniPath());

    // Runs one accepted search with the given filter in a dialog of its own, so that the list
    // passes from one search to the next through the settings file.
    const auto search = [&answerer](const QString& filter) {
        CFilterSearchDlg dlg;
        answerer.Expect(CModalAnswerer::OnDialog<CFilterSearchDlg>([filter](CFilterSearchDlg& d) {
            d.FilterBox()->setEditText(filter);
            d.accept();
        }));
        QCOMPARE(dlg.DoModal(), int(QDialog::Accepted));
    };
    // Twelve searches for ten places: the list then runs from user12 down to user3, and user1 and
    // user2 have dropped out.
    for (int i = 1; i <= 12; ++i)
        search(QStringLiteral("(uid=user%1)").arg(i));
    // Written without its parentheses, a filter used before moves to the top.
    search(QStringLiteral("uid=user5"));
    // A cancelled dialog keeps nothing.
    CFilterSearchDlg cancelled;
    answerer.Expect(CModalAnswerer::OnDialog<CFilterSearchDlg>([](CFilterSearchDlg& d) {
        d.FilterBox()->setEditText(QStringLiteral("(uid=cancelled)"));
        d.reject();
    }));
    QCOMPARE(cancelled.DoModal(), int(QDialog::Rejected));

    // user5 moves from its place to the front: 5, 12, 11, 10, 9, 8, 7, 6, 4, 3, which is ten
    // again. Had it been added without its old place being removed, it would stand there twice and
    // user3 would be gone.
    QStringList expected{QStringLiteral("(uid=user5)")};
    for (const int i : {12, 11, 10, 9, 8, 7, 6, 4, 3})
        expected << QStringLiteral("(uid=user%1)").arg(i);
    CFilterSearchDlg next;
    answerer.Expect(CModalAnswerer::OnDialog<CFilterSearchDlg>([&expected](CFilterSearchDlg& d) {
        QStringList offered;
        for (int i = 0; i < d.FilterBox()->count(); ++i)
            offered << d.FilterBox()->itemText(i);
        QCOMPARE(offered, expected);
        // The newest is ready to run again.
        QCOMPARE(d.FilterBox()->currentText(), expected.front());
        d.reject();
    }));
    next.DoModal();

    // Opened only after the last dialog has closed, to see what is in the file. The keys count
    // from 1, the expected list from 0.
    const CProfile profile(IniPath().toStdString());
    for (int i = 0; i < 10; ++i)
        QCOMPARE(QString::fromStdString(profile.GetProfileString("Recent Filters", "Filter" + std::to_string(i + 1), "")),
                 expected.at(i));
    // The default is returned when there is no such key, so an odd text as the default shows that
    // an eleventh key is absent.
    QCOMPARE(profile.GetProfileString("Recent Filters", "Filter11", "<absent>"), std::string("<absent>"));
    QVERIFY(answerer.Unexpected().isEmpty());
}

void TestDialogs::bindAsChecksUserThenPassword()
{
    CModalAnswerer answerer;
    CBindAsDlg dlg;
    // Five turns in one DoModal: no user, its message, no password, its message, and then both
    // filled in. The user is checked first, so only one message comes at a time.
    answerer.Expect(CModalAnswerer::OnDialog<CBindAsDlg>([](CBindAsDlg& d) {
        QCOMPARE(d.focusWidget(), d.UserBox());
        QCOMPARE(d.PasswordBox()->echoMode(), QLineEdit::Password);
        // With the password given, the missing user is the only reason for the first refusal.
        d.PasswordBox()->setText(QStringLiteral("secret"));
        d.accept();
    }));
    answerer.Expect(CModalAnswerer::PressOk());
    answerer.Expect(CModalAnswerer::OnDialog<CBindAsDlg>([](CBindAsDlg& d) {
        d.UserBox()->setEditText(QStringLiteral("cn=Ann Berg, o=Acme, c=SE"));
        d.PasswordBox()->clear();
        d.accept();
    }));
    answerer.Expect(CModalAnswerer::PressOk());
    answerer.Expect(CModalAnswerer::OnDialog<CBindAsDlg>([](CBindAsDlg& d) {
        QVERIFY(d.isVisible());
        d.PasswordBox()->setText(QStringLiteral("secret"));
        d.SaveAsDefaultBox()->setChecked(true);
        d.accept();
    }));
    QCOMPARE(dlg.DoModal(), int(QDialog::Accepted));
    QCOMPARE(answerer.Texts(), (QStringList{QStringLiteral("No user."), QStringLiteral("No password.")}));
    QCOMPARE(dlg.m_strUser, std::string("cn=Ann Berg, o=Acme, c=SE"));
    QCOMPARE(dlg.m_strPassword, std::string("secret"));
    QCOMPARE(int(dlg.m_bSaveAsDefault), 1);
    QCOMPARE(int(dlg.m_bAnonymous), 0);
    // The password does not stay in the dialog's control.
    QVERIFY(dlg.PasswordBox()->text().isEmpty());
}

void TestDialogs::bindAsAnonymousClosesWithoutChecks()
{
    CModalAnswerer answerer;
    CBindAsDlg dlg;
    dlg.m_bAnonymous = 1;
    answerer.Expect(CModalAnswerer::OnDialog<CBindAsDlg>([](CBindAsDlg& d) {
        // A flag left set by the caller does not skip the OK checks.
        QCOMPARE(int(d.m_bAnonymous), 0);
        // The button closes the dialog by itself with the result of OK, although user and password
        // are both empty. A caller therefore has to look at m_bAnonymous after Accepted to tell
        // this from a bind with a name.
        d.AnonymousButton()->click();
    }));
    QCOMPARE(dlg.DoModal(), int(QDialog::Accepted));
    QCOMPARE(int(dlg.m_bAnonymous), 1);
    QVERIFY(answerer.Texts().isEmpty());
}

void TestDialogs::bindAsPreselectedChoiceFocusesPassword()
{
    CModalAnswerer answerer;
    CBindAsDlg dlg;
    dlg.m_users = {"cn=Ann Berg, o=Acme, c=SE", "cn=Bo Ek, o=Acme, c=SE"};
    // The index counts from 0, so 1 is the second user, Bo Ek. With the user settled the focus
    // goes straight to the password.
    dlg.m_nPreselected = 1;
    answerer.Expect(CModalAnswerer::OnDialog<CBindAsDlg>([](CBindAsDlg& d) {
        QCOMPARE(d.UserBox()->count(), 2);
        QCOMPARE(d.UserBox()->currentText(), QStringLiteral("cn=Bo Ek, o=Acme, c=SE"));
        QCOMPARE(d.focusWidget(), d.PasswordBox());
        d.PasswordBox()->setText(QStringLiteral("pw"));
        d.accept();
    }));
    QCOMPARE(dlg.DoModal(), int(QDialog::Accepted));
    QCOMPARE(dlg.m_strUser, std::string("cn=Bo Ek, o=Acme, c=SE"));
}

// The warning is due when at least one server would get the password without TLS and is not this
// computer itself. The rows try the ways to write a loopback address or name, names that merely
// look like one, and lists in which the servers differ.
void TestDialogs::bindAsSaysWhenThePasswordGoesUnencrypted_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<Mode>("security");
    QTest::addColumn<bool>("shown");
    QTest::newRow("host name, clear") << QStringLiteral("ldap.example.se") << CConnectionSecurity::none << true;
    QTest::newRow("address, clear") << QStringLiteral("10.1.2.3") << CConnectionSecurity::none << true;
    QTest::newRow("a name that only starts with localhost")
        << QStringLiteral("localhost.example.se") << CConnectionSecurity::none << true;
    QTest::newRow("127.0.0.1") << QStringLiteral("127.0.0.1") << CConnectionSecurity::none << false;
    QTest::newRow("another loopback address") << QStringLiteral("127.8.9.10") << CConnectionSecurity::none << false;
    // Upper and lower case are the same in host names, and the dot at the end only marks the name
    // as complete.
    QTest::newRow("localhost") << QStringLiteral("LocalHost.") << CConnectionSecurity::none << false;
    QTest::newRow("a name that only ends in localhost")
        << QStringLiteral("evillocalhost") << CConnectionSecurity::none << true;
    QTest::newRow("another host's address mapped to IPv6")
        << QStringLiteral("::ffff:192.0.2.1") << CConnectionSecurity::none << true;
    QTest::newRow("IPv4 loopback mapped to IPv6")
        << QStringLiteral("::ffff:127.0.0.1") << CConnectionSecurity::none << false;
    QTest::newRow("localhost, plain") << QStringLiteral("localhost") << CConnectionSecurity::none << false;
    QTest::newRow("localhost, upper case") << QStringLiteral("LOCALHOST") << CConnectionSecurity::none << false;
    QTest::newRow("localhost, rooted") << QStringLiteral("localhost.") << CConnectionSecurity::none << false;
    QTest::newRow("a name below localhost") << QStringLiteral("ldap.localhost") << CConnectionSecurity::none << false;
    QTest::newRow("IPv6 loopback") << QStringLiteral("::1") << CConnectionSecurity::none << false;
    QTest::newRow("IPv6 loopback in brackets") << QStringLiteral("[::1]") << CConnectionSecurity::none << false;
    QTest::newRow("loopback with a port") << QStringLiteral("127.0.0.1:3890") << CConnectionSecurity::none << false;
    // localhost needs no warning and the second server has LDAPS, but the third is elsewhere and
    // in the clear. One such server is enough.
    QTest::newRow("a list with one clear server elsewhere")
        << QStringLiteral("localhost ldaps://ds.example.se ldap.example.se:3890") << CConnectionSecurity::none << true;
    // The same kind of list without the third server: loopback and LDAPS together leave nothing to
    // warn about.
    QTest::newRow("a list whose other servers have LDAPS")
        << QStringLiteral("[::1]:3890 ldaps://ds.example.se") << CConnectionSecurity::none << false;
    QTest::newRow("an ldap URL where LDAPS was asked for")
        << QStringLiteral("ldap://ds.example.se") << CConnectionSecurity::ldaps << false;
    // The port "x" makes the list unreadable, and with no TLS asked for the warning is shown
    // rather than left out.
    QTest::newRow("a list that is none") << QStringLiteral("ldap.example.se:x") << CConnectionSecurity::none << true;
    QTest::newRow("StartTLS") << QStringLiteral("ldap.example.se") << CConnectionSecurity::startTls << false;
    QTest::newRow("LDAPS") << QStringLiteral("ldap.example.se") << CConnectionSecurity::ldaps << false;
    // The session does not connect at all then.
    QTest::newRow("unknown security") << QStringLiteral("ldap.example.se") << CConnectionSecurity::unknown << false;
}

void TestDialogs::bindAsSaysWhenThePasswordGoesUnencrypted()
{
    QFETCH(QString, server);
    QFETCH(Mode, security);
    QFETCH(bool, shown);
    CModalAnswerer answerer;
    CBindAsDlg dlg;
    dlg.m_strServer = server.toStdString();
    dlg.m_nSecurity = security;
    answerer.Expect(CModalAnswerer::OnDialog<CBindAsDlg>([shown](CBindAsDlg& d) {
        // isVisible() is true only while the dialog itself is on screen, so this has to be checked
        // inside the handler. The label keeps its text when it is hidden, which is why the text
        // can be compared in every row.
        QCOMPARE(d.ClearTextWarning()->isVisible(), shown);
        QCOMPARE(d.ClearTextWarning()->text(), QStringLiteral("Without TLS the password is sent unencrypted."));
        d.reject();
    }));
    QCOMPARE(dlg.DoModal(), int(QDialog::Rejected));
}

void TestDialogs::matchesDialogChoosesByPosition()
{
    CModalAnswerer answerer;
    CMatchesDlg dlg;
    // The lines end in "\r\n" in the member, while the label must show plain "\n".
    dlg.m_strText = "Searing for: ann\r\n\r\nUnder: root";
    dlg.m_texts = {"Ann, Acme, SE", "Ann, Acme, SE", "Ann, Beta, SE"};
    answerer.Expect(CModalAnswerer::OnDialog<CMatchesDlg>([](CMatchesDlg& d) {
        QCOMPARE(d.TextLabel()->text(), QStringLiteral("Searing for: ann\n\nUnder: root"));
        QCOMPARE(d.MatchList()->count(), 3);
        QCOMPARE(d.MatchList()->currentRow(), 0);
        d.accept();
    }));
    QCOMPARE(dlg.DoModal(), int(QDialog::Accepted));
    QCOMPARE(int(dlg.m_nChosen), 0);

    // Two equal texts: the position decides; a double click chooses.
    answerer.Expect(CModalAnswerer::OnDialog<CMatchesDlg>([](CMatchesDlg& d) {
        QListWidgetItem* second = d.MatchList()->item(1);
        d.MatchList()->setCurrentItem(second);
        // Stands in for the mouse. The handler does not call accept(), so the dialog has to close
        // itself with Accepted when the signal comes.
        emit d.MatchList()->itemDoubleClicked(second);
    }));
    QCOMPARE(dlg.DoModal(), int(QDialog::Accepted));
    // The same dialog object was run before and gave 0. The 1 shows that the choice is taken anew
    // at each run, and by its row, since the texts of rows 0 and 1 are equal.
    QCOMPARE(int(dlg.m_nChosen), 1);

    answerer.Expect(CModalAnswerer::CancelDialog());
    QCOMPARE(dlg.DoModal(), int(QDialog::Rejected));
}

void TestDialogs::messageBoxAnswers()
{
    CModalAnswerer answerer;
    answerer.Expect([](QWidget* modal) {
        QCOMPARE(modal->windowTitle(), QStringLiteral("Quor"));
        QCOMPARE(modal->objectName(), QString::fromLatin1(CMessageBox::kObjectName));
        // Closing the box without pressing a button counts as Cancel.
        qobject_cast<QDialog*>(modal)->reject();
    });
    QCOMPARE(CMessageBox::Show(nullptr, QStringLiteral("Delete?"), CMessageBox::okCancel),
             CMessageBox::answerCancel);
    answerer.Expect(CModalAnswerer::PressOk());
    QCOMPARE(CMessageBox::ShowText(nullptr, "line\r\nnext", CMessageBox::okCancel), CMessageBox::answerOk);
    answerer.Expect(CModalAnswerer::PressNo());
    QCOMPARE(CMessageBox::Show(nullptr, QStringLiteral("Save?"), CMessageBox::yesNoCancel),
             CMessageBox::answerNo);
    // The answerer collects the texts in the order of the boxes, so index 1 is the second one,
    // whose "\r\n" has become "\n".
    QCOMPARE(answerer.Texts().at(1), QStringLiteral("line\nnext"));
}

void TestDialogs::enterOnAnyButtonMeansOk_data()
{
    // Fills a dialog so that OK accepts it, and runs it.
    QTest::addColumn<std::function<int()>>("run");
    // The rows hold functions, not dialogs, because the test runs the dialog once to list its
    // buttons and once more for each of them, and every run needs a new, filled dialog.
    QTest::newRow("Bind As") << std::function<int()>([] {
        CBindAsDlg dlg;
        dlg.m_strUser = "cn=Ann Berg, o=Acme, c=SE";
        dlg.m_strPassword = "secret";
        return dlg.DoModal();
    });
    QTest::newRow("Multiple matches") << std::function<int()>([] {
        CMatchesDlg dlg;
        dlg.m_texts = {"Ann, Acme, SE", "Ann, Beta, SE"};
        return dlg.DoModal();
    });
    QTest::newRow("Configure search") << std::function<int()>([] {
        CSearchDlg dlg;
        dlg.m_initUFNs = {"NONE"};
        return dlg.DoModal();
    });
    QTest::newRow("Search") << std::function<int()>([] {
        CFilterSearchDlg dlg;
        dlg.m_strFilter = "(cn=*)";
        return dlg.DoModal();
    });
    // With TLS, so that Browse for the CA file is offered.
    QTest::newRow("Configure Server") << std::function<int()>([] {
        CServerDlg dlg;
        dlg.m_strServer = "ldap.example.se";
        dlg.m_security.m_strSecurity = "starttls";
        return dlg.DoModal();
    });
    QTest::newRow("Entry View Layout") << std::function<int()>([] {
        CEntryLayoutDlg dlg;
        dlg.SetUp({"cn", "mail", "title"}, {"cn"});
        return dlg.DoModal();
    });
    // Without DN in the layout, so that Add DN is offered.
    QTest::newRow("List View Layout") << std::function<int()>([] {
        CListLayoutDlg dlg;
        dlg.SetUp({"cn", "mail"}, {"cn"});
        return dlg.DoModal();
    });
    QTest::newRow("Sort entries") << std::function<int()>([] {
        CSortDlg dlg;
        dlg.m_names = {"cn", "mail"};
        dlg.m_nSortMode = 0;
        return dlg.DoModal();
    });
    QTest::newRow("Launch application") << std::function<int()>([] {
        CLaunchAppDlg dlg;
        dlg.m_strApplication = "xdg-open";
        dlg.m_strAttribute = "labeledURI";
        return dlg.DoModal();
    });
    QTest::newRow("Create New Entry") << std::function<int()>([] {
        CNewEntryDlg dlg;
        dlg.m_strParent = "ou=Sales, o=Acme, c=GB";
        dlg.m_typeNames = {"Employee", "Unit"};
        return dlg.DoModal();
    });
    QTest::newRow("RDN") << std::function<int()>([] {
        CRdnDlg dlg;
        dlg.m_strHeading = "New Employee under: ou=Sales, o=Acme, c=GB";
        dlg.m_strLabel = "Name";
        dlg.m_strValue = "Tess Tester";
        return dlg.DoModal();
    });
}

void TestDialogs::enterOnAnyButtonMeansOk()
{
    QFETCH(std::function<int()>, run);
    QStringList texts;
    {
        CModalAnswerer answerer;
        // The first run only collects the texts of the buttons and cancels. The number of texts
        // sets the number of runs below, and the texts name the button when a check fails.
        answerer.Expect([&texts](QWidget* modal) {
            for (const QPushButton* button : OtherButtons(*modal))
                texts << button->text();
            qobject_cast<QDialog*>(modal)->reject();
        });
        run();
    }
    // Without any button the loop would not run, and the test would pass without having tried
    // anything.
    QVERIFY(!texts.isEmpty());
    for (int i = 0; i < texts.size(); ++i) {
        CModalAnswerer answerer;
        int clicked = 0;
        answerer.Expect([i, &clicked](QWidget* modal) {
            // This is a new dialog, so the button is looked up again by its place in the list;
            // pointers from the first run are no longer valid.
            QPushButton* button = OtherButtons(*modal).at(i);
            connect(button, &QPushButton::clicked, modal, [&clicked] { ++clicked; });
            // Enter must reach the button itself, so the focus is set and checked before the key
            // is sent.
            button->setFocus();
            QVERIFY(button->hasFocus());
            QTest::keyClick(button, Qt::Key_Return);
            // A button that pressed itself leaves the dialog open.
            if (modal->isVisible())
                qobject_cast<QDialog*>(modal)->reject();
        });
        // Accepted shows that Enter did what OK does, even on Cancel. If the button took the key
        // for itself, the handler cancelled the dialog and this check fails.
        QVERIFY2(run() == QDialog::Accepted, qPrintable(texts.at(i)));
        // The result alone is not enough: a button that accepts the dialog when clicked would give
        // Accepted too, so the click itself is ruled out.
        QVERIFY2(clicked == 0, qPrintable(texts.at(i)));
        QVERIFY2(answerer.Unexpected().isEmpty(), qPrintable(answerer.Unexpected().join(QLatin1Char('\n'))));
    }
}

void TestDialogs::enterInAMessageBoxPressesItsDefault_data()
{
    QTest::addColumn<CMessageBox::Buttons>("buttons");
    QTest::addColumn<CMessageBox::DefaultButton>("defaultButton");
    QTest::addColumn<CMessageBox::Answer>("answer");
    // With firstDefault Enter gives OK, or Yes where there is no OK. With cancelDefault it gives
    // Cancel in both kinds of box that have that button.
    QTest::newRow("OK") << CMessageBox::ok << CMessageBox::firstDefault << CMessageBox::answerOk;
    QTest::newRow("OK, Cancel") << CMessageBox::okCancel << CMessageBox::firstDefault << CMessageBox::answerOk;
    QTest::newRow("Yes, No, Cancel") << CMessageBox::yesNoCancel << CMessageBox::firstDefault
                                     << CMessageBox::answerYes;
    // What a habitual Enter must not start.
    QTest::newRow("OK, Cancel with Cancel the default")
        << CMessageBox::okCancel << CMessageBox::cancelDefault << CMessageBox::answerCancel;
    QTest::newRow("Yes, No, Cancel with Cancel the default")
        << CMessageBox::yesNoCancel << CMessageBox::cancelDefault << CMessageBox::answerCancel;
}

void TestDialogs::enterInAMessageBoxPressesItsDefault()
{
    QFETCH(CMessageBox::Buttons, buttons);
    QFETCH(CMessageBox::DefaultButton, defaultButton);
    QFETCH(CMessageBox::Answer, answer);
    CModalAnswerer answerer;
    bool bClosed = false;
    answerer.Expect(CModalAnswerer::PressEnter(bClosed));
    const CMessageBox::Answer given = CMessageBox::Show(nullptr, QStringLiteral("Delete?"), buttons, defaultButton);
    // Checked before the answer: if Enter did not close the box, the answer says nothing about
    // which button is the default.
    QVERIFY(bClosed);
    QCOMPARE(given, answer);
    QVERIFY(answerer.Unexpected().isEmpty());
}

using DialogMaker = std::function<QDialog*()>;
// The table holds makers, so that a dialog is created only when its row is run, and is owned by
// the test that runs it.
Q_DECLARE_METATYPE(DialogMaker)

void TestDialogs::okAndCancelSitSideBySideAtTheBottom_data()
{
    QTest::addColumn<DialogMaker>("make");
    QTest::newRow("Create New Entry") << DialogMaker([] { return new CNewEntryDlg; });
    QTest::newRow("RDN") << DialogMaker([] { return new CRdnDlg; });
    QTest::newRow("Bind As") << DialogMaker([] { return new CBindAsDlg; });
    QTest::newRow("Configure Server") << DialogMaker([] { return new CServerDlg; });
    QTest::newRow("Configure search") << DialogMaker([] { return new CSearchDlg; });
    QTest::newRow("Search") << DialogMaker([] { return new CFilterSearchDlg; });
    QTest::newRow("Multiple matches") << DialogMaker([] { return new CMatchesDlg; });
}

// One row below every other control, Cancel on the left of OK.
void TestDialogs::okAndCancelSitSideBySideAtTheBottom()
{
    QFETCH(DialogMaker, make);
    // The dialog has no parent, so the test deletes it. It is never shown: the places checked
    // below must already be set when the constructor is done.
    const std::unique_ptr<QDialog> dialog(make());
    const QPushButton* ok = nullptr;
    const QPushButton* cancel = nullptr;
    // Geometry is relative to the parent widget. Only direct children share the dialog's
    // coordinates, so only their places can be compared with each other.
    for (const QPushButton* button : dialog->findChildren<QPushButton*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (button->text() == QStringLiteral("OK"))
            ok = button;
        else if (button->text() == QStringLiteral("Cancel"))
            cancel = button;
    }
    // Both pointers are used from here on, so the test has to stop if either button was not found.
    QVERIFY(ok && cancel);
    QCOMPARE(cancel->y(), ok->y());
    QCOMPARE(cancel->height(), ok->height());
    // QRect::right() is the last column inside the button, x + width - 1. A Cancel at 10 with a
    // width of 80 ends at 89, so an OK at 90 touches it and passes, while one at 89 overlaps it
    // and fails.
    QVERIFY2(cancel->geometry().right() < ok->x(), qPrintable(QStringLiteral("Cancel ends at %1, OK starts at %2")
                                                                  .arg(cancel->geometry().right())
                                                                  .arg(ok->x())));
    for (const QWidget* control : dialog->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        // The other push buttons are left out of the comparison. isHidden() is asked because
        // isVisible() is false for every child of a dialog that is not shown; isHidden() is true
        // just for those that would stay away when the dialog appears.
        if (qobject_cast<const QPushButton*>(control) || control->isHidden())
            continue;
        QVERIFY2(control->geometry().bottom() < ok->y(), qPrintable(control->metaObject()->className()));
    }
}

// Creates the application object before the tests run, which initTestCase needs for qApp. The
// class is defined in a .cpp file, so its moc output has to be included below it.
QTEST_MAIN(TestDialogs)
#include "TestDialogs.moc"
