#pragma once

#include "doc/CLdifReader.h"
#include "session/CConnectionSecurity.h"
#include "session/CLdapResult.h"
#include "session/CRootDSE.h"
#include "session/CServerAddress.h"

#include <ldap.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CAttribValues;
class CDN;
class CEntry;
class CLdapUrl;
class CQuorDoc;
class CSessionHost;

// The program's one connection to one directory server: opening and binding
// on demand, the wait loops that keep the window responsive, the cancel flag,
// the progress and error lines of the message log and the attribute list
// requested whenever a whole entry is read. Names and values travel as directory
// text, log lines are display text (see CCharset). Every line and every entry goes to the
// document given at construction.
class CLdapSession {
public:
    CLdapSession(CSessionHost& host, CQuorDoc& doc);
    ~CLdapSession();
    CLdapSession(const CLdapSession&) = delete;
    CLdapSession& operator=(const CLdapSession&) = delete;

    // Connection and waits. server lists one or more servers (see
    // CServerAddress), tried in order: one that cannot be reached, refuses
    // the connection or stays silent for the connect time-out gives way to
    // the next. With TLS the server's certificate is checked before the
    // bind; a failed check ends the connection.
    bool OpenAndBind(const std::string& server, int port, bool bNamed, const std::string& who,
                     const std::string& password, int sizeLimit, int timeLimit,
                     const CConnectionSecurity& security = CConnectionSecurity());
    void Unbind();
    void Cancel();
    void ReportError();
    void AddMessage(const std::string& text);
    void ReplaceLastMessage(const std::string& text);
    bool SetAttributeList(const std::vector<std::string>& table);
    int SearchAndWait(const std::string& base, int scope, const std::string& filter, char** attrs,
                      int attrsOnly, CLdapResult& result);
    int WaitForResult(int msgid, CLdapResult& result);
    bool IsConnected() const { return m_bConnected != 0; }
    // The server's answer to the bind of the last OpenAndBind that had to
    // connect: its result code (LDAP_INVALID_CREDENTIALS for a wrong
    // password), or kNoAnswer when none came (no connection, a cancel).
    // ConnectTo sets it as well.
    // Kept after a failed bind, which closes the handle.
    static constexpr int kNoAnswer = -1;
    int GetBindAnswer() const { return m_nBindAnswer; }
    // The entries handed to the document since the command began (its
    // OpenAndBind), for the window's running count.
    int GetEntriesReceived() const { return m_nReceived; }
    // The largest message the server may send, in bytes (the "maxIncoming"
    // setting): a longer one is refused before it is read, so that no
    // server can make the program allocate what its header claims. Taken
    // by the next connection.
    static constexpr int kDefaultMaxIncoming = 64 * 1024 * 1024;
    void SetMaxIncoming(int bytes) { m_nMaxIncoming = bytes; }
    int GetMaxIncoming() const { return m_nMaxIncoming; }
    // Entries per page of a search, when the server offers paging (the
    // "pageSize" setting); 0 never pages. Taken by the next search.
    static constexpr int kDefaultPageSize = 500;
    void SetPageSize(int entries) { m_nPageSize = entries; }
    int GetPageSize() const { return m_nPageSize; }
    // Seconds that each step of opening a connection may take (the
    // "connectTimeout" setting): the connect, the TLS handshake, and the
    // answer to the first request. A server that takes longer gives way to
    // the next one. Taken by the next connection.
    static constexpr int kDefaultConnectTimeout = 5;
    void SetConnectTimeout(int seconds) { m_nConnectTimeout = seconds; }
    int GetConnectTimeout() const { return m_nConnectTimeout; }
    // What the server of the open connection says of itself; empty without
    // a connection, or when the server would not tell.
    const CRootDSE& GetRootDSE() const { return m_rootDSE; }
    // Since the command began (its OpenAndBind): a limit (the server's or
    // the size limit setting) cut a result short and the entries that came
    // were kept; and an error line other than such a limit was logged.
    bool WasResultCut() const { return m_bResultCut; }
    bool HasFailed() const { return m_bFailed; }
    // What becomes of referrals and continuation references (the settings
    // "followReferrals", "referralCredentials" and "manageDsaIT"): followed
    // on a connection of their own, bound anonymously unless the user's
    // name may go along over TLS; or, with ManageDsaIT, not made at all:
    // the referral objects are read and listed as entries, with their ref.
    struct SReferralOptions {
        bool bFollow = true;
        bool bSendCredentials = false;
        bool bManageDsaIT = false;
    };
    void SetReferralOptions(const SReferralOptions& options) { m_referrals = options; }
    const SReferralOptions& GetReferralOptions() const { return m_referrals; }
    // What a Find's read of an entry and a Browse ask for (the settings
    // "showAllAttributes" and "showOperational"): the attribute list, or with
    // bUserAttributes every user attribute ("*"); bOperational adds the
    // operational ones ("+"). Taken by the next request.
    void SetReadAll(bool bUserAttributes, bool bOperational);

