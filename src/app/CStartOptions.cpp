/*
 * Reads the command line before any QApplication exists. Arguments decodes argv into strings, and
 * Parse either prints something and returns false, with the exit code set, or passes two options
 * on through environment variables and keeps the document arguments. Because the options travel
 * through the environment, Parse has to run before the code that reads those variables.
 */
#include "app/CStartOptions.h"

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
// These stand alone, while each name in the list above takes a value. A name in the wrong list
// would make the parser swallow the document's name as a value, or take a value for a document.
const char* const kToolkitFlags[] = {"reverse", "widgetcount", "nograb", "dograb", "sync"};

void Print(std::FILE* stream, const QString& text)
{
    // The converted bytes are a temporary that lives until the end of this statement, so the
    // pointer must not be kept beyond the call.
    std::fputs(text.toLocal8Bit().constData(), stream);
}

// The variable names the path as an absolute one, which stays right
// whatever the working folder becomes.
void SetPathVariable(const char* name, const QString& path)
{
    // A relative path is resolved against the working folder of this moment: in /home/docs,
    // "my.ini" becomes "/home/docs/my.ini". An empty path stays empty. The final 1 lets setenv
    // replace a value that is already there.
    const QString absolute = path.isEmpty() ? path : QFileInfo(path).absoluteFilePath();
    ::setenv(name, absolute.toLocal8Bit().constData(), 1);
}

} // namespace

QStringList CStartOptions::Arguments(int argc, char* argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}

bool CStartOptions::Parse(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Quor finds people and organisations in an X.500 directory\n"
                                                    "over LDAP by their User-Friendly Names."));
    // -platform is one option, not -p -l -a ...
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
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
    parser.addOption(help);
    parser.addOption(version);
    parser.addOption(configDir);
    parser.addOption(settings);
    // Declared only so that the parser accepts them and takes their values along; Parse never
    // looks at them. Without this, "-style Fusion" would be refused as an unknown option.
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
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("The Quor document (.qor) to open."),
                                 QStringLiteral("[FILE]"));

    // Unlike process(), parse() does not end the program on a faulty line, so the message and the
    // exit code are left to this branch.
    if (!parser.parse(arguments)) {
        Print(stderr, QStringLiteral("quor: %1\nTry 'quor --help' for more information.\n").arg(parser.errorText()));
        m_nExitCode = 2;
        return false;
    }
    // Help comes before version, and both before the variables are set, so "--help --settings
    // x.ini" prints the help and changes nothing. The exit code stays 0.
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
    // Without the option the variable is not touched, so a value from the environment stays in
    // force.
    if (parser.isSet(configDir))
        SetPathVariable("QUOR_CONFIG_DIR", parser.value(configDir));
    if (parser.isSet(settings))
        SetPathVariable("QUOR_INI", parser.value(settings));
    // The parser leaves the program name out of the positional arguments, so it is put back in
    // front. "quor -style Fusion a.qor" gives "quor" and "a.qor".
    m_documentArguments = QStringList{arguments.value(0)} + parser.positionalArguments();
    return true;
}
