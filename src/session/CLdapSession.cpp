#include "session/CLdapSession.h"

#include "doc/CQuorDoc.h"
#include "model/CAttribValues.h"
#include "model/CDN.h"
#include "model/CEntry.h"
#include "model/Charset.h"
#include "session/CSessionHost.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <sys/time.h>

namespace {

constexpr int kPollMicroseconds = 100000;
constexpr int kPollsPerDot = 20;
constexpr int kNoTopRow = 9999;
constexpr const char* kWaiting = "Waiting for results.";
// The name-problem class of result codes runs from LDAP_NO_SUCH_OBJECT to 47.
constexpr int kLastNameProblem = 47;
// The code of a base lookup that returned several entries; like every
// non-zero code it ends the resolution.
constexpr int kMoreThanOneMatch = -1;

// The leaf RDN's first type is exactly "cn".
bool IsCommonNameLeaf(const CDN& dn)
{
    if (dn.GetSize() == 0)
        return false;
    const CRDN& leaf = dn[dn.GetSize() - 1];
    return !leaf.m_types.empty() && leaf.m_types[0] == "cn";
}

// A value typed by the user goes into a filter term as data: the characters
// that would end or open a term are escaped; "*" stays a wildcard.
std::string EscapeFilterValue(const std::string& value)
{
    std::string escaped;
    escaped.reserve(value.size());
    for (const char ch : value) {
        switch (ch) {
        case '(':
            escaped += "\\28";
            break;
        case ')':
            escaped += "\\29";
            break;
        case '\\':
            escaped += "\\5c";
            break;
        case '\0':
            escaped += "\\00";
            break;
        default:
            escaped += ch;
        }
    }
    return escaped;
}

bool IsNameProblem(int code)
{
    return code >= LDAP_NO_SUCH_OBJECT && code <= kLastNameProblem;
}

std::string TakeDN(LDAP* ld, LDAPMessage* entry)
{
    char* dn = ldap_get_dn(ld, entry);
    std::string text = dn ? dn : "";
    ldap_memfree(dn);
    return text;
}

} // namespace

CLdapSession::CLdapSession(CSessionHost& host) : m_attrs{nullptr}, m_host(host) {}

CLdapSession::~CLdapSession()
{
    CloseHandle();
}

void CLdapSession::CloseHandle()
{
    if (m_ld)
        ldap_unbind(m_ld);
    m_ld = nullptr;
}

bool CLdapSession::OpenAndBind(const std::string& server, int port, bool bNamed, const std::string& who,
                               const std::string& password, int sizeLimit, int timeLimit, CQuorDoc* pDoc)
{
    m_bCancel = 0;
    if (m_bConnected)
        return true;
    m_pDoc = pDoc;
    AddMessage("Connecting to the server: " + server);

    // ldap_open connects before it returns; an unreachable host must not
    // freeze the window for the system's whole connect time-out.
    timeval connectTimeout{kConnectTimeout, 0};
    ldap_set_option(nullptr, LDAP_OPT_NETWORK_TIMEOUT, &connectTimeout);
    m_ld = ldap_open(server.c_str(), port);
    if (!m_ld) {
        AddMessage("Cannot open connection to host '" + server + "'");
        return false;
    }
    int version = LDAP_VERSION3;
    ldap_set_option(m_ld, LDAP_OPT_PROTOCOL_VERSION, &version);

    AddMessage(bNamed ? "Binding to the server as: " + who : std::string("Binding to the server."));
    if (ldap_bind(m_ld, who.c_str(), password.c_str(), LDAP_AUTH_SIMPLE) == -1) {
        AddMessage("Bind failed\n");
        CloseHandle();
        return false;
    }

    LDAPMessage* result = nullptr;
    int type = 0;
    while ((type = Poll(LDAP_RES_ANY, LDAP_MSG_ONE, &result)) <= 0) {
        if (type == LDAP_USER_CANCELLED) {
            AddMessage("Aborted.");
            CloseHandle();
            return false;
        }
        if (IsConnectionLost(type)) {
            ReportError();
            CloseHandle();
            return false;
        }
    }
    const int code = ldap_result2error(m_ld, result, 1);
    if (type != LDAP_RES_BIND || code != LDAP_SUCCESS) {
        ReportError();
        CloseHandle();
        return false;
    }
    ldap_set_option(m_ld, LDAP_OPT_SIZELIMIT, &sizeLimit);
    ldap_set_option(m_ld, LDAP_OPT_TIMELIMIT, &timeLimit);
    m_bConnected = 1;
    return true;
}

