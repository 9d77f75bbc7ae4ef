#pragma once

#include <ldap.h>

#include <string>

// What a run without a window is asked: quor --find TEXT, quor --browse
// [TEXT], quor --search FILTER [--base DN] [--scope base|one|sub] or quor
// --url URL, anonymously or bound as --bind DN with the password kept in the
// file that --password-file names. The texts are as the command line holds
// them (UTF-8).
class CBatchRequest {
public:
    enum Command { find, browse, search, url };

    Command m_nCommand = find;
    // The name to find, to browse under ("" for the root), the filter to
    // search with, or the URL.
    std::string m_strText;
    // Where a search starts ("" for the root) and how deep it goes.
    std::string m_strBase;
    int m_nScope = LDAP_SCOPE_SUBTREE;
    // Empty for an anonymous bind; else the password file goes with it.
    std::string m_strBindDN;
    std::string m_strPasswordFile;
};
