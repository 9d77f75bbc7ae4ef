/*
 * Drives a scripted LDAP responder through the LDAP client library, so that what it sends and
 * records is judged by the client's own encoder and decoder. A test queues answers by request
 * kind, connects and binds through OpenAndBind, sends searches, and then compares the client's
 * result codes or the responder's request log. The order of calls matters: an answer has to be
 * queued before the request it is meant for, and the bind takes the first place in the log.
 * Requests without a reply, such as abandon and unbind, are awaited with WaitForRequests before
 * the log is read.
 */
#include "support/CScriptedResponder.h"

#include <gtest/gtest.h>
#include <ldap.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using R = CScriptedResponder;

// ldap_unbind sends an unbind request and frees the handle, so resetting an LdapHandle also adds
// an Unbind to the responder's log. RecordsTheRequestsItDecodes counts on that.
struct LdapCloser {
    void operator()(LDAP* ld) const { ldap_unbind(ld); }
};
using LdapHandle = std::unique_ptr<LDAP, LdapCloser>;

// Frees a whole result chain. unique_ptr does not call it for null, so a wait that delivered
// nothing needs no special case.
struct MessageFreer {
    void operator()(LDAPMessage* message) const { ldap_msgfree(message); }
};
using Message = std::unique_ptr<LDAPMessage, MessageFreer>;

// Opens and binds the way the program does: RFC 1823 calls, version 3.
LdapHandle OpenAndBind(const R& responder, const char* dn = "", const char* password = "")
{
    // This allocates the handle without contacting the server, so a null result does not mean that
    // the server is down. The first request opens the connection.
    LDAP* ld = ldap_init(responder.Host().c_str(), responder.Port());
    if (!ld)
        return LdapHandle();
    int version = LDAP_VERSION3;
    // The version has to be set before the bind, because the bind request carries it.
    ldap_set_option(ld, LDAP_OPT_PROTOCOL_VERSION, &version);
    // From here the handle owns ld, so each early return below also closes the connection.
    LdapHandle handle(ld);
    // The old bind call is asynchronous: it returns the message id to wait for, or -1 when the
    // request could not be sent.
    const int id = ldap_bind(ld, dn, password, LDAP_AUTH_SIMPLE);
    if (id == -1)
        return LdapHandle();
    LDAPMessage* raw = nullptr;
    timeval wait{5, 0};
    // A time-out gives 0 and a broken connection -1. Both differ from LDAP_RES_BIND, so both end
    // as an empty handle.
    if (ldap_result(ld, id, LDAP_MSG_ONE, &wait, &raw) != LDAP_RES_BIND)
        return LdapHandle();
    // The last argument frees raw once the code has been read, so nothing is left to release on
    // either path.
    if (ldap_result2error(ld, raw, 1) != LDAP_SUCCESS)
        return LdapHandle();
    return handle;
}

// Sends a search and waits for its complete result; code gets the result code.
Message SearchAndWait(LDAP* ld, const char* base, int scope, const char* filter, int& code)
{
    // The null attribute list asks for all user attributes, and the 0 asks for values as well as
    // types.
    const int id = ldap_search(ld, base, scope, filter, nullptr, 0);
    if (id == -1) {
        code = -1;
        return Message();
    }
    LDAPMessage* raw = nullptr;
    timeval wait{5, 0};
    // LDAP_MSG_ALL holds the answer back until the final result has come, then hands over entries
    // and result as one chain.
    const int type = ldap_result(ld, id, LDAP_MSG_ALL, &wait, &raw);
    Message result(raw);
    // The 0 keeps the chain alive: result already owns it, and callers go on to read entries from
    // it.
    code = type == LDAP_RES_SEARCH_RESULT ? ldap_result2error(ld, raw, 0) : type;
    return result;
}

// Returns a copy, because the library allocates the text it hands out and that text has to be
// given back with ldap_memfree. An unset option becomes an empty string. The error texts read this
// way are stored by ldap_result2error, so call this after it and before the next operation on the
// handle.
std::string StringOption(LDAP* ld, int option)
{
    char* text = nullptr;
    ldap_get_option(ld, option, &text);
    std::string value = text ? text : "";
    ldap_memfree(text);
    return value;
}

R::SEntry Person(const std::string& dn, const std::string& cn, std::vector<std::string> phones)
{
    return R::SEntry{dn, {{"cn", {cn}}, {"telephoneNumber", std::move(phones)}}};
}

}  // namespace