void CLdapSession::Unbind()
{
    if (!m_bConnected)
        return;
    CloseHandle();
    m_bConnected = 0;
}

void CLdapSession::Cancel()
{
    m_bCancel = 1;
}

int CLdapSession::GetErrorNumber() const
{
    // Without a handle the connection has gone.
    int code = LDAP_SERVER_DOWN;
    if (m_ld)
        ldap_get_option(m_ld, LDAP_OPT_RESULT_CODE, &code);
    return code;
}

void CLdapSession::ReportError()
{
    const int code = GetErrorNumber();
    std::string line = "Error: ";
    line += ldap_err2string(code);
    char* text = nullptr;
    if (m_ld && ldap_get_option(m_ld, LDAP_OPT_DIAGNOSTIC_MESSAGE, &text) == LDAP_OPT_SUCCESS && text) {
        if (*text) {
            line += ", ";
            line += text;
        }
        ldap_memfree(text);
    }
    AddMessage(line);
    if (code == LDAP_SERVER_DOWN || code == LDAP_CONNECT_ERROR)
        Unbind();
}

void CLdapSession::AddMessage(const std::string& text)
{
    if (m_pDoc)
        m_pDoc->AddMessage(text);
}

void CLdapSession::ReplaceLastMessage(const std::string& text)
{
    if (m_pDoc)
        m_pDoc->ReplaceLastMessage(text);
}

bool CLdapSession::SetAttributeList(const std::vector<std::string>& table)
{
    if (m_nAttrs > 0)
        return true;
    try {
        const std::size_t count = std::min<std::size_t>(table.size(), kMaxAttrs);
        std::vector<std::string> names;
        names.reserve(count);
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t comma = table[i].find(',');
            names.push_back(comma == std::string::npos ? table[i] : table[i].substr(comma + 1));
        }
        m_attrNames = std::move(names);
        m_attrs.clear();
        m_attrs.reserve(count + 1);
        for (std::string& name : m_attrNames)
            m_attrs.push_back(name.data());
        m_attrs.push_back(nullptr);
        m_nAttrs = static_cast<std::int16_t>(count);
    } catch (const std::bad_alloc&) {
        m_attrNames.clear();
        m_attrs.assign(1, nullptr);
        m_nAttrs = 0;
        return false;
    }
    return true;
}

bool CLdapSession::IsConnectionLost(int rc) const
{
    if (rc != -1)
        return false;
    const int code = GetErrorNumber();
    return code == LDAP_SERVER_DOWN || code == LDAP_CONNECT_ERROR;
}

int CLdapSession::Poll(int msgid, int all, LDAPMessage** result)
{
    m_host.PumpMessage();
    if (m_bCancel)
        return LDAP_USER_CANCELLED;
    timeval timeout{0, kPollMicroseconds};
    return ldap_result(m_ld, msgid, all, &timeout, result);
}

void CLdapSession::ShowProgress(int polls)
{
    if (polls % kPollsPerDot != 0)
        return;
    if (polls == kPollsPerDot)
        AddMessage(kWaiting);
    else
        ReplaceLastMessage(kWaiting + std::string(polls / kPollsPerDot - 1, '.'));
}

