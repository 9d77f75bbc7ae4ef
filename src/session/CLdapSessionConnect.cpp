#include "session/CLdapSession.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <sys/time.h>

namespace {

constexpr int kLdapsPort = 636;

// The URL of the plain connection that every mode starts with: LDAPS too
// runs its handshake on it (see InstallTls), so a port of 0 means 636 there.
std::string ConnectionUrl(const std::string& server, int port, CConnectionSecurity::Mode mode)
{
    in6_addr address{};
    const bool bIPv6 = inet_pton(AF_INET6, server.c_str(), &address) == 1;
    std::string url = "ldap://";
    url += bIPv6 ? "[" : "";
    url += server;
    url += bIPv6 ? "]" : "";
    if (port == 0 && mode == CConnectionSecurity::ldaps)
        port = kLdapsPort;
    if (port != 0) {
        url += ':';
        url += std::to_string(port);
    }
    return url;
}

}  // namespace

bool CLdapSession::OpenConnection(const std::string& server, int port, const CConnectionSecurity& security)
{
    const CConnectionSecurity::Mode mode = security.GetMode();
    if (mode == CConnectionSecurity::unknown) {
        AddMessage("Not connecting: unknown security setting '" + security.m_strSecurity +
                   "' (none, starttls or ldaps).");
        return false;
    }
    AddMessage("Connecting to the server: " + server);

    LDAP* ld = nullptr;
    if (ldap_initialize(&ld, ConnectionUrl(server, port, mode).c_str()) != LDAP_SUCCESS) {
        AddMessage("Cannot open connection to host '" + server + "'");
        return false;
    }
    m_ld.reset(ld);
    int version = LDAP_VERSION3;
    ldap_set_option(ld, LDAP_OPT_PROTOCOL_VERSION, &version);
    // The library would chase referrals by itself, anonymously and outside
    // the wait loop; the session reads them as they come instead.
    ldap_set_option(ld, LDAP_OPT_REFERRALS, LDAP_OPT_OFF);
    // An unreachable host must not freeze the window for the system's
    // whole connect time-out.
    timeval connectTimeout{kConnectTimeout, 0};
    ldap_set_option(ld, LDAP_OPT_NETWORK_TIMEOUT, &connectTimeout);
    if (mode != CConnectionSecurity::none && !SetTlsOptions(security)) {
        CloseHandle();
        return false;
    }
    if (ldap_connect(ld) != LDAP_SUCCESS) {
        AddMessage("Cannot open connection to host '" + server + "'");
        CloseHandle();
        return false;
    }
    // Every message from the server is read through this buffer, under TLS too.
    Sockbuf* sb = nullptr;
    ber_len_t maxIncoming = static_cast<ber_len_t>(m_nMaxIncoming);
    if (ldap_get_option(ld, LDAP_OPT_SOCKBUF, &sb) == LDAP_OPT_SUCCESS && sb)
        ber_sockbuf_ctrl(sb, LBER_SB_OPT_SET_MAX_INCOMING, &maxIncoming);
    if (mode == CConnectionSecurity::none)
        return true;
    if ((mode == CConnectionSecurity::startTls && !StartTls()) || !InstallTls(server)) {
        CloseHandle();
        return false;
    }
    AddMessage("Connection secured with TLS.");
    return true;
}

bool CLdapSession::SetTlsOptions(const CConnectionSecurity& security)
{
    LDAP* ld = m_ld.get();
    int demand = LDAP_OPT_X_TLS_DEMAND;
    bool bSet = ldap_set_option(ld, LDAP_OPT_X_TLS_REQUIRE_CERT, &demand) == LDAP_OPT_SUCCESS;
    if (bSet && !security.m_strCAFile.empty())
        bSet = ldap_set_option(ld, LDAP_OPT_X_TLS_CACERTFILE, security.m_strCAFile.c_str()) == LDAP_OPT_SUCCESS;
    // The context is built from the options above; without one of its own
    // the handle would take the process's shared one.
    int client = 0;
    bSet = bSet && ldap_set_option(ld, LDAP_OPT_X_TLS_NEWCTX, &client) == LDAP_OPT_SUCCESS;
    if (!bSet) {
        AddMessage(security.m_strCAFile.empty()
                       ? std::string("Cannot use the system's trusted certificates.")
                       : "Cannot use the CA certificate file '" + security.m_strCAFile + "'");
    }
    return bSet;
}

bool CLdapSession::StartTls()
{
    AddMessage("Starting TLS.");
    int msgid = 0;
    if (ldap_start_tls(m_ld.get(), nullptr, nullptr, &msgid) != LDAP_SUCCESS) {
        ReportError();
        return false;
    }
    // A refusal is logged; its code is not needed further.
    int code = kNoAnswer;
    return AwaitResponse(msgid, LDAP_RES_EXTENDED, code);
}

bool CLdapSession::InstallTls(const std::string& server)
{
    // libldap runs the handshake on a blocking socket without any time
    // limit; on a non-blocking one in its asynchronous mode it gives up
    // after the network time-out, so a server that accepts and then stalls
    // cannot freeze the window. The socket is blocking again afterwards.
    LDAP* ld = m_ld.get();
    int fd = -1;
    ldap_get_option(ld, LDAP_OPT_DESC, &fd);
    const int flags = fd >= 0 ? fcntl(fd, F_GETFL) : -1;
    if (flags >= 0)
        fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    ldap_set_option(ld, LDAP_OPT_CONNECT_ASYNC, LDAP_OPT_ON);
    const bool bInstalled = ldap_install_tls(ld) == LDAP_SUCCESS;
    ldap_set_option(ld, LDAP_OPT_CONNECT_ASYNC, LDAP_OPT_OFF);
    if (flags >= 0)
        fcntl(fd, F_SETFL, flags);
    if (bInstalled)
        return true;
    ReportError();
    // The library's own text seldom says which check failed. Two lines, so
    // that each fits the message pane of a window of the first start's width.
    AddMessage("TLS with '" + server + "' failed: its certificate is not trusted,");
    AddMessage("or it names another host, or the port has no TLS.");
    return false;
}