    // UFN resolution.
    // A name as typed for Find and Browse: the UFN box holds up to
    // kTypedNameRoom characters, and the blanks and commas at its end are no
    // part of the name.
    static constexpr int kTypedNameRoom = 254;
    static std::string TrimTypedName(std::string text);
    bool SearchFor(bool bApprox, const std::string& text);
    bool ResolveUFN(CDN& name, bool bApprox);
    // The naming contexts whose RDNs the least specific components of name
    // match (as many as the context has), the longest of them; several
    // when equally long ones match.
    static std::vector<std::string> MatchNamingContexts(const CDN& name, const std::vector<std::string>& contexts);
    // The attribute types that a component at level is searched in (comma
    // separated), and whether a one-level miss is tried in the subtree.
    static std::string ChooseLevelAttributes(const CDN& name, int level, const std::string& value, bool& bSubtree);
    void SearchLevel(std::string& base, const std::string& value, int scope, const std::string& list,
                     bool bExact, int& code, bool& bAborted, int& count, CDN& name, int& level);
    static std::string BuildFilter(const std::string& list, bool bExact, const std::string& value);
    // The text of a candidate in the Multiple matches list: the DN without
    // its well-known types, values outside quotes without their escapes.
    static std::string FriendlyDN(const std::string& dn);
    int BrowseUnderUFN(bool bApprox, const std::string& text);

    // Retrieval and browse.
    // What one resolution knows of the aliases on its name's path: those it
    // followed, and whether its base is a part the server matched that was
    // not read yet. Such a part may be an alias: most servers answer a
    // lookup through one with no such object and the alias as the matched
    // part. An alias has nothing below it, so the part is read only when
    // the level search below it finds nothing.
    struct SAliasPath {
        std::vector<std::string> followed;
        bool bBaseUnread = false;
    };
    // With bFromAlias, base is known to be an alias on the name's path:
    // the lookup starts by following it.
    void LookUpDN(CDN& name, int& code, bool& bAborted, int& count, int& level, std::string& base,
                  SAliasPath& path, bool bFromAlias = false);
    static int CountDNComponents(const std::string& dn);
    bool RetrieveAttributes(CEntry& entry);
    static void ReadAttributes(CEntry& entry, LDAP* ld, LDAPMessage* result);
    int BrowseUnderDN(const std::string& dn);
    int BrowseLevel(const std::string& base);

    // Filter search.
    // The entries that filter (display text, as CLdapFilter takes it)
    // matches at scope from base (display text, a DN as the user writes it;
    // "" for the root, and for each naming context of a server whose tree
    // starts below it), read with the attribute list or, with
    // bAllAttributes, every user attribute, and stored as a Browse stores
    // them, with its lines. A filter or base that is wrong is logged and
    // nothing is sent. Returns the entries received.
    int SearchByFilter(const std::string& base, int scope, const std::string& filter, bool bAllAttributes);
    // The request of url on the open connection: a base-scope URL reads its
    // entry (one of the root alone lists what is below the root, as a Browse
    // of the root does), any other runs its search, with the URL's
    // attributes when it names some.
    int SearchURL(const CLdapUrl& url);

    // Updates. The modification list is released with ldap_mods_free(list, 1).
    bool ModifyEntry(CEntry* pEntry, CEntry* pToDelete, CEntry* pToAdd);
    bool AddEntry(CEntry* pNewEntry, CEntry* pFirst, CEntry* pToAdd);
    bool ModifyRDN(const std::string& dn, const std::string& newRDN);
    bool DeleteEntry(const std::string& dn);
    // Sets the entry's password with the Password Modify extended
    // operation, so that the server stores it under its own hashing
    // policy; the password never travels as an attribute value.
    bool SetPassword(const std::string& dn, const std::string& password);
    bool ReadEntry(const std::string& dn);
    // The list deletes pToDelete's attributes (a type without values: the
    // whole attribute), then adds pToAdd's.
    static LDAPMod** BuildModList(const CEntry* pToDelete, const CEntry* pToAdd);
    // One change of a modification list: LDAP_MOD_ADD, LDAP_MOD_DELETE or
    // LDAP_MOD_REPLACE of the attribute's values (its type, and no values
    // for the whole attribute).
    struct SModification {
        int op = LDAP_MOD_ADD;
        const CAttribValues* pAttribute = nullptr;
    };
    // The changes in their order; the values go byte for byte. Null for no
    // changes.
    static LDAPMod** BuildModList(const std::vector<SModification>& changes);

