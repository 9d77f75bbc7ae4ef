#include "session/CLdapSession.h"

#include "model/Charset.h"
#include "platform/CCharset.h"
#include "platform/TextLines.h"
#include "session/CLdapFilter.h"
#include "session/CLdapUrl.h"

#include <memory>

namespace {

struct CDnFree {
    void operator()(LDAPDN dn) const { ldap_dnfree(dn); }
};

// The name the log gives a scope; null for one that is no search scope.
const char* ScopeName(int scope)
{
    switch (scope) {
    case LDAP_SCOPE_BASE:
        return "base";
    case LDAP_SCOPE_ONELEVEL:
        return "one level";
    case LDAP_SCOPE_SUBTREE:
        return "subtree";
    default:
        return nullptr;
    }
}

// dn (directory text) reads as a distinguished name; the empty one is the
// root. Quoted values, as older servers write them, are names too.
bool IsDistinguishedName(const std::string& dn)
{
    LDAPDN parsed = nullptr;
    const int rc = ldap_str2dn(dn.c_str(), &parsed, LDAP_DN_FORMAT_LDAP);
    const std::unique_ptr<LDAPRDN, CDnFree> held(parsed);
    return rc == LDAP_SUCCESS && dn.find('\0') == std::string::npos;
}

} // namespace

std::vector<char*> CLdapSession::AttributeListOf(std::vector<std::string>& names)
{
    std::vector<char*> list;
    list.reserve(names.size() + 2);
    for (std::string& name : names)
        list.push_back(name.data());
    if (m_referrals.bManageDsaIT)
        list.push_back(m_ref);
    list.push_back(nullptr);
    return list;
}

int CLdapSession::SearchByFilter(const std::string& base, int scope, const std::string& filter, bool bAllAttributes)
{
    if (!bAllAttributes)
        return SearchWithAttributes(base, scope, filter, ReadAttributeList());
    std::vector<std::string> names{"*"};
    std::vector<char*> attrs = AttributeListOf(names);
    return SearchWithAttributes(base, scope, filter, attrs.data());
}

int CLdapSession::SearchURL(const CLdapUrl& url)
{
    const std::string base = TrimBlanks(CCharset::Utf8ToDisplay(url.m_strDN));
    const std::string filter = CCharset::Utf8ToDisplay(url.m_strFilter);
    // The root's own entry (the root DSE) has no name that the document
    // could hold: a URL of the server alone shows what lies below the root.
    const int scope = base.empty() && url.m_nScope == LDAP_SCOPE_BASE ? LDAP_SCOPE_ONELEVEL : url.m_nScope;
    if (url.m_attributes.empty())
        return SearchWithAttributes(base, scope, filter, ReadAttributeList());
    // The attribute types are ASCII in either character set.
    std::vector<std::string> names = url.m_attributes;
    std::vector<char*> attrs = AttributeListOf(names);
    return SearchWithAttributes(base, scope, filter, attrs.data());
}

int CLdapSession::SearchWithAttributes(const std::string& base, int scope, const std::string& filter, char** attrs)
{
    std::string checked;
    CLdapFilter::SFault fault;
    if (!CLdapFilter::Parse(filter, checked, fault)) {
        AddMessage("Not searching: " + CLdapFilter::FaultText(filter, fault));
        return 0;
    }
    const std::string baseText = TrimBlanks(base);
    const std::string dn = AnsiToT61(baseText);
    if (!IsDistinguishedName(dn)) {
        AddMessage("Not searching: '" + baseText + "' is no distinguished name.");
        return 0;
    }
    const char* scopeName = ScopeName(scope);
    if (!scopeName) {
        AddMessage("Not searching: the scope " + std::to_string(scope) + " is none of base, one level and subtree.");
        return 0;
    }
    AddMessage("Searching: " + checked + " under " + (baseText.empty() ? std::string("root") : baseText) + ", " +
               scopeName);
    SetDeref(LDAP_DEREF_FINDING);
    if (!m_ld) {
        ReportError();
        return 0;
    }
    // The \HH escapes are ASCII, which the conversion keeps as written.
    const std::string directoryFilter = AnsiToT61(checked);
    CBrowseTally tally;
    CSearchRun run;
    if (dn.empty() && !m_rootDSE.IsTreeFromRoot() && scope != LDAP_SCOPE_BASE) {
        // One level below the root are the naming contexts themselves.
        StoreNamingContexts(scope == LDAP_SCOPE_ONELEVEL ? LDAP_SCOPE_BASE : LDAP_SCOPE_SUBTREE, directoryFilter,
                            attrs, tally, run);
    } else {
        run = StoreSearch(dn, scope, directoryFilter, attrs, tally);
        if (run.code != LDAP_SUCCESS) {
            ReportError();
            ReportLimit(run.code, tally.received, "entries");
        }
    }
    EndStoring(tally, run, "Search");
    return tally.received;
}
