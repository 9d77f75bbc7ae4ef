/*
 * Runs a small LDAP server on a loopback port in a background thread, so that a test can script
 * its answers and inspect what a client sent. The thread serves one connection at a time: it reads
 * a message with liblber, decodes it into an SRequest, records it, then takes the next queued
 * answer for that kind of request, or a default one, and encodes it. Test threads and the server
 * thread share the answer queues, the request list and the connection count under m_mutex, while
 * the stop and drop flags are polled outside it. Answers must be queued before the request they
 * are meant for arrives. A message that cannot be decoded ends the connection.
 */
#include "CScriptedResponder.h"

#include <ldap.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <memory>
#include <new>
#include <utility>

namespace {

// Bounds how long Run and Serve sleep in poll before they look at the stop and drop flags again.
constexpr int kPollMs = 50;

// The 1 makes ber_free release the buffer along with the element. Elements passed to Send are not
// held this way, because the flush frees them itself.
struct BerFreer {
    void operator()(BerElement* ber) const { ber_free(ber, 1); }
};
using BerHolder = std::unique_ptr<BerElement, BerFreer>;

// Copies by length, so zero bytes survive. The copy is needed because the "m" format yields
// pointers into the BerElement's buffer, which is freed after the message is handled.
std::string FromBerval(const berval& value)
{
    return value.bv_val ? std::string(value.bv_val, value.bv_len) : std::string();
}

// The bytes a string filter must escape, written as \hh.
std::string EscapeFilterValue(const std::string& value)
{
    static const char hex[] = "0123456789abcdef";
    std::string escaped;
    for (unsigned char c : value) {
        // For example '*' is 0x2a: the high half gives '2' and the low half 'a', so it becomes
        // "\2a". Bytes from 0x80 up pass through unchanged.
        if (c == '*' || c == '(' || c == ')' || c == '\\' || c == '\0') {
            escaped += '\\';
            escaped += hex[c >> 4];
            escaped += hex[c & 0xF];
        } else {
            escaped += static_cast<char>(c);
        }
    }
    return escaped;
}

// Declared ahead because filters nest: DecodeFilterList calls DecodeFilter, which calls it back
// for an inner and/or.
bool DecodeFilter(BerElement* ber, std::string& out);

// Joins the decoded parts without separators: op "&" with (a=1) and (b=2) gives "(&(a=1)(b=2))",
// and an empty set gives "(&)". DecodeFilter has to consume its element entirely, since
// ber_next_element just compares the read position with last to find the end.
bool DecodeFilterList(BerElement* ber, const char* op, std::string& out)
{
    ber_len_t len = 0;
    char* last = nullptr;
    out = std::string("(") + op;
    for (ber_tag_t tag = ber_first_element(ber, &len, &last); tag != LBER_DEFAULT;
         tag = ber_next_element(ber, &len, last)) {
        std::string part;
        if (!DecodeFilter(ber, part))
            return false;
        out += part;
    }
    out += ")";
    return true;
}

// Rebuilds the pattern from its tagged pieces: initial "a", any "b" and final "c" give
// "(cn=a*b*c)", while a lone any "b" gives "(cn=*b*)". The pieces are escaped before the stars are
// added, so a literal star stays distinguishable as "\2a".
bool DecodeSubstrings(BerElement* ber, std::string& out)
{
    berval type{};
    if (ber_scanf(ber, "{m", &type) == LBER_ERROR)
        return false;
    std::string initial, final;
    std::vector<std::string> any;
    ber_len_t len = 0;
    char* last = nullptr;
    for (ber_tag_t tag = ber_first_element(ber, &len, &last); tag != LBER_DEFAULT;
         tag = ber_next_element(ber, &len, last)) {
        berval part{};
        if (ber_scanf(ber, "m", &part) == LBER_ERROR)
            return false;
        const std::string text = EscapeFilterValue(FromBerval(part));
        if (tag == LDAP_SUBSTRING_INITIAL)
            initial = text;
        else if (tag == LDAP_SUBSTRING_FINAL)
            final = text;
        else
            any.push_back(text);
    }
    out = "(" + FromBerval(type) + "=" + initial + "*";
    for (const auto& part : any)
        out += part + "*";
    out += final + ")";
    return true;
}

bool DecodeExtensible(BerElement* ber, std::string& out)
{
    ber_len_t len = 0;
    if (ber_skip_tag(ber, &len) == LBER_DEFAULT)
        return false;
    std::string rule, type, value;
    bool dnAttributes = false;
    // The optional parts come in this order, the flag last.
    ber_tag_t tag = ber_peek_tag(ber, &len);
    // Each pass takes its part if that is the next tag and otherwise leaves the position alone, so
    // absent parts stay empty.
    for (auto [partTag, part] : {std::pair{LDAP_FILTER_EXT_OID, &rule}, std::pair{LDAP_FILTER_EXT_TYPE, &type},
                                 std::pair{LDAP_FILTER_EXT_VALUE, &value}}) {
        if (tag != partTag)
            continue;
        berval text{};
        if (ber_scanf(ber, "m", &text) == LBER_ERROR)
            return false;
        *part = FromBerval(text);
        // After the last part this may look beyond the element, at a sibling filter or the
        // attribute list. Neither starts with the tag of a remaining part, so nothing foreign is
        // consumed.
        tag = ber_peek_tag(ber, &len);
    }
    if (tag == LDAP_FILTER_EXT_DNATTRS) {
        ber_int_t flag = 0;
        if (ber_scanf(ber, "b", &flag) == LBER_ERROR)
            return false;
        dnAttributes = flag != 0;
    }
    out = "(" + type + (dnAttributes ? ":dn" : "") + (rule.empty() ? "" : ":" + rule) +
          ":=" + EscapeFilterValue(value) + ")";
    return true;
}

// Consumes one filter from ber and writes its string form to out. An unknown tag or a malformed
// part returns false, which passes up through DecodeRequest and ends the connection.
bool DecodeFilter(BerElement* ber, std::string& out)
{
    ber_len_t len = 0;
    const ber_tag_t tag = ber_peek_tag(ber, &len);
    const char* op = nullptr;
    switch (tag) {
    case LDAP_FILTER_AND:
        return DecodeFilterList(ber, "&", out);
    case LDAP_FILTER_OR:
        return DecodeFilterList(ber, "|", out);
    case LDAP_FILTER_NOT: {
        std::string inner;
        // The NOT tag wraps one complete filter, so once its header is skipped the inner filter is
        // the next element.
        if (ber_skip_tag(ber, &len) == LBER_DEFAULT || !DecodeFilter(ber, inner))
            return false;
        out = "(!" + inner + ")";
        return true;
    }
    case LDAP_FILTER_PRESENT: {
        berval type{};
        // The present tag carries the attribute type directly, with no sequence around it, hence
        // no "{" in the format.
        if (ber_scanf(ber, "m", &type) == LBER_ERROR)
            return false;
        out = "(" + FromBerval(type) + "=*)";
        return true;
    }
    case LDAP_FILTER_SUBSTRINGS:
        return DecodeSubstrings(ber, out);
    case LDAP_FILTER_EXT:
        return DecodeExtensible(ber, out);
    case LDAP_FILTER_EQUALITY:
        op = "=";
        break;
    case LDAP_FILTER_GE:
        op = ">=";
        break;
    case LDAP_FILTER_LE:
        op = "<=";
        break;
    case LDAP_FILTER_APPROX:
        op = "~=";
        break;
    default:
        return false;
    }
    berval type{}, value{};
    // The four comparisons have the same shape, type then value, and differ just in op: cn, ">="
    // and "a*" give "(cn>=a\2a)".
    if (ber_scanf(ber, "{mm}", &type, &value) == LBER_ERROR)
        return false;
    out = "(" + FromBerval(type) + op + EscapeFilterValue(FromBerval(value)) + ")";
    return true;
}

// Frees ber whether or not the write succeeds, so a caller must not touch it afterwards. Callers
// free it themselves just when encoding fails before this point.
bool Send(Sockbuf* sb, BerElement* ber)
{
    return ber_flush2(sb, ber, LBER_FLUSH_FREE_ALWAYS) == 0;
}

// Puts the controls of a message after its operation.
bool PutControls(BerElement* ber, const std::vector<CScriptedResponder::SControl>& controls)
{
    // The controls field is optional in a message, so with no controls nothing is written, not
    // even an empty sequence.
    if (controls.empty())
        return true;
    bool ok = ber_printf(ber, "t{", LDAP_TAG_CONTROLS) != -1;
    for (const auto& control : controls) {
        ok = ok && ber_printf(ber, "{s", control.strOID.c_str()) != -1;
        // DER leaves out a criticality of FALSE, the default.
        if (control.bCritical)
            ok = ok && ber_printf(ber, "b", static_cast<ber_int_t>(1)) != -1;
        // An empty strValue means that the control has no value field at all, not a value of
        // length zero.
        if (!control.strValue.empty())
            ok = ok && ber_printf(ber, "o", control.strValue.data(),
                                  static_cast<ber_len_t>(control.strValue.size())) != -1;
        ok = ok && ber_printf(ber, "}") != -1;
    }
    return ok && ber_printf(ber, "}") != -1;
}

// The message is a sequence of id, tagged operation and optional controls. The operation holds
// code, matched DN, text and, when there are any, the referral URLs.
bool SendResult(Sockbuf* sb, ber_int_t msgId, ber_tag_t tag, const CScriptedResponder::SAnswer& answer)
{
    BerElement* ber = ber_alloc_t(LBER_USE_DER);
    if (!ber)
        return false;
    bool ok = ber_printf(ber, "{it{ess", msgId, tag, static_cast<ber_int_t>(answer.nCode),
                         answer.strMatched.c_str(), answer.strText.c_str()) != -1;
    if (!answer.referrals.empty()) {
        ok = ok && ber_printf(ber, "t{", LDAP_TAG_REFERRAL) != -1;
        for (const auto& url : answer.referrals)
            ok = ok && ber_printf(ber, "s", url.c_str()) != -1;
        ok = ok && ber_printf(ber, "}") != -1;
    }
    // The first brace closes the operation and the last one the message. The controls must go
    // between them, as they belong to the message and not to the operation.
    ok = ok && ber_printf(ber, "}") != -1 && PutControls(ber, answer.resultControls) &&
         ber_printf(ber, "}") != -1;
    if (!ok) {
        ber_free(ber, 1);
        return false;
    }
    return Send(sb, ber);
}

// Puts all URLs of one reference into a single message; they are alternatives for the same
// continuation.
bool SendReference(Sockbuf* sb, ber_int_t msgId, const std::vector<std::string>& urls)
{
    BerElement* ber = ber_alloc_t(LBER_USE_DER);
    if (!ber)
        return false;
    bool ok = ber_printf(ber, "{it{", msgId, LDAP_RES_SEARCH_REFERENCE) != -1;
    for (const auto& url : urls)
        ok = ok && ber_printf(ber, "s", url.c_str()) != -1;
    ok = ok && ber_printf(ber, "}}") != -1;
    if (!ok) {
        ber_free(ber, 1);
        return false;
    }
    return Send(sb, ber);
}

// Each attribute is a sequence of its type and a set of values; an attribute without values is
// sent with an empty set. Values go out by length, so binary data is kept, while the DN ends at
// its first zero byte.
bool SendEntry(Sockbuf* sb, ber_int_t msgId, const CScriptedResponder::SEntry& entry)
{
    BerElement* ber = ber_alloc_t(LBER_USE_DER);
    if (!ber)
        return false;
    bool ok = ber_printf(ber, "{it{s{", msgId, LDAP_RES_SEARCH_ENTRY, entry.strDN.c_str()) != -1;
    for (const auto& attribute : entry.attributes) {
        // The type's bytes as they stand, a zero byte too.
        ok = ok && ber_printf(ber, "{o[", attribute.strType.data(),
                              static_cast<ber_len_t>(attribute.strType.size())) != -1;
        for (const auto& value : attribute.values)
            ok = ok && ber_printf(ber, "o", value.data(), static_cast<ber_len_t>(value.size())) != -1;
        ok = ok && ber_printf(ber, "]}") != -1;
    }
    // Closes the attribute list, the operation and the message, in that order.
    ok = ok && ber_printf(ber, "}}}") != -1;
    if (!ok) {
        ber_free(ber, 1);
        return false;
    }
    return Send(sb, ber);
}

// A search answer's entries in order, each reference just before the entry
// it names, the references past the last entry after it.
bool SendEntriesAndReferences(Sockbuf* sb, ber_int_t msgId, const CScriptedResponder::SAnswer& answer)
{
    const std::size_t end = answer.entries.size();
    const auto sendReferencesAt = [&](std::size_t position) {
        for (const auto& reference : answer.references) {
            // Positions past the end are clamped: with 2 entries, an nBefore of 7 becomes 2 and is
            // sent by the last call below. References with the same position keep their order in
            // the list.
            if (std::min(reference.nBefore, end) == position && !SendReference(sb, msgId, reference.urls))
                return false;
        }
        return true;
    };
    for (std::size_t i = 0; i < end; ++i) {
        if (!sendReferencesAt(i) || !SendEntry(sb, msgId, answer.entries[i]))
            return false;
    }
    return sendReferencesAt(end);
}

// LBER_DEFAULT stands for the kinds that get no response, such as Abandon and Unbind;
// HandleMessage then sends nothing and keeps reading.
ber_tag_t ResponseTag(CScriptedResponder::ERequestKind kind)
{
    switch (kind) {
    case CScriptedResponder::Bind:
        return LDAP_RES_BIND;
    case CScriptedResponder::Search:
    case CScriptedResponder::RootDSE:
        return LDAP_RES_SEARCH_RESULT;
    case CScriptedResponder::Modify:
        return LDAP_RES_MODIFY;
    case CScriptedResponder::Add:
        return LDAP_RES_ADD;
    case CScriptedResponder::Delete:
        return LDAP_RES_DELETE;
    case CScriptedResponder::ModifyRDN:
        return LDAP_RES_MODRDN;
    case CScriptedResponder::Extended:
        return LDAP_RES_EXTENDED;
    default:
        return LBER_DEFAULT;
    }
}

bool DecodeSearch(BerElement* ber, CScriptedResponder::SRequest& request)
{
    berval base{};
    ber_int_t scope = 0, deref = 0, sizeLimit = 0, timeLimit = 0, attrsOnly = 0;
    // The format stops just before the filter, because DecodeFilter continues from the same
    // position and the attribute list follows the filter.
    if (ber_scanf(ber, "{meeiib", &base, &scope, &deref, &sizeLimit, &timeLimit, &attrsOnly) ==
        LBER_ERROR)
        return false;
    request.strDN = FromBerval(base);
    request.nScope = scope;
    request.nDeref = deref;
    request.nSizeLimit = sizeLimit;
    request.nTimeLimit = timeLimit;
    request.bAttrsOnly = attrsOnly != 0;
    if (!DecodeFilter(ber, request.strFilter))
        return false;
    ber_len_t len = 0;
    char* last = nullptr;
    // An empty list, by which LDAP asks for all user attributes, leaves request.attributes empty.
    for (ber_tag_t tag = ber_first_element(ber, &len, &last); tag != LBER_DEFAULT;
         tag = ber_next_element(ber, &len, last)) {
        berval type{};
        if (ber_scanf(ber, "m", &type) == LBER_ERROR)
            return false;
        request.attributes.push_back(FromBerval(type));
    }
    return true;
}

// Sets the kind from the operation's tag and fills in the fields that belong to it. An unknown
// operation is recorded as Other and does not fail.
bool DecodeOperation(BerElement* ber, CScriptedResponder::SRequest& request)
{
    ber_len_t len = 0;
    const ber_tag_t tag = ber_peek_tag(ber, &len);
    berval dn{}, other{};
    ber_int_t number = 0;
    switch (tag) {
    case LDAP_REQ_BIND:
        request.kind = CScriptedResponder::Bind;
        // The credentials are read by their contents whatever their tag: for a simple bind that is
        // the password itself, for SASL the still encoded mechanism and credentials.
        if (ber_scanf(ber, "{imm", &number, &dn, &other) == LBER_ERROR)
            return false;
        request.nVersion = number;
        request.strDN = FromBerval(dn);
        request.strPassword = FromBerval(other);
        return true;
    case LDAP_REQ_SEARCH: {
        request.kind = CScriptedResponder::Search;
        const bool bDecoded = DecodeSearch(ber, request);
        // The client reads the root DSE on every connection: a kind of its
        // own keeps that read out of the searches a test scripts.
        if (bDecoded && request.strDN.empty() && request.nScope == LDAP_SCOPE_BASE)
            request.kind = CScriptedResponder::RootDSE;
        return bDecoded;
    }
    case LDAP_REQ_ABANDON:
        request.kind = CScriptedResponder::Abandon;
        // Abandon, like Delete below, has its value directly under the operation's tag, so the
        // format opens no sequence.
        if (ber_scanf(ber, "i", &number) == LBER_ERROR)
            return false;
        request.nAbandonId = number;
        return true;
    case LDAP_REQ_UNBIND:
        request.kind = CScriptedResponder::Unbind;
        return true;
    case LDAP_REQ_MODIFY:
    case LDAP_REQ_ADD:
        request.kind = tag == LDAP_REQ_MODIFY ? CScriptedResponder::Modify : CScriptedResponder::Add;
        // Just the DN is decoded; the list of changes or attributes after it stays unread.
        if (ber_scanf(ber, "{m", &dn) == LBER_ERROR)
            return false;
        request.strDN = FromBerval(dn);
        return true;
    case LDAP_REQ_DELETE:
        request.kind = CScriptedResponder::Delete;
        if (ber_scanf(ber, "m", &dn) == LBER_ERROR)
            return false;
        request.strDN = FromBerval(dn);
        return true;
    case LDAP_REQ_MODRDN:
        request.kind = CScriptedResponder::ModifyRDN;
        // Reads the old DN and the new RDN, and leaves the delete-old-RDN flag and any new
        // superior unread.
        if (ber_scanf(ber, "{mm", &dn, &other) == LBER_ERROR)
            return false;
        request.strDN = FromBerval(dn);
        request.strNewRDN = FromBerval(other);
        return true;
    case LDAP_REQ_EXTENDED:
        request.kind = CScriptedResponder::Extended;
        if (ber_scanf(ber, "{m", &other) == LBER_ERROR)
            return false;
        request.strOID = FromBerval(other);
        return true;
    default:
        request.kind = CScriptedResponder::Other;
        return true;
    }
}

// The value of a paged results request: the page size and the cookie.
bool DecodePagedValue(const std::string& value, CScriptedResponder::SRequest& request)
{
    // ber_init copies the bytes; it only reads them.
    berval bytes{static_cast<ber_len_t>(value.size()), const_cast<char*>(value.data())};
    BerHolder ber(ber_init(&bytes));
    ber_int_t size = 0;
    berval cookie{};
    if (!ber || ber_scanf(ber.get(), "{im}", &size, &cookie) == LBER_ERROR)
        return false;
    // Set after both parts have decoded, so bPaged being true means that the size and the cookie
    // come from the request.
    request.bPaged = true;
    request.nPageSize = size;
    request.strPagedCookie = FromBerval(cookie);
    return true;
}

bool DecodeControls(BerElement* ber, CScriptedResponder::SRequest& request)
{
    ber_len_t len = 0;
    // At the end of the message the peek yields LBER_DEFAULT, so a request without controls
    // succeeds here with an empty list.
    if (ber_peek_tag(ber, &len) != LDAP_TAG_CONTROLS)
        return true;
    char* last = nullptr;
    for (ber_tag_t tag = ber_first_element(ber, &len, &last); tag != LBER_DEFAULT;
         tag = ber_next_element(ber, &len, last)) {
        CScriptedResponder::SControl control;
        berval oid{};
        if (ber_scanf(ber, "{m", &oid) == LBER_ERROR)
            return false;
        control.strOID = FromBerval(oid);
        // Both parts are optional; DER leaves out a criticality of FALSE.
        ber_tag_t part = ber_peek_tag(ber, &len);
        if (part == LBER_BOOLEAN) {
            ber_int_t critical = 0;
            if (ber_scanf(ber, "b", &critical) == LBER_ERROR)
                return false;
            control.bCritical = critical != 0;
            part = ber_peek_tag(ber, &len);
        }
        // Without a value, part is the tag of the next control's sequence, or LBER_DEFAULT at the
        // end. Neither is an octet string, so nothing is taken from the next control.
        if (part == LBER_OCTETSTRING) {
            berval value{};
            if (ber_scanf(ber, "m", &value) == LBER_ERROR)
                return false;
            control.strValue = FromBerval(value);
        }
        request.controls.push_back(control);
    }
    for (const auto& control : request.controls) {
        // A value that does not decode leaves bPaged false; the control
        // itself is still recorded for the test to see.
        if (control.strOID == LDAP_CONTROL_PAGEDRESULTS && DecodePagedValue(control.strValue, request))
            break;
    }
    return true;
}

bool DecodeRequest(BerElement* ber, CScriptedResponder::SRequest& request)
{
    // ber_get_next has already taken the message's own sequence header.
    ber_int_t msgId = 0;
    if (ber_scanf(ber, "i", &msgId) == LBER_ERROR)
        return false;
    request.nMsgId = msgId;
    // The operation is decoded from a copy of its own element: the decoders
    // read only the parts a test looks at, and the controls follow the
    // operation's last byte.
    berval operation{};
    // The raw element keeps its tag and length, which DecodeOperation needs to tell the kind. The
    // same call moves ber past the operation, leaving it at the controls.
    if (ber_skip_raw(ber, &operation) == LBER_DEFAULT)
        return false;
    BerHolder operationBer(ber_init(&operation));
    if (!operationBer || !DecodeOperation(operationBer.get(), request))
        return false;
    return DecodeControls(ber, request);
}

}  // namespace