    // LDIF import. Sends the records of a file read without fault, in
    // order, each through the poll loop, with the running line "Importing: N
    // of M records." (N also the running count of GetEntriesReceived). A
    // refused record is logged with its name and the server's error; with
    // bStopAtRefusal nothing after it is sent. Cancel abandons the request
    // in flight and sends no more. The entries the document holds that the
    // import changed are read back (deleted ones leave it, renamed ones
    // come back under their new names); the last line sums up. Names and
    // values are UTF-8 in the file: text becomes directory text, a binary
    // value goes byte for byte.
    struct SImportTally {
        int nAdded = 0;
        int nModified = 0;
        int nDeleted = 0;
        int nRenamed = 0;
        int nRefused = 0;
        // Records answered or refused; the rest were never sent.
        int nDone = 0;
        bool bCancelled = false;
        // The run ended before the last record: a cancel, the first refusal
        // with bStopAtRefusal, or a lost connection.
        bool bStopped = false;
    };
    SImportTally ImportRecords(const CLdifReader& file, bool bStopAtRefusal);
    // "Imported: 3 added, 1 modified, 0 deleted, 1 renamed, 2 refused."
    static std::string FormatImportSummary(const SImportTally& tally);

private:
    static constexpr int kMaxAttrs = 250;
    // Referrals followed one from another at most.
    static constexpr std::size_t kMaxReferralHops = 4;
    // Aliases one resolution follows at most.
    static constexpr std::size_t kMaxAliasSteps = 8;

    // How one search ended: its last result code (LDAP_SUCCESS when it was
    // cancelled or stopped), whether the user cancelled it or the caller
    // stopped it, and how many entries it delivered.
    struct CSearchRun {
        int code = LDAP_SUCCESS;
        bool bAborted = false;
        bool bStopped = false;
        int nEntries = 0;
        // The URLs of a referral result (code 10), and of each continuation
        // reference that is to be followed.
        std::vector<std::string> referral;
        std::vector<std::vector<std::string>> references;
    };
    // Takes one result entry of a search; false stops the search.
    using EntrySink = std::function<bool(LDAPMessage*)>;
    // The running count of a Browse over the searches it makes.
    struct CBrowseTally {
        static constexpr int kNoTopRow = 9999;
        int received = 0;
        int added = 0;
        int replaced = 0;
        // The first row of the entries stored, kNoTopRow before any.
        int top = kNoTopRow;
        // Two buffers for the running line, swapped after each entry, so
        // that counting the entries allocates nothing.
        std::string line;
        std::string lastLine;
    };
    struct CUnbind {
        void operator()(LDAP* ld) const { ldap_unbind(ld); }
    };
    // The iteration state over one result entry.
    struct CBerFree {
        void operator()(BerElement* ber) const { ber_free(ber, 0); }
    };
    using CBerHolder = std::unique_ptr<BerElement, CBerFree>;
    // The value array of one attribute.
    struct CBerMemFree {
        void operator()(berval* values) const { ber_memfree(values); }
    };
    using CValuesHolder = std::unique_ptr<berval, CBerMemFree>;

    // Every type the user wrote in name is an attribute description, blanks
    // around it aside; else the first one that is not is logged with its
    // component and nothing is sent.
    bool CheckWrittenTypes(const CDN& name);
    // The leaf RDN's first type is exactly "cn".
    static bool IsCommonNameLeaf(const CDN& dn);

