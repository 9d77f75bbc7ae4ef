/*
 * Runs LDIF text through CLdifReader and CLdapSession::ImportRecords against a directory server
 * and judges the outcome from three sides: the returned tally, the messages and entries of the
 * document, and the directory as a second libldap connection sees it. The tests built on
 * ImportTest cover change records, plain content records, a refused record with and without
 * stopping, and a cancel while a request is in flight. The character set test uses a scripted
 * responder instead, since it checks the names as sent. Message lists are mostly compared whole,
 * so messages of the preparation are cleared before the import runs.
 */
#include "CSessionFixture.h"
#include "support/CScopedCharset.h"
#include "support/CScriptedResponder.h"

#include <gmock/gmock.h>

#include <unistd.h>

#include <memory>

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// A JPEG's first bytes and a zero byte: no text in any character set.
const std::string kPhoto("\xff\xd8\xff\xe0\x00\x10JFIF\x00\x01", 12);

// Imports go to a server of their own, so that other tests see the sample
// as shipped; each test gets a fresh one.
class ImportTest : public CSessionFixture {
protected:
    // A fatal failure here keeps the test body from running, so the tests can rely on an open
    // admin session. The attribute list is the usual table plus jpegPhoto.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.IsRunning()) << m_dir.ErrorText();
        ASSERT_TRUE(OpenAsAdmin(m_dir));
        std::vector<std::string> table = AttributeTable();
        table.push_back("jpegPhoto");
        ASSERT_TRUE(m_session.SetAttributeList(table));
        // Opening the session may leave messages, and the tests compare the complete list after an
        // import.
        m_doc.ClearMessages();
    }

    // Parses the text and runs the import in one step. The log is marked just before the run, so
    // that LogSinceMark covers the import alone. A parse error is reported with EXPECT, because
    // ASSERT can't be used in a function that returns a value.
    CLdapSession::SImportTally Import(const std::string& text, bool bStopAtRefusal = false)
    {
        CLdifReader file;
        EXPECT_TRUE(file.Read(text)) << file.FormatError();
        m_dir.MarkLog();
        return m_session.ImportRecords(file, bStopAtRefusal);
    }

    // The values of the entry as the directory holds it now, byte for byte
    // (empty when there is no such entry), read by libldap alone.
    std::vector<std::string> DirectoryValues(const std::string& dn, const std::string& type)
    {
        std::vector<std::string> values;
        // A failed connection, bind or search also gives an empty vector, just like a missing
        // entry or attribute.
        LDAP* raw = nullptr;
        if (ldap_initialize(&raw, m_dir.Url().c_str()) != LDAP_SUCCESS)
            return values;
        // From here on every return unbinds and frees the handle through the deleter.
        const std::unique_ptr<LDAP, int (*)(LDAP*)> ld(raw, [](LDAP* p) { return ldap_unbind_ext_s(p, nullptr, nullptr); });
        // The bind request carries the version, so it has to be set first; libldap would otherwise
        // start with version 2.
        int version = LDAP_VERSION3;
        ldap_set_option(ld.get(), LDAP_OPT_PROTOCOL_VERSION, &version);
        berval password{m_dir.Password().size(), const_cast<char*>(m_dir.Password().data())};
        if (ldap_sasl_bind_s(ld.get(), m_dir.BindDN().c_str(), LDAP_SASL_SIMPLE, &password, nullptr, nullptr,
                             nullptr) != LDAP_SUCCESS)
            return values;
        // The null pointer ends the list, which limits the answer to the one type asked for.
        char* attrs[] = {const_cast<char*>(type.c_str()), nullptr};
        LDAPMessage* result = nullptr;
        // Base scope with a filter that any entry meets reads exactly the named entry. A name that
        // doesn't exist makes the search fail rather than succeed with no entries.
        const int rc = ldap_search_ext_s(ld.get(), dn.c_str(), LDAP_SCOPE_BASE, "(objectClass=*)", attrs, 0, nullptr,
                                         nullptr, nullptr, 0, &result);
        if (rc == LDAP_SUCCESS) {
            if (LDAPMessage* entry = ldap_first_entry(ld.get(), result)) {
                // Null when the entry lacks the attribute, hence the test of found in the loop.
                // Values are built from pointer and length, since a photo holds zero bytes that
                // would end a C string.
                berval** found = ldap_get_values_len(ld.get(), entry, type.c_str());
                for (int i = 0; found && found[i]; ++i)
                    values.emplace_back(found[i]->bv_val, found[i]->bv_len);
                ldap_value_free_len(found);
            }
        }
        // Stands outside the success branch because a failed search can leave a result to free as
        // well; null is accepted.
        ldap_msgfree(result);
        return values;
    }

    // The counterpart of DirectoryValues for what the document holds, without asking the server.
    // The name is compared as text, so it must be spelled just as Format(1) writes it.
    std::vector<std::string> DocValues(const std::string& dn, const std::string& type)
    {
        std::vector<std::string> values;
        for (const auto& entry : m_doc.m_entries) {
            if (entry->m_dn.Format(1) == dn)
                entry->GetValues(type, values);
        }
        return values;
    }

    CSampleDirectory m_dir;
};

