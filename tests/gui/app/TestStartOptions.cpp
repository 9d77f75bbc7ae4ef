/*
 * Checks how CStartOptions turns a list of arguments into either something for the window to open
 * or a request to run without one. The tests are table-driven: Qt Test calls each _data function
 * first, then runs the function of the same name once per row, fetching the columns by name. The
 * two pairs cover outcomes that exclude each other, so each also checks that the other's result is
 * empty.
 */
#include "app/CStartOptions.h"

#include <QtTest>

// What the command line asks of the start: the document or URL the window
// opens, or the run without a window and its request.
class TestStartOptions : public QObject {
    Q_OBJECT
private slots:
    void aUrlTakesTheDocumentsPlace_data();
    void aUrlTakesTheDocumentsPlace();
    void searchAndUrlRunsCarryTheirRequest_data();
    void searchAndUrlRunsCarryTheirRequest();
};

void TestStartOptions::aUrlTakesTheDocumentsPlace_data()
{
    // Each row must stream its values in the order and with the exact types of these columns, and
    // QFETCH must ask for the same names and types.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("startUrl");
    QTest::addColumn<QStringList>("documentArguments");
    const QString quor = QStringLiteral("quor");
    QTest::newRow("a document") << QStringList{quor, QStringLiteral("a.qor")} << QString()
                                << QStringList{quor, QStringLiteral("a.qor")};
    QTest::newRow("nothing") << QStringList{quor} << QString() << QStringList{quor};
    // The URL is taken out of the document arguments, leaving the program's name alone, so it is
    // not opened as a file as well.
    QTest::newRow("an ldap URL") << QStringList{quor, QStringLiteral("ldap://ds.example.org/o=Acme,c=GB??sub?(cn=a*)")}
                                 << QStringLiteral("ldap://ds.example.org/o=Acme,c=GB??sub?(cn=a*)")
                                 << QStringList{quor};
    // The scheme is recognised in either case, but the URL is handed on as it was typed, capitals
    // included.
    QTest::newRow("an ldaps URL, any case") << QStringList{quor, QStringLiteral("LDAPS://ds.example.org/c=GB")}
                                            << QStringLiteral("LDAPS://ds.example.org/c=GB") << QStringList{quor};
    // The window says what is wrong with a malformed one: a link that
    // started Quor shows no terminal.
    QTest::newRow("a malformed URL") << QStringList{quor, QStringLiteral("ldap://ds.example.org/o=Acme,c=GB??deep")}
                                     << QStringLiteral("ldap://ds.example.org/o=Acme,c=GB??deep") << QStringList{quor};
    // A document whose name merely holds a URL stays a document.
    QTest::newRow("a file named like a URL") << QStringList{quor, QStringLiteral("./ldap://x.qor")} << QString()
                                             << QStringList{quor, QStringLiteral("./ldap://x.qor")};
}

void TestStartOptions::aUrlTakesTheDocumentsPlace()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, startUrl);
    QFETCH(QStringList, documentArguments);
    CStartOptions options;
    // Parsing succeeds for the malformed URL too; its row expects the text to come through
    // unchanged.
    QVERIFY(options.Parse(arguments));
    QCOMPARE(options.StartUrl(), startUrl);
    QCOMPARE(options.DocumentArguments(), documentArguments);
    QVERIFY(!options.BatchRequest().has_value());
}

void TestStartOptions::searchAndUrlRunsCarryTheirRequest_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("command");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("base");
    QTest::addColumn<int>("scope");
    const QString quor = QStringLiteral("quor");
    // With neither --base nor --scope the base is empty and the scope is the whole subtree.
    QTest::newRow("search with its defaults")
        << QStringList{quor, QStringLiteral("--search"), QStringLiteral("(cn=K\u00f6*)")} << int(CBatchRequest::search)
        << QStringLiteral("(cn=K\u00f6*)") << QString() << int(LDAP_SCOPE_SUBTREE);
    // Options may come in any order, here --scope before --search, and a filter without
    // parentheses is kept as typed.
    QTest::newRow("search one level below a base")
        << QStringList{quor, QStringLiteral("--scope"), QStringLiteral("one"), QStringLiteral("--search"),
                       QStringLiteral("sn=Jones"), QStringLiteral("--base"), QStringLiteral("o=Acme,c=GB")}
        << int(CBatchRequest::search) << QStringLiteral("sn=Jones") << QStringLiteral("o=Acme,c=GB")
        << int(LDAP_SCOPE_ONELEVEL);
    // The scope word is matched ignoring case: "Base" gives LDAP_SCOPE_BASE.
    QTest::newRow("search of the base alone")
        << QStringList{quor, QStringLiteral("--search"), QStringLiteral("(o=*)"), QStringLiteral("--scope"),
                       QStringLiteral("Base"), QStringLiteral("--base"), QStringLiteral("o=Acme,c=GB")}
        << int(CBatchRequest::search) << QStringLiteral("(o=*)") << QStringLiteral("o=Acme,c=GB")
        << int(LDAP_SCOPE_BASE);
    // The "one" inside the URL stays part of the text. The request's own scope is set by --scope,
    // so here it keeps the subtree default.
    QTest::newRow("url") << QStringList{quor, QStringLiteral("--url"), QStringLiteral("ldap:///c=GB??one")}
                         << int(CBatchRequest::url) << QStringLiteral("ldap:///c=GB??one") << QString()
                         << int(LDAP_SCOPE_SUBTREE);
}

void TestStartOptions::searchAndUrlRunsCarryTheirRequest()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, command);
    QFETCH(QString, text);
    QFETCH(QString, base);
    QFETCH(int, scope);
    CStartOptions options;
    QVERIFY(options.Parse(arguments));
    // This has to come before the dereference below, which is undefined on an empty optional; a
    // failed QVERIFY leaves the function.
    QVERIFY(options.BatchRequest().has_value());
    const CBatchRequest& request = *options.BatchRequest();
    QCOMPARE(int(request.m_nCommand), command);
    // fromStdString() decodes UTF-8, so the request must hold its text that way: the ö of the
    // first row as C3 B6.
    QCOMPARE(QString::fromStdString(request.m_strText), text);
    QCOMPARE(QString::fromStdString(request.m_strBase), base);
    QCOMPARE(request.m_nScope, scope);
    QVERIFY(options.StartUrl().isEmpty());
}

// Parsing needs no widgets, so a QCoreApplication is enough and the test runs without a display.
QTEST_GUILESS_MAIN(TestStartOptions)
#include "TestStartOptions.moc"
