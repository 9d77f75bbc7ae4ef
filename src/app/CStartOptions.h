#pragma once

#include <QStringList>

// The program's command line, quor [options] [FILE], read before the
// toolkit starts so that --help and --version need no display. --config-dir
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
    // once the options are taken out.
    QStringList DocumentArguments() const { return m_documentArguments; }

private:
    int m_nExitCode = 0;
    QStringList m_documentArguments;
};
