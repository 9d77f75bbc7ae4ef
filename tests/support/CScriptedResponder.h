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
// protocol.
//
//     CScriptedResponder responder;
//     responder.QueueAnswer(CScriptedResponder::Search,
//         CScriptedResponder::Result(36, "o=VSK,c=SE", "alias problem"));
class CScriptedResponder {
public:
    enum ERequestKind { Bind, Search, Modify, Add, Delete, ModifyRDN, Extended, Abandon, Unbind, Other };

    struct SAttribute {
        std::string strType;
        std::vector<std::string> values;
    };

    struct SEntry {
        std::string strDN;
        std::vector<SAttribute> attributes;
    };

    struct SAnswer {
        std::vector<SEntry> entries;  // search entries sent before the result
        int nCode = 0;
        std::string strMatched;
        std::string strText;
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

    // Everything recorded so far, in arrival order.
    std::vector<SRequest> Requests() const;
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