    void CloseHandle();
    // The size and time limits of the requests on the open connection.
    void SetLimits(int sizeLimit, int timeLimit);
    // Reads the root DSE of the connection just bound; a server that
    // refuses leaves it empty. False only when the user cancelled.
    bool ReadRootDSE();
    // The top of name, when nothing of it was found from the root of a
    // server whose tree starts below it: the naming context its least
    // specific components match takes their place (the user chooses when
    // several do). False once the miss or the cancel is logged.
    bool ResolveNamingContext(CDN& name, int& level, std::string& base);
    // Runs a search page after page when the server pages, message by
    // message, and hands every entry to sink; continuation references are
    // logged with their URLs and read past. Cancel abandons the page in
    // flight. Nothing is reported: the caller logs the outcome.
    CSearchRun RunSearch(const std::string& base, int scope, const std::string& filter, char** attrs,
                         const EntrySink& sink);
    // The pages of one search on the open connection, the references noted.
    CSearchRun RunPages(const std::string& base, int scope, const std::string& filter, char** attrs,
                        const EntrySink& sink);
    // Follows what run noted, when referrals are followed: a referral result
    // is answered by the referred server, and the entries below each
    // continuation reference come from its server.
    CSearchRun FollowSearchReferrals(CSearchRun run, const std::string& base, int scope, const std::string& filter,
                                     char** attrs, const EntrySink& sink);
    // Where a referral points: host, port, scheme, and the base, scope (-1
    // when the URL names none) and filter of the request to send there.
    struct SReferralTarget {
        std::string strUrl;
        std::string strHost;
        int nPort = 0;
        bool bLdaps = false;
        std::string strBase;
        int nScope = -1;
        std::string strFilter;
    };
    static bool ParseReferral(const std::string& url, SReferralTarget& target);
    struct CReferredConnection;
    // Runs request on a connection to the first of urls (alternatives) that
    // answers, in place of the session's own, which comes back afterwards;
    // bCarryResult: the referred request's result code and texts replace the
    // session's. Hops are bounded and loops refused; false once the failure
    // is logged.
    bool FollowReferral(const std::vector<std::string>& urls, bool bCarryResult,
                        const std::function<void(const SReferralTarget&)>& request);
    bool OpenReferredServer(const SReferralTarget& target, const CReferredConnection& held);
    // The ManageDsaIT control on every request of the open connection, when asked for.
    void SetManageDsaIT();
    // The control itself (not critical), for the handle and for requests
    // that carry controls of their own.
    static LDAPControl* ManageDsaITControl();
    // The attribute list of a read: the list (or "*", and "+", as
    // SetReadAll asks), and ref with ManageDsaIT.
    char** ReadAttributeList();
    bool ShouldPage() const;
    // Sends one search request, with the page control when bPaged (cookie
    // empty for the first page); -1 when the library refused it.
    int SendSearch(const std::string& base, int scope, const std::string& filter, char** attrs, bool bPaged,
                   const std::string& cookie);
    // The cookie of a page result's control; empty on the last page, or
    // when the server did not page.
    std::string ReadPageCookie(LDAPMessage* result);
    std::vector<std::string> ReferenceURLs(LDAPMessage* reference);
    // The URLs of a referral result; empty for any other result.
    std::vector<std::string> ReferralsOf(LDAPMessage* result);
    void LogReference(const std::vector<std::string>& urls);
    // ", the entry is held by URL" after a referral result, for its error line.
    std::string HeldByText() const;
    // Which limit ended a search after kept entries came ("the server's
    // size limit", ...); empty for any other code, which is an error.
    std::string LimitName(int code, int kept) const;
    // The line that says how many entries (or matches: noun) were kept and
    // which limit stopped the rest; nothing when code is no such limit.
    void ReportLimit(int code, int kept, const char* noun);
    // The search of the root of a server whose tree starts below it, made
    // at each naming context in turn: a Browse reads each as an entry
    // (LDAP_SCOPE_BASE), a subtree search searches below each.
    void StoreNamingContexts(int scope, const std::string& filter, char** attrs, CBrowseTally& tally,
                             CSearchRun& run);
    // Stores the entries of one search as a Browse does, counting them in tally.
    CSearchRun StoreSearch(const std::string& base, int scope, const std::string& filter, char** attrs,
                           CBrowseTally& tally);
    // The lines that end a Browse or a search (command: "Browse", "Search"):
    // no entries, the document full, the cancel; and the rows shown.
    void EndStoring(const CBrowseTally& tally, const CSearchRun& run, const char* command);
    // SearchByFilter with the attributes to read (a null-ended list).
    int SearchWithAttributes(const std::string& base, int scope, const std::string& filter, char** attrs);
    // The list of the names to read, with ref when ManageDsaIT lists the
    // referral objects; the pointers point into names.
    std::vector<char*> AttributeListOf(std::vector<std::string>& names);
    // Opens m_ld (replacing any handle it holds) to one server, with TLS in
    // place when the server's mode asks for it (the CA file from security),
    // and binds; every step bounded by the connect time-out and polled, so
    // that the window answers and Cancel works. Touches neither the root
    // DSE, nor the limits, nor the connected flag, so that it can open any
    // further connection too. False once the failure is logged and the
    // handle closed; m_bNextServerMayAnswer then tells whether another
    // server could do better.
    bool ConnectTo(const CServerAddress& address, const CConnectionSecurity& security, bool bNamed,
                   const std::string& who, const std::string& password);
    // The TCP connection of ConnectTo, waited for in polls.
    bool OpenSocket(const CServerAddress& address, const CConnectionSecurity& security);
    // The error line of a server that let the connect time-out pass.
    void ReportTimeOut(const CServerAddress& address);
    // The handle's TLS options: the certificate demanded and checked
    // against the CA file, in a TLS context of the handle's own.
    bool SetTlsOptions(const CConnectionSecurity& security);
    // Asks the server to start TLS on the open connection and waits for
    // its answer; false once the refusal or the cancel is logged.
    bool StartTls(const CServerAddress& address);
    // The TLS handshake on the open connection, with the certificate check;
    // false once the failure is logged.
    bool InstallTls(const CServerAddress& address);
    // Waits up to the connect time-out for the answer to the request just
    // sent (a bind or StartTLS); false once the failure, an answer of
    // another type, the time-out or the cancel is logged. code: the
    // answer's result code, or kNoAnswer when no answer of the expected
    // type came.
    bool AwaitResponse(int msgid, int expectedType, int& code, const CServerAddress& address);
    // The error line of the last failure, without closing anything.
    void LogError();
    // A failed ldap_result whose connection has gone.
    bool IsConnectionLost(int rc) const;
    // One poll of a wait: the window takes its turn, then the library waits
    // up to 0.1 second for the request; LDAP_USER_CANCELLED once the user
    // has cancelled, else what ldap_result returned.
    int Poll(int msgid, int all, CLdapResult& result);
    void ShowProgress(int polls);
    // The result code of a result message, or of its absence.
    int ConvertResult(LDAPMessage* result);
    int GetErrorNumber() const;
    // The handle keeps the server's text and matched name of the last result
    // until another result replaces them; a request that fails before any
    // result (in the library, or on a lost connection) must show neither.
    // Called before each request is sent.
    void ForgetLastResult();
    void SetDeref(int deref);
    // The name of a result entry, as the server wrote it.
    std::string TakeDN(LDAPMessage* entry) const;
    // The names of a result's entries, in order; an entry named with no RDN
    // (the root, or a faulty server) is skipped, with a log line.
    std::vector<std::string> TakeNamedDNs(LDAPMessage* result);
    void TakeNamedDN(LDAPMessage* entry, std::vector<std::string>& dns);
    // The name has at least one RDN.
    static bool HasRDN(const std::string& dn);
    // Several entries (dns) matched a component: the user picks one, which
    // becomes base; false when the user cancelled. partial names the limit
    // that cut the list short, if one did.
    bool ChooseAmongMatches(const std::vector<std::string>& dns, const std::string& value, std::string& base,
                            const std::string& partial = std::string());
    // The part of the name that the server matched replaces the leading
    // levels of name, when it is longer than what was resolved so far.
    // False when the server matched nothing of the name.
    bool TakeMatchedPart(CDN& name, int& level, std::string& base);
    // dn names an alias entry: its objectClass holds "alias" (in any case).
    // Read without dereferencing; false when the read fails, and with
    // bAborted set once the user has cancelled it.
    bool IsAliasEntry(const std::string& dn, bool& bAborted);
    // Notes the alias that a resolution is about to follow; false, with the
    // error line, when it was followed before in this resolution (a loop) or
    // the resolution has followed kMaxAliasSteps aliases already.
    bool TakeAliasStep(std::vector<std::string>& aliases, const std::string& alias);
    void ReportAliasProblem(const std::string& alias);
    // A server's text as one log line: line breaks and tabs become blanks,
    // trailing blanks go.
    static std::string OneLine(const std::string& serverText);
    // The two names are the same, whatever their case and spacing.
    static bool IsSameName(const std::string& a, const std::string& b);
    // base is an alias: look up its target and put it in place of the
    // alias; result holds that lookup. aliasFollowed when the target was
    // found; aliasRefused, with the error line, when the server answered
    // with the alias itself.
    enum EAliasStep { aliasFollowed, aliasNotFollowed, aliasRefused };
    EAliasStep FollowAlias(CDN& name, int level, std::string& base, int& code, bool& bAborted, CLdapResult& result);
    // One component of name at level, resolved below base by the level
    // searches, and the rest of the name then looked up below the match;
    // false once the miss, the error or the cancel is logged.
    bool ResolveComponent(CDN& name, bool bApprox, int& level, std::string& base, SAliasPath& path);
    // Nothing was found below base, a part the server matched: when it is
    // an alias, it is followed and the name looked up again (bFollowed).
    // False once the error or the cancel is logged.
    bool FollowUnreadAlias(CDN& name, int& level, std::string& base, SAliasPath& path, int& count,
                           bool& bFollowed);
    // A base search of dn for the attribute list: true with the result, or
    // false once the abort or error line is logged.
    bool SearchBaseEntry(const std::string& dn, CLdapResult& result);
    // Waits for an update's result and logs its outcome.
    bool FinishRequest(int msgid, const char* abortedLine, const std::string& successLine);
    // One import record sent and waited for; the refusal or the cancel is
    // logged.
    enum EImportOutcome { importTaken, importRefused, importCancelled };
    EImportOutcome ImportRecord(const CLdifReader::SRecord& record);
    // Appends the attributes of a result entry, in the order the server sent
    // them, from ber standing just after the entry's name.
    static void ReadAttributesAfterName(CEntry& entry, LDAP* ld, LDAPMessage* result, BerElement* ber);
    // What became of a result entry: the document added it, replaced its
    // stored namesake, or has none of it (full, or the entry has no name:
    // that one is skipped with a log line).
    enum EStored { entryAdded, entryReplaced, entryDropped };
    // Builds an entry from one result entry and hands it to the document.
    EStored StoreEntry(LDAPMessage* result, bool bNotify);

