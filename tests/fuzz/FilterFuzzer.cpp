// Any typed text through a Find against the scripted responder, whose
// every level search finds one entry, so that each component of the text is
// searched for. The property holds for what reaches the server: a level
// filter is an OR of equality terms (an asterisk in the value may make a
// term a substring or presence match) over one of the program's attribute
// lists, or of one term over a valid attribute description; typed text
// never adds a term, changes an operator or unbalances the parentheses,
// and never makes a filter that the library refuses to send.
#include "FuzzCheck.h"

#include "support/CScriptedResponder.h"

#include "doc/CQuorDoc.h"
#include "model/CDN.h"
#include "platform/CCharset.h"
#include "session/CLdapSession.h"
#include "session/CSessionHost.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

class CQuietHost : public CSessionHost {
public:
    void PumpMessage() override {}
    int ChooseMatch(const std::string&, const std::vector<std::string>&) override { return 0; }
};

// The lists that the level searches choose for guessed types.
const char* const kProgramLists[] = {"o,co,l,c", "o,co,l",   "ou,l,st,cn", "ou,l,st,cn,sn", "o,l,st,cn",
                                     "o,l,st,cn,sn", "cn,sn,ou,l", "cn,sn,ou,l,o", "ou,l,cn", "ou,l,cn,o"};
// Components beyond these make an input too slow to be worth it.
constexpr int kMaxComponents = 6;

bool IsKeyChar(char ch)
{
    return std::isalnum(static_cast<unsigned char>(ch)) || ch == '-';
}

// A descriptor (a letter, then letters, digits and hyphens) or a numeric OID,
// then any ";option"s.
bool IsAttributeDescription(const std::string& text)
{
    const std::size_t semicolon = text.find(';');
    const std::string type = text.substr(0, semicolon);
    bool bValid = false;
    if (!type.empty() && std::isalpha(static_cast<unsigned char>(type[0]))) {
        bValid = std::all_of(type.begin(), type.end(), IsKeyChar);
    } else if (!type.empty()) {
        bValid = type.front() != '.' && type.back() != '.' && type.find("..") == std::string::npos &&
                 std::all_of(type.begin(), type.end(),
                             [](char ch) { return std::isdigit(static_cast<unsigned char>(ch)) || ch == '.'; });
    }
    std::size_t pos = semicolon;
    while (bValid && pos != std::string::npos) {
        const std::size_t next = text.find(';', pos + 1);
        const std::string option = text.substr(pos + 1, next == std::string::npos ? std::string::npos : next - pos - 1);
        bValid = !option.empty() && std::all_of(option.begin(), option.end(), IsKeyChar);
        pos = next;
    }
    return bValid;
}

void CheckLevelFilter(const std::string& filter)
{
    FuzzRequire(filter.size() >= 3 && filter.compare(0, 2, "(|") == 0 && filter.back() == ')',
                "a level filter is one OR");
    std::vector<std::string> types;
    std::size_t pos = 2;
    while (pos < filter.size() - 1) {
        FuzzRequire(filter[pos] == '(', "a term opens with a parenthesis");
        const std::size_t close = filter.find(')', pos);
        FuzzRequire(close != std::string::npos, "a term closes");
        const std::string term = filter.substr(pos + 1, close - pos - 1);
        FuzzRequire(term.find('(') == std::string::npos, "a term holds no filter");
        const std::size_t equals = term.find('=');
        FuzzRequire(equals != std::string::npos, "a term has an operator");
        const std::string type = term.substr(0, equals);
        FuzzRequire(IsAttributeDescription(type), "a term's type is an attribute description (equality only)");
        types.push_back(type);
        pos = close + 1;
    }
    FuzzRequire(!types.empty(), "a level filter has a term");
    if (types.size() == 1)
        return;
    std::string list;
    for (const std::string& type : types)
        list += (list.empty() ? "" : ",") + type;
    FuzzRequire(std::find(std::begin(kProgramLists), std::end(kProgramLists), list) != std::end(kProgramLists),
                "several terms are one of the program's lists");
}

// A name of the given number of RDNs, as the server writes it.
std::string NameOfLevels(int levels)
{
    std::string dn;
    for (int e = levels - 1; e >= 0; --e) {
        dn += e == 0 ? "c=SE" : e == 1 ? "o=Acme" : "ou=Unit" + std::to_string(e);
        if (e > 0)
            dn += ',';
    }
    return dn;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static CScriptedResponder responder;
    static CQuietHost host;
    static CQuorDoc doc;
    static CLdapSession session(host, doc);
    static const bool bReady = [] {
        CCharset::SetMode(CCharset::utf8);
        doc.OnNewDocument();
        return session.SetAttributeList(doc.m_attrNames);
    }();
    static_cast<void>(bReady);
    if (size < 2)
        return 0;
    if (!session.IsConnected() && !session.OpenAndBind(responder.Host(), responder.Port(), false, "", "", 0, 0))
        return 0;
    const bool bApprox = (data[0] & 1) != 0;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    CDN typed;
    typed.ParseDisplay(text);
    if (typed.GetSize() > kMaxComponents)
        return 0;

    responder.TakeRequests();
    for (int level = 1; level <= typed.GetSize(); ++level) {
        responder.QueueAnswer(CScriptedResponder::Search, CScriptedResponder::Result(LDAP_NO_SUCH_OBJECT));
        responder.QueueAnswer(CScriptedResponder::Search,
                              CScriptedResponder::Entries({CScriptedResponder::SEntry{NameOfLevels(level), {}}}));
    }
    doc.ClearMessages();
    session.SearchFor(bApprox, text);
    for (const CScriptedResponder::SRequest& request : responder.TakeRequests()) {
        if (request.kind == CScriptedResponder::Search && request.strFilter != "(ObjectClass=*)")
            CheckLevelFilter(request.strFilter);
    }
    const std::string refused = std::string("Error: ") + ldap_err2string(LDAP_FILTER_ERROR);
    for (const std::string& line : doc.m_messages)
        FuzzRequire(line.compare(0, refused.size(), refused) != 0, "the library takes every filter");
    return 0;
}