// On failure it returns without a listening socket or a thread, and the destructor copes with both
// being absent.
CScriptedResponder::CScriptedResponder()
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return;
    const int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose a free port, which getsockname reads back below.
    address.sin_port = 0;
    socklen_t size = sizeof address;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 8) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        close(fd);
        return;
    }
    m_nListen = fd;
    m_nPort = ntohs(address.sin_port);
    // Started last, because Run reads m_nListen without a lock. The socket already listens, so a
    // client may connect before the thread first polls.
    m_thread = std::thread([this] { Run(); });
}

// The thread is joined before the socket is closed, as Run polls that descriptor until it ends.
// The short poll and the socket timeouts in Serve keep the join from waiting on a silent client.
CScriptedResponder::~CScriptedResponder()
{
    m_bStop = true;
    if (m_thread.joinable())
        m_thread.join();
    if (m_nListen >= 0)
        close(m_nListen);
}

// Each kind has its own first-in, first-out queue, so an answer queued for Search is not used up
// by the client's RootDSE read.
void CScriptedResponder::QueueAnswer(ERequestKind kind, const SAnswer& answer)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_queues[kind].push_back(answer);
}

CScriptedResponder::SAnswer CScriptedResponder::Result(int code, const std::string& matched,
                                                       const std::string& text)
{
    SAnswer answer;
    answer.nCode = code;
    answer.strMatched = matched;
    answer.strText = text;
    return answer;
}

