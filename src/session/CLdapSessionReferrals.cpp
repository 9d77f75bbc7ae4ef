/*
 * Runs a request on the server that a referral or continuation reference names.
 * CReferredConnection moves the session's connection aside, so that code working on m_ld serves
 * the referred server unchanged, and its destructor puts the old one back. FollowReferral tries
 * the URLs in order with a fresh holder per connection attempt and runs the caller's request on
 * the first server that opens. FollowSearchReferrals supplies that request for searches.
 * m_referralChain lists the URLs being followed at the moment, which bounds the depth and reveals
 * loops.
 */
#include "session/CLdapSession.h"

#include "model/Charset.h"
#include "platform/StringCompare.h"
#include "session/CServerAddress.h"

#include <algorithm>
#include <memory>

namespace {

struct CStringsFree {
    void operator()(char** strings) const { ber_memvfree(reinterpret_cast<void**>(strings)); }
};
struct CUrlFree {
    void operator()(LDAPURLDesc* url) const { ldap_free_urldesc(url); }
};

// Takes ownership of the library's null-terminated array: the strings are copied, then the holder
// frees the array and its strings on return. A null array gives an empty list.
std::vector<std::string> TakeStrings(char** raw)
{
    const std::unique_ptr<char*, CStringsFree> strings(raw);
    std::vector<std::string> list;
    for (char** s = strings.get(); s && *s; ++s)
        list.emplace_back(*s);
    return list;
}

// Alternatives for the user to read: two URLs a and b give "a or b", one stands alone, none gives
// an empty text.
std::string JoinUrls(const std::vector<std::string>& urls)
{
    std::string text;
    for (const std::string& url : urls)
        text += (text.empty() ? "" : " or ") + T61ToAnsi(url);
    return text;
}

} // namespace

// While a referral is followed, the referred server's connection stands in
// the session's place; the session's own comes back when this ends, with
// the result of the referred request when it replaces the session's.
struct CLdapSession::CReferredConnection {
    // Moving m_ld out leaves the session without a connection until the referred one is opened.
    // The last referral and the bind answer are copied, so the session keeps them meanwhile. Root
    // DSE and paging refusal describe one server and start afresh.
    explicit CReferredConnection(CLdapSession& session)
        : m_session(session), m_ld(std::move(session.m_ld)), m_rootDSE(std::move(session.m_rootDSE)),
          m_lastReferral(session.m_lastReferral), m_nBindAnswer(session.m_nBindAnswer),
          m_bPagingRefused(session.m_bPagingRefused)
    {
        // A moved-from object may still hold values, hence the explicit Clear.
        session.m_rootDSE.Clear();
        session.m_bPagingRefused = false;
    }
    ~CReferredConnection()
    {
        // Code and texts must be read before m_ld is assigned below, because that assignment
        // releases the referred connection they belong to.
        int code = m_session.GetErrorNumber();
        char* text = nullptr;
        char* matched = nullptr;
        if (m_bCarryResult && m_session.m_ld) {
            ldap_get_option(m_session.m_ld.get(), LDAP_OPT_DIAGNOSTIC_MESSAGE, &text);
            ldap_get_option(m_session.m_ld.get(), LDAP_OPT_MATCHED_DN, &matched);
        }
        // The referred server's connection went; the session's has not.
        const bool bLost = code == LDAP_SERVER_DOWN || code == LDAP_CONNECT_ERROR;
        // Either code on the session's handle would read as the loss of its own connection, so
        // LDAP_SERVER_DOWN, for example, is passed on as LDAP_UNAVAILABLE.
        if (bLost)
            code = LDAP_UNAVAILABLE;
        m_session.m_ld = std::move(m_ld);
        m_session.m_rootDSE = std::move(m_rootDSE);
        m_session.m_bPagingRefused = m_bPagingRefused;
        m_session.m_nBindAnswer = m_nBindAnswer;
        // With a carried result the referral left by the referred request stays, to match the code
        // and texts set below.
        if (!m_bCarryResult)
            m_session.m_lastReferral = std::move(m_lastReferral);
        if (m_bCarryResult && m_session.m_ld) {
            ldap_set_option(m_session.m_ld.get(), LDAP_OPT_RESULT_CODE, &code);
            ldap_set_option(m_session.m_ld.get(), LDAP_OPT_DIAGNOSTIC_MESSAGE,
                            bLost ? "the referred server closed the connection" : text);
            ldap_set_option(m_session.m_ld.get(), LDAP_OPT_MATCHED_DN, matched);
        }
        // The library hands out both texts as allocated strings that the caller frees; they are
        // still null when no result was carried.
        ldap_memfree(text);
        ldap_memfree(matched);
    }
    // The held state goes back to the session once, so the holder cannot be copied.
    CReferredConnection(const CReferredConnection&) = delete;
    CReferredConnection& operator=(const CReferredConnection&) = delete;

