/*
 * Drives CScriptedResponder with a real libldap client and checks both sides of the exchange: what
 * the client receives and what the responder recorded. A test queues answers by request kind,
 * before sending the requests meant to get them, connects with OpenAndBind, sends its requests and
 * then compares results and Requests(). A kind with nothing queued gets a default answer, which is
 * how the binds succeed. The bind is recorded too, so a first search is the second request in the
 * list. Requests that get no answer are waited for with WaitForRequests.
 */
#include "support/CScriptedResponder.h"

#include <gtest/gtest.h>
#include <ldap.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using R = CScriptedResponder;

// ldap_unbind sends an unbind request, closes the connection and frees the handle. The test of
// recorded requests relies on this by resetting its handle.
struct LdapCloser {
    void operator()(LDAP* ld) const { ldap_unbind(ld); }
};
using LdapHandle = std::unique_ptr<LDAP, LdapCloser>;

struct MessageFreer {
    void operator()(LDAPMessage* message) const { ldap_msgfree(message); }
};
using Message = std::unique_ptr<LDAPMessage, MessageFreer>;

// Owns one control that the test itself created. A search only reads the controls passed to it, so
// they stay the caller's to free.
struct ControlFreer {
    void operator()(LDAPControl* control) const { ldap_control_free(control); }
};
using Control = std::unique_ptr<LDAPControl, ControlFreer>;

// Owns the NULL-terminated array that ldap_parse_result hands out and frees it together with its
// controls. A control found inside the array must not be freed on its own.
struct ControlsFreer {
    void operator()(LDAPControl** controls) const { ldap_controls_free(controls); }
};
using Controls = std::unique_ptr<LDAPControl*, ControlsFreer>;

// Frees a NULL-terminated array of strings, both the strings and the array. The cast is there
// because ldap_memvfree takes untyped pointers.
struct UrlsFreer {
    void operator()(char** urls) const { ldap_memvfree(reinterpret_cast<void**>(urls)); }
};
using Urls = std::unique_ptr<char*, UrlsFreer>;

// Opens and binds the way the program does: RFC 1823 calls, version 3.
LdapHandle OpenAndBind(const R& responder, const char* dn = "", const char* password = "")
{
    // Only allocates the handle; the connection is opened by the bind below.
    LDAP* ld = ldap_init(responder.Host().c_str(), responder.Port());
    if (!ld)
        return LdapHandle();
    int version = LDAP_VERSION3;
    ldap_set_option(ld, LDAP_OPT_PROTOCOL_VERSION, &version);
    // Scripted references and referrals come back to the test, not chased by the library.
    ldap_set_option(ld, LDAP_OPT_REFERRALS, LDAP_OPT_OFF);
    // From here on every early return also closes the connection.
    LdapHandle handle(ld);
    const int id = ldap_bind(ld, dn, password, LDAP_AUTH_SIMPLE);
    if (id == -1)
        return LdapHandle();
    LDAPMessage* raw = nullptr;
    timeval wait{5, 0};
    // Both a timeout (0) and a lost connection (-1) differ from the bind response type, so either
    // ends in an empty handle.
    if (ldap_result(ld, id, LDAP_MSG_ONE, &wait, &raw) != LDAP_RES_BIND)
        return LdapHandle();
    // The last argument makes libldap free the message, which is why no Message owns it.
    if (ldap_result2error(ld, raw, 1) != LDAP_SUCCESS)
        return LdapHandle();
    return handle;
}

// Sends a search and waits for its complete result; code gets the result code.
Message SearchAndWait(LDAP* ld, const char* base, int scope, const char* filter, int& code)
{
    // No attribute list asks for all user attributes, and the final 0 asks for their values too.
    const int id = ldap_search(ld, base, scope, filter, nullptr, 0);
    if (id == -1) {
        code = -1;
        return Message();
    }
    LDAPMessage* raw = nullptr;
    timeval wait{5, 0};
    // LDAP_MSG_ALL collects the entries and the closing result into one chain, which the caller
    // can then walk.
    const int type = ldap_result(ld, id, LDAP_MSG_ALL, &wait, &raw);
    Message result(raw);
    // The 0 leaves the message to its owner. The call also stores the matched DN and the server's
    // text in the handle, where StringOption finds them.
    code = type == LDAP_RES_SEARCH_RESULT ? ldap_result2error(ld, raw, 0) : type;
    return result;
}

// Sends a one-level search of o=VSK,c=SE with these server controls and
// waits for its complete result; nullptr when none came.
Message SearchWithControls(LDAP* ld, LDAPControl** controls)
{
    int id = -1;
    // The array of controls must end with nullptr. The 0 before the message id sets no size limit.
    if (ldap_search_ext(ld, "o=VSK,c=SE", LDAP_SCOPE_ONELEVEL, "(objectClass=*)", nullptr, 0, controls,
                        nullptr, nullptr, 0, &id) != LDAP_SUCCESS)
        return Message();
    LDAPMessage* raw = nullptr;
    timeval wait{5, 0};
    if (ldap_result(ld, id, LDAP_MSG_ALL, &wait, &raw) != LDAP_RES_SEARCH_RESULT) {
        ldap_msgfree(raw);
        return Message();
    }
    // The result code is left unread, so callers that care about it parse the message themselves.
    return Message(raw);
}

