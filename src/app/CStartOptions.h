#pragma once

#include "batch/CBatchRequest.h"

#include <QStringList>

#include <optional>

// The program's command line, quor [options] [FILE | URL], read before the
// toolkit starts so that --help, --version and the runs without a window
// (quor --find TEXT, quor --browse [TEXT], quor --search FILTER, quor --url
// URL, quor --import FILE) need no display. --config-dir
// and --settings take effect as QUOR_CONFIG_DIR and QUOR_INI would, over
// what the environment holds.
class CStartOptions {
public:
    // The arguments as the program got them, the program name first.
    static QStringList Arguments(int argc, char* argv[]);

    // False when the program is to end at once (after --help, --version or
    // a faulty line, printed on the terminal) with GetExitCode.
    bool Parse(const QStringList& arguments);
    int GetExitCode() const { return m_nExitCode; }

    // The program name, then the document to open: the rest of the line
    // once the options are taken out, unless that is an LDAP URL.
    QStringList DocumentArguments() const { return m_documentArguments; }
    // The LDAP URL for the window to open (quor URL); empty when none.
    QString StartUrl() const { return m_strStartUrl; }
    // The run without a window that --find or --browse asks for; none for
    // the window.
    const std::optional<CBatchRequest>& BatchRequest() const { return m_batchRequest; }

private:
    // A line that cannot run, printed with the hint to --help; false.
    bool Refuse(const QString& text);
    // The scope that a --scope word (base, one, sub) names; false for any other.
    static bool ReadScope(const QString& word, int& scope);
    // The URL of quor URL, which takes the document's place; refused when it
    // is not alone. A malformed one goes to the window all the same, which
    // says what is wrong: started from a link, Quor has no terminal.
    bool TakeStartUrl(const QStringList& positional);

    int m_nExitCode = 0;
    QStringList m_documentArguments;
    QString m_strStartUrl;
    std::optional<CBatchRequest> m_batchRequest;
};
