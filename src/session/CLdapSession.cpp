#include "session/CLdapSession.h"

#include "doc/CQuorDoc.h"
#include "model/CDN.h"
#include "session/CSessionHost.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <mutex>
#include <new>
#include <sys/time.h>

namespace {

constexpr int kPollMicroseconds = 100000;
constexpr int kPollsPerDot = 20;
constexpr const char* kWaiting = "Waiting for results.";

void OnBrokenPipe(int) {}

// libldap and its TLS layer write to the socket with write(): to a server
// that has closed its end (after a failed handshake, or when TLS says
// goodbye on closing) that raises SIGPIPE, which would end the program.
// With a handler that does nothing the write fails with EPIPE and the
// library reports the lost connection. Ignoring the signal instead would
// be inherited by the programs that Quor starts.
void HandleBrokenPipes()
{
    struct sigaction action {};
    action.sa_handler = OnBrokenPipe;
    sigemptyset(&action.sa_mask);
    sigaction(SIGPIPE, &action, nullptr);
}

} // namespace

CLdapSession::CLdapSession(CSessionHost& host, CQuorDoc& doc) : m_pDoc(&doc), m_attrs{nullptr}, m_host(host)
{
    static std::once_flag handled;
    // Signal handlers belong to the whole process, so only the first session installs this one.
    std::call_once(handled, HandleBrokenPipes);
}

CLdapSession::~CLdapSession() = default;

bool CLdapSession::IsCommonNameLeaf(const CDN& dn)
{
    if (dn.GetSize() == 0)
        return false;
    const CRDN& leaf = dn[dn.GetSize() - 1];
    return !leaf.m_types.empty() && leaf.m_types[0] == "cn";
}

std::string CLdapSession::TakeDN(LDAPMessage* entry) const
{
    char* dn = ldap_get_dn(m_ld.get(), entry);
    std::string text = dn ? dn : "";
    ldap_memfree(dn);
    return text;
}

// ---------------------------------------------------------------- connection

void CLdapSession::CloseHandle()
{
    m_ld.reset();
    m_lastReferral.clear();
    m_bAnswerRefused = false;
    m_rootDSE.Clear();
    m_bPagingRefused = false;
}

bool CLdapSession::OpenAndBind(const std::string& server, int port, bool bNamed, const std::string& who,
                               const std::string& password, int sizeLimit, int timeLimit,
                               const CConnectionSecurity& security)
{
    m_bCancel = 0;
    m_nReceived = 0;
    m_bResultCut = false;
    m_bFailed = false;
    if (m_bConnected) {
        // The limits are the command's, whichever connection it finds.
        SetLimits(sizeLimit, timeLimit);
        return true;
    }
    m_nBindAnswer = kNoAnswer;
    m_security = security;
    m_strBindWho = bNamed ? who : std::string();
    m_strBindPassword = bNamed ? password : std::string();
    const CConnectionSecurity::Mode mode = security.GetMode();
    if (mode == CConnectionSecurity::unknown) {
        AddMessage("Not connecting: unknown security setting '" + security.m_strSecurity +
                   "' (none, starttls or ldaps).");
        return false;
    }
    std::vector<CServerAddress> servers;
    std::string problem;
    if (!CServerAddress::ParseList(server, port, mode, servers, problem)) {
        AddMessage("Not connecting: " + problem + ".");
        return false;
    }
    const auto answered = std::find_if(servers.begin(), servers.end(), [&](const CServerAddress& address) {
        return ConnectTo(address, security, bNamed, who, password) || !m_bNextServerMayAnswer;
    });
    if (answered == servers.end() || !m_ld) {
        if (servers.size() > 1 && answered == servers.end())
            AddMessage("None of the servers answered.");
        return false;
    }
    if (servers.size() > 1) {
        AddMessage("Connected to the server: " + answered->GetName());
        // The servers that gave way before it do not make the command fail.
        m_bFailed = false;
    }
    SetLimits(sizeLimit, timeLimit);
    SetManageDsaIT();
    if (!ReadRootDSE()) {
        CloseHandle();
        return false;
    }
    m_bConnected = 1;
    return true;
}

void CLdapSession::SetLimits(int sizeLimit, int timeLimit)
{
    if (m_ld) {
        ldap_set_option(m_ld.get(), LDAP_OPT_SIZELIMIT, &sizeLimit);
        ldap_set_option(m_ld.get(), LDAP_OPT_TIMELIMIT, &timeLimit);
    }
    m_nSizeLimit = sizeLimit;
    m_nTimeLimit = timeLimit;
}