// The entries are sent first and the code comes in the result after them, so
// LDAP_SIZELIMIT_EXCEEDED with some entries plays a search that was cut short.
CScriptedResponder::SAnswer CScriptedResponder::Entries(std::vector<SEntry> entries, int code)
{
    SAnswer answer;
    answer.entries = std::move(entries);
    answer.nCode = code;
    return answer;
}

// The request is recorded and the connection stays open, so later requests on it are still read
// and answered.
CScriptedResponder::SAnswer CScriptedResponder::NeverAnswer()
{
    SAnswer answer;
    answer.bNeverAnswer = true;
    return answer;
}

CScriptedResponder::SAnswer CScriptedResponder::Disconnect()
{
    SAnswer answer;
    answer.bDisconnect = true;
    return answer;
}

// The bytes go out unchanged, so any message id in them has to match the request already. Empty
// bytes count as an ordinary answer, and bTrickle then has no effect.
CScriptedResponder::SAnswer CScriptedResponder::Raw(const std::string& bytes, bool bTrickle)
{
    SAnswer answer;
    answer.strRaw = bytes;
    answer.bTrickle = bTrickle;
    return answer;
}

// These URLs travel inside the result, unlike the references of a search, which are messages of
// their own between the entries.
CScriptedResponder::SAnswer CScriptedResponder::Referral(std::vector<std::string> urls)
{
    SAnswer answer;
    answer.nCode = LDAP_REFERRAL;
    answer.referrals = std::move(urls);
    return answer;
}

