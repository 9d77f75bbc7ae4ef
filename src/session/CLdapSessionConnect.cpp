#include "session/CLdapSession.h"

#include "session/CSessionHost.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <chrono>

namespace {

constexpr int kPollMilliseconds = 100;

}  // namespace

bool CLdapSession::ConnectTo(const CServerAddress& address, const CConnectionSecurity& security, bool bNamed,
                             const std::string& who, const std::string& password)
{
    m_bNextServerMayAnswer = false;
    AddMessage("Connecting to the server: " + address.GetText());
    const bool bConnected = OpenSocket(address, security);
    const CConnectionSecurity::Mode mode = address.GetMode();
    bool bReady = bConnected && mode == CConnectionSecurity::none;
    if (bConnected && mode != CConnectionSecurity::none) {
        bReady = (mode != CConnectionSecurity::startTls || StartTls(address)) && InstallTls(address);
        if (bReady)
            AddMessage("Connection secured with TLS.");
    }
    if (bReady) {
        AddMessage(bNamed ? "Binding to the server as: " + who : std::string("Binding to the server."));
        const int msgid = ldap_bind(m_ld.get(), who.c_str(), password.c_str(), LDAP_AUTH_SIMPLE);
        if (msgid == -1)
            AddMessage("Bind failed\n");
        else if (AwaitResponse(msgid, LDAP_RES_BIND, m_nBindAnswer, address))
            return true;
    }
    m_ld.reset();
    m_bAnswerRefused = false;
    return false;
}

bool CLdapSession::OpenSocket(const CServerAddress& address, const CConnectionSecurity& security)
{
    m_ld.reset();
    m_bAnswerRefused = false;
    const std::string cannotOpen = "Cannot open connection to host '" + address.GetText() + "'";
    LDAP* ld = nullptr;
    if (ldap_initialize(&ld, address.GetConnectionUrl().c_str()) != LDAP_SUCCESS) {
        AddMessage(cannotOpen);
        return false;
    }
    m_ld.reset(ld);
    int version = LDAP_VERSION3;
    ldap_set_option(ld, LDAP_OPT_PROTOCOL_VERSION, &version);
    // The library would chase referrals by itself, anonymously and outside
    // the wait loop; the session reads them as they come instead.
    ldap_set_option(ld, LDAP_OPT_REFERRALS, LDAP_OPT_OFF);
    // The connect only starts here and is waited for below, poll by poll;
    // the TLS handshake too gives up after the network time-out.
    timeval connectTimeout{m_nConnectTimeout, 0};
    ldap_set_option(ld, LDAP_OPT_NETWORK_TIMEOUT, &connectTimeout);
    // Any pointer but null turns an option on; LDAP_OPT_ON names a variable
    // of the library, which is opened only at the first call.
    static const int kOptionOn = 1;
    ldap_set_option(ld, LDAP_OPT_CONNECT_ASYNC, &kOptionOn);
    if (address.GetMode() != CConnectionSecurity::none && !SetTlsOptions(security))
        return false;
    // A name that does not resolve, or a refusal that comes at once, ends
    // the attempt here; the next server may do better.
    m_bNextServerMayAnswer = true;
    int fd = -1;
    if (ldap_connect(ld) != LDAP_SUCCESS || ldap_get_option(ld, LDAP_OPT_DESC, &fd) != LDAP_OPT_SUCCESS || fd < 0) {
        AddMessage(cannotOpen);
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(m_nConnectTimeout);
    for (;;) {
        m_host.PumpMessage();
        if (m_bCancel) {
            m_bNextServerMayAnswer = false;
            AddMessage("Aborted.");
            return false;
        }
        pollfd connecting{fd, POLLOUT, 0};
        if (poll(&connecting, 1, kPollMilliseconds) > 0)
            break;
        if (std::chrono::steady_clock::now() >= deadline) {
            ReportTimeOut(address);
            return false;
        }
    }
    int error = 0;
    socklen_t length = sizeof error;
    if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) {
        AddMessage(cannotOpen);
        return false;
    }
    m_bNextServerMayAnswer = false;
    // Every message from the server is read through this buffer, under TLS too.
    Sockbuf* sb = nullptr;
    ber_len_t maxIncoming = static_cast<ber_len_t>(m_nMaxIncoming);
    if (ldap_get_option(ld, LDAP_OPT_SOCKBUF, &sb) == LDAP_OPT_SUCCESS && sb)
        ber_sockbuf_ctrl(sb, LBER_SB_OPT_SET_MAX_INCOMING, &maxIncoming);
    return true;
}

void CLdapSession::ReportTimeOut(const CServerAddress& address)
{
    m_bFailed = true;
    AddMessage(std::string("Error: ") + ldap_err2string(LDAP_TIMEOUT) + ": no answer from " + address.GetName() +
               " in " + std::to_string(m_nConnectTimeout) + (m_nConnectTimeout == 1 ? " second." : " seconds."));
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

bool CLdapSession::StartTls(const CServerAddress& address)
{
    AddMessage("Starting TLS.");
    int msgid = 0;
    if (ldap_start_tls(m_ld.get(), nullptr, nullptr, &msgid) != LDAP_SUCCESS) {
        LogError();
        return false;
    }
    // A refusal is logged; its code is not needed further.
    int code = kNoAnswer;
    return AwaitResponse(msgid, LDAP_RES_EXTENDED, code, address);
}

bool CLdapSession::InstallTls(const CServerAddress& address)
{
    // libldap runs the handshake on a blocking socket without any time
    // limit; on a non-blocking one in its asynchronous mode it gives up
    // after the network time-out, so a server that accepts and then stalls
    // cannot freeze the window for long. The socket is as before afterwards.
    LDAP* ld = m_ld.get();
    int fd = -1;
    ldap_get_option(ld, LDAP_OPT_DESC, &fd);
    const int flags = fd >= 0 ? fcntl(fd, F_GETFL) : -1;
    if (flags >= 0)
        fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    const bool bInstalled = ldap_install_tls(ld) == LDAP_SUCCESS;
    if (flags >= 0)
        fcntl(fd, F_SETFL, flags);
    if (bInstalled)
        return true;
    // A server that never answered the handshake said nothing of its
    // certificate.
    if (GetErrorNumber() == LDAP_TIMEOUT) {
        m_bNextServerMayAnswer = true;
        ReportTimeOut(address);
        return false;
    }
    LogError();
    // The library's own text seldom says which check failed. Two lines, so
    // that each fits the message pane of a window of the first start's width.
    AddMessage("TLS with '" + address.GetText() + "' failed: its certificate is not trusted,");
    AddMessage("or it names another host, or the port has no TLS.");
    return false;
}
