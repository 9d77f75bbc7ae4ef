/*
 * Checks how the document orders its rows in each sort mode, and where an entry lands that arrives
 * while a mode is active. The entries are kept in DN order in m_entries, and m_order gives the
 * index of the entry shown in each row, so a sort rearranges indices and not entries. The tests
 * insert a small tree, apply a mode and compare the DNs row by row. Later insertions then check
 * the new row, the selection and that m_order is still complete.
 */
#include "DocFixture.h"

#include <algorithm>
#include <ostream>
#include <random>

namespace {

struct TreeEntry {
    std::string dn;
    TestAttributes attributes;
};

// Under o=Tekra,c=SE: people directly below it, two units with people,
// and a unit below unit A.
const std::vector<TreeEntry> kTekra = {
    {"c=SE", {}},
    {"o=Tekra,c=SE", {}},
    {"cn=Zed,o=Tekra,c=SE", {{"sn", {"Adams"}}}},
    {"cn=Amy,o=Tekra,c=SE", {{"sn", {"Young"}}}},
    {"cn=NoSn,o=Tekra,c=SE", {}},
    {"ou=A,o=Tekra,c=SE", {}},
    {"cn=P,ou=A,o=Tekra,c=SE", {{"sn", {"Berg"}}}},
    {"cn=Q,ou=A,o=Tekra,c=SE", {{"sn", {"Alm"}}}},
    {"ou=Sub,ou=A,o=Tekra,c=SE", {}},
    {"ou=B,o=Tekra,c=SE", {}},
    {"cn=R,ou=B,o=Tekra,c=SE", {{"sn", {"Ceder"}}}},
};

// Rows are shown with ", " between the parts, unlike the DNs above. Under o=Tekra the people come
// before the units, by surname: Adams, Young, then NoSn, who has none. Under ou=A, Alm comes
// before Berg, and ou=Sub follows both.
const std::vector<std::string> kByOrganisation = {
    "c=SE",
    "o=Tekra, c=SE",
    "cn=Zed, o=Tekra, c=SE",
    "cn=Amy, o=Tekra, c=SE",
    "cn=NoSn, o=Tekra, c=SE",
    "ou=A, o=Tekra, c=SE",
    "cn=Q, ou=A, o=Tekra, c=SE",
    "cn=P, ou=A, o=Tekra, c=SE",
    "ou=Sub, ou=A, o=Tekra, c=SE",
    "ou=B, o=Tekra, c=SE",
    "cn=R, ou=B, o=Tekra, c=SE",
};

} // namespace

class Sort : public DocFixture {
protected:
    void InsertTree(std::vector<TreeEntry> entries, bool bNotify = false)
    {
        for (const TreeEntry& entry : entries)
            m_doc->InsertEntry(MakeEntry(entry.dn, entry.attributes), bNotify, false);
    }

    // Sorts a copy of m_order and expects 0, 1, 2 and so on, one index for each entry. A repeated
    // or missing index would show one entry twice or hide another. The ASSERT leaves only this
    // function, not the calling test.
    void ExpectOrderIsAPermutation()
    {
        std::vector<std::int16_t> sorted = m_doc->m_order;
        std::sort(sorted.begin(), sorted.end());
        for (int k = 0; k < static_cast<int>(sorted.size()); ++k)
            ASSERT_EQ(sorted[k], k);
        ASSERT_EQ(static_cast<int>(sorted.size()), m_doc->m_nEntries);
    }
};

TEST_F(Sort, ByOrganisationListsCommonNamesFirstUnderEachEntry)
{
    InsertTree(kTekra);
    // The first attribute orders the people in this mode; the second belongs to onAttribute, so
    // mail has no influence here.
    m_doc->ApplySort(SortMode::byOrganisation, "surname,sn", "mail");
    EXPECT_EQ(m_doc->m_strSortType1, "sn");
    EXPECT_EQ(m_doc->m_strSortType2, "mail");
    EXPECT_EQ(RowDNs(), kByOrganisation);
    EXPECT_EQ(m_doc->m_nSelected, 0);
}

// Entries that arrive while the mode is active are placed by it, in
// whatever order they arrive, and each becomes the selected row.
TEST_F(Sort, ArrivingEntriesArePlacedByTheActiveMode)
{
    // The fixed seed repeats the same arrival orders at each run with the same standard library.
    std::mt19937 random(3);
    for (int round = 0; round < 5; ++round) {
        m_doc->ClearDocument();
        // Set while the document is empty, so each entry is placed by the insertion alone and no
        // later sort can put it right.
        m_doc->ApplySort(SortMode::byOrganisation, "surname,sn", "surname,sn");
        std::vector<TreeEntry> entries = kTekra;
        std::shuffle(entries.begin(), entries.end(), random);
        for (const TreeEntry& entry : entries) {
            m_doc->InsertEntry(MakeEntry(entry.dn, entry.attributes), true, false);
            EXPECT_EQ(m_doc->GetRowDN(m_doc->m_nSelected, true), [&] {
                auto copy = MakeEntry(entry.dn);
                return copy->FormatDN(true, ", ");
            }());
            ExpectOrderIsAPermutation();
        }
        EXPECT_EQ(RowDNs(), kByOrganisation);
    }
}

