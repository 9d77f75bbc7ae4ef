#pragma once

#include <ldap.h>

#include <cstdint>
#include <string>
#include <vector>

class CDN;
class CEntry;
class CQuorDoc;
class CSessionHost;

// The program's one connection to one directory server: opening and binding
// on demand, the wait loops that keep the window responsive, the cancel flag,
// the progress and error lines of the message log and the attribute list
// requested whenever a whole entry is read. Names and values travel in T.61,
// log lines are Windows-1252.
class CLdapSession {
public:
    explicit CLdapSession(CSessionHost& host);
    ~CLdapSession();
    CLdapSession(const CLdapSession&) = delete;
    CLdapSession& operator=(const CLdapSession&) = delete;

    // Connection and waits.
    bool OpenAndBind(const std::string& server, int port, bool bNamed, const std::string& who,
                     const std::string& password, int sizeLimit, int timeLimit, CQuorDoc* pDoc);
    void Unbind();
    void Cancel();
    void ReportError();
    void AddMessage(const std::string& text);
    void ReplaceLastMessage(const std::string& text);
    bool SetAttributeList(const std::vector<std::string>& table);
    int SearchAndWait(const std::string& base, int scope, const std::string& filter, char** attrs,
                      int attrsOnly, LDAPMessage** result);
    int WaitForResult(int msgid, LDAPMessage** result);
    bool IsConnected() const { return m_bConnected != 0; }

    // UFN resolution.
    bool SearchFor(bool bApprox, const std::string& text);
    bool ResolveUFN(CDN& name, bool bApprox);
    void SearchLevel(std::string& base, const std::string& value, int scope, const std::string& list,
                     bool bExact, int& code, bool& bAborted, int& count, CDN& name, int& level);
    static std::string BuildFilter(const std::string& list, bool bExact, const std::string& value);
    static std::string FriendlyDN(const std::string& dn);
    int BrowseUnderUFN(bool bApprox, const std::string& text);

    // Retrieval and browse.
    void LookUpDN(CDN& name, int& code, bool& bAborted, int& count, int& level, std::string& base);
    static int CountDNComponents(const std::string& dn);
    bool RetrieveAttributes(CEntry& entry);
    static void ReadAttributes(CEntry& entry, LDAP* ld, LDAPMessage* result);
    int BrowseUnderDN(const std::string& dn);
    int BrowseLevel(const std::string& base);

    // Updates. The modification list is released with ldap_mods_free(list, 1).
    bool ModifyEntry(CEntry* pEntry, CEntry* pToDelete, CEntry* pToAdd);
    bool AddEntry(CEntry* pNewEntry, CEntry* pFirst, CEntry* pToAdd);
    bool ModifyRDN(const std::string& dn, const std::string& newRDN);
    bool DeleteEntry(const std::string& dn);
    bool ReadEntry(const std::string& dn);
    static LDAPMod** BuildModList(const CEntry* pToDelete, const CEntry* pToAdd);

private:
    static constexpr int kMaxAttrs = 250;
    // Seconds that opening a connection may take before it counts as failed.
    static constexpr int kConnectTimeout = 5;

    void CloseHandle();
    // A failed ldap_result whose connection has gone.
    bool IsConnectionLost(int rc) const;
    // One poll of a wait: the window takes its turn, then the library waits
    // up to 0.1 second for the request; LDAP_USER_CANCELLED once the user
    // has cancelled, else what ldap_result returned.
    int Poll(int msgid, int all, LDAPMessage** result);
    void ShowProgress(int polls);
    // The result code of a result message, or of its absence.
    int ConvertResult(LDAPMessage* result, bool bFree);
    int GetErrorNumber() const;
    void SetDeref(int deref);
    // A base search of dn for the attribute list: the result to release, or
    // null once the abort or error line is logged.
    LDAPMessage* SearchBaseEntry(const std::string& dn);
    // Waits for an update's result and logs its outcome.
    bool FinishRequest(int msgid, const char* abortedLine, const std::string& successLine);
    // Builds an entry from one result entry and hands it to the document;
    // true when the document added it.
    bool StoreEntry(LDAPMessage* result, bool bNotify);

    LDAP* m_ld = nullptr;
    std::int16_t m_nAttrs = 0;
    std::int16_t m_bConnected = 0;
    CQuorDoc* m_pDoc = nullptr;
    std::int16_t m_bCancel = 0;
    std::vector<char*> m_attrs;
    int m_nPolls = 0;

    CSessionHost& m_host;
    std::vector<std::string> m_attrNames;
    // The one-name list of the level searches and lookups.
    char m_objectclass[12] = "objectclass";
    char* m_objectclassList[2] = {m_objectclass, nullptr};
};