    // The option of the session's connection, for the referred one.
    int Option(int option) const
    {
        // The value stays 0 when the session had no connection; for the size and time limits that
        // means no limit.
        int value = 0;
        if (m_ld)
            ldap_get_option(m_ld.get(), option, &value);
        return value;
    }

    CLdapSession& m_session;
    std::unique_ptr<LDAP, CUnbind> m_ld;
    CRootDSE m_rootDSE;
    std::vector<std::string> m_lastReferral;
    int m_nBindAnswer;
    bool m_bPagingRefused;
    // The referred request ran, and its result stands for the session's.
    bool m_bCarryResult = false;
};

// The last argument, 0, leaves the message to the caller. A message that cannot be parsed gives an
// empty list.
std::vector<std::string> CLdapSession::ReferenceURLs(LDAPMessage* reference)
{
    char** raw = nullptr;
    if (ldap_parse_reference(m_ld.get(), reference, &raw, nullptr, 0) != LDAP_SUCCESS)
        return {};
    return TakeStrings(raw);
}

// The URLs count only with the code LDAP_REFERRAL; under another code the list comes back empty.
// TakeStrings runs before that check so that the library's array is freed either way.
std::vector<std::string> CLdapSession::ReferralsOf(LDAPMessage* result)
{
    int code = LDAP_SUCCESS;
    char** raw = nullptr;
    if (!result || !m_ld ||
        ldap_parse_result(m_ld.get(), result, &code, nullptr, nullptr, &raw, nullptr, 0) != LDAP_SUCCESS)
        return {};
    std::vector<std::string> urls = TakeStrings(raw);
    if (code != LDAP_REFERRAL)
        urls.clear();
    return urls;
}

void CLdapSession::LogReference(const std::vector<std::string>& urls)
{
    std::string line = "Continuation reference:";
    for (const std::string& url : urls)
        line += ' ' + T61ToAnsi(url);
    AddMessage(line);
}

// Begins with a comma because it is made to be appended to a message; without a known referral it
// adds nothing.
std::string CLdapSession::HeldByText() const
{
    return m_lastReferral.empty() ? std::string() : ", the entry is held by " + JoinUrls(m_lastReferral);
}

bool CLdapSession::ParseReferral(const std::string& url, SReferralTarget& target)
{
    LDAPURLDesc* raw = nullptr;
    if (ldap_url_parse(url.c_str(), &raw) != LDAP_URL_SUCCESS)
        return false;
    const std::unique_ptr<LDAPURLDesc, CUrlFree> desc(raw);
    const std::string scheme = desc->lud_scheme ? desc->lud_scheme : "";
    if ((scheme != "ldap" && scheme != "ldaps") || !desc->lud_host || !*desc->lud_host)
        return false;
    // A critical extension that is not understood forbids following.
    for (char** e = desc->lud_exts; e && *e; ++e) {
        if (**e == '!')
            return false;
    }
    target.strUrl = url;
    target.strHost = desc->lud_host;
    target.nPort = desc->lud_port;
    target.bLdaps = scheme == "ldaps";
    target.strBase = desc->lud_dn ? desc->lud_dn : "";
    // The library reads a URL without a scope as a base search.
    target.nScope = url.find('?') == std::string::npos ? -1 : desc->lud_scope;
    target.strFilter = desc->lud_filter ? desc->lud_filter : "";
    return true;
}