// The URLs of a NULL-terminated array, blank-separated.
std::string JoinUrls(char** urls)
{
    // Both a missing array and an empty one give an empty string. Two URLs a and b give "a b".
    std::string joined;
    for (char** url = urls; url && *url; ++url)
        joined += (joined.empty() ? "" : " ") + std::string(*url);
    return joined;
}

// Reads a text that libldap keeps for the last result, so it has to be called before the next
// operation on the handle. The library returns a copy, which is freed here; an unset text becomes
// an empty string. Only options whose value is a string may be passed.
std::string StringOption(LDAP* ld, int option)
{
    char* text = nullptr;
    ldap_get_option(ld, option, &text);
    std::string value = text ? text : "";
    ldap_memfree(text);
    return value;
}

// Builds an entry with a name and phone numbers, the numbers in the order given. There is no
// objectClass, although searches here filter on it: the entry is sent because it is scripted.
R::SEntry Person(const std::string& dn, const std::string& cn, std::vector<std::string> phones)
{
    return R::SEntry{dn, {{"cn", {cn}}, {"telephoneNumber", std::move(phones)}}};
}

}  // namespace

TEST(ScriptedResponder, AnswersASearchWithEntriesAndAnAliasProblem)
{
    R responder;
    ASSERT_TRUE(responder.IsRunning());
    // Combines entries with a failing result code, which LDAP allows: the entries are sent first
    // and the code follows in the closing message.
    R::SAnswer answer = R::Entries({Person("cn=Ann Berg,ou=Tekra,o=VSK,c=SE", "Ann Berg", {"1", "2"}),
                                    Person("cn=Bo Bergman,ou=Tekra,o=VSK,c=SE", "Bo Bergman", {"3"})},
                                   LDAP_ALIAS_DEREF_PROBLEM);
    answer.strMatched = "ou=Teknik,o=VSK,c=SE";
    answer.strText = "alias on the path";
    responder.QueueAnswer(R::Search, answer);

    LdapHandle ld = OpenAndBind(responder);
    ASSERT_TRUE(ld);
    int code = 0;
    Message result = SearchAndWait(ld.get(), "cn=keldorn,ou=Teknik,o=VSK,c=SE", LDAP_SCOPE_BASE,
                                   "ObjectClass=*", code);
    EXPECT_EQ(code, LDAP_ALIAS_DEREF_PROBLEM);
    EXPECT_EQ(StringOption(ld.get(), LDAP_OPT_MATCHED_DN), "ou=Teknik,o=VSK,c=SE");
    EXPECT_EQ(StringOption(ld.get(), LDAP_OPT_DIAGNOSTIC_MESSAGE), "alias on the path");

    // The entries that came before the error are kept and can be read.
    ASSERT_EQ(ldap_count_entries(ld.get(), result.get()), 2);
    LDAPMessage* entry = ldap_first_entry(ld.get(), result.get());
    char* dn = ldap_get_dn(ld.get(), entry);
    EXPECT_STREQ(dn, "cn=Ann Berg,ou=Tekra,o=VSK,c=SE");
    ldap_memfree(dn);
    berval** phones = ldap_get_values_len(ld.get(), entry, "telephoneNumber");
    // Ends the test on a wrong count, so that phones[1] below is not read past the array. It is
    // the second value, which shows that the order of the values is kept.
    ASSERT_EQ(ldap_count_values_len(phones), 2);
    EXPECT_EQ(std::string(phones[1]->bv_val, phones[1]->bv_len), "2");
    ldap_value_free_len(phones);

    // The queued answer is used once; the next search gets the default.
    SearchAndWait(ld.get(), "", LDAP_SCOPE_ONELEVEL, "objectClass=*", code);
    EXPECT_EQ(code, LDAP_SUCCESS);
}

TEST(ScriptedResponder, RefusesASubtreeSearchWhenScriptedTo)
{
    R responder;
    // Answers are handed out in the order they were queued, not by what a search asks. The first
    // lets the one-level search through, and the second meets the subtree search only because that
    // is sent next.
    responder.QueueAnswer(R::Search, R::Result(LDAP_SUCCESS));
    responder.QueueAnswer(R::Search, R::Result(LDAP_UNWILLING_TO_PERFORM, "", "subtree searches are off"));
    LdapHandle ld = OpenAndBind(responder);
    ASSERT_TRUE(ld);
    int code = 0;
    SearchAndWait(ld.get(), "o=VSK,c=SE", LDAP_SCOPE_ONELEVEL, "(ou=tekra)", code);
    EXPECT_EQ(code, LDAP_SUCCESS);
    SearchAndWait(ld.get(), "o=VSK,c=SE", LDAP_SCOPE_SUBTREE, "(ou=tekra)", code);
    EXPECT_EQ(code, LDAP_UNWILLING_TO_PERFORM);
    EXPECT_EQ(StringOption(ld.get(), LDAP_OPT_DIAGNOSTIC_MESSAGE), "subtree searches are off");
}