bool CLdapSession::AwaitResponse(int msgid, int expectedType, int& code, const CServerAddress& address)
{
    code = kNoAnswer;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(m_nConnectTimeout);
    CLdapResult result;
    int type = 0;
    while ((type = Poll(msgid, LDAP_MSG_ONE, result)) <= 0) {
        if (type == LDAP_USER_CANCELLED) {
            AddMessage("Aborted.");
            return false;
        }
        if (IsConnectionLost(type)) {
            m_bNextServerMayAnswer = !m_bAnswerRefused;
            LogError();
            return false;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            m_bNextServerMayAnswer = true;
            ReportTimeOut(address);
            return false;
        }
    }
    const int answer = ldap_result2error(m_ld.get(), result.Get(), 0);
    if (type == expectedType)
        code = answer;
    if (type != expectedType || answer != LDAP_SUCCESS) {
        LogError();
        return false;
    }
    return true;
}

void CLdapSession::Unbind()
{
    m_strBindPassword.clear();
    if (!m_bConnected)
        return;
    CloseHandle();
    m_bConnected = 0;
}

void CLdapSession::Cancel()
{
    m_bCancel = 1;
}

// ---------------------------------------------------------------- errors

int CLdapSession::GetErrorNumber() const
{
    // Without a handle the connection has gone.
    int code = LDAP_SERVER_DOWN;
    if (m_ld)
        ldap_get_option(m_ld.get(), LDAP_OPT_RESULT_CODE, &code);
    return code;
}

void CLdapSession::ForgetLastResult()
{
    if (!m_ld)
        return;
    ldap_set_option(m_ld.get(), LDAP_OPT_DIAGNOSTIC_MESSAGE, nullptr);
    ldap_set_option(m_ld.get(), LDAP_OPT_MATCHED_DN, nullptr);
    m_lastReferral.clear();
}

void CLdapSession::ReportError()
{
    // Past a refused answer or a lost connection the handle is of no use.
    const int code = GetErrorNumber();
    const bool bLost = m_bAnswerRefused || code == LDAP_SERVER_DOWN || code == LDAP_CONNECT_ERROR;
    LogError();
    if (bLost)
        Unbind();
}

void CLdapSession::LogError()
{
    if (m_bAnswerRefused) {
        m_bFailed = true;
        AddMessage("Error: The server's answer is longer than " + std::to_string(m_nMaxIncoming) +
                   " bytes (the maxIncoming setting) or empty; the connection is closed.");
        return;
    }
    const int code = GetErrorNumber();
    // A limit that cut a result short is told apart by its own line.
    if (code != LDAP_SIZELIMIT_EXCEEDED && code != LDAP_TIMELIMIT_EXCEEDED && code != LDAP_ADMINLIMIT_EXCEEDED)
        m_bFailed = true;
    std::string line = "Error: ";
    line += ldap_err2string(code);
    char* text = nullptr;
    if (m_ld && ldap_get_option(m_ld.get(), LDAP_OPT_DIAGNOSTIC_MESSAGE, &text) == LDAP_OPT_SUCCESS && text) {
        const std::string serverText = OneLine(text);
        ldap_memfree(text);
        if (!serverText.empty())
            line += ", " + serverText;
    }
    if (code == LDAP_REFERRAL)
        line += HeldByText();
    AddMessage(line);
}

std::string CLdapSession::OneLine(const std::string& serverText)
{
    // Some servers end their texts with a line feed; a line break inside
    // one would start a log line of the server's making.
    std::string line = serverText;
    std::replace_if(line.begin(), line.end(), [](char c) { return c == '\n' || c == '\r' || c == '\t'; }, ' ');
    const auto end = line.find_last_not_of(' ');
    line.erase(end == std::string::npos ? 0 : end + 1);
    return line;
}

void CLdapSession::AddMessage(const std::string& text)
{
    m_pDoc->AddMessage(text);
}

void CLdapSession::ReplaceLastMessage(const std::string& text)
{
    m_pDoc->ReplaceLastMessage(text);
}

int CLdapSession::ConvertResult(LDAPMessage* result)
{
    if (result && m_ld) {
        const int code = ldap_result2error(m_ld.get(), result, 0);
        if (code == LDAP_REFERRAL)
            m_lastReferral = ReferralsOf(result);
        return code;
    }
    // No result message: the request or its wait failed; that is an error
    // even when the handle holds none.
    int code = GetErrorNumber();
    if (code == LDAP_SUCCESS) {
        code = LDAP_OTHER;
        ldap_set_option(m_ld.get(), LDAP_OPT_RESULT_CODE, &code);
    }
    return code;
}

// ---------------------------------------------------------------- requests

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
        // An empty list asks for every user attribute; ref is operational.
        m_attrsWithRef = m_attrs;
        if (count > 0)
            m_attrsWithRef.insert(m_attrsWithRef.end() - 1, m_ref);
        m_nAttrs = static_cast<std::int16_t>(count);
    } catch (const std::bad_alloc&) {
        m_attrNames.clear();
        m_attrs.assign(1, nullptr);
        m_attrsWithRef.assign(1, nullptr);
        m_nAttrs = 0;
        return false;
    }
    return true;
}

void CLdapSession::SetDeref(int deref)
{
    if (m_ld)
        ldap_set_option(m_ld.get(), LDAP_OPT_DEREF, &deref);
}

// ---------------------------------------------------------------- waits