bool CLdapSession::OpenReferredServer(const SReferralTarget& target, const CReferredConnection& held)
{
    // The referral's scheme decides for ldaps://; an ldap:// server gets
    // TLS when the session's own connection asks for it.
    CConnectionSecurity security = m_security;
    if (target.bLdaps)
        security.m_strSecurity = CConnectionSecurity::Word(CConnectionSecurity::ldaps);
    else if (security.GetMode() == CConnectionSecurity::ldaps)
        security.m_strSecurity = CConnectionSecurity::Word(CConnectionSecurity::startTls);
    // The user's name and password go only where TLS protects them, and
    // only when the settings allow it.
    const bool bNamed = m_referrals.bSendCredentials && security.GetMode() != CConnectionSecurity::none &&
                        !m_strBindWho.empty();
    const CServerAddress address(target.strHost, target.nPort, security.GetMode());
    if (!ConnectTo(address, security, bNamed, bNamed ? m_strBindWho : std::string(),
                   bNamed ? m_strBindPassword : std::string()))
        return false;
    for (const int option : {LDAP_OPT_DEREF, LDAP_OPT_SIZELIMIT, LDAP_OPT_TIMELIMIT}) {
        const int value = held.Option(option);
        ldap_set_option(m_ld.get(), option, &value);
    }
    SetManageDsaIT();
    // False here means a cancelled search; a server whose root DSE cannot be read still counts as
    // opened.
    return ReadRootDSE();
}

// Returns true once request has run, even if it failed or overran the time limit, and the
// remaining URLs are then not tried. False means that no server was asked.
bool CLdapSession::FollowReferral(const std::vector<std::string>& urls, bool bCarryResult,
                                  const std::function<void(const SReferralTarget&)>& request)
{
    if (m_referralChain.size() >= kMaxReferralHops) {
        m_bFailed = true;
        AddMessage("Error: Too many referrals in a row; not followed: " + JoinUrls(urls));
        return false;
    }
    for (const std::string& url : urls) {
        SReferralTarget target;
        if (!ParseReferral(url, target)) {
            AddMessage("Cannot follow the referral: " + T61ToAnsi(url) + " is no LDAP URL that Quor can use.");
            continue;
        }
        const bool bLoop = std::any_of(m_referralChain.begin(), m_referralChain.end(),
                                       [&url](const std::string& seen) { return CompareNoCase(seen, url) == 0; });
        if (bLoop) {
            m_bFailed = true;
            AddMessage("Error: The referral to " + T61ToAnsi(url) + " leads back to where it came from; not followed.");
            return false;
        }
        AddMessage("Following the referral to: " + T61ToAnsi(url));
        // Must exist before OpenReferredServer replaces m_ld. Being local to the loop, it restores
        // the session after a failed attempt and before the next URL is tried.
        CReferredConnection referred(*this);
        // Its first answers within the connect time-out (the connection's
        // own), the rest within the time limit.
        const auto outerDeadline = m_referredDeadline;
        // The default time point stands for no deadline, as it does below when there is no time
        // limit. The outer value is kept for a referral followed inside another and goes back on
        // both ways out.
        m_referredDeadline = std::chrono::steady_clock::time_point();
        if (!OpenReferredServer(target, referred)) {
            m_referredDeadline = outerDeadline;
            // A cancel ends the whole attempt and is not counted as a failure here.
            if (m_bCancel)
                return false;
            m_bFailed = true;
            AddMessage("Error: The referred server " + T61ToAnsi(url) + " did not answer; what it holds is missing.");
            continue;
        }
        // Stays in the chain only while request runs, so two neighbouring references to the same
        // URL are no loop.
        m_referralChain.push_back(url);
        m_referredDeadline = m_nTimeLimit > 0
                                 ? std::chrono::steady_clock::now() + std::chrono::seconds(m_nTimeLimit)
                                 : std::chrono::steady_clock::time_point();
        request(target);
        // Compared before the outer deadline returns. With a limit of 30 seconds, a request that
        // ends after 31 is reported, yet what it delivered is kept.
        const bool bOverdue = m_nTimeLimit > 0 && std::chrono::steady_clock::now() > m_referredDeadline;
        m_referredDeadline = outerDeadline;
        m_referralChain.pop_back();
        if (bOverdue) {
            m_bFailed = true;
            AddMessage("Error: The referred server " + T61ToAnsi(url) + " did not answer within the time limit (" +
                       std::to_string(m_nTimeLimit) + " seconds).");
        }
        // Set after the request, for the destructor to read; on the earlier exits it is false and
        // the session's own result stays.
        referred.m_bCarryResult = bCarryResult;
        return true;
    }
    return false;
}