int CLdapSession::SearchAndWait(const std::string& base, int scope, const std::string& filter, char** attrs,
                                int attrsOnly, LDAPMessage** result)
{
    *result = nullptr;
    if (!m_ld)
        return LDAP_SERVER_DOWN;
    const int msgid = ldap_search(m_ld, base.c_str(), scope, filter.c_str(), attrs, attrsOnly);
    if (msgid == -1)
        return GetErrorNumber();
    int polls = 0;
    int rc = 0;
    while ((rc = Poll(msgid, LDAP_MSG_ALL, result)) == 0)
        ShowProgress(++polls);
    if (rc == LDAP_USER_CANCELLED) {
        ldap_abandon(m_ld, msgid);
        return LDAP_USER_CANCELLED;
    }
    return GetErrorNumber();
}

int CLdapSession::WaitForResult(int msgid, LDAPMessage** result)
{
    *result = nullptr;
    if (!m_ld)
        return -1;
    int rc = 0;
    while ((rc = Poll(msgid, LDAP_MSG_ONE, result)) <= 0) {
        if (rc == LDAP_USER_CANCELLED) {
            ldap_abandon(m_ld, msgid);
            return LDAP_USER_CANCELLED;
        }
        // A connection that has gone never answers: end the wait so that
        // the caller reports it and the next command connects again.
        if (IsConnectionLost(rc))
            return rc;
        ShowProgress(++m_nPolls);
    }
    return rc;
}

int CLdapSession::ConvertResult(LDAPMessage* result, bool bFree)
{
    if (result && m_ld)
        return ldap_result2error(m_ld, result, bFree ? 1 : 0);
    // No result message: the request or its wait failed; that is an error
    // even when the handle holds none.
    int code = GetErrorNumber();
    if (code == LDAP_SUCCESS) {
        code = LDAP_OTHER;
        ldap_set_option(m_ld, LDAP_OPT_RESULT_CODE, &code);
    }
    return code;
}

void CLdapSession::SetDeref(int deref)
{
    if (m_ld)
        ldap_set_option(m_ld, LDAP_OPT_DEREF, &deref);
}

// ---------------------------------------------------------------- UFN search

bool CLdapSession::SearchFor(bool bApprox, const std::string& text)
{
    AddMessage("Searching for: " + text);
    auto entry = std::make_unique<CEntry>();
    entry->m_dn.ParseDisplay(text);
    const bool bResolved = ResolveUFN(entry->m_dn, bApprox);
    entry->m_bCommonName = IsCommonNameLeaf(entry->m_dn) ? 1 : 0;
    if (!bResolved)
        return false;
    AddMessage("Retrieving attributes.");
    if (!RetrieveAttributes(*entry))
        return false;
    const bool bAdded = m_pDoc->InsertEntry(std::move(entry), true, true);
    if (m_pDoc->WasDropped())
        return false;
    AddMessage(bAdded ? "Added." : "Replaced.");
    return true;
}

int CLdapSession::BrowseUnderUFN(bool bApprox, const std::string& text)
{
    AddMessage("Browse under: " + (text.empty() ? std::string("root") : text));
    if (text.empty())
        return BrowseLevel("");
    CDN name;
    name.ParseDisplay(text);
    if (!ResolveUFN(name, bApprox))
        return 0;
    return BrowseUnderDN(name.Format(1));
}

