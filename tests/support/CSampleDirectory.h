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
// Sharing one server per test executable: CSampleDirectory::Shared() starts
// the server at its first call and stops it when the process exits. Tests that
// only read may use it; tests that write, Pause, Kill or Restart create their
// own instance so that other tests keep a clean server.
//
//     const CSampleDirectory& dir = CSampleDirectory::Shared();
//     ASSERT_TRUE(dir.IsRunning()) << dir.ErrorText();
//
// The bind identity and its password come from sample/sample.conf
// ("binddn=" and "password=" lines); they are settings of the test data,
// never constants in the program.
//
// With TLS the script makes a throw-away CA and a server certificate at the
// start (once per server: Restart keeps them); the server then offers
// StartTLS on Port() and LDAPS on LdapsPort(). SharedTls() is the shared
// server of that kind, for 127.0.0.1 and localhost.
class CSampleDirectory {
public:
    static constexpr const char* kLoopbackNames = "127.0.0.1,localhost";

    // ldifPath: the data to load instead of sample/sample.ldif (for example
    // generated data for paging or benchmarks); empty for the sample.
    // tlsNames: empty for a server without TLS, else the host names and
    // IPv4 addresses (comma separated) that its certificate is issued for.
    explicit CSampleDirectory(const std::string& ldifPath = std::string(),
                              const std::string& tlsNames = std::string());
    ~CSampleDirectory();
    CSampleDirectory(const CSampleDirectory&) = delete;
    CSampleDirectory& operator=(const CSampleDirectory&) = delete;

    static CSampleDirectory& Shared();
    static CSampleDirectory& SharedTls();

    // True when the server started (and was not stopped by Kill since).
    bool IsRunning() const;
    // The script's output when starting failed, for a test's failure message.
    const std::string& ErrorText() const { return m_strError; }

    const std::string& Host() const { return m_strHost; }  // "127.0.0.1"
    int Port() const { return m_nPort; }
    // "ldap://127.0.0.1:<port>/"
    std::string Url() const;
    const std::string& BindDN() const { return m_strBindDN; }
    const std::string& Password() const { return m_strPassword; }
    // The server's working directory (slapd.conf, slapd.log, the database).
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
    // in order, as slapd logs them: types by their schema names, values
    // normalized ("(&(objectclass=Country)(c=SE))" comes back as
    // "(&(objectClass=country)(c=se))"). CScriptedResponder sees the exact form.
    std::vector<std::string> ReceivedFilters() const;
    // The search bases of the same requests, in the same order.
    std::vector<std::string> ReceivedBases() const;

private:
    bool Start();
    bool Stop();
    bool ReadPidAndPort();
    std::string LogPath() const;

    std::string m_strDir;
    std::string m_strLdif;
    std::string m_strTlsNames;
    std::string m_strCAFile;
    std::string m_strHost;
    std::string m_strBindDN;
    std::string m_strPassword;
    std::string m_strError;
    int m_nPort = 0;
    int m_nLdapsPort = 0;
    int m_nPid = 0;
    std::size_t m_nLogMark = 0;
};
