/*
 * Turns the command line into one of three outcomes: end at once, open the window, or run a single
 * batch command. Parse declares the options, lets QCommandLineParser split the line, answers help
 * and version, exports the two path options as environment variables, and then either fills the
 * document arguments and start URL or builds a batch request. Faults go through Refuse, which
 * prints the reason and sets the exit status. The getters have meaningful results only after Parse
 * has returned, and the batch request is set only when it returned true.
 */
#include "app/CStartOptions.h"

#include "batch/BatchExit.h"
#include "session/CLdapSession.h"
#include "session/CLdapUrl.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>

namespace {

// The toolkit's own options, which QApplication takes out of the line
// itself: -platform offscreen, -style Fusion, -session (a session manager
// restarting the program), ...
const char* const kToolkitValueOptions[] = {"platform", "platformpluginpath", "platformtheme", "plugin",
                                            "qwindowgeometry", "qwindowicon", "qwindowtitle", "display",
                                            "geometry", "style", "stylesheet", "session"};
// Kept apart from the list above because these take no value: declared with one, -reverse would
// swallow the word after it, such as the document's name.
const char* const kToolkitFlags[] = {"reverse", "widgetcount", "nograb", "dograb", "sync"};

void Print(std::FILE* stream, const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
}

// The variable names the path as an absolute one, which stays right
// whatever the working folder becomes.
void SetPathVariable(const char* name, const QString& path)
{
    // An empty path stays empty and is not resolved against the working folder. Otherwise "conf"
    // given in /home/u becomes /home/u/conf. The final 1 of setenv lets the option replace a value
    // the environment already holds.
    const QString absolute = path.isEmpty() ? path : QFileInfo(path).absoluteFilePath();
    ::setenv(name, absolute.toLocal8Bit().constData(), 1);
}

} // namespace

// Decodes argv with the locale's encoding, without QApplication, because main needs the list
// before it decides whether to create one.
QStringList CStartOptions::Arguments(int argc, char* argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}

