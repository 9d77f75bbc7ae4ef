#pragma once

#include <cstddef>
#include <string>
#include <vector>

// A real slapd loaded with the sample directory (sample/sample.ldif, suffix ""
// so that the countries sit directly below the root), started by
// tools/sampledir.sh in a fresh temporary directory on a free loopback port.
// The destructor stops the server and removes the directory, also when a test
// failed. Every wait for the server is bounded.
//
// The deployed layouts hold a directory as servers are set up in practice
// instead (see the script): the suffixes dc=example,dc=org (Base()) and
// dc=example,dc=com, and slapd's default size limit of 500 entries, which
// ou=Staff's 2,000 people go past. In deployed a paged search may return
// them all; in deployedStrict the limit binds paged searches too.
//
//     const CSampleDirectory& dir = CSampleDirectory::SharedDeployed();
//
// Sharing one server per test executable: CSampleDirectory::Shared() starts
// the server at its first call and stops it when the process exits. Tests that
// only read may use it; tests that write, Pause, Kill or Restart create their
// own instance so that other tests keep a clean server.
//
//     const CSampleDirectory& dir = CSampleDirectory::Shared();
//     ASSERT_TRUE(dir.IsRunning()) << dir.ErrorText();
//
// The bind identity and its password come from sample/sample.conf, or from
// sample/deployed.conf for the deployed layouts ("binddn=" and "password="
// lines); they are settings of the test data, never constants in the program.
//
// The same layouts run on 389 Directory Server as well (tools/sampledir389.sh,
// Debian's 389-ds-base), for the tests that compare the two servers: the
// sample under the suffixes c=SE and c=GB, the deployed layouts under theirs.
// Such a server has no TLS; its log is the server's access log, which the
// Received... functions read in its own format.
//
//     const CSampleDirectory& dir = CSampleDirectory::Shared(CSampleDirectory::ds389);
//
// With TLS the script makes a throw-away CA and a server certificate at the
// start (once per server: Restart keeps them); the server then offers
// StartTLS on Port() and LDAPS on LdapsPort(). SharedTls() is the shared
// server of that kind, for 127.0.0.1 and localhost.
class CSampleDirectory {
public:
    static constexpr const char* kLoopbackNames = "127.0.0.1,localhost";

    enum Layout { sample, deployed, deployedStrict };
    enum Server { slapd, ds389 };

    // ldifPath: the data to load instead of sample/sample.ldif (for example
    // generated data for paging or benchmarks); empty for the sample.
    // tlsNames: empty for a server without TLS, else the host names and
    // IPv4 addresses (comma separated) that its certificate is issued for.
    explicit CSampleDirectory(const std::string& ldifPath = std::string(),
                              const std::string& tlsNames = std::string());
    // The layout's own data.
    explicit CSampleDirectory(Layout layout, const std::string& tlsNames = std::string());
    // The layout's data on the given server, without TLS.
    CSampleDirectory(Server server, Layout layout);
    ~CSampleDirectory();
    CSampleDirectory(const CSampleDirectory&) = delete;
    CSampleDirectory& operator=(const CSampleDirectory&) = delete;

    // A deployed layout on slapd with the entries of ldifPath (below
    // dc=example,dc=org) loaded besides its own.
    static CSampleDirectory DeployedWith(Layout layout, const std::string& ldifPath);

    static CSampleDirectory& Shared(Server server = slapd);
    static CSampleDirectory& SharedTls();
    static CSampleDirectory& SharedDeployed(Server server = slapd);

    Server GetServer() const { return m_server; }
    // "slapd" or "389ds", for the names of parameterized tests.
    static const char* ServerName(Server server);

    // True when the server started (and was not stopped by Kill since).
    bool IsRunning() const;
    // The script's output when starting failed, for a test's failure message.
    const std::string& ErrorText() const { return m_strError; }

