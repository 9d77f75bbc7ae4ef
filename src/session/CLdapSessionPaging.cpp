/*
 * Runs a search and passes each entry to the caller's sink, in pages where the server offers them
 * and the settings ask for it. RunPages alternates between SendSearch and reading the answer, and
 * the cookie from ReadPageCookie links one page to the next until it comes back empty. The size
 * limit of the settings is counted over all pages together. The outcome is gathered in a
 * CSearchRun, which RunSearch hands on so that referrals can be followed. LimitName and
 * ReportLimit later put into words why a result was cut short.
 */
#include "session/CLdapSession.h"

#include "model/Charset.h"

#include <memory>

namespace {

struct CControlFree {
    void operator()(LDAPControl* control) const { ldap_control_free(control); }
};
struct CControlsFree {
    void operator()(LDAPControl** controls) const { ldap_controls_free(controls); }
};

// Pages in a row without an entry after which a server that keeps sending
// cookies is given up on: it would never let the search end.
constexpr int kMaxEmptyPages = 100;

bool IsLimit(int code)
{
    return code == LDAP_SIZELIMIT_EXCEEDED || code == LDAP_TIMELIMIT_EXCEEDED || code == LDAP_ADMINLIMIT_EXCEEDED;
}

} // namespace

// With a page size of 500, a limit of 500 goes as one plain request, while 501 or 0, meaning no
// limit, is paged. A refusal noted by RunPages turns paging off for later searches too.
bool CLdapSession::ShouldPage() const
{
    // A size limit no larger than a page is met by one request anyway.
    return m_nPageSize > 0 && !m_bPagingRefused && m_rootDSE.SupportsControl(CRootDSE::kPagedResults) &&
           (m_nSizeLimit == 0 || m_nSizeLimit > m_nPageSize);
}

// Returns the message id to wait for, or -1 if nothing was sent. For a following page the search
// arguments must be the same as before, with only the cookie changed.
int CLdapSession::SendSearch(const std::string& base, int scope, const std::string& filter, char** attrs,
                             bool bPaged, const std::string& cookie)
{
    ForgetLastResult();
    if (!m_ld)
        return -1;
    if (!bPaged)
        return ldap_search(m_ld.get(), base.c_str(), scope, filter.c_str(), attrs, 0);
    LDAPControl* raw = nullptr;
    // Points at the caller's bytes without copying them, so cookie must outlive the call that
    // builds the control. The first page has no cookie and passes null.
    berval cookieValue{cookie.size(), const_cast<char*>(cookie.data())};
    // Not critical: a server that cannot page answers in one piece.
    if (ldap_create_page_control(m_ld.get(), m_nPageSize, cookie.empty() ? nullptr : &cookieValue, 0, &raw) !=
        LDAP_SUCCESS)
        return -1;
    const std::unique_ptr<LDAPControl, CControlFree> control(raw);
    // Controls given with a request take the place of the handle's.
    LDAPControl* controls[] = {control.get(), m_referrals.bManageDsaIT ? ManageDsaITControl() : nullptr, nullptr};
    // The pages carry no size limit of their own: the session counts the
    // setting's limit over all of them.
    int msgid = -1;
    if (ldap_search_ext(m_ld.get(), base.c_str(), scope, filter.c_str(), attrs, 0, controls, nullptr, nullptr,
                        LDAP_NO_LIMIT, &msgid) != LDAP_SUCCESS)
        return -1;
    return msgid;
}

// A missing control, one that cannot be parsed and a finished search all give an empty string,
// which RunPages takes as the last page.
std::string CLdapSession::ReadPageCookie(LDAPMessage* result)
{
    LDAPControl** raw = nullptr;
    // The final 0 leaves the message alone; the caller's result holder still owns it.
    if (!result || ldap_parse_result(m_ld.get(), result, nullptr, nullptr, nullptr, nullptr, &raw, 0) != LDAP_SUCCESS)
        return std::string();
    const std::unique_ptr<LDAPControl*, CControlsFree> controls(raw);
    LDAPControl* page = ldap_control_find(LDAP_CONTROL_PAGEDRESULTS, controls.get(), nullptr);
    berval cookie{0, nullptr};
    ber_int_t estimate = 0;
    if (!page || ldap_parse_pageresponse_control(m_ld.get(), page, &estimate, &cookie) != LDAP_SUCCESS)
        return std::string();
    // The cookie is opaque and may contain zero bytes, so it is copied by length. Its buffer
    // belongs to this function and is not freed with the controls.
    std::string text = cookie.bv_val ? std::string(cookie.bv_val, cookie.bv_len) : std::string();
    ber_memfree(cookie.bv_val);
    return text;
}

CLdapSession::CSearchRun CLdapSession::RunSearch(const std::string& base, int scope, const std::string& filter,
                                                 char** attrs, const EntrySink& sink)
{
    return FollowSearchReferrals(RunPages(base, scope, filter, attrs, sink), base, scope, filter, attrs, sink);
}