// One record of each kind, parted by blank lines; the version line is not counted as a record. Two
// colons mark a base64 value, as the non-ASCII sn and the binary photo need; the test expects them
// to arrive as "Länd" and kPhoto. A line with a single hyphen ends each change within the modify
// record. The moddn record both renames the entry and moves it to another parent.
const std::string kChanges = "version: 1\n"
                             "\n"
                             "dn: cn=Nora Lind,ou=Research,o=Acme,c=GB\n"
                             "changetype: add\n"
                             "objectClass: inetOrgPerson\n"
                             "cn: Nora Lind\n"
                             "sn:: TMOkbmQ=\n"
                             "jpegPhoto:: /9j/4AAQSkZJRgAB\n"
                             "\n"
                             "dn: cn=Mary Jones,ou=Sales,o=Acme,c=GB\n"
                             "changetype: modify\n"
                             "replace: telephoneNumber\n"
                             "telephoneNumber: +44 20 7946 0199\n"
                             "-\n"
                             "add: description\n"
                             "description: Imported\n"
                             "-\n"
                             "\n"
                             "dn: cn=David Brown,ou=Research,o=Acme,c=GB\n"
                             "changetype: moddn\n"
                             "newrdn: cn=David Browne\n"
                             "deleteoldrdn: 1\n"
                             "newsuperior: ou=Sales,o=Acme,c=GB\n"
                             "\n"
                             "dn: cn=Susan Browning,ou=Research,o=Acme,c=GB\n"
                             "changetype: delete\n";

} // namespace

TEST_F(ImportTest, EachKindOfChangeReachesTheDirectoryAndTheDocumentsEntriesFollow)
{
    // The document holds three of the entries that the file changes.
    for (const char* dn : {"cn=Mary Jones,ou=Sales,o=Acme,c=GB", "cn=David Brown,ou=Research,o=Acme,c=GB",
                           "cn=Susan Browning,ou=Research,o=Acme,c=GB"})
        ASSERT_TRUE(m_session.ReadEntry(dn));
    // The three reads leave messages of their own, which would upset the exact list below.
    m_doc.ClearMessages();

    const CLdapSession::SImportTally tally = Import(kChanges);
    EXPECT_EQ(tally.nAdded, 1);
    EXPECT_EQ(tally.nModified, 1);
    EXPECT_EQ(tally.nRenamed, 1);
    EXPECT_EQ(tally.nDeleted, 1);
    EXPECT_EQ(tally.nRefused, 0);
    EXPECT_FALSE(tally.bStopped);
    // The running line is replaced in place; then the entries held are read back.
    EXPECT_THAT(m_doc.m_messages, ElementsAre("Importing: 4 of 4 records.",
                                              "Reading back the entries of the document that the import changed.",
                                              "Replaced.", "Added.",
                                              "Imported: 1 added, 1 modified, 1 deleted, 1 renamed, 0 refused."));
    // The added 2 are the entries read back: Mary Jones, and David Browne under his new name. The
    // deleted entry and the one never held cause no read.
    EXPECT_EQ(m_session.GetEntriesReceived(), 4 + 2);

    // The directory: values byte for byte (a UTF-8 name, a photo's bytes).
    EXPECT_THAT(DirectoryValues("cn=Nora Lind,ou=Research,o=Acme,c=GB", "sn"), ElementsAre("Länd"));
    EXPECT_THAT(DirectoryValues("cn=Nora Lind,ou=Research,o=Acme,c=GB", "jpegPhoto"), ElementsAre(kPhoto));
    // Exactly one value is expected: deleteoldrdn is 1, so the old "David Brown" must be gone from
    // cn.
    EXPECT_THAT(DirectoryValues("cn=David Browne,ou=Sales,o=Acme,c=GB", "cn"), ElementsAre("David Browne"));
    EXPECT_TRUE(DirectoryValues("cn=Susan Browning,ou=Research,o=Acme,c=GB", "cn").empty());

    // The document: the modified entry read again, the renamed one under its
    // new name, the deleted one gone, the added one (never held) left out.
    EXPECT_THAT(EntryDNs(), ElementsAre("cn=David Browne,ou=Sales,o=Acme,c=GB", "cn=Mary Jones,ou=Sales,o=Acme,c=GB"));
    // A replace leaves only the new number, so the list must match exactly. The description was
    // added, which keeps values already there, so the next check only looks for it among them.
    EXPECT_THAT(DocValues("cn=Mary Jones,ou=Sales,o=Acme,c=GB", "telephoneNumber"), ElementsAre("+44 20 7946 0199"));
    EXPECT_THAT(DocValues("cn=Mary Jones,ou=Sales,o=Acme,c=GB", "description"), Contains("Imported"));
}