TEST(ScriptedResponder, RecordsTheRequestsItDecodes)
{
    R responder;
    LdapHandle ld = OpenAndBind(responder, "cn=Quor Admin,o=VSK,c=SE", "pw");
    ASSERT_TRUE(ld);
    // Options set on the handle go into the searches sent after them, so setting them after the
    // bind is early enough.
    int deref = LDAP_DEREF_FINDING;
    ldap_set_option(ld.get(), LDAP_OPT_DEREF, &deref);
    int sizeLimit = 7;
    ldap_set_option(ld.get(), LDAP_OPT_SIZELIMIT, &sizeLimit);
    const char* attrs[] = {"cn", "telephoneNumber", nullptr};
    const int id = ldap_search(ld.get(), "ou=Tekra,o=VSK,c=SE", LDAP_SCOPE_SUBTREE, "(cn~=berg)",
                               const_cast<char**>(attrs), 0);
    ASSERT_NE(id, -1);
    LDAPMessage* raw = nullptr;
    timeval wait{5, 0};
    ASSERT_EQ(ldap_result(ld.get(), id, LDAP_MSG_ALL, &wait, &raw), LDAP_RES_SEARCH_RESULT);
    ldap_msgfree(raw);
    // Closes the connection, which sends the unbind that is expected as the third request.
    ld.reset();

    // An unbind has no response, so the client cannot tell when it has been read. Without this
    // wait the list might still hold only two requests.
    ASSERT_TRUE(responder.WaitForRequests(3, 5000));
    const auto requests = responder.Requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].kind, R::Bind);
    EXPECT_EQ(requests[0].nVersion, 3);
    EXPECT_EQ(requests[0].strDN, "cn=Quor Admin,o=VSK,c=SE");
    EXPECT_EQ(requests[0].strPassword, "pw");
    const R::SRequest& search = requests[1];
    EXPECT_EQ(search.kind, R::Search);
    // libldap numbers the messages itself and returns the number from ldap_search, so the two must
    // agree.
    EXPECT_EQ(search.nMsgId, id);
    EXPECT_EQ(search.strDN, "ou=Tekra,o=VSK,c=SE");
    EXPECT_EQ(search.nScope, LDAP_SCOPE_SUBTREE);
    EXPECT_EQ(search.nDeref, LDAP_DEREF_FINDING);
    EXPECT_EQ(search.nSizeLimit, 7);
    EXPECT_EQ(search.strFilter, "(cn~=berg)");
    EXPECT_EQ(search.attributes, (std::vector<std::string>{"cn", "telephoneNumber"}));
    EXPECT_EQ(requests[2].kind, R::Unbind);
}

TEST(ScriptedResponder, WritesFiltersInStringForm)
{
    struct Case {
        const char* sent;
        const char* recorded;
    };
    // A filter sent without parentheses is recorded with them. In the escaped case \2a, \28 and
    // \29 stand for a star and two parentheses; if they were recorded bare, a*b would read as a
    // substring match. The comma has no special meaning in a filter and stays as it is. In
    // *an*be*g the value may start with anything, holds an and then be, and ends with g.
    const Case cases[] = {
        {"ObjectClass=*", "(ObjectClass=*)"},
        {"(|(cn=keldorn)(sn=keldorn))", "(|(cn=keldorn)(sn=keldorn))"},
        {"(&(objectClass=person)(!(sn=Berg)))", "(&(objectClass=person)(!(sn=Berg)))"},
        {"(cn=ber*)", "(cn=ber*)"},
        {"(cn=*an*be*g)", "(cn=*an*be*g)"},
        {"(cn~=bergman)", "(cn~=bergman)"},
        {"(uid>=m)", "(uid>=m)"},
        {"(cn=a\\2ab\\28c\\29)", "(cn=a\\2ab\\28c\\29)"},
        {"(cn=Smith, John)", "(cn=Smith, John)"},
        {"(cn:dn:caseExactMatch:=Berg)", "(cn:dn:caseExactMatch:=Berg)"},
    };
    // One connection serves all the cases, so each one also shows that the decoding of the
    // previous filter left the stream in step.
    R responder;
    LdapHandle ld = OpenAndBind(responder);
    ASSERT_TRUE(ld);
    for (const Case& c : cases) {
        int code = 0;
        SearchAndWait(ld.get(), "", LDAP_SCOPE_ONELEVEL, c.sent, code);
        EXPECT_EQ(code, LDAP_SUCCESS) << c.sent;
        const auto requests = responder.Requests();
        // Reads the record without waiting, so it relies on the responder recording a request
        // before answering it. The last element is then the search just sent.
        EXPECT_EQ(requests.back().strFilter, c.recorded) << c.sent;
    }
}

