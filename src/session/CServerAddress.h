#pragma once

#include "session/CConnectionSecurity.h"

#include <string>
#include <vector>

// One server of the "server" setting, which lists several separated by
// blanks, tried in order: a host name or address, host:port, [IPv6]:port, a
// bare IPv6 address, or an ldap:// or ldaps:// URL that names only the server
// (ldap://host:port/). An entry without a port takes the "port" setting, and
// with none there the protocol's (389, 636 for LDAPS). An ldaps:// entry is
// LDAPS whatever the security setting says; any other entry takes the
// setting, except that an ldap:// entry under "ldaps" uses StartTLS, so that
// no entry gets less protection than was asked for.
class CServerAddress {
public:
    static constexpr int kLdapPort = 389;
    static constexpr int kLdapsPort = 636;

    CServerAddress() = default;
    // A server named by its parts (a referral's URL, say); port 0 takes the
    // protocol's.
    CServerAddress(const std::string& host, int port, CConnectionSecurity::Mode mode);

    // One entry, with the port and security settings it falls back to (the
    // mode none, startTls or ldaps); false with the reason when it is no
    // server.
    static bool Parse(const std::string& entry, int port, CConnectionSecurity::Mode mode, CServerAddress& address,
                      std::string& problem);
    // The blank-separated list; false with the reason for the first entry
    // that is no server, or when there is none.
    static bool ParseList(const std::string& list, int port, CConnectionSecurity::Mode mode,
                          std::vector<CServerAddress>& addresses, std::string& problem);

    // The entry as written, for the log.
    const std::string& GetText() const { return m_strText; }
    // The host without the brackets of an IPv6 address.
    const std::string& GetHost() const { return m_strHost; }
    int GetPort() const { return m_nPort; }
    CConnectionSecurity::Mode GetMode() const { return m_mode; }
    // "host:port", "[IPv6]:port".
    std::string GetName() const;
    // The library's URL of the plain connection that every mode starts with:
    // LDAPS too runs its handshake on it.
    std::string GetConnectionUrl() const;

private:
    std::string m_strText;
    std::string m_strHost;
    int m_nPort = kLdapPort;
    CConnectionSecurity::Mode m_mode = CConnectionSecurity::none;
};
