// Any bytes as the body of a search result entry that a server sends: the
// library reads them off a socket as the answer to a search, and the
// session's own reading turns each entry into a document entry. Where the
// library's own listing of the attributes reads them too (it skips the
// values undecoded and gives up on bytes the session's reading may still
// take), both give the same types in the same order, but the empty ones, and
// the same values (up to their first zero byte) for a type that occurs once
// (the library looks values up by type) and whose values the library
// decodes.
#include "CFuzzConfigDir.h"
#include "FuzzCheck.h"

#include "doc/CQuorDoc.h"
#include "model/CEntry.h"
#include "platform/CFileDescriptor.h"
#include "session/CLdapSession.h"

#include <lber.h>
#include <ldap.h>
#include <openldap.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

// Bigger bodies would not fit the socket's buffer at once.
constexpr std::size_t kMaxBody = 64 * 1024;

// A BER length of any size.
std::string Length(std::size_t length)
{
    if (length < 0x80)
        return std::string(1, static_cast<char>(length));
    std::string bytes;
    for (; length > 0; length >>= 8)
        bytes.insert(bytes.begin(), static_cast<char>(length & 0xFF));
    return static_cast<char>(0x80 | bytes.size()) + bytes;
}

// One LDAP message of the message id and protocol operation.
std::string Message(int msgid, char tag, const std::string& body)
{
    const std::string content = std::string("\x02\x01", 2) + static_cast<char>(msgid) + tag + Length(body.size()) + body;
    return '\x30' + Length(content.size()) + content;
}

struct CUnbind {
    void operator()(LDAP* ld) const { ldap_unbind_ext(ld, nullptr, nullptr); }
};
struct CMsgFree {
    void operator()(LDAPMessage* message) const { ldap_msgfree(message); }
};
struct CMemFree {
    void operator()(char* text) const { ldap_memfree(text); }
};
struct CBerFree {
    void operator()(BerElement* ber) const { ber_free(ber, 0); }
};
struct CValuesFree {
    void operator()(berval** values) const { ldap_value_free_len(values); }
};
using CTextHolder = std::unique_ptr<char, CMemFree>;

using Attributes = std::vector<std::pair<std::string, std::vector<std::string>>>;
// The library's listing: no values where it does not decode them.
using ListedAttributes = std::vector<std::pair<std::string, std::optional<std::vector<std::string>>>>;

ListedAttributes LibraryAttributes(LDAP* ld, LDAPMessage* entry)
{
    ListedAttributes attributes;
    BerElement* raw = nullptr;
    CTextHolder type(ldap_first_attribute(ld, entry, &raw));
    const std::unique_ptr<BerElement, CBerFree> ber(raw);
    for (; type; type.reset(ldap_next_attribute(ld, entry, ber.get()))) {
        std::optional<std::vector<std::string>> values;
        if (const std::unique_ptr<berval*, CValuesFree> held{ldap_get_values_len(ld, entry, type.get())}) {
            values.emplace();
            for (berval** v = held.get(); *v; ++v)
                values->push_back(std::string((*v)->bv_val, (*v)->bv_len));
        }
        if (*type)
            attributes.emplace_back(type.get(), std::move(values));
    }
    return attributes;
}

Attributes SessionAttributes(const CEntry& entry)
{
    Attributes attributes;
    for (const auto& attribute : entry.m_attributes)
        attributes.emplace_back(attribute.m_strType.str(),
                                std::vector<std::string>(attribute.m_values.begin(), attribute.m_values.end()));
    return attributes;
}

// Letters, digits, hyphens and option semicolons: a type the library's two
// ways of listing attributes decode alike. Past a type of other bytes (a
// damaged entry) they may part, so the comparison ends there.
bool IsAttributeDescription(const std::string& type)
{
    return !type.empty() && std::all_of(type.begin(), type.end(), [](unsigned char ch) {
        return std::isalnum(ch) || ch == '-' || ch == ';';
    });
}

bool AgreeWhereBothRead(const Attributes& session, const ListedAttributes& library)
{
    for (std::size_t i = 0; i < std::min(session.size(), library.size()); ++i) {
        if (!IsAttributeDescription(session[i].first) || !IsAttributeDescription(library[i].first))
            return true;
        if (library[i].first != session[i].first)
            return false;
        // The library finds values by type without regard to case, so only a
        // type no other one matches that way lists its own values.
        const auto sameType = [&](const auto& attribute) {
            return ::strcasecmp(attribute.first.c_str(), library[i].first.c_str()) == 0;
        };
        if (std::count_if(library.begin(), library.end(), sameType) == 1 && library[i].second &&
            *library[i].second != session[i].second)
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    CFuzzConfigDir::UseShippedFiles();
    // The library's goodbye on a connection the answer has closed, as the
    // session does.
    std::signal(SIGPIPE, SIG_IGN);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > kMaxBody)
        return 0;
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0)
        return 0;
    CFileDescriptor client(fds[0]);
    CFileDescriptor server(fds[1]);
    LDAP* raw = nullptr;
    if (ldap_init_fd(client.Get(), LDAP_PROTO_TCP, nullptr, &raw) != LDAP_SUCCESS)
        return 0;
    client.Release();
    const std::unique_ptr<LDAP, CUnbind> ld(raw);
    int version = LDAP_VERSION3;
    ldap_set_option(ld.get(), LDAP_OPT_PROTOCOL_VERSION, &version);
    int msgid = 0;
    if (ldap_search_ext(ld.get(), "", LDAP_SCOPE_BASE, "(objectClass=*)", nullptr, 0, nullptr, nullptr, nullptr, 0,
                        &msgid) != LDAP_SUCCESS || msgid > 0x7F)
        return 0;
    const std::string answer =
        Message(msgid, '\x64', std::string(reinterpret_cast<const char*>(data), size)) +
        Message(msgid, '\x65', std::string("\x0a\x01\x00\x04\x00\x04\x00", 7));
    const bool bSent = ::write(server.Get(), answer.data(), answer.size()) == static_cast<ssize_t>(answer.size());
    server.Close();
    if (!bSent)
        return 0;

    LDAPMessage* result = nullptr;
    timeval timeout{2, 0};
    ldap_result(ld.get(), msgid, LDAP_MSG_ALL, &timeout, &result);
    const std::unique_ptr<LDAPMessage, CMsgFree> held(result);
    if (!result)
        return 0;
    CQuorDoc doc;
    doc.OnNewDocument();
    for (LDAPMessage* e = ldap_first_entry(ld.get(), result); e; e = ldap_next_entry(ld.get(), e)) {
        auto entry = std::make_unique<CEntry>();
        if (const CTextHolder dn{ldap_get_dn(ld.get(), e)})
            entry->m_dn.Parse(dn.get());
        CLdapSession::ReadAttributes(*entry, ld.get(), e);
        FuzzRequire(AgreeWhereBothRead(SessionAttributes(*entry), LibraryAttributes(ld.get(), e)),
                    "the session reads the attributes the library gives");
        doc.InsertEntry(std::move(entry), true, true);
    }
    for (int row = 0; row < doc.m_nEntries; ++row)
        doc.GetRowText(row);
    return 0;
}