TEST(ScriptedResponder, LeavesARequestUnansweredUntilItIsAbandoned)
{
    R responder;
    responder.QueueAnswer(R::Search, R::NeverAnswer());
    LdapHandle ld = OpenAndBind(responder);
    ASSERT_TRUE(ld);
    const int id = ldap_search(ld.get(), "", LDAP_SCOPE_ONELEVEL, "objectClass=*", nullptr, 0);
    ASSERT_NE(id, -1);
    LDAPMessage* raw = nullptr;
    // Five polls of 0.1 seconds each. The expected 0 means that nothing arrived while the
    // connection stayed open; a dropped one would give -1.
    for (int poll = 0; poll < 5; ++poll) {
        timeval wait{0, 100000};
        EXPECT_EQ(ldap_result(ld.get(), id, LDAP_MSG_ALL, &wait, &raw), 0);
    }
    ldap_abandon(ld.get(), id);
    // An abandon gets no response either, hence the wait. The three requests are the bind, the
    // search and the abandon.
    ASSERT_TRUE(responder.WaitForRequests(3, 5000));
    const auto requests = responder.Requests();
    EXPECT_EQ(requests[2].kind, R::Abandon);
    // An abandon has a message id of its own, and this is the other number it carries: the id of
    // the request to give up.
    EXPECT_EQ(requests[2].nAbandonId, id);

    // The connection still serves the next request.
    int code = -1;
    // Uses the same connection. The scripted silence was spent on the first search, so this one
    // gets the default answer.
    SearchAndWait(ld.get(), "", LDAP_SCOPE_ONELEVEL, "objectClass=*", code);
    EXPECT_EQ(code, LDAP_SUCCESS);
}

TEST(ScriptedResponder, ReportsABindFailureWithTheServersText)
{
    R responder;
    responder.QueueAnswer(R::Bind, R::Result(LDAP_INVALID_CREDENTIALS, "", "wrong password"));
    // Does not use OpenAndBind, which closes the handle when a bind fails and would take the
    // server's text with it.
    LDAP* raw = ldap_init(responder.Host().c_str(), responder.Port());
    ASSERT_TRUE(raw);
    // The handle belongs to ld from here, and raw is only a shorter way to name it.
    LdapHandle ld(raw);
    int version = LDAP_VERSION3;
    ldap_set_option(raw, LDAP_OPT_PROTOCOL_VERSION, &version);
    const int id = ldap_bind(raw, "cn=Quor Admin,o=VSK,c=SE", "bad", LDAP_AUTH_SIMPLE);
    LDAPMessage* message = nullptr;
    timeval wait{5, 0};
    ASSERT_EQ(ldap_result(raw, id, LDAP_MSG_ONE, &wait, &message), LDAP_RES_BIND);
    // Frees the message, but the text has by then been stored in the handle, where the next line
    // reads it.
    EXPECT_EQ(ldap_result2error(raw, message, 1), LDAP_INVALID_CREDENTIALS);
    EXPECT_EQ(StringOption(raw, LDAP_OPT_DIAGNOSTIC_MESSAGE), "wrong password");
}

TEST(ScriptedResponder, DroppedConnectionLooksLikeAServerThatWentAway)
{
    R responder;
    responder.QueueAnswer(R::Search, R::Disconnect());
    LdapHandle ld = OpenAndBind(responder);
    ASSERT_TRUE(ld);
    const int id = ldap_search(ld.get(), "", LDAP_SCOPE_ONELEVEL, "objectClass=*", nullptr, 0);
    LDAPMessage* raw = nullptr;
    timeval wait{5, 0};
    // A lost connection gives -1, while a server that merely stays silent would give 0 after the
    // five seconds.
    EXPECT_EQ(ldap_result(ld.get(), id, LDAP_MSG_ALL, &wait, &raw), -1);
    int error = 0;
    // ldap_result does not say why it failed; the reason is kept in the handle.
    ldap_get_option(ld.get(), LDAP_OPT_RESULT_CODE, &error);
    EXPECT_EQ(error, LDAP_SERVER_DOWN);

    // The responder takes the next connection.
    LdapHandle again = OpenAndBind(responder);
    EXPECT_TRUE(again);
    // Counts the dropped connection as well as the new one.
    EXPECT_EQ(responder.Connections(), 2);
}

TEST(ScriptedResponder, DropsTheConnectionOnRequest)
{
    R responder;
    LdapHandle ld = OpenAndBind(responder);
    ASSERT_TRUE(ld);
    // Here the test ends the connection between two requests, without a queued answer and without
    // a search to trigger it.
    responder.DropConnection();
    // Whether the write still succeeds depends on how soon the client notices that the connection
    // is closed, so both outcomes are allowed for.
    const int id = ldap_search(ld.get(), "", LDAP_SCOPE_ONELEVEL, "objectClass=*", nullptr, 0);
    LDAPMessage* raw = nullptr;
    timeval wait{5, 0};
    // The request either fails at once or its result never comes.
    if (id != -1) {
        EXPECT_EQ(ldap_result(ld.get(), id, LDAP_MSG_ALL, &wait, &raw), -1);
    }
    int error = 0;
    ldap_get_option(ld.get(), LDAP_OPT_RESULT_CODE, &error);
    EXPECT_EQ(error, LDAP_SERVER_DOWN);
    // Only the bind was recorded; the search never reached the responder.
    EXPECT_EQ(responder.Requests().size(), 1u);
}