// A failing result code does not cancel the entries sent before it. The client has to see both
// entries, the code, the matched name and the text from one answer.
TEST(ScriptedResponder, AnswersASearchWithEntriesAndAnAliasProblem)
{
    R responder;
    ASSERT_TRUE(responder.IsRunning());
    R::SAnswer answer = R::Entries({Person("cn=Ann Berg,ou=Tekra,o=VSK,c=SE", "Ann Berg", {"1", "2"}),
                                    Person("cn=Bo Bergman,ou=Tekra,o=VSK,c=SE", "Bo Bergman", {"3"})},
                                   LDAP_ALIAS_DEREF_PROBLEM);
    answer.strMatched = "ou=Teknik,o=VSK,c=SE";
    answer.strText = "alias on the path";
    // The answer is filed under R::Search, so the bind that comes first does not use it up and
    // gets the default success.
    responder.QueueAnswer(R::Search, answer);

    LdapHandle ld = OpenAndBind(responder);
    ASSERT_TRUE(ld);
    int code = 0;
    Message result = SearchAndWait(ld.get(), "cn=keldorn,ou=Teknik,o=VSK,c=SE", LDAP_SCOPE_BASE,
                                   "ObjectClass=*", code);
    EXPECT_EQ(code, LDAP_ALIAS_DEREF_PROBLEM);
    EXPECT_EQ(StringOption(ld.get(), LDAP_OPT_MATCHED_DN), "ou=Teknik,o=VSK,c=SE");
    EXPECT_EQ(StringOption(ld.get(), LDAP_OPT_DIAGNOSTIC_MESSAGE), "alias on the path");

    // Only entries are counted, not the result message that ends the chain, so the expected number
    // is 2 and not 3.
    ASSERT_EQ(ldap_count_entries(ld.get(), result.get()), 2);
    LDAPMessage* entry = ldap_first_entry(ld.get(), result.get());
    char* dn = ldap_get_dn(ld.get(), entry);
    EXPECT_STREQ(dn, "cn=Ann Berg,ou=Tekra,o=VSK,c=SE");
    ldap_memfree(dn);
    // The values come with explicit lengths, so the string below is built from pointer and length
    // and does not depend on a terminating zero.
    berval** phones = ldap_get_values_len(ld.get(), entry, "telephoneNumber");
    ASSERT_EQ(ldap_count_values_len(phones), 2);
    EXPECT_EQ(std::string(phones[1]->bv_val, phones[1]->bv_len), "2");
    ldap_value_free_len(phones);

    // The queued answer is used once; the next search gets the default.
    SearchAndWait(ld.get(), "", LDAP_SCOPE_ONELEVEL, "objectClass=*", code);
    EXPECT_EQ(code, LDAP_SUCCESS);
}

// Answers of one kind are used in the order they were queued. They carry no scope, so it is the
// order of the two searches that pairs success with the one-level search and the refusal with the
// subtree search.
TEST(ScriptedResponder, RefusesASubtreeSearchWhenScriptedTo)
{
    R responder;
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
    int deref = LDAP_DEREF_FINDING;
    // Dereferencing and size limit are settings of the handle that the library copies into each
    // later search request, so they have to be set before ldap_search.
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
    // Closing the client here produces the third request. Without it the wait for three requests
    // below would run out.
    ld.reset();

    // An unbind has no reply, so the client cannot tell when it has been decoded. The log is read
    // only after the responder reports three requests.
    ASSERT_TRUE(responder.WaitForRequests(3, 5000));
    const auto requests = responder.Requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].kind, R::Bind);
    EXPECT_EQ(requests[0].nVersion, 3);
    EXPECT_EQ(requests[0].strDN, "cn=Quor Admin,o=VSK,c=SE");
    EXPECT_EQ(requests[0].strPassword, "pw");
    const R::SRequest& search = requests[1];
    EXPECT_EQ(search.kind, R::Search);
    // The id the client library returned must be the one found in the decoded message, since
    // replies are matched to requests by it.
    EXPECT_EQ(search.nMsgId, id);
    EXPECT_EQ(search.strDN, "ou=Tekra,o=VSK,c=SE");
    EXPECT_EQ(search.nScope, LDAP_SCOPE_SUBTREE);
    EXPECT_EQ(search.nDeref, LDAP_DEREF_FINDING);
    EXPECT_EQ(search.nSizeLimit, 7);
    EXPECT_EQ(search.strFilter, "(cn~=berg)");
    EXPECT_EQ(search.attributes, (std::vector<std::string>{"cn", "telephoneNumber"}));
    EXPECT_EQ(requests[2].kind, R::Unbind);
}