bool CLdapSession::ResolveUFN(CDN& name, bool bApprox)
{
    int level = 0;
    std::string base;
    int code = 0;
    bool bAborted = false;
    int count = 0;
    LookUpDN(name, code, bAborted, count, level, base);
    if (code != LDAP_SUCCESS || bAborted)
        return false;
    if (count == 1)
        return true;

    while (level < name.GetSize()) {
        const std::string value = name.GetRDNValue(level + 1, 1);
        const std::string valueText = T61ToAnsi(value);

        std::string list;
        bool bSubtree = true;
        if (!name.IsGuessed(level + 1)) {
            list = name[level].m_types[0];
            bSubtree = level > 0;
        } else {
            const bool bLast = level == name.GetSize() - 1;
            if (level == 0) {
                list = value.size() == 2 ? "o,co,l,c" : "o,co,l";
                bSubtree = false;
            } else if (level == 1) {
                list = name.HasTypeInLevels(1, "o") ? "ou,l,st,cn" : "o,l,st,cn";
                if (bLast)
                    list += ",sn";
            } else {
                list = bLast ? "cn,sn,ou,l" : "ou,l,cn";
                if (!name.HasTypeInLevels(level, "o"))
                    list += ",o";
            }
        }

        bool bExact = true;
        while (true) {
            AddMessage(std::string(bExact ? "Searching (exact) for: " : "Searching (approx) for: ") + valueText +
                       " under " + (base.empty() ? std::string("root") : base));
            SearchLevel(base, value, LDAP_SCOPE_ONELEVEL, list, bExact, code, bAborted, count, name, level);
            if (code != LDAP_SUCCESS || bAborted)
                return false;
            if (count == 0 && bSubtree) {
                SearchLevel(base, value, LDAP_SCOPE_SUBTREE, list, bExact, code, bAborted, count, name, level);
                if (code == LDAP_UNWILLING_TO_PERFORM) {
                    code = LDAP_SUCCESS;
                    count = 0;
                    bSubtree = false;
                } else if (code != LDAP_SUCCESS || bAborted) {
                    return false;
                }
            }
            if (count == 0 && bApprox && bExact) {
                bExact = false;
                continue;
            }
            break;
        }
        if (count == 0) {
            AddMessage("No match searching for: " + valueText + " in attribute(s): " + list + ".");
            return false;
        }
        if (level < name.GetSize()) {
            LookUpDN(name, code, bAborted, count, level, base);
            if (code != LDAP_SUCCESS || bAborted)
                return false;
        }
    }
    return true;
}

void CLdapSession::SearchLevel(std::string& base, const std::string& value, int scope, const std::string& list,
                               bool bExact, int& code, bool& bAborted, int& count, CDN& name, int& level)
{
    code = LDAP_SUCCESS;
    bAborted = false;
    count = 0;
    const std::string filter = BuildFilter(list, bExact, value);
    SetDeref(LDAP_DEREF_NEVER);
    LDAPMessage* result = nullptr;
    if (SearchAndWait(base, scope, filter, m_objectclassList, 0, &result) == LDAP_USER_CANCELLED) {
        AddMessage("Search aborted.");
        bAborted = true;
        return;
    }
    code = ConvertResult(result, false);
    if (code != LDAP_SUCCESS) {
        if (code != LDAP_UNWILLING_TO_PERFORM)
            ReportError();
        if (code != LDAP_SIZELIMIT_EXCEEDED) {
            ldap_msgfree(result);
            return;
        }
        // The entries that did arrive are still offered.
        code = LDAP_SUCCESS;
    }

    count = ldap_count_entries(m_ld, result);
    if (count == 1) {
        base = TakeDN(m_ld, ldap_first_entry(m_ld, result));
        AddMessage("Found: " + base);
    } else if (count > 1) {
        AddMessage("Found " + std::to_string(count) + " matches.");
        std::vector<std::string> dns;
        std::vector<std::string> texts;
        for (LDAPMessage* e = ldap_first_entry(m_ld, result); e; e = ldap_next_entry(m_ld, e)) {
            dns.push_back(TakeDN(m_ld, e));
            texts.push_back(FriendlyDN(T61ToAnsi(dns.back())));
        }
        const std::string text = "Searing for: " + T61ToAnsi(value) + "\r\n\r\nUnder: " +
                                 (base.empty() ? std::string("root") : T61ToAnsi(base)) + "\r\n\r\n" + "Found " +
                                 std::to_string(count) + " matches. Please select one or cancel.";
        const int chosen = m_host.ChooseMatch(text, texts);
        if (chosen >= 0 && chosen < static_cast<int>(dns.size())) {
            base = dns[chosen];
            count = 1;
            AddMessage("Selected: " + T61ToAnsi(base));
        } else {
            bAborted = true;
            AddMessage("Search aborted.");
        }
    }
    if (count == 1) {
        ++level;
        name.ReplaceLeading(level, base);
    }
    ldap_msgfree(result);
}