    const std::string& Host() const { return m_strHost; }  // "127.0.0.1"
    int Port() const { return m_nPort; }
    // "ldap://127.0.0.1:<port>/"
    std::string Url() const;
    Layout GetLayout() const { return m_layout; }
    // The first suffix, as the script prints it: "" for the sample,
    // "dc=example,dc=org" for the deployed layouts.
    const std::string& Base() const { return m_strBase; }
    const std::string& BindDN() const { return m_strBindDN; }
    const std::string& Password() const { return m_strPassword; }
    // The server's root DN, which may change its configuration: the bind
    // identity in the sample layout; on 389 Directory Server in the deployed
    // layouts "cn=Directory Manager", with the same password as BindDN().
    const std::string& RootDN() const { return m_strRootDN; }
    // The server's working directory (slapd.conf, slapd.log, the database;
    // on 389 Directory Server the instance below root/ and access.log).
    const std::string& Directory() const { return m_strDir; }

    // With TLS: the LDAPS port ("ldaps://127.0.0.1:<port>/"), and the CA
    // certificate file that the server's certificate chains to.
    bool HasTls() const { return !m_strTlsNames.empty(); }
    int LdapsPort() const { return m_nLdapsPort; }
    std::string LdapsUrl() const;
    const std::string& CAFile() const { return m_strCAFile; }

    // SIGSTOP: the server keeps its socket but answers nothing until Resume.
    bool Pause();
    // SIGCONT.
    bool Resume();
    // SIGKILL: the server goes away; waits until the process is gone.
    bool Kill();
    // Starts the server again on the same port with the same database
    // (including changes made while it ran); stops a running one first.
    bool Restart();

    // Remember the current end of the server's log: LogSinceMark and
    // ReceivedFilters then see only what the server logged after this point.
    // Starting and Restart set the mark after the script's own probe.
    void MarkLog();
    std::string LogSinceMark() const;
    // The filters of the search requests the server received since the mark,
    // in order, as the server logs them: slapd writes types by their schema
    // names and values normalized ("(&(objectclass=Country)(c=SE))" comes
    // back as "(&(objectClass=country)(c=se))"), 389 Directory Server the
    // types as sent. CScriptedResponder sees the exact form.
    std::vector<std::string> ReceivedFilters() const;
    // The search bases of the same requests, in the same order.
    std::vector<std::string> ReceivedBases() const;

    // A search request as the stats log shows it, with the result the server
    // sent for it. The log names no controls: a paged search shows as one
    // request per page on one connection, with the same base, scope and
    // filter, each answered with at most a page of entries.
    struct SSearch {
        long nConnection = 0;
        long nOperation = 0;  // the server's count on the connection, not the message id
        std::string strBase;
        int nScope = -1;      // 0 base, 1 one level, 2 subtree
        std::string strFilter;
        bool bAnswered = false;  // false: abandoned, or still running
        int nCode = -1;          // the result code when answered
        int nEntries = 0;        // the entries sent when answered
    };
    // An abandon request: the message id it names.
    struct SAbandon {
        long nConnection = 0;
        long nOperation = 0;
        long nMessageId = 0;
    };
    // Since the mark, in the order the requests were logged.
    std::vector<SSearch> ReceivedSearches() const;
    std::vector<SAbandon> ReceivedAbandons() const;

private:
    CSampleDirectory(Server server, Layout layout, const std::string& ldifPath, const std::string& tlsNames);
    bool Start();
    bool Stop();
    bool ReadPidAndPort();
    std::string LogPath() const;

    Server m_server = slapd;
    Layout m_layout = sample;
    std::string m_strDir;
    std::string m_strLdif;
    std::string m_strTlsNames;
    std::string m_strCAFile;
    std::string m_strHost;
    std::string m_strBase;
    std::string m_strBindDN;
    std::string m_strPassword;
    std::string m_strRootDN;
    std::string m_strError;
    int m_nPort = 0;
    int m_nLdapsPort = 0;
    int m_nPid = 0;
    std::size_t m_nLogMark = 0;
};