// The order of the steps matters: syntax errors come first, then help and version, then the
// environment, then the rules on which options go together. Each refusal returns through Refuse,
// so the first fault found is the only one printed.
bool CStartOptions::Parse(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Quor finds people and organisations in an X.500 directory\n"
                       "over LDAP by their User-Friendly Names, searches it with LDAP filters\n"
                       "and opens LDAP URLs (quor ldap://host/dn?attributes?scope?filter).\n"
                       "\n"
                       "Without a window: quor --find TEXT, quor --browse [TEXT],\n"
                       "quor --search FILTER [--base DN] [--scope base|one|sub] and quor --url URL\n"
                       "write the entries as LDIF on standard output and the message log on\n"
                       "standard error, with the server and the search settings of the settings\n"
                       "file (its current connection, or the one --connection names; a URL's own\n"
                       "server, if it names one). Exit status:\n"
                       "0 done, 1 nothing found or a directory error, 2 a usage error, 3 several\n"
                       "entries match (their names on standard error).\n"
                       "quor --import FILE [--stop-on-error] sends the records of an LDIF file to\n"
                       "the directory, with the log on standard error. Exit status: 0 every record\n"
                       "taken, 1 a record refused or a directory error, 2 a usage error or a\n"
                       "malformed file (nothing sent)."));
    // -platform is one option, not -p -l -a ...
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // These objects stay in scope for the whole method because they are also the keys for isSet
    // and value further down.
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help and exit."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Show the program's version and exit."));
    const QCommandLineOption configDir(QStringLiteral("config-dir"),
                                       QStringLiteral("Read the program's own files (attrib.cfg, layout.cfg, "
                                                      "default.cfg, ...) from DIR (as QUOR_CONFIG_DIR)."),
                                       QStringLiteral("DIR"));
    const QCommandLineOption settings(QStringLiteral("settings"),
                                      QStringLiteral("Use FILE as the settings file (as QUOR_INI)."),
                                      QStringLiteral("FILE"));
    const QCommandLineOption find(QStringLiteral("find"),
                                  QStringLiteral("Find TEXT as Find does and write the entry it reaches as "
                                                 "LDIF, without a window."),
                                  QStringLiteral("TEXT"));
    // Takes no value of its own, unlike the other commands, so that the name can be left out: it
    // is read from the positional arguments, and --browse alone means the root.
    const QCommandLineOption browse(QStringLiteral("browse"),
                                    QStringLiteral("List the entries below the TEXT given after the options "
                                                   "(the root without one) as Browse does, as LDIF, without "
                                                   "a window."));
    const QCommandLineOption search(QStringLiteral("search"),
                                    QStringLiteral("Search with the LDAP filter FILTER (RFC 4515; \"cn=Kel*\" "
                                                   "stands for \"(cn=Kel*)\") and write the entries it "
                                                   "matches as LDIF, without a window."),
                                    QStringLiteral("FILTER"));
    const QCommandLineOption base(QStringLiteral("base"),
                                  QStringLiteral("With --search: start at the entry DN (default: the root, or "
                                                 "each naming context of a tree below it)."),
                                  QStringLiteral("DN"));
    const QCommandLineOption scope(QStringLiteral("scope"),
                                   QStringLiteral("With --search: the entry of --base alone (base), the entries "
                                                  "just below it (one), or all below it (sub, the default)."),
                                   QStringLiteral("base|one|sub"));
    const QCommandLineOption url(QStringLiteral("url"),
                                 QStringLiteral("Read the entry, or run the search, of the LDAP URL (RFC 4516) "
                                                "and write the entries as LDIF, without a window; the URL's "
                                                "host and port, else the settings' server."),
                                 QStringLiteral("URL"));
    const QCommandLineOption import(QStringLiteral("import"),
                                    QStringLiteral("Send the records of the LDIF file FILE (RFC 2849: entries "
                                                   "to add, or changes) to the directory, without a window; a "
                                                   "refused record is logged and the rest go on."),
                                    QStringLiteral("FILE"));
    const QCommandLineOption stopOnError(QStringLiteral("stop-on-error"),
                                         QStringLiteral("With --import: send nothing after the first record "
                                                        "that the server refuses."));
    const QCommandLineOption bind(QStringLiteral("bind"),
                                  QStringLiteral("With --find, --browse, --search, --url or --import: bind as "
                                                 "DN, with the password in the file of --password-file."),
                                  QStringLiteral("DN"));
    const QCommandLineOption passwordFile(QStringLiteral("password-file"),
                                          QStringLiteral("The password of --bind: the file's text (one line "
                                                         "feed at its end aside); refused when others than "
                                                         "its owner may read it."),
                                          QStringLiteral("FILE"));
    const QCommandLineOption connection(QStringLiteral("connection"),
                                        QStringLiteral("With --find, --browse, --search, --url or --import: use "
                                                       "the settings of the connection NAME (see "
                                                       "Directory/Connection)."),
                                        QStringLiteral("NAME"));
    parser.addOption(help);
    parser.addOption(version);
    parser.addOption(configDir);
    parser.addOption(settings);
    parser.addOption(find);
    parser.addOption(browse);
    parser.addOption(search);
    parser.addOption(base);
    parser.addOption(scope);
    parser.addOption(url);
    parser.addOption(import);
    parser.addOption(stopOnError);
    parser.addOption(bind);
    parser.addOption(passwordFile);
    parser.addOption(connection);
    // Declared only so that the parser accepts them and takes their values out of the line; the
    // values are not read here. Without this, "-platform offscreen a.qor" would be refused as
    // holding an unknown option.
    for (const char* name : kToolkitValueOptions) {
        QCommandLineOption option(QString::fromLatin1(name), QString(), QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    for (const char* name : kToolkitFlags) {
        QCommandLineOption option(QString::fromLatin1(name));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    parser.addPositionalArgument(QStringLiteral("FILE|URL"),
                                 QStringLiteral("The Quor document (.qor) to open, or an ldap:// or ldaps:// "
                                                "URL to open in the window; with --browse, the TEXT to "
                                                "browse under."),
                                 QStringLiteral("[FILE|URL]"));

    // parse reports a fault by its result, where process would print and exit by itself and needs
    // an application object.
    if (!parser.parse(arguments))
        return Refuse(parser.errorText());
    // Help and version win over the rules below, so "--help --scope x" still prints the help. The
    // exit status keeps its initial 0, although Parse returns false to end the program.
    if (parser.isSet(help)) {
        QString text = parser.helpText();
        // Without a running toolkit the parser cannot name the program.
        text.replace(QStringLiteral("<executable_name>"), QStringLiteral("quor"));
        Print(stdout, text);
        return false;
    }
    if (parser.isSet(version)) {
        Print(stdout, QStringLiteral("Quor " QUOR_VERSION "\n"));
        return false;
    }
    // The variables have to be set before Parse returns, as main starts the batch run or the
    // application right after it. They are set even if a rule below then refuses the line.
    if (parser.isSet(configDir))
        SetPathVariable("QUOR_CONFIG_DIR", parser.value(configDir));
    if (parser.isSet(settings))
        SetPathVariable("QUOR_INI", parser.value(settings));
    const QStringList positional = parser.positionalArguments();
    QStringList commands;
    // Collects the long names in the order of this list, not of the command line: "--url U --find
    // T" gives find, url.
    for (const QCommandLineOption* option : {&find, &browse, &search, &url, &import}) {
        if (parser.isSet(*option))
            commands.append(option->names().constFirst());
    }
    // Checked before the split into window and batch runs, so a stray --base is refused both with
    // --find and with no command at all. The code below can then take base and scope to belong to
    // a search.
    if (!parser.isSet(search) && (parser.isSet(base) || parser.isSet(scope)))
        return Refuse(QStringLiteral("--base and --scope go with --search."));
    if (!parser.isSet(import) && parser.isSet(stopOnError))
        return Refuse(QStringLiteral("--stop-on-error goes with --import."));
    if (commands.isEmpty()) {
        if (parser.isSet(bind) || parser.isSet(passwordFile))
            return Refuse(QStringLiteral(
                "--bind and --password-file go with --find, --browse, --search, --url or --import."));
        if (parser.isSet(connection))
            return Refuse(QStringLiteral("--connection goes with --find, --browse, --search, --url or --import."));
        // The parser leaves the program name out of its positional arguments, so it is put back in
        // front: "quor -style Fusion a.qor" gives quor, a.qor. value(0) yields an empty string
        // where an index into an empty list would be invalid.
        m_documentArguments = QStringList{arguments.value(0)} + positional;
        if (!positional.isEmpty() && CLdapUrl::IsLdapUrl(positional.constFirst().toStdString()))
            return TakeStartUrl(positional);
        return true;
    }

    // Filled locally and handed to the member at the very end, so a refused line leaves no
    // half-built request behind.
    CBatchRequest request;
    QString text;
    // Past this check exactly one command is set, which is why the last branch below can take
    // browse for granted. Of three commands the message names the first two.
    if (commands.size() > 1)
        return Refuse(QStringLiteral("--%1 and --%2 can't be given together.").arg(commands[0], commands[1]));
    if (parser.isSet(import)) {
        if (!positional.isEmpty())
            return Refuse(QStringLiteral("--import takes its file as its value; '%1' is left over.")
                              .arg(positional.constFirst()));
        if (parser.value(import).isEmpty())
            return Refuse(QStringLiteral("--import needs the name of an LDIF file."));
        request.m_nCommand = CBatchRequest::import;
        request.m_bStopOnError = parser.isSet(stopOnError);
        text = parser.value(import);
    } else if (parser.isSet(search) || parser.isSet(url)) {
        // The command's name goes into the message. The arg call with three texts replaces the
        // markers in one pass, so a "%1" in the leftover word is printed as it stands.
        const QString name = commands.constFirst();
        if (!positional.isEmpty())
            return Refuse(QStringLiteral("--%1 takes its %2 as its value; '%3' is left over.")
                              .arg(name, parser.isSet(search) ? QStringLiteral("filter") : QStringLiteral("URL"),
                                   positional.constFirst()));
        request.m_nCommand = parser.isSet(search) ? CBatchRequest::search : CBatchRequest::url;
        text = parser.value(parser.isSet(search) ? search : url);
        // Without --scope the request keeps its default, the whole subtree. An unset --base
        // likewise reads as an empty string, which stands for the root.
        if (parser.isSet(scope) && !ReadScope(parser.value(scope), request.m_nScope))
            return Refuse(QStringLiteral("--scope takes base, one or sub; '%1' is none of them.").arg(parser.value(scope)));
        request.m_strBase = parser.value(base).toStdString();
    } else if (parser.isSet(find)) {
        // Catches a name that was not quoted: "--find John Smith" takes John as the value and
        // leaves Smith over.
        if (!positional.isEmpty())
            return Refuse(QStringLiteral("--find takes its name as its value; '%1' is left over.")
                              .arg(positional.constFirst()));
        request.m_nCommand = CBatchRequest::find;
        text = parser.value(find);
    } else {
        if (positional.size() > 1)
            return Refuse(QStringLiteral("--browse takes one name; quote a name that holds blanks."));
        request.m_nCommand = CBatchRequest::browse;
        text = positional.value(0);
    }
    // The UFN box holds no more.
    const bool bName = request.m_nCommand == CBatchRequest::find || request.m_nCommand == CBatchRequest::browse;
    // The limit holds for names alone; filters, URLs and file names pass at any length. size()
    // counts UTF-16 units, so a character outside the basic plane counts as two.
    if (bName && text.size() > CLdapSession::kTypedNameRoom)
        return Refuse(QStringLiteral("the name is longer than %1 characters.").arg(CLdapSession::kTypedNameRoom));
    // The two options are valid together or not at all. Once they are known to be paired, the next
    // check needs to look at --bind only.
    if (parser.isSet(bind) != parser.isSet(passwordFile))
        return Refuse(parser.isSet(bind) ? QStringLiteral("--bind needs --password-file.")
                                         : QStringLiteral("--password-file needs --bind."));
    // An empty bind name in the request means an anonymous bind, so letting one through would
    // silently run without the identity asked for.
    if (parser.isSet(bind) && parser.value(bind).isEmpty())
        return Refuse(QStringLiteral("--bind needs a name to bind as."));
    // An empty name would stand for the current connection. Trimming serves this test alone: the
    // name is stored below with its blanks.
    if (parser.isSet(connection) && parser.value(connection).trimmed().isEmpty())
        return Refuse(QStringLiteral("--connection needs the name of a connection."));
    request.m_strConnection = parser.value(connection).toStdString();
    // A file name goes to the system as the system writes it.
    request.m_strText = request.m_nCommand == CBatchRequest::import ? text.toLocal8Bit().toStdString()
                                                                     : text.toStdString();
    // Options that were not given yield empty strings here, which the request reads as an
    // anonymous bind. The password file's name is kept in the locale's encoding, as the import
    // file's is, while the bind name is UTF-8.
    request.m_strBindDN = parser.value(bind).toStdString();
    request.m_strPasswordFile = parser.value(passwordFile).toLocal8Bit().toStdString();
    // Setting this member is what makes main take the run without a window.
    m_batchRequest = std::move(request);
    return true;
}

// Compares the whole word without regard to case: "SUB" gives LDAP_SCOPE_SUBTREE, while "subtree"
// matches nothing. On false, scope is left as it was.
bool CStartOptions::ReadScope(const QString& word, int& scope)
{
    const struct {
        const char* word;
        int scope;
    } kScopes[] = {{"base", LDAP_SCOPE_BASE}, {"one", LDAP_SCOPE_ONELEVEL}, {"sub", LDAP_SCOPE_SUBTREE}};
    for (const auto& known : kScopes) {
        if (word.compare(QLatin1String(known.word), Qt::CaseInsensitive) == 0) {
            scope = known.scope;
            return true;
        }
    }
    return false;
}

// Needs a positional list that is not empty and m_documentArguments already filled, since it takes
// the first element of both; Parse sees to both before the call.
bool CStartOptions::TakeStartUrl(const QStringList& positional)
{
    if (positional.size() > 1)
        return Refuse(QStringLiteral("a URL is opened alone; '%1' is left over.").arg(positional[1]));
    m_strStartUrl = positional.constFirst();
    // Cut back to the program name, so that the URL is not also taken for a document to open.
    m_documentArguments = QStringList{m_documentArguments.constFirst()};
    return true;
}

// Returns false in every case, so that callers can print, set the usage status and leave Parse in
// one return statement.
bool CStartOptions::Refuse(const QString& text)
{
    Print(stderr, QStringLiteral("quor: %1\nTry 'quor --help' for more information.\n").arg(text));
    m_nExitCode = batchUsage;
    return false;
}
