#pragma once

#include <string>

// What a run without a window is asked: quor --find TEXT, or quor --browse
// [TEXT], anonymously or bound as --bind DN with the password kept in the
// file that --password-file names, with the settings of the current
// connection or of the one --connection names. The texts are as the command
// line holds them (UTF-8).
class CBatchRequest {
public:
    enum Command { find, browse };

    Command m_nCommand = find;
    // The name to find, or to browse under ("" for the root).
    std::string m_strText;
    // Empty for an anonymous bind; else the password file goes with it.
    std::string m_strBindDN;
    std::string m_strPasswordFile;
    // A connection of the settings by name; empty for the current one.
    std::string m_strConnection;
};