CScriptedResponder::SControl CScriptedResponder::PagedResponse(const std::string& cookie, int estimate)
{
    BerHolder ber(ber_alloc_t(LBER_USE_DER));
    berval value{};
    if (!ber ||
        ber_printf(ber.get(), "{io}", static_cast<ber_int_t>(estimate), cookie.data(),
                   static_cast<ber_len_t>(cookie.size())) == -1 ||
        ber_flatten2(ber.get(), &value, 0) == -1)
        throw std::bad_alloc();  // the only way liblber fails on these values
    // value points into ber's buffer, copied before ber goes.
    return SControl{LDAP_CONTROL_PAGEDRESULTS, false, FromBerval(value)};
}

// Cuts the entries into one answer per page, to be queued in order. Five entries with size 2 give
// pages of 2, 2 and 1, whose cookies end in "after 2" and "after 4" and are empty on the last. The
// queue decides which page is sent, not the cookie a client returns; that is recorded in the
// request for the test to compare.
std::vector<CScriptedResponder::SAnswer> CScriptedResponder::PagedAnswers(const std::vector<SEntry>& entries,
                                                                          std::size_t pageSize)
{
    // A page size of 0 puts everything on one page.
    const std::size_t size = pageSize == 0 ? std::max<std::size_t>(entries.size(), 1) : pageSize;
    std::vector<SAnswer> pages;
    std::size_t first = 0;
    // The body runs once even without entries, which gives a single empty page with an empty
    // cookie instead of no answer.
    do {
        const std::size_t end = std::min(first + size, entries.size());
        SAnswer page;
        page.entries.assign(entries.begin() + static_cast<std::ptrdiff_t>(first),
                            entries.begin() + static_cast<std::ptrdiff_t>(end));
        // The cookie starts with a zero byte, so code that treats it as a C string sees an empty
        // one, which in a paged request means starting over.
        const std::string cookie =
            end < entries.size() ? std::string(1, '\0') + "after " + std::to_string(end) : std::string();
        page.resultControls.push_back(PagedResponse(cookie, static_cast<int>(entries.size())));
        pages.push_back(std::move(page));
        first = end;
    } while (first < entries.size());
    return pages;
}