std::string CLdapSession::BuildFilter(const std::string& list, bool bExact, const std::string& value)
{
    if (list.empty())
        return "objectClass=*";
    std::string v = value;
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"')
        v = v.substr(1, v.size() - 2);
    v = EscapeFilterValue(v);
    std::string filter = "(|";
    std::size_t start = 0;
    while (start <= list.size()) {
        std::size_t comma = list.find(',', start);
        if (comma == std::string::npos)
            comma = list.size();
        filter += '(';
        filter.append(list, start, comma - start);
        filter += bExact ? "=" : "~=";
        filter += v;
        filter += ')';
        start = comma + 1;
    }
    return filter + ")";
}

std::string CLdapSession::FriendlyDN(const std::string& dn)
{
    const std::size_t first = dn.find('=');
    if (first == std::string::npos)
        return std::string();
    std::string text;
    std::size_t typeStart = 0;
    bool bInQuotes = false;
    for (std::size_t i = first + 1; i < dn.size(); ++i) {
        const char ch = dn[i];
        if (ch == '\\' && i + 1 < dn.size()) {
            // An escaped character is part of the value, never a separator.
            text += ch;
            text += dn[++i];
            continue;
        }
        if (ch == '"') {
            bInQuotes = !bInQuotes;
            text += ch;
            continue;
        }
        if (ch == '=' && !bInQuotes) {
            const std::string type = text.substr(typeStart);
            if (type == "c" || type == "o" || type == "ou" || type == "cn")
                text.resize(typeStart);
            else
                text += ch;
            continue;
        }
        text += (ch == ';' && !bInQuotes) ? ',' : ch;
        if (ch == ' ' || ch == ',' || ch == ';')
            typeStart = text.size();
    }
    return text;
}

// ------------------------------------------------------- retrieval and browse

int CLdapSession::CountDNComponents(const std::string& dn)
{
    if (dn.empty())
        return 0;
    int count = 1;
    bool bInQuotes = false;
    for (std::size_t i = 0; i < dn.size(); ++i) {
        const char ch = dn[i];
        if (ch == '\\')
            ++i;
        else if (ch == '"')
            bInQuotes = !bInQuotes;
        else if (ch == ',' && !bInQuotes)
            ++count;
    }
    return count;
}