TEST(ScriptedResponder, StopsWhileAClientIsStillConnected)
{
    // Held by pointer so that the test can destroy the responder while the client's handle lives
    // on.
    auto responder = std::make_unique<R>();
    responder->QueueAnswer(R::Search, R::NeverAnswer());
    LdapHandle ld = OpenAndBind(*responder);
    ASSERT_TRUE(ld);
    const int id = ldap_search(ld.get(), "", LDAP_SCOPE_SUBTREE, "objectClass=*", nullptr, 0);
    // Makes sure the search has arrived, so that the responder is stopped with a request still
    // open.
    ASSERT_TRUE(responder->WaitForRequests(2, 5000));
    // Has to return although the client is connected and waits for an answer. Its connection is
    // closed by this, so the call below reports -1.
    responder.reset();

    LDAPMessage* raw = nullptr;
    timeval wait{5, 0};
    EXPECT_EQ(ldap_result(ld.get(), id, LDAP_MSG_ALL, &wait, &raw), -1);
}

TEST(ScriptedResponder, RecordsRequestControlsWithTheirCriticalityAndThePageAskedFor)
{
    struct Case {
        const char* what;
        bool bManageDsaIt;  // sent first when there
        bool bPaged;
        int nPageSize;
        std::string strCookie;
        bool bPageCritical;
    };
    // The length is passed with the cookie that starts with a zero byte, since a string built from
    // the pointer alone would be empty. Its three bytes are zero, 0xff and k. The fourth case
    // follows a paged one, which shows that no page data carries over to the next request.
    const Case cases[] = {
        {"no control", false, false, 0, "", false},
        {"a critical first page", false, true, 3, "", true},
        {"a later page whose cookie holds a zero byte", false, true, 50, std::string("\0\xff" "k", 3), false},
        {"ManageDsaIT alone", true, false, 0, "", false},
        {"a page after ManageDsaIT", true, true, 1, "c", true},
    };
    R responder;
    LdapHandle ld = OpenAndBind(responder);
    ASSERT_TRUE(ld);
    for (const Case& c : cases) {
        // Owns the controls, while the array built below only borrows them. It must therefore live
        // until the search and the comparisons are done.
        std::vector<Control> sent;
        if (c.bManageDsaIt) {
            LDAPControl* raw = nullptr;
            // Created as critical and without a value.
            ASSERT_EQ(ldap_control_create(LDAP_CONTROL_MANAGEDSAIT, 1, nullptr, 0, &raw), LDAP_SUCCESS);
            sent.emplace_back(raw);
        }
        if (c.bPaged) {
            // Points into the case's string without copying it. The control holds an encoded form,
            // so the berval is not needed after the next call.
            berval cookie{static_cast<ber_len_t>(c.strCookie.size()), const_cast<char*>(c.strCookie.data())};
            LDAPControl* raw = nullptr;
            ASSERT_EQ(ldap_create_page_control(ld.get(), c.nPageSize, &cookie, c.bPageCritical, &raw),
                      LDAP_SUCCESS);
            sent.emplace_back(raw);
        }
        std::vector<LDAPControl*> controls;
        for (const Control& control : sent)
            controls.push_back(control.get());
        // Marks the end of the array for libldap. Without any control the array holds just this
        // and the search carries none.
        controls.push_back(nullptr);
        ASSERT_TRUE(SearchWithControls(ld.get(), controls.data())) << c.what;

        const R::SRequest search = responder.Requests().back();
        ASSERT_EQ(search.kind, R::Search) << c.what;
        ASSERT_EQ(search.controls.size(), sent.size()) << c.what;
        for (std::size_t i = 0; i < sent.size(); ++i) {
            // Compares with the controls libldap built, in the order sent, so the test does not
            // need to spell out their encoding.
            EXPECT_EQ(search.controls[i].strOID, sent[i]->ldctl_oid) << c.what;
            EXPECT_EQ(search.controls[i].bCritical, sent[i]->ldctl_iscritical != 0) << c.what;
            // A control without a value has a null pointer, from which a string must not be built,
            // so an empty text of length 0 takes its place. The length matters for the others, as
            // the encoded value may hold zero bytes.
            EXPECT_EQ(search.controls[i].strValue,
                      std::string(sent[i]->ldctl_value.bv_val ? sent[i]->ldctl_value.bv_val : "",
                                  sent[i]->ldctl_value.bv_len))
                << c.what;
        }
        EXPECT_EQ(search.bPaged, c.bPaged) << c.what;
        EXPECT_EQ(search.nPageSize, c.nPageSize) << c.what;
        EXPECT_EQ(search.strPagedCookie, c.strCookie) << c.what;
    }
}

