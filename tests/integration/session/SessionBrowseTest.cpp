/*
 * Runs Browse against a live sample directory and checks each result from several sides: the
 * returned count, the message lines, the stored DNs and, in some tests, the row updates sent to
 * the list. The session writes what it receives into the document, so the tests read most outcomes
 * from there. The returned count covers entries received, which can exceed the entries newly
 * added. Message checks mostly compare the whole log, so a test clears it before each further
 * command it wants to judge alone.
 */
#include "CSessionFixture.h"

#include <gmock/gmock.h>

using ::testing::Contains;
using ::testing::ElementsAre;

namespace {

class BrowseTest : public CSessionFixture {
protected:
    // Opening the connection logs lines of its own, so the log and the recorded list updates are
    // emptied afterwards. A failed assertion here keeps the test body from running.
    void SetUp() override
    {
        ASSERT_TRUE(Dir().IsRunning()) << Dir().ErrorText();
        ASSERT_TRUE(Open(Dir()));
        m_doc.ClearMessages();
        m_listUpdates.clear();
    }

    static CSampleDirectory& Dir() { return CSampleDirectory::Shared(); }
};

TEST_F(BrowseTest, BelowTheRootListsTheCountries)
{
    EXPECT_EQ(m_session.BrowseUnderUFN(false, ""), 2);
    EXPECT_THAT(m_doc.m_messages, ElementsAre("Browse under: root", "Added 2 entries."));
    EXPECT_THAT(EntryDNs(), ElementsAre("c=GB", "c=SE"));
    // The list hears of the new entries once, at the end, from the first new row.
    EXPECT_THAT(m_listUpdates, ElementsAre(std::make_pair(0, 1)));
    EXPECT_EQ(m_doc.m_nSelected, 0);
}

TEST_F(BrowseTest, BelowADNTwiceAddsThenReplaces)
{
    EXPECT_EQ(m_session.BrowseUnderDN("ou=Sales,o=Acme,c=GB"), 2);
    EXPECT_THAT(m_doc.m_messages, ElementsAre("Browsing: ou=Sales,o=Acme,c=GB", "Added 2 entries."));
    EXPECT_THAT(EntryDNs(), ElementsAre("cn=Mary Jones,ou=Sales,o=Acme,c=GB", "cn=Smith\\2C John,ou=Sales,o=Acme,c=GB"));
    const CEntry& smith = *m_doc.m_entries[1];
    EXPECT_EQ(smith.m_bCommonName, 1);
    // The escaped comma belongs to the value: cn, ou, o and c make four components, where a split
    // at that comma would give five.
    EXPECT_EQ(smith.m_dn.GetSize(), 4);
    std::vector<std::string> cn;
    smith.GetValues("cn", cn);
    EXPECT_THAT(cn, ElementsAre("Smith, John", "John Smith"));

    m_doc.ClearMessages();
    // Both DNs are already stored, so the count is again 2 although nothing is added and the
    // document stays at two entries.
    EXPECT_EQ(m_session.BrowseUnderDN("ou=Sales,o=Acme,c=GB"), 2);
    EXPECT_THAT(m_doc.m_messages,
                ElementsAre("Browsing: ou=Sales,o=Acme,c=GB", "Added 0 entries, replaced 2 entries."));
    EXPECT_EQ(m_doc.m_nEntries, 2);
}

// Entries below a name of their own, so the sample's entries sort before them.
void FillDocumentUpTo(CQuorDoc& doc, int count)
{
    for (int k = doc.m_nEntries; k < count; ++k) {
        auto entry = std::make_unique<CEntry>();
        // Starting at 100000 keeps each number six digits wide and each DN distinct: k = 0 gives
        // cn=100000 and k = 32763 gives cn=132763.
        entry->m_dn.Parse("cn=" + std::to_string(100000 + k) + ",c=ZZ");
        doc.InsertEntry(std::move(entry), false, false);
    }
}

// The first entry that finds no room ends the Browse: the rest of the
// search is abandoned, not read in vain.
TEST_F(BrowseTest, AFullDocumentKeepsWhatFitsAndCountsOnlyThat)
{
    // Leaves room for exactly three more entries, fewer than the unit holds.
    FillDocumentUpTo(m_doc, CQuorDoc::kMaxEntries - 3);
    m_doc.ClearMessages();

    // Three entries are stored and the fourth finds no room; it was received, so it counts in the
    // result but not in "Added 3 entries."
    EXPECT_EQ(m_session.BrowseUnderDN("ou=Tekra,o=VSK,c=SE"), 4);
    EXPECT_THAT(m_doc.m_messages,
                ElementsAre("Browsing: ou=Tekra,o=VSK,c=SE", "Added 3 entries.",
                            "The document is full; no more entries can be added.", "Added 3 entries.",
                            "Browse stopped: the document holds 32767 entries, as many as it can."));
    EXPECT_EQ(m_doc.m_nEntries, CQuorDoc::kMaxEntries);

    // A Find of a name that is not stored yet reports no "Added.".
    m_doc.ClearMessages();
    EXPECT_FALSE(m_session.SearchFor(false, "mary jones,sales,acme,gb"));
    // Calling back() on an empty vector is undefined, so this check has to stop the test first.
    ASSERT_FALSE(m_doc.m_messages.empty());
    EXPECT_EQ(m_doc.m_messages.back(), "The document is full; no more entries can be added.");
}

TEST_F(BrowseTest, BelowATypedNameResolvesItFirst)
{
    EXPECT_EQ(m_session.BrowseUnderUFN(false, "tekra,vsk,se"), 28);
    EXPECT_THAT(m_doc.m_messages,
                ElementsAre("Browse under: tekra,vsk,se", "Searching (exact) for: tekra under o=VSK,c=SE",
                            "Found: ou=Tekra,o=VSK,c=SE", "Browsing: ou=Tekra,o=VSK,c=SE", "Added 28 entries."));
    EXPECT_EQ(m_doc.m_nEntries, 28);
}

TEST_F(BrowseTest, BelowAnEntryWithoutChildren)
{
    EXPECT_EQ(m_session.BrowseUnderDN("ou=Arkiv,o=VSK,c=SE"), 0);
    EXPECT_THAT(m_doc.m_messages, ElementsAre("Browsing: ou=Arkiv,o=VSK,c=SE", "No entries found."));
    EXPECT_TRUE(m_listUpdates.empty());
}

TEST_F(BrowseTest, BelowAMissingNameReportsTheError)
{
    // An entry without children also gives 0; only the message tells an error from an empty
    // result.
    EXPECT_EQ(m_session.BrowseUnderDN("ou=Gone,o=VSK,c=SE"), 0);
    EXPECT_THAT(m_doc.m_messages, ElementsAre("Browsing: ou=Gone,o=VSK,c=SE", "Error: No such object"));
}

// Browse finds its base through an alias; reading the alias names the alias
// entry itself, also right after a Browse, which leaves dereferencing on.
TEST_F(BrowseTest, AliasIsFollowedToTheBaseButNotWhenItIsRead)
{
    const std::string alias = "ou=Teknik,o=VSK,c=SE";
    const std::string target = "ou=Tekra,o=VSK,c=SE";
    // Were nothing listed here, the comparison with the alias's result below would hold for two
    // empty lists.
    ASSERT_GT(m_session.BrowseUnderDN(target), 0);
    const std::vector<std::string> below = EntryDNs();
    // Without this, the entries of the first Browse would still be there and match even if the
    // second brought none.
    m_doc.ClearDocument();
    m_doc.ClearMessages();

    EXPECT_EQ(m_session.BrowseUnderDN(alias), static_cast<int>(below.size()));
    EXPECT_EQ(EntryDNs(), below);
    EXPECT_EQ(m_doc.m_messages.front(), "Browsing: " + alias);

    CEntry read;
    read.m_dn.Parse(alias);
    ASSERT_TRUE(m_session.RetrieveAttributes(read));
    std::vector<std::string> values;
    read.GetValues("objectClass", values);
    EXPECT_THAT(values, Contains("alias"));
    values.clear();
    read.GetValues("ou", values);
    // The ou value tells the two entries apart: Teknik is the alias, Tekra its target.
    EXPECT_THAT(values, ElementsAre("Teknik"));

    ASSERT_TRUE(m_session.BrowseUnderDN(alias) > 0);
    m_doc.ClearMessages();
    ASSERT_TRUE(m_session.ReadEntry(alias));
    // "Added." and not "Replaced.": the Browse stored the entries below the target, not the alias
    // itself.
    EXPECT_THAT(m_doc.m_messages, ElementsAre("Added."));
    const CEntry* stored = m_doc.GetSelectedEntry();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->m_dn.Format(1), alias);
    values.clear();
    stored->GetValues("objectClass", values);
    EXPECT_THAT(values, Contains("alias"));
}

TEST_F(BrowseTest, CancelKeepsTheEntriesAlreadyStored)
{
    // Waiting for a stored entry makes the cancel fall in the middle of the results, not before
    // the first one.
    m_host.m_onPoll = [this](int) {
        if (m_doc.m_nEntries > 0)
            m_session.Cancel();
    };
    EXPECT_EQ(m_session.BrowseUnderDN("ou=Tekra,o=VSK,c=SE"), 1);
    EXPECT_THAT(m_doc.m_messages,
                ElementsAre("Browsing: ou=Tekra,o=VSK,c=SE", "Added 1 entries.", "Browse aborted."));
    EXPECT_EQ(m_doc.m_nEntries, 1);
    // The list still hears of the one new row, although the Browse was aborted.
    EXPECT_THAT(m_listUpdates, ElementsAre(std::make_pair(0, 1)));
}

} // namespace