// A record without a changetype counts as an add. The organizational unit comes first because a
// server takes an entry only when its parent exists. With nothing held in the document, no reading
// back is announced.
TEST_F(ImportTest, ContentRecordsAreAddedAndTheDocumentKeepsOutEntriesItDidNotHold)
{
    const CLdapSession::SImportTally tally = Import("dn: ou=Imported,o=Acme,c=GB\n"
                                                    "objectClass: organizationalUnit\n"
                                                    "ou: Imported\n"
                                                    "\n"
                                                    "dn: cn=Åsa Öberg,ou=Imported,o=Acme,c=GB\n"
                                                    "objectClass: person\n"
                                                    "cn: Åsa Öberg\n"
                                                    "sn: Öberg\n");
    EXPECT_EQ(tally.nAdded, 2);
    EXPECT_EQ(tally.nDone, 2);
    EXPECT_THAT(m_doc.m_messages,
                ElementsAre("Importing: 2 of 2 records.", "Imported: 2 added, 0 modified, 0 deleted, 0 renamed, 0 refused."));
    EXPECT_TRUE(m_doc.m_entries.empty());
    EXPECT_THAT(DirectoryValues("cn=Åsa Öberg,ou=Imported,o=Acme,c=GB", "sn"), ElementsAre("Öberg"));
}

namespace {

// A refused record between two that the server takes.
const std::string kWithRefusal = "dn: cn=First,ou=Research,o=Acme,c=GB\n"
                                 "changetype: add\n"
                                 "objectClass: person\n"
                                 "cn: First\n"
                                 "sn: F\n"
                                 "\n"
                                 "dn: cn=Nobody,ou=Research,o=Acme,c=GB\n"
                                 "changetype: delete\n"
                                 "\n"
                                 "dn: cn=Last,ou=Research,o=Acme,c=GB\n"
                                 "changetype: add\n"
                                 "objectClass: person\n"
                                 "cn: Last\n"
                                 "sn: L\n";

// One way to run kWithRefusal: name becomes the end of the test's name, and lines is the whole
// message list in order.
struct SRefusalCase {
    const char* name;
    bool bStopAtRefusal;
    std::vector<std::string> lines;
    // Whether the record after the refused one reaches the directory; it does only when the run
    // goes on.
    bool bLastAdded;
};

class ImportRefusal : public ImportTest, public ::testing::WithParamInterface<SRefusalCase> {};

} // namespace

TEST_P(ImportRefusal, IsLoggedWithItsNameAndTheRunStopsOrGoesOnAsChosen)
{
    const CLdapSession::SImportTally tally = Import(kWithRefusal, GetParam().bStopAtRefusal);
    EXPECT_EQ(tally.nRefused, 1);
    EXPECT_EQ(tally.bStopped, GetParam().bStopAtRefusal);
    EXPECT_EQ(m_doc.m_messages, GetParam().lines);
    // What was added before the refusal stays in both modes; stopping doesn't undo it.
    EXPECT_THAT(DirectoryValues("cn=First,ou=Research,o=Acme,c=GB", "cn"), ElementsAre("First"));
    EXPECT_EQ(DirectoryValues("cn=Last,ou=Research,o=Acme,c=GB", "cn").size(), GetParam().bLastAdded ? 1u : 0u);
}