bool CLdapSession::IsConnectionLost(int rc) const
{
    if (rc != -1)
        return false;
    const int code = GetErrorNumber();
    return code == LDAP_SERVER_DOWN || code == LDAP_CONNECT_ERROR || code == LDAP_TIMEOUT;
}

int CLdapSession::Poll(int msgid, int all, CLdapResult& result)
{
    m_host.PumpMessage();
    if (m_bCancel)
        return LDAP_USER_CANCELLED;
    // A referred server gets no longer than the time limit for an answer.
    if (m_referredDeadline != std::chrono::steady_clock::time_point() &&
        std::chrono::steady_clock::now() > m_referredDeadline) {
        int code = LDAP_TIMEOUT;
        ldap_set_option(m_ld.get(), LDAP_OPT_RESULT_CODE, &code);
        return -1;
    }
    timeval timeout{0, kPollMicroseconds};
    errno = 0;
    const int rc = ldap_result(m_ld.get(), msgid, all, &timeout, result.Out());
    // The library tells a message above the bound only by the read's error
    // number; it then drops the connection as if the server had gone.
    if (rc == -1 && errno == ERANGE && GetErrorNumber() == LDAP_SERVER_DOWN)
        m_bAnswerRefused = true;
    return rc;
}

void CLdapSession::ShowProgress(int polls)
{
    // Twenty polls of 0.1 second make a step of about two seconds: poll 20 logs the line, poll 40
    // replaces it with one more dot, poll 60 with two.
    if (polls % kPollsPerDot != 0)
        return;
    if (polls == kPollsPerDot)
        AddMessage(kWaiting);
    else
        ReplaceLastMessage(kWaiting + std::string(polls / kPollsPerDot - 1, '.'));
}

int CLdapSession::SearchAndWait(const std::string& base, int scope, const std::string& filter, char** attrs,
                                int attrsOnly, CLdapResult& result)
{
    result.Reset();
    if (!m_ld)
        return LDAP_SERVER_DOWN;
    ForgetLastResult();
    const int msgid = ldap_search(m_ld.get(), base.c_str(), scope, filter.c_str(), attrs, attrsOnly);
    if (msgid == -1)
        return GetErrorNumber();
    int polls = 0;
    int rc = 0;
    while ((rc = Poll(msgid, LDAP_MSG_ALL, result)) == 0)
        ShowProgress(++polls);
    if (rc == LDAP_USER_CANCELLED) {
        ldap_abandon(m_ld.get(), msgid);
        return LDAP_USER_CANCELLED;
    }
    if (rc > 0 && m_referrals.bFollow) {
        // The entry lies below a referral: the referred server answers instead.
        const std::vector<std::string> urls = ReferralsOf(result.Get());
        if (!urls.empty()) {
            int code = GetErrorNumber();
            FollowReferral(urls, false, [&](const SReferralTarget& target) {
                code = SearchAndWait(target.strBase.empty() ? base : target.strBase, scope, filter, attrs, attrsOnly,
                                     result);
            });
            return m_bCancel ? LDAP_USER_CANCELLED : code;
        }
    }
    return GetErrorNumber();
}

void CLdapSession::SetReadAll(bool bUserAttributes, bool bOperational)
{
    m_bReadAllUser = bUserAttributes;
    m_bReadOperational = bOperational;
}

char** CLdapSession::ReadAttributeList()
{
    if (!m_bReadAllUser && !m_bReadOperational)
        return m_referrals.bManageDsaIT ? m_attrsWithRef.data() : m_attrs.data();
    // The operational ones come beside the list's, or beside every user
    // attribute when there is no list (an empty one asks for them all).
    m_readAll.clear();
    if (m_bReadAllUser || m_nAttrs == 0)
        m_readAll.push_back(m_allUser);
    else
        m_readAll.assign(m_attrs.begin(), m_attrs.end() - 1);
    // "+" brings ref too.
    if (m_bReadOperational)
        m_readAll.push_back(m_allOperational);
    else if (m_referrals.bManageDsaIT)
        m_readAll.push_back(m_ref);
    m_readAll.push_back(nullptr);
    return m_readAll.data();
}

// Waits for one message at a time, so a caller can take entries as they arrive; the positive
// return value is the message type.
int CLdapSession::WaitForResult(int msgid, CLdapResult& result)
{
    result.Reset();
    if (!m_ld)
        return -1;
    int rc = 0;
    while ((rc = Poll(msgid, LDAP_MSG_ONE, result)) <= 0) {
        if (rc == LDAP_USER_CANCELLED) {
            ldap_abandon(m_ld.get(), msgid);
            return LDAP_USER_CANCELLED;
        }
        // A connection that has gone never answers: end the wait so that
        // the caller reports it and the next command connects again.
        if (IsConnectionLost(rc))
            return rc;
        // The count is a member and runs on across calls, so waits for successive messages
        // continue one progress line; SearchAndWait counts from zero each time.
        ShowProgress(++m_nPolls);
    }
    return rc;
}