void CLdapSession::LookUpDN(CDN& name, int& code, bool& bAborted, int& count, int& level, std::string& base)
{
    code = LDAP_SUCCESS;
    bAborted = false;
    count = 0;
    const std::string filter = "ObjectClass=*";
    SetDeref(LDAP_DEREF_NEVER);

    LDAPMessage* result = nullptr;
    while (true) {
        const std::string dn = name.Format(1);
        if (SearchAndWait(dn, LDAP_SCOPE_BASE, filter, m_objectclassList, 0, &result) == LDAP_USER_CANCELLED) {
            AddMessage("Search aborted.");
            bAborted = true;
            return;
        }
        code = ConvertResult(result, false);

        bool bDereferenced = false;
        if (code != LDAP_SUCCESS && IsNameProblem(GetErrorNumber())) {
            // The library gives no matched DN for an empty one; both mean
            // that the server matched nothing of the name.
            char* matched = nullptr;
            ldap_get_option(m_ld, LDAP_OPT_MATCHED_DN, &matched);
            const std::string matchedDN = matched ? matched : "";
            ldap_memfree(matched);
            const int n = CountDNComponents(matchedDN);
            if (level < n) {
                level = n;
                base = matchedDN;
                name.ReplaceLeading(level, base);
            }
            if (code != LDAP_ALIAS_DEREF_PROBLEM) {
                code = LDAP_SUCCESS;
                ldap_msgfree(result);
                return;
            }
            ldap_msgfree(result);
            AddMessage("Dereferencing: " + T61ToAnsi(base));
            SetDeref(LDAP_DEREF_FINDING);
            const int rc = SearchAndWait(base, LDAP_SCOPE_BASE, filter, m_objectclassList, 0, &result);
            SetDeref(LDAP_DEREF_NEVER);
            if (rc == LDAP_USER_CANCELLED) {
                AddMessage("Search aborted.");
                bAborted = true;
                return;
            }
            code = ConvertResult(result, false);
            LDAPMessage* target = code == LDAP_SUCCESS ? ldap_first_entry(m_ld, result) : nullptr;
            if (target) {
                base = TakeDN(m_ld, target);
                name.ReplaceLeading(level, base);
                AddMessage("Dereferenced to: " + T61ToAnsi(base));
                bDereferenced = true;
            }
        }
        if (code != LDAP_SUCCESS) {
            ReportError();
            ldap_msgfree(result);
            return;
        }
        if (!bDereferenced)
            break;
        ldap_msgfree(result);
        result = nullptr;
    }

    const int entries = ldap_count_entries(m_ld, result);
    if (entries > 1) {
        AddMessage("More than one match?");
        code = kMoreThanOneMatch;
    } else if (entries == 1) {
        base = TakeDN(m_ld, ldap_first_entry(m_ld, result));
        AddMessage("Found: " + T61ToAnsi(base));
        level = CountDNComponents(base);
        name.Parse(base);
        count = 1;
    }
    ldap_msgfree(result);
}

LDAPMessage* CLdapSession::SearchBaseEntry(const std::string& dn)
{
    SetDeref(LDAP_DEREF_NEVER);
    LDAPMessage* result = nullptr;
    if (SearchAndWait(dn, LDAP_SCOPE_BASE, "ObjectClass=*", m_attrs.data(), 0, &result) == LDAP_USER_CANCELLED) {
        AddMessage("Search aborted.");
        return nullptr;
    }
    if (ConvertResult(result, false) != LDAP_SUCCESS) {
        ReportError();
        ldap_msgfree(result);
        return nullptr;
    }
    return result;
}

bool CLdapSession::RetrieveAttributes(CEntry& entry)
{
    LDAPMessage* result = SearchBaseEntry(entry.m_dn.Format(1));
    if (!result)
        return false;
    const int entries = ldap_count_entries(m_ld, result);
    if (entries == 0)
        AddMessage("No match while getting attributes?");
    else if (entries > 1)
        AddMessage("More than one match while getting attributes?");
    else
        ReadAttributes(entry, m_ld, ldap_first_entry(m_ld, result));
    ldap_msgfree(result);
    return entries == 1;
}

void CLdapSession::ReadAttributes(CEntry& entry, LDAP* ld, LDAPMessage* result)
{
    BerElement* ber = nullptr;
    for (char* type = ldap_first_attribute(ld, result, &ber); type; type = ldap_next_attribute(ld, result, ber)) {
        auto attribute = std::make_unique<CAttribValues>();
        attribute->m_strType = type;
        berval** values = ldap_get_values_len(ld, result, type);
        for (int i = 0; values && values[i]; ++i) {
            // A value is text up to its first zero byte.
            const berval& value = *values[i];
            attribute->m_values.emplace_back(value.bv_val, strnlen(value.bv_val, value.bv_len));
        }
        ldap_value_free_len(values);
        ldap_memfree(type);
        entry.m_attributes.push_back(std::move(attribute));
    }
    ber_free(ber, 0);
}