// Going on gives 2 added and 1 refused, which makes 3 of 3 records. Stopping gives 1 added and 1
// refused, which leaves 1 of 3 not sent. The names must differ and hold only letters, digits or
// underscores, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(
    Modes, ImportRefusal,
    ::testing::Values(
        SRefusalCase{"GoOn",
                     false,
                     {"Importing: 1 of 3 records.", "Refused: cn=Nobody,ou=Research,o=Acme,c=GB (line 7)",
                      "Error: No such object", "Importing: 3 of 3 records.",
                      "Imported: 2 added, 0 modified, 0 deleted, 0 renamed, 1 refused."},
                     true},
        SRefusalCase{"Stop",
                     true,
                     {"Importing: 1 of 3 records.", "Refused: cn=Nobody,ou=Research,o=Acme,c=GB (line 7)",
                      "Error: No such object", "Import stopped at the refused record: 1 of 3 records not sent.",
                      "Imported: 1 added, 0 modified, 0 deleted, 0 renamed, 1 refused."},
                     false}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST_F(ImportTest, CancelAbandonsTheRequestInFlightAndSendsNoMore)
{
    CLdifReader file;
    ASSERT_TRUE(file.Read(kWithRefusal));
    m_dir.MarkLog();
    // The server stops before the first request comes, so that it never
    // answers it, however quickly it would.
    ASSERT_TRUE(m_dir.Pause());
    int polls = 0;
    // Cancels on the fifth poll, while the session waits for an answer that the paused server
    // can't give. The hook refers to the local counter, so it must not outlive this test and is
    // removed right after the import.
    m_host.m_onPoll = [&](int) {
        if (++polls == 5)
            m_session.Cancel();
    };
    const CLdapSession::SImportTally tally = m_session.ImportRecords(file, false);
    m_host.m_onPoll = nullptr;
    // Needed before the checks below: a paused server would neither log the abandon nor answer
    // DirectoryValues.
    ASSERT_TRUE(m_dir.Resume());
    // A cancel sets both flags, and the abandoned request isn't counted as done, although its
    // outcome is unknown.
    EXPECT_TRUE(tally.bCancelled);
    EXPECT_TRUE(tally.bStopped);
    EXPECT_EQ(tally.nDone, 0);
    EXPECT_THAT(m_doc.m_messages,
                ElementsAre("Importing: 0 of 3 records.",
                            "Import cancelled: the request for cn=First,ou=Research,o=Acme,c=GB (line 1) was "
                            "abandoned; the server may have carried it out.",
                            "Imported: 0 added, 0 modified, 0 deleted, 0 renamed, 0 refused."));
    // The resumed server logs the abandon once it reads it.
    for (int i = 0; i < 100 && m_dir.ReceivedAbandons().empty(); ++i)
        usleep(20000);
    // The loop waits at most 100 times 20 ms, about 2 seconds, for the abandon to show up.
    EXPECT_EQ(m_dir.ReceivedAbandons().size(), 1u) << m_dir.LogSinceMark();
    // The second record is a delete, so its absence from the log shows that nothing followed the
    // abandoned request. The first entry is not checked, as the server may have added it.
    EXPECT_THAT(m_dir.LogSinceMark(), Not(HasSubstr("DEL dn=")));
    EXPECT_TRUE(DirectoryValues("cn=Last,ou=Research,o=Acme,c=GB", "cn").empty());
}

// The file's names are UTF-8; in T.61 mode they reach the server as T.61
// (the responder records the bytes as sent).
TEST(ImportCharsetTest, InT61ModeNamesReachTheServerInT61)
{
    // Locals are destroyed in reverse order, so the session goes before the document and host it
    // was given, and the character set object and responder outlast it.
    CScriptedResponder responder;
    CScopedCharset charset(CCharset::t61);
    CTestSessionHost host;
    CQuorDoc doc;
    doc.OnNewDocument();
    CLdapSession session(host, doc);
    ASSERT_TRUE(session.OpenAndBind("127.0.0.1", responder.Port(), false, std::string(), std::string(), 0, 0));
    CLdifReader file;
    // One name stands as plain UTF-8 and the other in base64; both must end up as T.61.
    ASSERT_TRUE(file.Read("dn: cn=Göran Öberg,c=SE\nchangetype: delete\n\n"
                          "dn:: Y249w4VzYSxjPVNF\nchangetype: modrdn\nnewrdn: cn=Åke\ndeleteoldrdn: 1\n"))
        << file.FormatError();
    const CLdapSession::SImportTally tally = session.ImportRecords(file, true);
    EXPECT_EQ(tally.nDeleted, 1);
    EXPECT_EQ(tally.nRenamed, 1);
    const auto deletes = responder.Requests(CScriptedResponder::Delete);
    // Fatal, because the next check reads the first element.
    ASSERT_EQ(deletes.size(), 1u);
    // T.61 writes the diaeresis (0xC8) and the ring (0xCA) before their letter.
    EXPECT_EQ(deletes[0].strDN, "cn=G\xc8o" "ran \xc8O" "berg,c=SE");
    const auto renames = responder.Requests(CScriptedResponder::ModifyRDN);
    ASSERT_EQ(renames.size(), 1u);
    // The literal is split because a hex escape takes in every hex digit after it, and the letter
    // A is one.
    EXPECT_EQ(renames[0].strDN, "cn=\xca" "Asa,c=SE");
    // The new name is a separate field of the request and must be converted too.
    EXPECT_EQ(renames[0].strNewRDN, "cn=\xca" "Ake");
    // The messages were not cleared after connecting, so the summary is only looked for among
    // them.
    EXPECT_THAT(doc.m_messages, Contains("Imported: 0 added, 0 modified, 1 deleted, 1 renamed, 0 refused."));
    session.Unbind();
}
