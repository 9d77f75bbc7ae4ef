#pragma once

#include <ldap.h>

#include <string>

// What a run without a window is asked: quor --find TEXT, quor --browse
// [TEXT], quor --search FILTER [--base DN] [--scope base|one|sub] or quor
// --url URL or quor --import FILE [--stop-on-error], anonymously or bound as --bind DN with the password kept in the
// file that --password-file names, with the settings of the current
// connection or of the one --connection names. The texts are as the command
// line holds them (UTF-8).
class CBatchRequest {
public:
    enum Command { find, browse, search, url, import };

    Command m_nCommand = find;
    // The name to find, to browse under ("" for the root), the filter to
    // search with, the URL, or the LDIF file to import (a file name as the
    // system takes it).
    std::string m_strText;
    // Where a search starts ("" for the root) and how deep it goes.
    std::string m_strBase;
    int m_nScope = LDAP_SCOPE_SUBTREE;
    // An import sends nothing after the first record the server refuses.
    bool m_bStopOnError = false;
    // Empty for an anonymous bind; else the password file goes with it.
    std::string m_strBindDN;
    std::string m_strPasswordFile;
    // A connection of the settings by name; empty for the current one.
    std::string m_strConnection;
};