// Ends with code set from the server or the session, or with bAborted after a cancel or bStopped
// when the sink wants no more. Entries already handed to the sink stay delivered in each case.
CLdapSession::CSearchRun CLdapSession::RunPages(const std::string& base, int scope, const std::string& filter,
                                                char** attrs, const EntrySink& sink)
{
    CSearchRun run;
    bool bPaged = ShouldPage();
    bool bFirstPage = true;
    std::string cookie;
    int emptyPages = 0;
    m_nPolls = 0;
    while (true) {
        // Compared with the count after the page to tell whether the page brought any entry.
        const int entriesBefore = run.nEntries;
        const int msgid = SendSearch(base, scope, filter, attrs, bPaged, cookie);
        // No message exists to take a code from, so the error comes from the session.
        if (msgid == -1) {
            run.code = GetErrorNumber();
            return run;
        }

        // ---- one page, message by message
        CLdapResult message;
        int type = 0;
        bool bOverLimit = false;
        while ((type = WaitForResult(msgid, message)) == LDAP_RES_SEARCH_ENTRY || type == LDAP_RES_SEARCH_REFERENCE ||
               type == LDAP_RES_INTERMEDIATE) {
            if (type == LDAP_RES_SEARCH_REFERENCE) {
                std::vector<std::string> urls = ReferenceURLs(message.Get());
                LogReference(urls);
                // References are logged in any case but kept only if they are to be followed.
                if (m_referrals.bFollow && !urls.empty())
                    run.references.push_back(std::move(urls));
                continue;
            }
            if (type != LDAP_RES_SEARCH_ENTRY)
                continue;
            // Paged, the size limit setting is the session's to keep.
            if (bPaged && m_nSizeLimit > 0 && run.nEntries >= m_nSizeLimit) {
                // Set only when an entry beyond the limit arrives: with a limit of 1200 and pages
                // of 500, the third page is broken off at entry 1201, which the sink does not see.
                bOverLimit = true;
                break;
            }
            for (LDAPMessage* e = ldap_first_entry(m_ld.get(), message.Get()); e;
                 e = ldap_next_entry(m_ld.get(), e)) {
                ++run.nEntries;
                if (!sink(e)) {
                    // Tells the server to stop sending the rest. The entry the sink turned down is
                    // already in nEntries.
                    ldap_abandon(m_ld.get(), msgid);
                    run.bStopped = true;
                    return run;
                }
            }
        }
        if (type == LDAP_USER_CANCELLED) {
            run.bAborted = true;
            return run;
        }
        if (bOverLimit) {
            ldap_abandon(m_ld.get(), msgid);
            run.code = LDAP_SIZELIMIT_EXCEEDED;
            // The server reported no error here, so the code is put into the handle as well and
            // agrees with the run.
            ldap_set_option(m_ld.get(), LDAP_OPT_RESULT_CODE, &run.code);
            return run;
        }
        // The complete result, or a connection that went away.
        run.code = ConvertResult(message.Get());
        if (run.code == LDAP_REFERRAL)
            run.referral = m_lastReferral;

        // ---- the next page
        if (bPaged && bFirstPage && run.nEntries == 0 && run.code == LDAP_UNAVAILABLE_CRITICAL_EXTENSION) {
            // The same search is sent again without the control. This is done only before any
            // entry has arrived, since otherwise the sink would get entries twice; with bPaged
            // false it cannot repeat.
            m_bPagingRefused = true;
            bPaged = false;
            continue;
        }
        bFirstPage = false;
        if (!bPaged || run.code != LDAP_SUCCESS)
            return run;
        cookie = ReadPageCookie(message.Get());
        // Checked before the limit below, so a search that ends with exactly as many entries as
        // the limit allows is still a success.
        if (cookie.empty())
            return run;
        // Counts only empty pages in a row: 99 of them followed by a page with one entry start
        // again from 0.
        emptyPages = run.nEntries == entriesBefore ? emptyPages + 1 : 0;
        if (emptyPages == kMaxEmptyPages) {
            run.code = LDAP_OTHER;
            ldap_set_option(m_ld.get(), LDAP_OPT_RESULT_CODE, &run.code);
            const std::string text =
                "the server sent " + std::to_string(kMaxEmptyPages) + " pages without entries; the search is given up";
            // LDAP_OTHER alone says nothing useful, so the handle gets a text that explains it.
            ldap_set_option(m_ld.get(), LDAP_OPT_DIAGNOSTIC_MESSAGE, text.c_str());
            return run;
        }
        // Reached when a page ends right at the limit and a cookie promises more: with a limit of
        // 1000 and pages of 500, no third page is requested.
        if (m_nSizeLimit > 0 && run.nEntries >= m_nSizeLimit) {
            run.code = LDAP_SIZELIMIT_EXCEEDED;
            ldap_set_option(m_ld.get(), LDAP_OPT_RESULT_CODE, &run.code);
            return run;
        }
    }
}

// Gives an empty string if the code is no limit or nothing was kept, as there is then no partial
// result to explain.
std::string CLdapSession::LimitName(int code, int kept) const
{
    if (!IsLimit(code) || kept == 0)
        return std::string();
    // Both size limits share one code, so the count decides: with a setting of 500, 500 entries
    // kept point to the setting and 200 to the server.
    if (code == LDAP_SIZELIMIT_EXCEEDED && m_nSizeLimit > 0 && kept >= m_nSizeLimit)
        return "the size limit of Configure Search (" + std::to_string(m_nSizeLimit) + ")";
    if (code == LDAP_SIZELIMIT_EXCEEDED)
        return "the server's size limit";
    if (code == LDAP_TIMELIMIT_EXCEEDED)
        return "the time limit";
    // IsLimit lets three codes through, and the other two are dealt with above.
    return "the server's administrative limit";
}

// May be called with any failing code, since one that is no limit adds no message and leaves
// m_bResultCut as it was.
void CLdapSession::ReportLimit(int code, int kept, const char* noun)
{
    const std::string limit = LimitName(code, kept);
    if (limit.empty())
        return;
    m_bResultCut = true;
    AddMessage("Showing " + std::to_string(kept) + ' ' + noun + ": " + limit + " stopped the rest.");
}