// The client turns each filter into its binary form and the responder has to turn it back into
// text. A bare ObjectClass=* comes back in parentheses. An escaped value has to be escaped anew:
// a\2ab\28c\29 travels as a*b(c), and printing that unescaped would give a different filter.
TEST(ScriptedResponder, WritesFiltersInStringForm)
{
    struct Case {
        const char* sent;
        const char* recorded;
    };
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
    R responder;
    LdapHandle ld = OpenAndBind(responder);
    ASSERT_TRUE(ld);
    // All cases share one connection, so the log keeps growing and back() is the request just
    // sent. No wait is needed, because SearchAndWait returns after the reply and the request is
    // expected in the log by then.
    for (const Case& c : cases) {
        int code = 0;
        SearchAndWait(ld.get(), "", LDAP_SCOPE_ONELEVEL, c.sent, code);
        EXPECT_EQ(code, LDAP_SUCCESS) << c.sent;
        const auto requests = responder.Requests();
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
    // Five waits of 100 ms give a late answer half a second to show up. Each must return 0, which
    // means nothing yet, and not -1, which would mean a lost connection.
    for (int poll = 0; poll < 5; ++poll) {
        timeval wait{0, 100000};
        EXPECT_EQ(ldap_result(ld.get(), id, LDAP_MSG_ALL, &wait, &raw), 0);
    }
    ldap_abandon(ld.get(), id);
    // Abandon has no reply either, so the log is awaited. The three requests are the bind, the
    // search and the abandon.
    ASSERT_TRUE(responder.WaitForRequests(3, 5000));
    const auto requests = responder.Requests();
    EXPECT_EQ(requests[2].kind, R::Abandon);
    // An abandon names its victim by message id, so this must be the id of the search and not the
    // abandon's own.
    EXPECT_EQ(requests[2].nAbandonId, id);

    // The connection still serves the next request.
    int code = -1;
    SearchAndWait(ld.get(), "", LDAP_SCOPE_ONELEVEL, "objectClass=*", code);
    EXPECT_EQ(code, LDAP_SUCCESS);
}

// Binds by hand, because OpenAndBind returns an empty handle on failure and the error text would
// be lost with the closed connection.
TEST(ScriptedResponder, ReportsABindFailureWithTheServersText)
{
    R responder;
    responder.QueueAnswer(R::Bind, R::Result(LDAP_INVALID_CREDENTIALS, "", "wrong password"));
    LDAP* raw = ldap_init(responder.Host().c_str(), responder.Port());
    ASSERT_TRUE(raw);
    LdapHandle ld(raw);
    int version = LDAP_VERSION3;
    ldap_set_option(raw, LDAP_OPT_PROTOCOL_VERSION, &version);
    const int id = ldap_bind(raw, "cn=Quor Admin,o=VSK,c=SE", "bad", LDAP_AUTH_SIMPLE);
    LDAPMessage* message = nullptr;
    timeval wait{5, 0};
    ASSERT_EQ(ldap_result(raw, id, LDAP_MSG_ONE, &wait, &message), LDAP_RES_BIND);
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
    // The expected value is -1 and not 0: a closed connection has to be noticed at once instead of
    // looking like a slow server.
    EXPECT_EQ(ldap_result(ld.get(), id, LDAP_MSG_ALL, &wait, &raw), -1);
    int error = 0;
    ldap_get_option(ld.get(), LDAP_OPT_RESULT_CODE, &error);
    EXPECT_EQ(error, LDAP_SERVER_DOWN);

    // The responder takes the next connection.
    LdapHandle again = OpenAndBind(responder);
    EXPECT_TRUE(again);
    // The first handle is still alive but its connection is gone, so the second bind must have
    // come over a new one.
    EXPECT_EQ(responder.Connections(), 2);
}

TEST(ScriptedResponder, DropsTheConnectionOnRequest)
{
    R responder;
    LdapHandle ld = OpenAndBind(responder);
    ASSERT_TRUE(ld);
    // Here the connection is cut between two requests, with no queued answer involved.
    responder.DropConnection();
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
    // Only the bind was decoded. The search must not reach the log over the dropped connection or
    // a new one.
    EXPECT_EQ(responder.Requests().size(), 1u);
}

TEST(ScriptedResponder, StopsWhileAClientIsStillConnected)
{
    // Held by pointer so that the test can destroy the responder while ld is still connected.
    auto responder = std::make_unique<R>();
    responder->QueueAnswer(R::Search, R::NeverAnswer());
    LdapHandle ld = OpenAndBind(*responder);
    ASSERT_TRUE(ld);
    const int id = ldap_search(ld.get(), "", LDAP_SCOPE_SUBTREE, "objectClass=*", nullptr, 0);
    // Makes sure that the search has arrived and is being left unanswered before the responder
    // goes away. Otherwise the shutdown could win the race and the case under test would not
    // occur.
    ASSERT_TRUE(responder->WaitForRequests(2, 5000));
    // Destruction has to return although a client is connected and a request is open. The client
    // then sees the connection close.
    responder.reset();

    LDAPMessage* raw = nullptr;
    timeval wait{5, 0};
    EXPECT_EQ(ldap_result(ld.get(), id, LDAP_MSG_ALL, &wait, &raw), -1);
}