TEST(ScriptedResponder, ServesPagesWhoseCookiesTheClientReadsAndSendsBack)
{
    struct Case {
        std::size_t nEntries;
        std::size_t nPageSize;  // the server's
        int nAsked;             // the client's
        std::size_t nPages;
    };
    // The number of pages is the entries divided by the server's page size, rounded up, but at
    // least one: 5 entries by 2 come as 2, 2 and 1. A size of 0 puts everything on a single page.
    const Case cases[] = {
        {5, 2, 2, 3},  // a short last page
        {4, 2, 2, 2},  // no empty page after a full last one
        {0, 2, 2, 1},  // one empty last page
        {3, 0, 2, 1},  // a server that sends everything at once, whatever is asked
    };
    for (const Case& c : cases) {
        // Adds the case to each failure message inside this round of the loop.
        SCOPED_TRACE(std::to_string(c.nEntries) + " entries by " + std::to_string(c.nPageSize));
        std::vector<R::SEntry> entries;
        std::vector<std::string> dns;
        for (std::size_t i = 0; i < c.nEntries; ++i) {
            dns.push_back("cn=Person " + std::to_string(i) + ",o=VSK,c=SE");
            entries.push_back(Person(dns.back(), "Person " + std::to_string(i), {std::to_string(i)}));
        }
        // New for each case, so that its queue and its record of requests start empty.
        R responder;
        // Each page is one queued answer, so the pages come in the order of the queue. That the
        // client returned the right cookie is checked separately below.
        for (const R::SAnswer& page : R::PagedAnswers(entries, c.nPageSize))
            responder.QueueAnswer(R::Search, page);
        LdapHandle ld = OpenAndBind(responder);
        ASSERT_TRUE(ld);

        std::vector<std::string> received, cookies;
        std::string cookie;
        do {
            // An empty cookie asks for the first page; later rounds send the one the previous page
            // brought.
            berval sentCookie{static_cast<ber_len_t>(cookie.size()), cookie.data()};
            LDAPControl* raw = nullptr;
            ASSERT_EQ(ldap_create_page_control(ld.get(), c.nAsked, &sentCookie, 1, &raw),
                      LDAP_SUCCESS);
            Control page(raw);
            LDAPControl* controls[] = {page.get(), nullptr};
            Message result = SearchWithControls(ld.get(), controls);
            ASSERT_TRUE(result);
            for (LDAPMessage* entry = ldap_first_entry(ld.get(), result.get()); entry;
                 entry = ldap_next_entry(ld.get(), entry)) {
                char* dn = ldap_get_dn(ld.get(), entry);
                received.push_back(dn ? dn : "");
                ldap_memfree(dn);
            }
            int code = -1;
            LDAPControl** rawResponse = nullptr;
            // The final 0 keeps the message, which result still owns.
            ASSERT_EQ(ldap_parse_result(ld.get(), result.get(), &code, nullptr, nullptr, nullptr,
                                        &rawResponse, 0),
                      LDAP_SUCCESS);
            Controls response(rawResponse);
            EXPECT_EQ(code, LDAP_SUCCESS);
            // Points into the array owned by response and is not freed on its own.
            LDAPControl* paged = ldap_control_find(LDAP_CONTROL_PAGEDRESULTS, response.get(), nullptr);
            ASSERT_TRUE(paged);
            ber_int_t estimate = -1;
            berval next{};
            ASSERT_EQ(ldap_parse_pageresponse_control(ld.get(), paged, &estimate, &next), LDAP_SUCCESS);
            // The estimate is the size of the whole result, not of the page, so it is the same on
            // every page.
            EXPECT_EQ(estimate, static_cast<ber_int_t>(c.nEntries));
            // The cookie is bytes without a meaning to the client, so it is copied by length, and
            // before its buffer is freed.
            cookie.assign(next.bv_val ? next.bv_val : "", next.bv_len);
            ber_memfree(next.bv_val);
            // An empty cookie ends the loop. The second condition ends it one page beyond the
            // expected number: with 3 expected it stops at 4 cookies, so a server that keeps
            // sending cookies fails the count below instead of looping for ever.
            cookies.push_back(cookie);
        } while (!cookie.empty() && cookies.size() <= c.nPages);

        // Compares the order as well, so an entry lost, repeated or moved between two pages is
        // noticed.
        EXPECT_EQ(received, dns);
        ASSERT_EQ(cookies.size(), c.nPages);
        const auto requests = responder.Requests();
        // Leaves out the bind, so that the index of a search is the number of its page.
        std::vector<R::SRequest> searches;
        for (const R::SRequest& request : requests) {
            if (request.kind == R::Search)
                searches.push_back(request);
        }
        ASSERT_EQ(searches.size(), c.nPages);
        for (std::size_t page = 0; page < c.nPages; ++page) {
            EXPECT_TRUE(searches[page].bPaged);
            EXPECT_EQ(searches[page].nPageSize, c.nAsked);
            // The cookie each page came with goes back with the next request.
            EXPECT_EQ(searches[page].strPagedCookie, page == 0 ? std::string() : cookies[page - 1]);
            // The last page is left out because its cookie is empty. Each earlier cookie must
            // differ from the one before it, and the first from the empty one, so that a repeated
            // cookie cannot pass for progress.
            if (page + 1 < c.nPages) {
                EXPECT_NE(cookies[page], page == 0 ? std::string() : cookies[page - 1]);
            }
        }
    }
}