TEST_F(Sort, BackToDistinguishedNameGivesTheIdentity)
{
    InsertTree(kTekra);
    m_doc->ApplySort(SortMode::onAttribute, "surname,sn", "surname,sn");
    // Moves the selection off row 0, so that the last check shows the sort resetting it.
    m_doc->SelectRow(4);
    m_doc->ApplySort(SortMode::byDN, "surname,sn", "surname,sn");
    for (int row = 0; row < m_doc->m_nEntries; ++row)
        EXPECT_EQ(m_doc->m_order[row], row);
    EXPECT_EQ(m_doc->m_nSelected, 0);
}

TEST_F(Sort, ByAttributePutsEntriesWithoutItLastInReverseDnOrder)
{
    InsertTree(kTekra);
    // "commonName,sn" is cut to sn, so this sorts by surname. Five of the eleven entries have one
    // and take rows 0 to 4; the other six follow.
    m_doc->ApplySort(SortMode::onAttribute, "surname,sn", "commonName,sn");
    EXPECT_EQ(RowDNs(), (std::vector<std::string>{
                            "cn=Zed, o=Tekra, c=SE", // Adams
                            "cn=Q, ou=A, o=Tekra, c=SE", // Alm
                            "cn=P, ou=A, o=Tekra, c=SE", // Berg
                            "cn=R, ou=B, o=Tekra, c=SE", // Ceder
                            "cn=Amy, o=Tekra, c=SE", // Young
                            "ou=B, o=Tekra, c=SE",
                            "ou=Sub, ou=A, o=Tekra, c=SE",
                            "ou=A, o=Tekra, c=SE",
                            "cn=NoSn, o=Tekra, c=SE",
                            "o=Tekra, c=SE",
                            "c=SE",
                        }));
}

TEST_F(Sort, ByAnAttributeNoEntryHasReversesTheDnOrder)
{
    InsertTree(kTekra);
    m_doc->ApplySort(SortMode::onAttribute, "surname,sn", "pager");
    std::vector<std::string> expected;
    // Walking m_entries backwards gives the expected rows without writing out the DN order by
    // hand.
    for (auto it = m_doc->m_entries.rbegin(); it != m_doc->m_entries.rend(); ++it)
        expected.push_back((*it)->FormatDN(true, ", "));
    EXPECT_EQ(RowDNs(), expected);
}

TEST_F(Sort, EntryArrivingInAttributeModeLandsByItsValue)
{
    InsertTree(kTekra);
    m_doc->ApplySort(SortMode::onAttribute, "surname,sn", "surname,sn");
    Forget();
    // Bauer falls between Alm in row 1 and Berg in row 2, so the entry takes row 2 and Berg moves
    // to row 3. The observer is expected to hear one list update, with hint 2 and the rows-changed
    // flag set.
    m_doc->InsertEntry(MakeEntry("cn=New,ou=B,o=Tekra,c=SE", {{"sn", {"Bauer"}}}), true, true);
    EXPECT_EQ(m_doc->m_nSelected, 2);
    EXPECT_EQ(m_doc->GetRowDN(2, false), "New, B, Tekra, SE");
    EXPECT_EQ(m_doc->GetRowDN(1, false), "Q, A, Tekra, SE");
    EXPECT_EQ(m_doc->GetRowDN(3, false), "P, A, Tekra, SE");
    EXPECT_EQ(m_observer.ListCalls(), (std::vector<RecordingObserver::Call>{{2, true, 1}}));
    EXPECT_EQ(m_host.m_ufnTexts, std::vector<std::string>{"New, B, Tekra, SE"});
    ExpectOrderIsAPermutation();
}

TEST_F(Sort, ReplacedEntryKeepsItsRow)
{
    InsertTree(kTekra);
    m_doc->ApplySort(SortMode::onAttribute, "surname,sn", "surname,sn");
    ASSERT_EQ(m_doc->GetRowDN(0, false), "Zed, Tekra, SE");
    // By its value Zander would go behind Young, to row 4; an entry whose DN is already present
    // keeps its row instead.
    m_doc->InsertEntry(MakeEntry("cn=Zed,o=Tekra,c=SE", {{"sn", {"Zander"}}}), true, false);
    EXPECT_EQ(m_doc->m_nSelected, 0);
    EXPECT_EQ(m_doc->GetRowDN(0, false), "Zed, Tekra, SE");
    EXPECT_EQ(m_doc->GetSelectedEntry()->GetValue("sn", 0), "Zander");
}