bool CLdapSession::StoreEntry(LDAPMessage* result, bool bNotify)
{
    auto entry = std::make_unique<CEntry>();
    entry->m_dn.Parse(TakeDN(m_ld, result));
    entry->m_bCommonName = IsCommonNameLeaf(entry->m_dn) ? 1 : 0;
    ReadAttributes(*entry, m_ld, result);
    return m_pDoc->InsertEntry(std::move(entry), bNotify, true);
}

int CLdapSession::BrowseUnderDN(const std::string& dn)
{
    AddMessage("Browsing: " + T61ToAnsi(dn));
    return BrowseLevel(dn);
}

int CLdapSession::BrowseLevel(const std::string& base)
{
    SetDeref(LDAP_DEREF_FINDING);
    int received = 0;
    int added = 0;
    int replaced = 0;
    int top = kNoTopRow;
    int code = LDAP_SUCCESS;
    std::string lastLine;

    const int msgid = m_ld ? ldap_search(m_ld, base.c_str(), LDAP_SCOPE_ONELEVEL, "objectClass=*", m_attrs.data(), 0)
                           : -1;
    if (msgid == -1) {
        ReportError();
        return 0;
    }

    m_nPolls = 0;
    LDAPMessage* message = nullptr;
    int type = 0;
    while ((type = WaitForResult(msgid, &message)) == LDAP_RES_SEARCH_ENTRY) {
        for (LDAPMessage* e = ldap_first_entry(m_ld, message); e; e = ldap_next_entry(m_ld, e)) {
            ++received;
            if (StoreEntry(e, false))
                ++added;
            else if (m_pDoc->WasDropped())
                continue;
            else
                ++replaced;
            top = std::min<int>(top, m_pDoc->m_nSelected);
        }
        const std::string line = replaced == 0 ? "Added " + std::to_string(added) + " entries."
                                               : "Added " + std::to_string(added) + " entries, replaced " +
                                                     std::to_string(replaced) + " entries.";
        // The running line is the last one unless the document has logged
        // that it is full since; then the count goes on in a new line.
        if (received == 1 || m_pDoc->m_messages.empty() || m_pDoc->m_messages.back() != lastLine)
            AddMessage(line);
        else
            ReplaceLastMessage(line);
        lastLine = line;
        ldap_msgfree(message);
        message = nullptr;
    }
    if (type == LDAP_RES_SEARCH_RESULT || type == -1) {
        // The complete result, or a connection that went away.
        code = ConvertResult(message, true);
        message = nullptr;
        if (code != LDAP_SUCCESS)
            ReportError();
    }

    if (top != kNoTopRow) {
        m_pDoc->m_nSelected = static_cast<std::int16_t>(top);
        m_pDoc->m_hint.m_bRowsChanged = 1;
        m_pDoc->UpdateAllViews(top, &m_pDoc->m_hint);
    } else if (code == LDAP_SUCCESS) {
        AddMessage("No entries found.");
    }
    if (type == LDAP_USER_CANCELLED)
        AddMessage("Browse aborted.");
    ldap_msgfree(message);
    return received;
}

// ------------------------------------------------------------------- updates

LDAPMod** CLdapSession::BuildModList(const CEntry* pToDelete, const CEntry* pToAdd)
{
    std::vector<std::pair<int, const CAttribValues*>> records;
    if (pToDelete) {
        for (const auto& attribute : pToDelete->m_attributes)
            records.emplace_back(LDAP_MOD_DELETE, attribute.get());
    }
    if (pToAdd) {
        for (const auto& attribute : pToAdd->m_attributes)
            records.emplace_back(LDAP_MOD_ADD, attribute.get());
    }
    if (records.empty())
        return nullptr;

    auto** mods = static_cast<LDAPMod**>(ber_memcalloc(records.size() + 1, sizeof(LDAPMod*)));
    for (std::size_t i = 0; i < records.size(); ++i) {
        const CAttribValues& attribute = *records[i].second;
        auto* mod = static_cast<LDAPMod*>(ber_memcalloc(1, sizeof(LDAPMod)));
        mod->mod_op = records[i].first;
        mod->mod_type = ber_strdup(attribute.m_strType.c_str());
        mod->mod_values = static_cast<char**>(ber_memcalloc(attribute.m_values.size() + 1, sizeof(char*)));
        for (std::size_t j = 0; j < attribute.m_values.size(); ++j)
            mod->mod_values[j] = ber_strdup(attribute.m_values[j].c_str());
        mods[i] = mod;
    }
    return mods;
}