LDAPControl* CLdapSession::ManageDsaITControl()
{
    // Not critical and without a value: a server that does not know the control ignores it instead
    // of refusing the request.
    static LDAPControl manage{const_cast<char*>(LDAP_CONTROL_MANAGEDSAIT), {0, nullptr}, 0};
    return &manage;
}

void CLdapSession::SetManageDsaIT()
{
    if (!m_ld || !m_referrals.bManageDsaIT)
        return;
    LDAPControl* controls[] = {ManageDsaITControl(), nullptr};
    ldap_set_option(m_ld.get(), LDAP_OPT_SERVER_CONTROLS, controls);
}

// Takes the finished run by value and returns it completed by what the referred servers deliver. A
// referral replaces the result code; references only add entries, and the code of the base search
// stays.
CLdapSession::CSearchRun CLdapSession::FollowSearchReferrals(CSearchRun run, const std::string& base, int scope,
                                                             const std::string& filter, char** attrs,
                                                             const EntrySink& sink)
{
    if (!m_referrals.bFollow || run.bAborted || run.bStopped)
        return run;
    // The base lies below a referral: the referred server answers in its place.
    // The search as the referral's URL has it, where it names a part; its
    // entries count in run.
    const auto searchThere = [&](const SReferralTarget& target, int defaultScope) {
        const CSearchRun there = RunSearch(target.strBase.empty() ? base : target.strBase,
                                           target.nScope >= 0 ? target.nScope : defaultScope,
                                           target.strFilter.empty() ? filter : target.strFilter, attrs, sink);
        // Entries add up over the servers, while the two flags may be overwritten: once either is
        // set, no further reference is followed.
        run.nEntries += there.nEntries;
        run.bAborted = there.bAborted;
        run.bStopped = there.bStopped;
        return there.code;
    };
    if (run.code == LDAP_REFERRAL && !run.referral.empty()) {
        // Moved out, so the returned run no longer holds a referral. If no server could be asked,
        // its code remains LDAP_REFERRAL.
        const std::vector<std::string> urls = std::move(run.referral);
        FollowReferral(urls, true, [&](const SReferralTarget& target) { run.code = searchThere(target, scope); });
        return run;
    }
    // A part of the tree below the base lives elsewhere: one level below
    // means that server's entry itself.
    const int referredScope = scope == LDAP_SCOPE_ONELEVEL ? LDAP_SCOPE_BASE : scope;
    const std::vector<std::vector<std::string>> references = std::move(run.references);
    for (const std::vector<std::string>& urls : references) {
        FollowReferral(urls, false, [&](const SReferralTarget& target) {
            // The referred connection's error; the session's own stays open.
            if (searchThere(target, referredScope) != LDAP_SUCCESS && !run.bAborted)
                LogError();
        });
        // Checked after each reference, so that a stop or cancel on one server does not open the
        // next.
        if (run.bAborted || run.bStopped || m_bCancel)
            break;
    }
    if (m_bCancel)
        run.bAborted = true;
    return run;
}