TEST_F(Sort, AsRetrievedFollowsTheCreationTimes)
{
    const std::vector<std::pair<std::string, int>> arrivals = {
        {"ou=B,o=Tekra,c=SE", 30}, {"c=SE", 40}, {"cn=Q,ou=A,o=Tekra,c=SE", 10}, {"o=Tekra,c=SE", 20}};
    for (const auto& [dn, time] : arrivals)
        m_doc->InsertEntry(MakeEntry(dn, {}, time), false, false);
    m_doc->ApplySort(SortMode::asRetrieved, "surname,sn", "surname,sn");
    EXPECT_EQ(RowDNs(), (std::vector<std::string>{"cn=Q, ou=A, o=Tekra, c=SE", "o=Tekra, c=SE",
                                                  "ou=B, o=Tekra, c=SE", "c=SE"}));
    // Time 50 is the latest, so the entry goes to the last row, wherever its DN puts it in
    // m_entries.
    m_doc->InsertEntry(MakeEntry("c=DK", {}, 50), true, false);
    EXPECT_EQ(m_doc->m_nSelected, 4);
    EXPECT_EQ(m_doc->GetRowDN(4, false), "DK");
    ExpectOrderIsAPermutation();
}

TEST_F(Sort, ApplyingASortLeavesTheModifiedFlagAndTheLevels)
{
    InsertTree(kTekra);
    // A copy, so that a change made by a sort would show in the comparison.
    const CBlockArray<std::int16_t> levels = m_doc->m_levels;
    // Gives the first sort a selected value to drop; the later sorts must not bring it back.
    m_doc->AddSelectedValue("sn", "Surname", 0);
    for (const SortMode mode :
         {SortMode::byOrganisation, SortMode::onAttribute, SortMode::asRetrieved, SortMode::byDN}) {
        m_doc->ApplySort(mode, "surname,sn", "surname,sn");
        EXPECT_FALSE(m_doc->IsModified());
        EXPECT_EQ(m_doc->m_levels, levels);
        EXPECT_FALSE(m_doc->HasSelectedValues());
    }
}

TEST_F(Sort, DeriveSortTypesTakesThePartAfterTheFirstComma)
{
    m_doc->m_strSortAttr1 = "a,b,c";
    m_doc->m_strSortAttr2 = "mail";
    m_doc->DeriveSortTypes();
    EXPECT_EQ(m_doc->m_strSortType1, "b,c");
    EXPECT_EQ(m_doc->m_strSortType2, "mail");
}

// Equal keys: each placed entry goes before the row that the binary search
// meets first with the same key. With up to three rows that is row 0, so
// three entries of one key are listed in reverse DN order; a fourth of the
// same key meets row 1 first and takes it.
struct EqualKeysCase {
    const char* name;
    SortMode mode;
    TestAttributes attributes;
};

// GoogleTest prints the case name in its messages through this, instead of the bytes of the
// struct.
void PrintTo(const EqualKeysCase& c, std::ostream* os)
{
    *os << c.name;
}

class SortEqualKeys : public Sort, public ::testing::WithParamInterface<EqualKeysCase> {};

// B goes before A and C before B, which gives C, B, A. For D the search starts at the middle of
// the three rows, row 1 with B, and D goes before it: C, D, B, A. The shared time 20 and shared
// attributes make the keys equal in both modes.
TEST_P(SortEqualKeys, GoBeforeTheRowTheSearchMeets)
{
    const EqualKeysCase& c = GetParam();
    for (const char* dn : {"o=A,c=SE", "o=B,c=SE", "o=C,c=SE"})
        m_doc->InsertEntry(MakeEntry(dn, c.attributes, 20), false, false);
    m_doc->ApplySort(c.mode, "surname,sn", "surname,sn");
    EXPECT_EQ(RowDNs(), (std::vector<std::string>{"o=C, c=SE", "o=B, c=SE", "o=A, c=SE"}));

    m_doc->InsertEntry(MakeEntry("o=D,c=SE", c.attributes, 20), true, false);
    EXPECT_EQ(RowDNs(), (std::vector<std::string>{"o=C, c=SE", "o=D, c=SE", "o=B, c=SE", "o=A, c=SE"}));
    EXPECT_EQ(m_doc->m_nSelected, 1);
    ExpectOrderIsAPermutation();
}

INSTANTIATE_TEST_SUITE_P(Modes, SortEqualKeys,
                         ::testing::Values(EqualKeysCase{"OnAttribute", SortMode::onAttribute, {{"sn", {"Berg"}}}},
                                           EqualKeysCase{"AsRetrieved", SortMode::asRetrieved, {}}),
                         [](const ::testing::TestParamInfo<EqualKeysCase>& testInfo) { return testInfo.param.name; });