TEST(ScriptedResponder, SendsContinuationReferencesAtTheirScriptedPositions)
{
    const std::string ann = "cn=Ann Berg,ou=Tekra,o=VSK,c=SE";
    const std::string bo = "cn=Bo Bergman,ou=Tekra,o=VSK,c=SE";
    struct Case {
        const char* what;
        // The number in a reference says how many entries go out before it. With two entries, 0
        // puts it ahead of the first, 1 between them and 2 behind the last; a greater number such
        // as 7 acts like 2. References with the same number keep the order of the list.
        std::vector<R::SReference> references;
        std::vector<std::string> arrivals;  // "E dn" or "R url url"
    };
    const Case cases[] = {
        {"before the first entry", {{0, {"ldap://b.example/ou=Tekra,o=VSK,c=SE"}}},
         {"R ldap://b.example/ou=Tekra,o=VSK,c=SE", "E " + ann, "E " + bo}},
        {"between the entries", {{1, {"ldap://b.example/"}}}, {"E " + ann, "R ldap://b.example/", "E " + bo}},
        {"after the last entry", {{2, {"ldap://b.example/"}}},
         {"E " + ann, "E " + bo, "R ldap://b.example/"}},
        {"past the end, after the last entry", {{7, {"ldap://b.example/"}}},
         {"E " + ann, "E " + bo, "R ldap://b.example/"}},
        {"two at one place, the first with two URLs",
         {{1, {"ldap://b.example/o=X??sub", "ldap://c.example:3890/o=X"}}, {1, {"ldap://d.example/"}}},
         {"E " + ann, "R ldap://b.example/o=X??sub ldap://c.example:3890/o=X", "R ldap://d.example/",
          "E " + bo}},
    };
    R responder;
    LdapHandle ld = OpenAndBind(responder);
    ASSERT_TRUE(ld);
    for (const Case& c : cases) {
        R::SAnswer answer = R::Entries({Person(ann, "Ann Berg", {"1"}), Person(bo, "Bo Bergman", {"2"})});
        answer.references = c.references;
        responder.QueueAnswer(R::Search, answer);
        // The filter would not match Ann Berg, yet she is expected below: the responder sends what
        // is scripted and does not evaluate the filter.
        const int id =
            ldap_search(ld.get(), "ou=Tekra,o=VSK,c=SE", LDAP_SCOPE_SUBTREE, "(cn=b*)", nullptr, 0);
        ASSERT_NE(id, -1) << c.what;
        std::vector<std::string> arrivals;
        int type = 0;
        while (type != LDAP_RES_SEARCH_RESULT) {
            LDAPMessage* raw = nullptr;
            timeval wait{5, 0};
            // Takes the messages one at a time as they arrive, which shows where a reference
            // stands among the entries.
            type = ldap_result(ld.get(), id, LDAP_MSG_ONE, &wait, &raw);
            Message message(raw);
            if (type == LDAP_RES_SEARCH_ENTRY) {
                char* dn = ldap_get_dn(ld.get(), message.get());
                arrivals.push_back("E " + std::string(dn ? dn : ""));
                ldap_memfree(dn);
            } else if (type == LDAP_RES_SEARCH_REFERENCE) {
                char** rawUrls = nullptr;
                // The 0 leaves the message to its owner. The URLs are a separate allocation, which
                // urls frees.
                EXPECT_EQ(ldap_parse_reference(ld.get(), message.get(), &rawUrls, nullptr, 0), LDAP_SUCCESS);
                Urls urls(rawUrls);
                arrivals.push_back("R " + JoinUrls(urls.get()));
            } else if (type != LDAP_RES_SEARCH_RESULT) {
                // Reached on a timeout (0) or a lost connection (-1). ADD_FAILURE does not leave
                // the loop, so the break does, and the comparison below still shows what had
                // arrived.
                ADD_FAILURE() << c.what << ": message type " << type;
                break;
            }
        }
        EXPECT_EQ(arrivals, c.arrivals) << c.what;
    }
}