CScriptedResponder::SEntry CScriptedResponder::RootDSEEntry(const std::vector<std::string>& namingContexts,
                                                       const std::vector<std::string>& supportedControls,
                                                       const std::vector<std::string>& supportedExtensions,
                                                       const std::vector<std::string>& saslMechanisms)
{
    SEntry entry;
    // The pairs point to the caller's vectors. An empty list adds no attribute, so the entry then
    // looks like that of a server that does not publish it.
    for (const auto& [type, values] : {std::pair{"namingContexts", &namingContexts},
                                       std::pair{"supportedControl", &supportedControls},
                                       std::pair{"supportedExtension", &supportedExtensions},
                                       std::pair{"supportedSASLMechanisms", &saslMechanisms}}) {
        if (!values->empty())
            entry.attributes.push_back(SAttribute{type, *values});
    }
    return entry;
}

// Returns a copy made under the lock, so the caller can walk it while the server thread records
// more.
std::vector<CScriptedResponder::SRequest> CScriptedResponder::Requests() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests;
}

// Filters the copy from the overload above, which takes m_mutex itself; holding the lock here as
// well would deadlock.
std::vector<CScriptedResponder::SRequest> CScriptedResponder::Requests(ERequestKind kind) const
{
    std::vector<SRequest> requests;
    for (const SRequest& request : Requests()) {
        if (request.kind == kind)
            requests.push_back(request);
    }
    return requests;
}

