// Any text as a server's name through the Multiple matches text and the
// component count; and a name built from the input's values (split at
// byte 1) with the well-known types, escaped as a name holds them: its
// friendly text is exactly the values, and it counts as many components.
#include "FuzzCheck.h"

#include "model/CDN.h"
#include "session/CLdapSession.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    FuzzRequire(CLdapSession::FriendlyDN(text).size() <= text.size(), "the friendly text is never longer");
    FuzzRequire((CLdapSession::CountDNComponents(text) == 0) == text.empty(), "only an empty name has no component");

    static const char* const kTypes[] = {"cn", "ou", "o", "c"};
    std::vector<std::string> values;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\x01', start);
        if (end == std::string::npos)
            end = text.size();
        std::string value = text.substr(start, end - start);
        value.erase(std::remove(value.begin(), value.end(), '\0'), value.end());
        values.push_back(value);
        start = end + 1;
    }
    std::string dn;
    std::string expected;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0) {
            dn += ',';
            expected += ',';
        }
        dn += std::string(kTypes[std::min<std::size_t>(i, 3)]) + "=" + CDN::EscapeValue(values[i]);
        expected += values[i];
    }
    FuzzRequire(CLdapSession::FriendlyDN(dn) == expected, "the friendly text of well-known types is the values");
    FuzzRequire(CLdapSession::CountDNComponents(dn) == static_cast<int>(values.size()),
                "an escaped name counts its components");
    return 0;
}