TEST(ScriptedResponder, ReferralResultsCarryTheirUrls)
{
    const std::vector<std::string> urls = {"ldap://b.example:389/ou=Tekra,o=VSK,c=SE",
                                           "ldap://c.example/ou=Tekra,o=VSK,c=SE??sub"};
    R responder;
    // Each kind of request has its own queue, so the search answer cannot be used up by the
    // delete.
    responder.QueueAnswer(R::Search, R::Referral(urls));
    responder.QueueAnswer(R::Delete, R::Referral(urls));
    LdapHandle ld = OpenAndBind(responder);
    ASSERT_TRUE(ld);
    int searchId = -1, deleteId = -1;
    // Both requests are sent before any answer is read. ldap_result picks by message id, so the
    // order in which the answers arrive does not matter.
    ASSERT_EQ(ldap_search_ext(ld.get(), "ou=Tekra,o=VSK,c=SE", LDAP_SCOPE_SUBTREE, "(cn=b*)", nullptr, 0,
                              nullptr, nullptr, nullptr, 0, &searchId),
              LDAP_SUCCESS);
    ASSERT_EQ(ldap_delete_ext(ld.get(), "cn=Ann Berg,ou=Tekra,o=VSK,c=SE", nullptr, nullptr, &deleteId),
              LDAP_SUCCESS);
    for (auto [id, expectedType] :
         {std::pair{searchId, LDAP_RES_SEARCH_RESULT}, std::pair{deleteId, LDAP_RES_DELETE}}) {
        LDAPMessage* raw = nullptr;
        timeval wait{5, 0};
        // The response constants are unsigned in libldap while ldap_result returns an int, hence
        // the cast.
        ASSERT_EQ(ldap_result(ld.get(), id, LDAP_MSG_ALL, &wait, &raw), static_cast<int>(expectedType));
        Message result(raw);
        int code = -1;
        char** rawUrls = nullptr;
        // The URLs reach the test because OpenAndBind turned referral chasing off; otherwise
        // libldap would try to contact the hosts they name.
        ASSERT_EQ(ldap_parse_result(ld.get(), result.get(), &code, nullptr, nullptr, &rawUrls, nullptr, 0),
                  LDAP_SUCCESS);
        Urls referrals(rawUrls);
        EXPECT_EQ(code, LDAP_REFERRAL);
        EXPECT_EQ(JoinUrls(referrals.get()), urls[0] + " " + urls[1]);
    }
}

TEST(ScriptedResponder, AnswersTheRootDSESearchFromItsOwnQueue)
{
    R responder;
    // A search answer queued first is not the root DSE's.
    responder.QueueAnswer(R::Search, R::Result(LDAP_NO_SUCH_OBJECT));
    responder.QueueAnswer(
        R::RootDSE, R::Entries({R::RootDSEEntry({"o=VSK,c=SE", "dc=example,dc=org"}, {LDAP_CONTROL_PAGEDRESULTS})}));
    LdapHandle ld = OpenAndBind(responder);
    ASSERT_TRUE(ld);
    // Names the attributes because a server need not return operational ones, such as these,
    // unless they are asked for.
    const char* attrs[] = {"namingContexts", "supportedControl", "supportedExtension",
                           "supportedSASLMechanisms", nullptr};
    // The empty base together with base scope makes this a root DSE search. Searches with an empty
    // base and one-level scope, as in other tests here, take their answers from the ordinary
    // search queue.
    const int id =
        ldap_search(ld.get(), "", LDAP_SCOPE_BASE, "(objectClass=*)", const_cast<char**>(attrs), 0);
    ASSERT_NE(id, -1);
    LDAPMessage* raw = nullptr;
    timeval wait{5, 0};
    ASSERT_EQ(ldap_result(ld.get(), id, LDAP_MSG_ALL, &wait, &raw), LDAP_RES_SEARCH_RESULT);
    Message result(raw);
    ASSERT_EQ(ldap_count_entries(ld.get(), result.get()), 1);
    LDAPMessage* entry = ldap_first_entry(ld.get(), result.get());
    char* dn = ldap_get_dn(ld.get(), entry);
    // The root DSE has an empty name, which must arrive as an empty string and not as a missing
    // one.
    EXPECT_STREQ(dn, "");
    ldap_memfree(dn);
    // Collects all values of one attribute of the entry. An attribute that is not there gives a
    // null list and so an empty vector.
    const auto values = [&](const char* type) {
        std::vector<std::string> found;
        berval** list = ldap_get_values_len(ld.get(), entry, type);
        for (berval** value = list; value && *value; ++value)
            found.emplace_back((*value)->bv_val, (*value)->bv_len);
        ldap_value_free_len(list);
        return found;
    };
    EXPECT_EQ(values("namingContexts"), (std::vector<std::string>{"o=VSK,c=SE", "dc=example,dc=org"}));
    EXPECT_EQ(values("supportedControl"), (std::vector<std::string>{LDAP_CONTROL_PAGEDRESULTS}));
    // A list left empty is an attribute the server does not have.
    EXPECT_TRUE(values("supportedExtension").empty());
    // Counts the attributes, because values() gives the same empty vector for a missing attribute
    // and for one sent without values. Two means that only the two filled lists were sent.
    int types = 0;
    BerElement* position = nullptr;
    for (char* type = ldap_first_attribute(ld.get(), entry, &position); type;
         type = ldap_next_attribute(ld.get(), entry, position)) {
        ++types;
        ldap_memfree(type);
    }
    // The 0 frees only the position, not the buffer it points into, which belongs to the message.
    ber_free(position, 0);
    EXPECT_EQ(types, 2);

    const R::SRequest search = responder.Requests().back();
    // The request is recorded under a kind of its own too, so a test can tell it from ordinary
    // searches.
    EXPECT_EQ(search.kind, R::RootDSE);
    EXPECT_EQ(search.strDN, "");
    EXPECT_EQ(search.nScope, LDAP_SCOPE_BASE);
}