// Also discards answers not yet used, under the same lock, so the next step of a test starts with
// empty queues. The connection count goes on.
std::vector<CScriptedResponder::SRequest> CScriptedResponder::TakeRequests()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_queues.clear();
    return std::exchange(m_requests, {});
}

// Counts requests since the last TakeRequests and returns at once if enough are there; false means
// the time ran out. A request is recorded before it is answered, so true does not mean that the
// client has its answer.
bool CScriptedResponder::WaitForRequests(std::size_t count, int timeoutMs) const
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                              [&] { return m_requests.size() >= count; });
}

int CScriptedResponder::Connections() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_nConnections;
}

void CScriptedResponder::DropConnection()
{
    if (!m_bServing)
        return;
    m_bDrop = true;
    // Waits up to 100 times 20 ms, about 2 seconds, for Run to clear the flag, which it does once
    // Serve has closed the socket.
    for (int i = 0; i < 100 && m_bDrop; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Clears the flag after a timeout too.
    m_bDrop = false;
}

// Accepts and serves in the same thread, so a second client waits in the listen queue until the
// first connection ends.
void CScriptedResponder::Run()
{
    while (!m_bStop) {
        pollfd ready{m_nListen, POLLIN, 0};
        if (poll(&ready, 1, kPollMs) <= 0 || !(ready.revents & POLLIN))
            continue;
        const int fd = accept4(m_nListen, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            ++m_nConnections;
        }
        m_bServing = true;
        Serve(fd);
        // Cleared before m_bDrop, which DropConnection waits for: when that call returns after the
        // drop, m_bServing no longer names the old connection.
        m_bServing = false;
        m_bDrop = false;
    }
}

// Takes over fd and closes it on each way out, directly or through the Sockbuf.
void CScriptedResponder::Serve(int fd)
{
    Sockbuf* sb = ber_sockbuf_alloc();
    if (!sb) {
        close(fd);
        return;
    }
    // Bounded reads and writes keep a silent or stuck client from holding up Stop.
    const timeval limit{0, 200000};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    const timeval writeLimit{2, 0};
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &writeLimit, sizeof writeLimit);
    // An answer of several messages goes out at once, not held back until
    // the client acknowledges the first.
    const int noDelay = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay);
    int sockFd = fd;
    ber_sockbuf_add_io(sb, &ber_sockbuf_io_tcp, LBER_SBIOD_LEVEL_PROVIDER, &sockFd);
    BerElement* ber = nullptr;
    bool open = true;
    while (open && !m_bStop && !m_bDrop) {
        pollfd ready{fd, POLLIN, 0};
        if (poll(&ready, 1, kPollMs) <= 0)
            continue;
        // A new element is allocated just when none is pending. A message that arrived in part
        // keeps its element, and ber_get_next continues it on the next pass.
        if (!ber && !(ber = ber_alloc_t(0)))
            break;
        ber_len_t len = 0;
        // Reset so that an EAGAIN left from an earlier call is not mistaken for an unfinished
        // message when the client has closed the connection.
        errno = 0;
        const ber_tag_t tag = ber_get_next(sb, &len, ber);
        if (tag == LBER_DEFAULT) {
            // The three codes mean that the rest of the message has not come yet; anything else,
            // the end of the stream included, ends the loop.
            open = errno == EWOULDBLOCK || errno == EAGAIN || errno == EINTR;
            continue;
        }
        open = tag == LDAP_TAG_MESSAGE && HandleMessage(sb, ber);
        ber_free(ber, 1);
        ber = nullptr;
    }
    // Left over when the loop ended in the middle of a message.
    if (ber)
        ber_free(ber, 1);
    // Closes the socket too.
    ber_sockbuf_free(sb);
}