bool CLdapSession::FinishRequest(int msgid, const char* abortedLine, const std::string& successLine)
{
    if (msgid == -1) {
        ReportError();
        return false;
    }
    m_nPolls = 0;
    LDAPMessage* result = nullptr;
    if (WaitForResult(msgid, &result) == LDAP_USER_CANCELLED) {
        AddMessage(abortedLine);
        return false;
    }
    if (ConvertResult(result, true) != LDAP_SUCCESS) {
        ReportError();
        return false;
    }
    AddMessage(successLine);
    return true;
}

bool CLdapSession::ModifyEntry(CEntry* pEntry, CEntry* pToDelete, CEntry* pToAdd)
{
    AddMessage("Modify: " + pEntry->FormatDN(true, ", "));
    LDAPMod** mods = BuildModList(pToDelete, pToAdd);
    const int msgid = m_ld ? ldap_modify(m_ld, pEntry->m_dn.Format(1).c_str(), mods) : -1;
    const bool bDone = FinishRequest(msgid, "Modify entry aborted.", "Modify OK.");
    ldap_mods_free(mods, 1);
    return bDone;
}

bool CLdapSession::AddEntry(CEntry* pNewEntry, CEntry* pFirst, CEntry* pToAdd)
{
    AddMessage("New: " + pNewEntry->FormatDN(true, ", "));
    auto objectClass = std::make_unique<CAttribValues>();
    objectClass->m_strType = "objectClass";
    pNewEntry->GetValues("objectClass", objectClass->m_values);
    pToAdd->m_attributes.insert(pToAdd->m_attributes.begin(), std::move(objectClass));

    LDAPMod** mods = BuildModList(pFirst, pToAdd);
    const int msgid = m_ld ? ldap_add(m_ld, pNewEntry->m_dn.Format(1).c_str(), mods) : -1;
    const bool bDone = FinishRequest(msgid, "Add new entry aborted.", "New entry added to the catalog.");
    ldap_mods_free(mods, 1);
    return bDone;
}

bool CLdapSession::ModifyRDN(const std::string& dn, const std::string& newRDN)
{
    AddMessage("Modify RDN: " + T61ToAnsi(dn));
    const int msgid = m_ld ? ldap_modrdn(m_ld, dn.c_str(), newRDN.c_str()) : -1;
    return FinishRequest(msgid, "Modify RDN aborted.", "Modify RDN OK. Changed to: " + T61ToAnsi(newRDN));
}

bool CLdapSession::DeleteEntry(const std::string& dn)
{
    AddMessage("Delete: " + T61ToAnsi(dn));
    const int msgid = m_ld ? ldap_delete(m_ld, dn.c_str()) : -1;
    return FinishRequest(msgid, "Delete aborted.", "Delete OK.");
}

bool CLdapSession::ReadEntry(const std::string& dn)
{
    LDAPMessage* result = SearchBaseEntry(dn);
    if (!result)
        return false;
    const int entries = ldap_count_entries(m_ld, result);
    if (entries == 0)
        AddMessage("No match while reading entry.");
    else if (entries > 1)
        AddMessage("More than one while reading entry.");
    else if (const bool bAdded = StoreEntry(ldap_first_entry(m_ld, result), true); !m_pDoc->WasDropped())
        AddMessage(bAdded ? "Added." : "Replaced.");
    ldap_msgfree(result);
    return entries == 1;
}
