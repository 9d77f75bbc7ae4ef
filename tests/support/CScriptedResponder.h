#pragma once

#include <lber.h>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A small LDAP server for behaviours slapd does not produce (code 36 on a
// base search, 53 on a subtree search, a server that never answers, a
// connection that drops). It listens on a free loopback port, serves one
// connection at a time in a background thread, records every request it
// decodes and answers from a script the test sets. The destructor stops the
// thread and closes every socket.
//
// Answers are chosen per request kind: the next queued answer of that kind if
// there is one (QueueAnswer, taken in order). Without one, every bind,
// search, modify, add, delete, modify RDN and extended request is answered
// with success and no entries; abandon and unbind get no answer, as in the
// protocol. A search of the root DSE (base "", scope base) is a request of
// its own kind, RootDSE, answered from its own queue: by default with
// success and no entry, a server that tells nothing of itself.
//
// Request controls are recorded, never acted on: a test scripts what a
// server that pages, ignores a control or refuses a critical one (code 12)
// would answer. A search answer can carry continuation references among its
// entries, and any result can carry referral URLs and response controls.
//
//     CScriptedResponder responder;
//     responder.QueueAnswer(CScriptedResponder::Search,
//         CScriptedResponder::Result(36, "o=VSK,c=SE", "alias problem"));
//     for (const auto& page : CScriptedResponder::PagedAnswers(entries, 2))
//         responder.QueueAnswer(CScriptedResponder::Search, page);
class CScriptedResponder {
public:
    enum ERequestKind { Bind, Search, RootDSE, Modify, Add, Delete, ModifyRDN, Extended, Abandon, Unbind, Other };

    struct SAttribute {
        std::string strType;
        std::vector<std::string> values;
    };

    struct SEntry {
        std::string strDN;
        std::vector<SAttribute> attributes;
    };

    // A request or response control. The value is its BER bytes as they
    // stand, empty when the control has none.
    struct SControl {
        std::string strOID;
        bool bCritical = false;
        std::string strValue;
    };

    // A continuation reference, sent just before entries[nBefore] of its
    // answer; at or past entries.size() it goes after the last entry, before
    // the result. References at one position go in the order listed.
    struct SReference {
        std::size_t nBefore = 0;
        std::vector<std::string> urls;
    };

    struct SAnswer {
        std::vector<SEntry> entries;  // search entries sent before the result
        std::vector<SReference> references;  // search continuation references among the entries
        int nCode = 0;
        std::string strMatched;
        std::string strText;
        std::vector<std::string> referrals;      // the result's referral URLs (with code 10)
        std::vector<SControl> resultControls;    // controls on the result message
        bool bNeverAnswer = false;  // record the request and send no result (a search's entries still go)
        bool bDisconnect = false;   // close the connection instead of answering
        std::string strRaw;         // bytes sent as they stand instead of the answer
        bool bTrickle = false;      // after strRaw, one more byte every few ms until the client goes
    };

    // One decoded request. Filters are in string form, for example
    // "(|(cn=keldorn)(sn=keldorn))", "(objectClass=*)", "(cn~=berg)",
    // "(cn=ber*)"; special bytes in values are escaped as \2a, \28, \29, \5c, \00.
    struct SRequest {
        ERequestKind kind = Other;
        int nMsgId = 0;
        std::string strDN;        // bind name, search base, or the entry of an update
        std::string strPassword;  // simple bind
        int nVersion = 0;         // bind
        int nScope = -1;          // search: 0 base, 1 one level, 2 subtree
        int nDeref = -1;          // search
        int nSizeLimit = 0;       // search
        int nTimeLimit = 0;       // search
        bool bAttrsOnly = false;  // search
        std::string strFilter;    // search
        std::vector<std::string> attributes;  // search: the requested types
        std::string strNewRDN;    // modify RDN
        std::string strOID;       // extended: the operation's name
        int nAbandonId = 0;       // abandon: the message id to abandon
        std::vector<SControl> controls;  // every request control, in the order sent
        // The Simple Paged Results control, when one was sent and its value
        // decodes: the page size asked for and the cookie sent back (empty
        // on the first page).
        bool bPaged = false;
        int nPageSize = 0;
        std::string strPagedCookie;
    };

    CScriptedResponder();
    ~CScriptedResponder();
    CScriptedResponder(const CScriptedResponder&) = delete;
    CScriptedResponder& operator=(const CScriptedResponder&) = delete;

    bool IsRunning() const { return m_nListen >= 0; }
    std::string Host() const { return "127.0.0.1"; }
    int Port() const { return m_nPort; }

    void QueueAnswer(ERequestKind kind, const SAnswer& answer);

    // Helpers to write answers briefly.
    static SAnswer Result(int code, const std::string& matched = std::string(),
                          const std::string& text = std::string());
    static SAnswer Entries(std::vector<SEntry> entries, int code = 0);
    static SAnswer NeverAnswer();
    static SAnswer Disconnect();
    static SAnswer Raw(const std::string& bytes, bool bTrickle = false);
    // Code 10 with these referral URLs.
    static SAnswer Referral(std::vector<std::string> urls);
    // The paged results response control: the cookie for the next page
    // (empty on the last page) and the server's estimate of the total
    // (0: it does not know).
    static SControl PagedResponse(const std::string& cookie, int estimate = 0);
    // The answers of a server that pages entries by pageSize, one per search
    // request in turn: each carries a paged response whose cookie is not
    // empty except on the last page, and the total as its estimate. The
    // cookies begin with a zero byte, as a server's opaque bytes may. A page
    // size of 0 gives one page with every entry; no entries give one empty
    // last page.
    static std::vector<SAnswer> PagedAnswers(const std::vector<SEntry>& entries, std::size_t pageSize);
    // A root DSE (DN "") with these values; a list left empty leaves its
    // attribute out, as a server does that has none to list.
    static SEntry RootDSEEntry(const std::vector<std::string>& namingContexts,
                          const std::vector<std::string>& supportedControls,
                          const std::vector<std::string>& supportedExtensions = {},
                          const std::vector<std::string>& saslMechanisms = {});

    // Everything recorded so far, in arrival order.
    std::vector<SRequest> Requests() const;
    // The recorded requests of one kind, in arrival order.
    std::vector<SRequest> Requests(ERequestKind kind) const;
    // Everything recorded so far; the record and every queued answer are
    // cleared, so that one responder serves many short scripts in turn.
    std::vector<SRequest> TakeRequests();
    // Waits (bounded) until at least count requests have been recorded.
    bool WaitForRequests(std::size_t count, int timeoutMs) const;
    // Number of connections accepted so far.
    int Connections() const;
    // Close the current connection, as a server that goes away; returns once
    // it is closed (bounded). Nothing happens when no client is connected.
    void DropConnection();

private:
    void Run();
    void Serve(int fd);
    // False when the connection is to be closed.
    bool HandleMessage(Sockbuf* sb, BerElement* ber);
    // False when the connection is to be closed.
    bool SendRaw(Sockbuf* sb, const SAnswer& answer);
    SAnswer TakeAnswer(ERequestKind kind);
    void Record(const SRequest& request);

    int m_nListen = -1;
    int m_nPort = 0;
    std::atomic<bool> m_bStop{false};
    std::atomic<bool> m_bDrop{false};
    std::atomic<bool> m_bServing{false};
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::vector<SRequest> m_requests;
    std::map<ERequestKind, std::deque<SAnswer>> m_queues;
    int m_nConnections = 0;
    std::thread m_thread;
};