// Returns whether the connection stays open. The request is recorded before anything else is
// decided, so a test also sees an Unbind and a request answered by a disconnect.
bool CScriptedResponder::HandleMessage(Sockbuf* sb, BerElement* ber)
{
    SRequest request;
    if (!DecodeRequest(ber, request))
        return false;
    Record(request);
    if (request.kind == Unbind)
        return false;
    // Taken for kinds without a response as well, so a queued Disconnect or Raw also works for an
    // Abandon.
    const SAnswer answer = TakeAnswer(request.kind);
    if (answer.bDisconnect)
        return false;
    if (!answer.strRaw.empty())
        return SendRaw(sb, answer);
    const ber_tag_t tag = ResponseTag(request.kind);
    if (tag == LBER_DEFAULT)
        return true;
    // Entries go out before bNeverAnswer is looked at, so an answer with both leaves the search
    // hanging after its entries. For other kinds of request the entries are ignored.
    if ((request.kind == Search || request.kind == RootDSE) &&
        !SendEntriesAndReferences(sb, request.nMsgId, answer))
        return false;
    if (answer.bNeverAnswer)
        return true;
    return SendResult(sb, request.nMsgId, tag, answer);
}

bool CScriptedResponder::SendRaw(Sockbuf* sb, const SAnswer& answer)
{
    int fd = -1;
    // Writes to the socket directly, past the encoder. Send flushes each earlier message
    // completely, so the order on the wire holds.
    ber_sockbuf_ctrl(sb, LBER_SB_OPT_GET_FD, &fd);
    // A short write, as after the send timeout, counts as failure. MSG_NOSIGNAL turns a closed
    // peer into an error return instead of a SIGPIPE that would end the test process.
    if (send(fd, answer.strRaw.data(), answer.strRaw.size(), MSG_NOSIGNAL) !=
        static_cast<ssize_t>(answer.strRaw.size()))
        return false;
    if (!answer.bTrickle)
        return true;
    // Ends when the client has closed its end.
    while (!m_bStop && !m_bDrop && send(fd, "x", 1, MSG_NOSIGNAL) == 1)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return false;
}

// Removes the oldest answer for the kind. With an empty queue it returns a default SAnswer, so
// unscripted requests get a plain result without entries.
CScriptedResponder::SAnswer CScriptedResponder::TakeAnswer(ERequestKind kind)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::deque<SAnswer>& queue = m_queues[kind];
    if (queue.empty())
        return SAnswer();
    SAnswer answer = std::move(queue.front());
    queue.pop_front();
    return answer;
}

void CScriptedResponder::Record(const SRequest& request)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_requests.push_back(request);
    }
    // Notified after the inner block has released the lock, so a woken WaitForRequests can take it
    // without blocking on this thread.
    m_changed.notify_all();
}