    std::unique_ptr<LDAP, CUnbind> m_ld;
    std::int16_t m_nAttrs = 0;
    std::int16_t m_bConnected = 0;
    CQuorDoc* m_pDoc;
    std::int16_t m_bCancel = 0;
    std::vector<char*> m_attrs;
    std::vector<char*> m_attrsWithRef;
    int m_nPolls = 0;
    int m_nReceived = 0;
    int m_nMaxIncoming = kDefaultMaxIncoming;
    int m_nBindAnswer = kNoAnswer;
    int m_nPageSize = kDefaultPageSize;
    int m_nConnectTimeout = kDefaultConnectTimeout;
    // The last ConnectTo failed for want of an answer (the server could
    // not be reached, refused the connection, dropped it or stayed silent),
    // not because the server answered no or the user cancelled.
    bool m_bNextServerMayAnswer = false;
    int m_nSizeLimit = 0;
    int m_nTimeLimit = 0;
    // While a referred server is asked: when its answer is overdue (the time
    // limit, when one is set); the epoch otherwise.
    std::chrono::steady_clock::time_point m_referredDeadline;
    CRootDSE m_rootDSE;
    // The server refused the page control on this connection.
    bool m_bPagingRefused = false;
    SReferralOptions m_referrals;
    // The URLs of the last referral result, for its error line.
    std::vector<std::string> m_lastReferral;
    // The referrals being followed, the innermost last.
    std::vector<std::string> m_referralChain;
    // The connection's security and bind, for a referred server.
    CConnectionSecurity m_security;
    std::string m_strBindWho;
    std::string m_strBindPassword;
    bool m_bResultCut = false;
    bool m_bFailed = false;
    // The last wait ended because the library refused a message above
    // m_nMaxIncoming; the next error line says so.
    bool m_bAnswerRefused = false;

    CSessionHost& m_host;
    std::vector<std::string> m_attrNames;
    // The one-name list of the level searches and lookups.
    char m_objectclass[12] = "objectclass";
    char m_ref[4] = "ref";
    char m_allUser[2] = "*";
    char m_allOperational[2] = "+";
    // What SetReadAll asks for, and the list of a read made of it.
    bool m_bReadAllUser = false;
    bool m_bReadOperational = false;
    std::vector<char*> m_readAll;
    char* m_objectclassList[2] = {m_objectclass, nullptr};
};
