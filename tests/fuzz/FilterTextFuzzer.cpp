// Any text as a typed search filter. The properties: checking never
// crashes or recurses without bound; a refused text is refused at an offset
// within it, with a reason, and its message can be made; a taken text gives
// a parenthesized filter that is taken again as it stands, and that the
// library can send.
#include "FuzzCheck.h"

#include "session/CLdapFilter.h"

#include <ldap.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

// The library encodes a request's filter before it connects, and this
// handle's server cannot exist: nothing is sent anywhere.
bool LibraryTakes(const std::string& filter)
{
    static LDAP* const ld = [] {
        LDAP* raw = nullptr;
        ldap_initialize(&raw, "ldapi://%2Fnonexistent%2Fquor-filter-check");
        return raw;
    }();
    int msgid = 0;
    return ldap_search_ext(ld, "o=x", LDAP_SCOPE_BASE, filter.c_str(), nullptr, 0, nullptr, nullptr, nullptr, 0,
                           &msgid) != LDAP_FILTER_ERROR;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string filter;
    CLdapFilter::SFault fault;
    if (!CLdapFilter::Parse(text, filter, fault)) {
        FuzzRequire(fault.nOffset <= text.size(), "a fault lies within the text");
        FuzzRequire(!fault.strReason.empty(), "a fault has a reason");
        FuzzRequire(!CLdapFilter::FaultText(text, fault).empty(), "a fault has a message");
        FuzzRequire(filter.empty(), "a refused text leaves the filter alone");
        return 0;
    }
    FuzzRequire(filter.size() >= 3 && filter.front() == '(' && filter.back() == ')', "a filter is parenthesized");
    std::string again;
    FuzzRequire(CLdapFilter::Parse(filter, again, fault), "a filter that was taken is taken again");
    FuzzRequire(again == filter, "a filter that was taken is taken as it stands");
    FuzzRequire(LibraryTakes(filter), "the library takes the filter");
    return 0;
}
