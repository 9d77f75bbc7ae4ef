/*
 * Checks how a document keeps directory entries in DN order, with a parallel list of tree levels,
 * while m_order separately maps each list row to an entry index for the current sort mode. A
 * typical test inserts entries built by MakeEntry, calls Forget so that earlier notifications do
 * not count, performs one action, and then compares the document with what m_observer and m_host
 * recorded. Names and levels must not depend on the sort mode, so several tests repeat their steps
 * over the modes and expect only the rows to differ. The parameterised suites cover type-ahead,
 * row texts and row width. The long random runs compare the incrementally kept levels with a fresh
 * DeriveLevels.
 */
#include "DocFixture.h"
#include "support/CScopedCharset.h"

#include <algorithm>
#include <random>

namespace {

// A small tree in DN order, with its levels: c=NO and c=SE at the root, a
// unit missing above cn=Xu, and an organisation whose country is absent.
const std::vector<std::pair<std::string, int>> kTree = {
    {"c=DK", 0},
    {"cn=Yes,o=Foo,c=FI", 0},
    {"c=SE", 0},
    {"o=Tekra,c=SE", 1},
    {"ou=A,o=Tekra,c=SE", 2},
    {"cn=Anna,ou=A,o=Tekra,c=SE", 3},
    {"cn=Bo,ou=A,o=Tekra,c=SE", 3},
    {"ou=B,o=Tekra,c=SE", 2},
    {"cn=Cid,ou=B,o=Tekra,c=SE", 3},
    {"cn=Xu,ou=Z,o=Tekra,c=SE", 2},
    {"o=Vsk,c=SE", 1},
};

// Returns the names in table order, which is the expected DN order, so the result serves both as
// input for Insert and as the value EntryDNs is compared with.
std::vector<std::string> TreeNames()
{
    std::vector<std::string> names;
    for (const auto& [dn, level] : kTree)
        names.push_back(dn);
    return names;
}

// Parallel to TreeNames: element k is the level of name k. A level counts the ancestors present in
// the set, not the components of the name, so cn=Yes,o=Foo,c=FI has level 0 and cn=Xu, whose unit
// is absent, has level 2.
std::vector<int> TreeLevels()
{
    std::vector<int> levels;
    for (const auto& [dn, level] : kTree)
        levels.push_back(level);
    return levels;
}

} // namespace

// Adds nothing to the fixture; it only gives these tests their own suite name. GoogleTest builds a
// new fixture object for each test, so no entries carry over from one to the next.
class EntrySet : public DocFixture {};

TEST_F(EntrySet, FirstEntryGoesToRowZeroAndIsSelected)
{
    EXPECT_TRUE(m_doc->InsertEntry(MakeEntry("cn=A,o=B,c=SE"), true, true));
    EXPECT_EQ(m_doc->m_nEntries, 1);
    EXPECT_EQ(m_doc->m_nSelected, 0);
    EXPECT_EQ(m_doc->m_order, std::vector<std::int16_t>{0});
    // The name has three components, but neither o=B,c=SE nor c=SE is in the set, so nothing
    // raises it above level 0.
    EXPECT_EQ(Levels(), std::vector<int>{0});
    EXPECT_EQ(m_host.m_ufnTexts, std::vector<std::string>{"A, B, SE"});
    EXPECT_TRUE(m_doc->IsModified());
}

// The counterpart of the test above: with both flags false the entry still goes in, but neither
// the observer nor the UFN box hears of it and the document stays unmodified.
TEST_F(EntrySet, WithoutNotifyNothingIsToldAndNothingMarked)
{
    m_doc->InsertEntry(MakeEntry("c=SE"), false, false);
    EXPECT_TRUE(m_observer.m_calls.empty());
    EXPECT_TRUE(m_host.m_ufnTexts.empty());
    EXPECT_FALSE(m_doc->IsModified());
}

// Every insertion order gives the same DN order and the same levels.
TEST_F(EntrySet, AnyInsertionOrderGivesDnOrderAndLevels)
{
    // Eight orders in all: sorted, reversed and six shuffles. The sorted order appends at the end
    // each time and the reversed one inserts at the front, so both extremes are covered whatever
    // the shuffles give.
    std::vector<std::vector<std::string>> orders;
    orders.push_back(TreeNames());
    orders.push_back(TreeNames());
    std::reverse(orders.back().begin(), orders.back().end());
    // A fixed seed makes a failing order come back on the next run with the same standard library.
    std::mt19937 random(7);
    for (int k = 0; k < 6; ++k) {
        orders.push_back(TreeNames());
        std::shuffle(orders.back().begin(), orders.back().end(), random);
    }
    for (const auto& order : orders) {
        // Without this, the second order would meet names already in the set and only replace
        // entries, so it would test no insertion position.
        m_doc->ClearDocument();
        Insert(order);
        EXPECT_EQ(EntryDNs(), TreeNames()) << "inserted as " << ::testing::PrintToString(order);
        EXPECT_EQ(Levels(), TreeLevels()) << "inserted as " << ::testing::PrintToString(order);
        // The deepest chain is c=SE, o=Tekra, ou=A, cn=Anna, which gives levels 0 to 3.
        EXPECT_EQ(m_doc->m_nMaxLevel, 3);
        EXPECT_EQ(m_doc->m_order.size(), kTree.size());
        EXPECT_EQ(m_doc->m_levels.size(), kTree.size());
    }
}

TEST_F(EntrySet, InsertedAncestorRaisesTheEntriesBelowIt)
{
    // No name here is an ancestor of another, so all three start at 0. Adding ou=A puts it in
    // front of Anna and Bo and lifts those two to 1, while ou=B stays at 0. Adding o=Tekra in
    // front of everything then lifts all four: ou=A to 1, Anna and Bo to 2, ou=B to 1.
    Insert({"cn=Anna,ou=A,o=Tekra,c=SE", "cn=Bo,ou=A,o=Tekra,c=SE", "ou=B,o=Tekra,c=SE"});
    EXPECT_EQ(Levels(), (std::vector<int>{0, 0, 0}));
    Insert({"ou=A,o=Tekra,c=SE"});
    EXPECT_EQ(Levels(), (std::vector<int>{0, 1, 1, 0}));
    Insert({"o=Tekra,c=SE"});
    EXPECT_EQ(Levels(), (std::vector<int>{0, 1, 2, 2, 1}));
    EXPECT_EQ(m_doc->m_nMaxLevel, 2);
}

TEST_F(EntrySet, SingleComponentNameIsAlwaysLevelZero)
{
    // c=SF follows the SE subtree in DN order, so its predecessor is the deeper o=Tekra. Its level
    // must drop back to 0 and not be carried on from the entry before it.
    Insert({"c=SE", "o=Tekra,c=SE", "c=SF"});
    EXPECT_EQ(Levels(), (std::vector<int>{0, 1, 0}));
}

TEST_F(EntrySet, EqualNameReplacesInPlace)
{
    Insert({"c=SE", "o=Tekra,c=SE", "ou=A,o=Tekra,c=SE", "o=Vsk,c=SE"});
    // Selects o=Vsk, so that the later check for row 1 proves the replacement moved the selection
    // to the replaced entry.
    m_doc->SelectRow(3);
    Forget();
    const std::int16_t width = m_doc->m_nRowWidth;

    // False means that no new entry was added. A refused entry gives false as well; WasDropped
    // tells the two apart.
    EXPECT_FALSE(m_doc->InsertEntry(MakeEntry("o=Tekra,c=SE", {{"mail", {"x@tekra.se"}}}), true, true));

    EXPECT_EQ(m_doc->m_nEntries, 4);
    EXPECT_EQ(m_doc->m_nSelected, 1);
    EXPECT_EQ(Levels(), (std::vector<int>{0, 1, 2, 1}));
    EXPECT_NE(m_doc->GetSelectedEntry()->FindAttribute("mail"), nullptr);
    EXPECT_EQ(m_observer.ListCalls(), (std::vector<RecordingObserver::Call>{{1, true, 0}}));
    EXPECT_EQ(m_host.m_ufnTexts, std::vector<std::string>{"Tekra, SE"});
    // The list shows only the name here, and the name is unchanged, so the added mail value must
    // not alter the width.
    EXPECT_EQ(m_doc->m_nRowWidth, width);
}

TEST_F(EntrySet, ValuesDifferingInCaseAreDifferentNames)
{
    EXPECT_TRUE(m_doc->InsertEntry(MakeEntry("o=tekra,c=SE"), false, false));
    EXPECT_TRUE(m_doc->InsertEntry(MakeEntry("o=Tekra,c=SE"), false, false));
    EXPECT_EQ(m_doc->m_nEntries, 2);
}

// Quotes belong to the notation and not to the value, so they play no part in the comparison and
// the second insertion replaces the first.
TEST_F(EntrySet, QuotedAndUnquotedValueAreTheSameName)
{
    EXPECT_TRUE(m_doc->InsertEntry(MakeEntry("o=\"Tekra\",c=SE"), false, false));
    EXPECT_FALSE(m_doc->InsertEntry(MakeEntry("o=Tekra,c=SE"), false, false));
    EXPECT_EQ(m_doc->m_nEntries, 1);
}

TEST_F(EntrySet, RowWidthGrowsButReplacementNeverLowersIt)
{
    // The starting value before any entry has been measured. It is no lower limit, since the
    // recalculation at the end of this test goes down to 3.
    EXPECT_EQ(m_doc->m_nRowWidth, 10);
    Insert({"cn=A Long Name Indeed,o=Tekra,c=SE"});
    EXPECT_EQ(m_doc->m_nRowWidth, static_cast<int>(std::string("A Long Name Indeed, Tekra, SE").size()));
    Insert({"cn=A Long Name Indeed,o=Tekra,c=SE"});
    // The entry has no telephoneNumber, so its row now reads "---", 3 characters wide. Replacing
    // it leaves the width at 29, the length of "A Long Name Indeed, Tekra, SE"; only
    // RecalcRowWidth measures the rows afresh and brings it down to 3.
    m_doc->m_listColumns = {"telephoneNumber"};
    Insert({"cn=A Long Name Indeed,o=Tekra,c=SE"});
    EXPECT_EQ(m_doc->m_nRowWidth, 29);
    m_doc->RecalcRowWidth();
    EXPECT_EQ(m_doc->m_nRowWidth, 3);
}

// Removal keeps the invariants in every sort mode and fixes the levels of
// the subtree that follows the removed entry.
TEST_F(EntrySet, RemovalLowersTheSubtreeInEveryMode)
{
    for (const SortMode mode : kSortModes) {
        m_doc->ClearDocument();
        // The mode is set before the insertions, so the row order is built up entry by entry in
        // that mode and not by one sort at the end.
        m_doc->ApplySort(mode, "surname,sn", "surname,sn");
        Insert(TreeNames());
        // SelectRow takes a row and 3 is an entry index. RowOfEntry converts it, because the two
        // agree only when the rows follow the DN order.
        m_doc->SelectRow(m_doc->RowOfEntry(3)); // o=Tekra,c=SE
        m_doc->RemoveSelectedEntry(true);

        std::vector<std::string> expected = TreeNames();
        expected.erase(expected.begin() + 3);
        EXPECT_EQ(EntryDNs(), expected) << "mode " << static_cast<int>(mode);
        // The six entries below o=Tekra each drop one level, for example ou=A from 2 to 1 and
        // cn=Anna from 3 to 2. The last entry, o=Vsk, is a sibling and keeps its level 1.
        EXPECT_EQ(Levels(), (std::vector<int>{0, 0, 0, 1, 2, 2, 1, 2, 1, 1})) << "mode " << static_cast<int>(mode);
        // The deepest remaining level is 2, yet the maximum stays at 3: removal leaves m_nMaxLevel
        // alone, so after a removal it is an upper bound and not an exact value.
        EXPECT_EQ(m_doc->m_nMaxLevel, 3) << "mode " << static_cast<int>(mode);
        // Sorted, the row order must read 0 to 9 without gaps or repeats. An index above the
        // removed entry that was not moved down by one would show up here.
        std::vector<std::int16_t> sorted = m_doc->m_order;
        std::sort(sorted.begin(), sorted.end());
        for (int k = 0; k < m_doc->m_nEntries; ++k)
            EXPECT_EQ(sorted[k], k) << "mode " << static_cast<int>(mode);
    }
}

// In the reordering modes the selected row shows another entry than the
// one at the row's index: removal takes the entry the row shows, and only it.
TEST_F(EntrySet, RemovalTakesTheEntryOfTheSelectedRowNotTheOneAtItsIndex)
{
    // Surnames and creation times run against the names, so that every
    // reordering mode lists the four people in reverse name order.
    const std::vector<std::pair<std::string, TestAttributes>> people = {
        {"cn=Anna,o=Tekra,c=SE", {{"sn", {"Dahl"}}}},
        {"cn=Bo,o=Tekra,c=SE", {{"sn", {"Cedergren"}}}},
        {"cn=Cid,o=Tekra,c=SE", {{"sn", {"Berg"}}}},
        {"cn=Dan,o=Tekra,c=SE", {{"sn", {"Alm"}}}},
    };
    std::vector<std::string> names;
    for (const auto& [dn, attributes] : people)
        names.push_back(dn);
    // The byDN mode is left out because a row and its entry index are the same there, so the two
    // could not be told apart.
    for (const SortMode mode : {SortMode::byOrganisation, SortMode::onAttribute, SortMode::asRetrieved}) {
        for (int row = 0; row < static_cast<int>(people.size()); ++row) {
            SCOPED_TRACE(::testing::Message() << "mode " << static_cast<int>(mode) << ", row " << row);
            m_doc->ClearDocument();
            m_doc->ApplySort(mode, "surname,sn", "surname,sn");
            // The third argument is the creation time. Anna gets 2000, Bo 1999, Cid 1998 and Dan
            // 1997, so listing the oldest first also puts Dan on top.
            for (std::size_t k = 0; k < people.size(); ++k)
                m_doc->InsertEntry(MakeEntry(people[k].first, people[k].second, 2000 - static_cast<int>(k)), true,
                                   true);
            // Guards the premise: if the rows did not run in reverse, the expectations below would
            // prove nothing, so the test stops here.
            ASSERT_EQ(m_doc->m_order, (std::vector<std::int16_t>{3, 2, 1, 0}));

            m_doc->SelectRow(row);
            m_doc->RemoveSelectedEntry(true);

            std::vector<std::string> expected = names;
            // Row r shows entry 3 - r. With row 0 selected, Dan at index 3 must go; using the row
            // number as an index would take Anna instead.
            expected.erase(expected.begin() + (3 - row));
            EXPECT_EQ(EntryDNs(), expected);
            // The rows keep their order without the removed one.
            std::vector<std::string> expectedRows;
            // Walks the remaining names backwards, because the rows list them in reverse name
            // order. Each name is formatted with types to match what RowDNs returns.
            for (auto dn = expected.rbegin(); dn != expected.rend(); ++dn)
                expectedRows.push_back(MakeEntry(*dn)->FormatDN(true, ", "));
            EXPECT_EQ(RowDNs(), expectedRows);
        }
    }
}

TEST_F(EntrySet, RemovingTheLastRowSelectsTheRowAbove)
{
    Insert({"c=DK", "c=NO", "c=SE"});
    m_doc->SelectRow(2);
    Forget();
    m_doc->RemoveSelectedEntry(true);
    // Row 2 no longer exists after the removal, so the selection steps back to 1, now the last
    // row.
    EXPECT_EQ(m_doc->m_nSelected, 1);
    EXPECT_EQ(m_observer.ListCalls(), (std::vector<RecordingObserver::Call>{{1, true, 1}}));
    EXPECT_EQ(m_host.m_ufnTexts, std::vector<std::string>{"NO"});
    EXPECT_TRUE(m_doc->IsModified());
}

TEST_F(EntrySet, RemovingInTheMiddleKeepsTheRow)
{
    Insert({"c=DK", "c=NO", "c=SE"});
    m_doc->SelectRow(1);
    // Insert marks the document modified, so the flag is cleared here; otherwise the last check
    // could not show that a removal with false leaves it alone.
    m_doc->SetModifiedFlag(false);
    Forget();
    m_doc->RemoveSelectedEntry(false);
    // The row number stays at 1 while the entry under it changes from NO to SE.
    EXPECT_EQ(m_doc->m_nSelected, 1);
    EXPECT_EQ(m_doc->GetRowDN(1), "SE");
    EXPECT_TRUE(m_host.m_ufnTexts.empty());
    EXPECT_FALSE(m_doc->IsModified());
}

TEST_F(EntrySet, RemovingTheOnlyEntryNotifiesWithoutHint)
{
    Insert({"c=SE"});
    Forget();
    m_doc->RemoveSelectedEntry(true);
    EXPECT_EQ(m_doc->m_nEntries, 0);
    EXPECT_TRUE(m_doc->m_order.empty());
    // With no row left to point at, the call carries false and -1, and the UFN box receives no
    // text. ClearDocument behaves differently: it reports {0, true, 1} and sends an empty text to
    // the box.
    EXPECT_EQ(m_observer.ListCalls(), (std::vector<RecordingObserver::Call>{{0, false, -1}}));
    EXPECT_TRUE(m_host.m_ufnTexts.empty());
    EXPECT_EQ(m_doc->GetSelectedEntry(), nullptr);
}

TEST_F(EntrySet, ClearDocumentKeepsLogLayoutsAndSortSettings)
{
    // Uses values that differ between the two sort types, so the checks after the clear can tell
    // that the settings were kept.
    m_doc->ApplySort(SortMode::onAttribute, "commonName,cn", "mail");
    Insert(TreeNames());
    m_doc->AddMessage("kept");
    Forget();
    m_doc->ClearDocument();
    EXPECT_EQ(m_doc->m_nEntries, 0);
    EXPECT_TRUE(m_doc->m_entries.empty());
    EXPECT_EQ(m_doc->m_nMaxLevel, 0);
    EXPECT_EQ(m_doc->m_messages.back(), "kept");
    EXPECT_EQ(m_doc->m_nSortMode, SortMode::onAttribute);
    EXPECT_EQ(m_doc->m_strSortType2, "mail");
    EXPECT_EQ(m_doc->m_entryLayout.size(), 3u);
    EXPECT_EQ(m_observer.ListCalls(), (std::vector<RecordingObserver::Call>{{0, true, 1}}));
    EXPECT_EQ(m_host.m_ufnTexts, std::vector<std::string>{""});
}

TEST_F(EntrySet, MoveSelectionStopsAtBothEnds)
{
    Insert({"c=DK", "c=NO", "c=SE"});
    m_doc->SelectRow(0);
    // Gives the entry a selected value, so that the final check can show that moving to another
    // row drops it.
    m_doc->AddSelectedValue("mail", "E-mail", 0);
    Forget();

    // At the first row an upward move must be a complete no-op: the observer hears nothing, not
    // even a repeat of the current row.
    m_doc->MoveSelection(false);
    EXPECT_EQ(m_doc->m_nSelected, 0);
    EXPECT_TRUE(m_observer.m_calls.empty());

    m_doc->MoveSelection(true);
    m_doc->MoveSelection(true);
    EXPECT_EQ(m_doc->m_nSelected, 2);
    // Already on the last row, so nothing moves. The list of calls below confirms it: three
    // downward moves, only two notifications.
    m_doc->MoveSelection(true);
    EXPECT_EQ(m_doc->m_nSelected, 2);
    EXPECT_EQ(m_observer.ListCalls(), (std::vector<RecordingObserver::Call>{{1, true, 0}, {2, true, 0}}));
    EXPECT_FALSE(m_doc->HasSelectedValues());
}

TEST_F(EntrySet, DocumentFullDropsTheEntryAndSaysSo)
{
    // The numbers all have six digits, so their text order equals their numeric order and
    // cn=100007 ends up at index 7. Inserting without notification keeps the document unmodified
    // for the later check.
    for (int k = 0; k < CQuorDoc::kMaxEntries; ++k)
        m_doc->InsertEntry(MakeEntry("cn=" + std::to_string(100000 + k) + ",c=SE"), false, false);
    ASSERT_EQ(m_doc->m_nEntries, CQuorDoc::kMaxEntries);
    EXPECT_TRUE(m_doc->IsFull());
    m_doc->SelectRow(5);
    Forget();

    // This name sorts before all the others, so a partial insertion would shift the entries and
    // the selection. The sizes of both lists and the selected row must therefore stay as they
    // were.
    EXPECT_FALSE(m_doc->InsertEntry(MakeEntry("cn=0,c=SE"), true, true));
    EXPECT_EQ(m_doc->m_nEntries, CQuorDoc::kMaxEntries);
    EXPECT_EQ(m_doc->m_entries.size(), static_cast<std::size_t>(CQuorDoc::kMaxEntries));
    EXPECT_EQ(m_doc->m_order.size(), static_cast<std::size_t>(CQuorDoc::kMaxEntries));
    EXPECT_EQ(m_doc->m_nSelected, 5);
    EXPECT_EQ(m_doc->m_messages.back(), "The document is full; no more entries can be added.");
    EXPECT_TRUE(m_observer.ListCalls().empty());
    EXPECT_FALSE(m_doc->IsModified());

    // Both a refusal and a replacement make InsertEntry return false; this flag is how a caller
    // tells that the entry was lost.
    EXPECT_TRUE(m_doc->WasDropped());

    // A replacement needs no extra room, so it works even in a full document. It also resets the
    // dropped flag and selects the replaced entry.
    EXPECT_FALSE(m_doc->InsertEntry(MakeEntry("cn=100007,c=SE", {{"mail", {"m"}}}), true, true));
    EXPECT_FALSE(m_doc->WasDropped());
    EXPECT_EQ(m_doc->m_nSelected, 7);
    EXPECT_NE(m_doc->GetSelectedEntry()->FindAttribute("mail"), nullptr);
    // Serves as the baseline for the next refusal, which must leave the count at 2.
    EXPECT_EQ(m_doc->m_messages.size(), 2u);

    // Further refusals within one command's log add no second line; a
    // cleared log hears of it again.
    EXPECT_FALSE(m_doc->InsertEntry(MakeEntry("cn=1,c=SE"), false, true));
    EXPECT_TRUE(m_doc->WasDropped());
    EXPECT_EQ(m_doc->m_messages.size(), 2u);
    m_doc->ClearMessages();
    EXPECT_FALSE(m_doc->InsertEntry(MakeEntry("cn=2,c=SE"), false, true));
    EXPECT_EQ(m_doc->m_messages, std::vector<std::string>{"The document is full; no more entries can be added."});
}

// An entry without RDNs would be the ancestor of every entry: whatever
// path brings one, the set drops it and changes nothing.
TEST_F(EntrySet, EntryWithoutANameIsDropped)
{
    Insert({"c=SE", "o=Tekra,c=SE"});
    m_doc->SetModifiedFlag(false);
    Forget();
    // Unlike a full document, a nameless entry is dropped without a message, so the log must equal
    // this copy afterwards.
    const std::vector<std::string> messages = m_doc->m_messages;
    // Blanks and bare commas yield no RDN either, so all three texts count as an empty name.
    for (const char* dn : {"", " ", " , ,"}) {
        SCOPED_TRACE(std::string("\"") + dn + "\"");
        EXPECT_FALSE(m_doc->InsertEntry(MakeEntry(dn), true, true));
        EXPECT_TRUE(m_doc->WasDropped());
    }
    EXPECT_EQ(EntryDNs(), (std::vector<std::string>{"c=SE", "o=Tekra,c=SE"}));
    EXPECT_EQ(Levels(), (std::vector<int>{0, 1}));
    EXPECT_EQ(m_doc->m_nMaxLevel, 1);
    EXPECT_EQ(m_doc->m_messages, messages);
    EXPECT_TRUE(m_observer.ListCalls().empty());
    EXPECT_FALSE(m_doc->IsModified());
    // An ordinary insertion afterwards works and resets the dropped flag, so the flag describes
    // only the latest insertion.
    EXPECT_TRUE(m_doc->InsertEntry(MakeEntry("cn=Ann,o=Tekra,c=SE"), false, false));
    EXPECT_FALSE(m_doc->WasDropped());
}

// ---------------------------------------------------------- type-ahead

struct TypeAheadCase {
    const char* name;
    SortMode mode;
    int selected;
    char typed;
    int expectedRow; // -1: a beep and the selection stays
};

// Each case runs with its own fixture, so the selection and the beep count start afresh.
class TypeAhead : public DocFixture, public ::testing::WithParamInterface<TypeAheadCase> {};

// The search starts on the row after the selection, wraps at the end and leaves out the selected
// row itself. In mode 0, 's' on row 3 (Sam) finds Sten on row 4, and 'S' on row 4 wraps to SE on
// row 0. With Bert selected, 'b' has no other match and beeps. In mode 1, 's' from row 0 passes
// Sam, whose key there is the surname Alpha, and stops at Sten.
TEST_P(TypeAhead, SelectsTheNextRowWhoseKeyStartsWithTheCharacter)
{
    const TypeAheadCase& c = GetParam();
    // The creation times fall from 5 to 1 in name order, so the asRetrieved mode lists the entries
    // in exactly the reverse of the DN order.
    m_doc->InsertEntry(MakeEntry("c=SE", {}, 5), false, false);
    m_doc->InsertEntry(MakeEntry("cn=\"Ada\",c=SE", {{"sn", {"Zeta"}}}, 4), false, false);
    m_doc->InsertEntry(MakeEntry("cn=Bert,c=SE", {{"sn", {"bravo"}}}, 3), false, false);
    m_doc->InsertEntry(MakeEntry("cn=Sam,c=SE", {{"sn", {"Alpha"}}}, 2), false, false);
    m_doc->InsertEntry(MakeEntry("o=Sten,c=SE", {}, 1), false, false);
    m_doc->ApplySort(c.mode, "surname,sn", "surname,sn");
    // Must come after ApplySort, because the row numbers in the cases refer to the sorted list.
    m_doc->SelectRow(c.selected);
    Forget();

    // True even when nothing matches: the key counts as handled and the beep reports the miss.
    // Only an empty set gives false, as the test after the cases shows.
    EXPECT_TRUE(m_doc->FindByFirstChar(std::string(1, c.typed)));
    if (c.expectedRow < 0) {
        EXPECT_EQ(m_host.m_nBeeps, 1);
        EXPECT_EQ(m_doc->m_nSelected, c.selected);
        EXPECT_TRUE(m_observer.ListCalls().empty());
    } else {
        EXPECT_EQ(m_host.m_nBeeps, 0);
        EXPECT_EQ(m_doc->m_nSelected, c.expectedRow);
        EXPECT_EQ(m_observer.ListCalls(), (std::vector<RecordingObserver::Call>{{c.expectedRow, true, 0}}));
    }
}

// Rows in mode 0: SE; "Ada", SE; Bert, SE; Sam, SE; Sten, SE.
// Mode 1: SE, the cn entries by sn (Sam Alpha, Bert bravo, "Ada" Zeta), Sten.
// Mode 2 by sn: Sam, Bert, "Ada", then those without sn in reverse DN
// order: Sten, SE. Mode 3 by time: Sten, Sam, Bert, "Ada", SE.
INSTANTIATE_TEST_SUITE_P(
    Modes, TypeAhead,
    ::testing::Values(TypeAheadCase{"dn_next_match_after_selection", SortMode::byDN, 3, 's', 4},
                      TypeAheadCase{"dn_wraps_past_the_end", SortMode::byDN, 4, 'S', 0},
                      TypeAheadCase{"dn_quote_is_skipped", SortMode::byDN, 0, 'a', 1},
                      TypeAheadCase{"dn_quote_kept_when_typed", SortMode::byDN, 0, '"', 1},
                      TypeAheadCase{"dn_only_selected_row_matches", SortMode::byDN, 2, 'b', -1},
                      TypeAheadCase{"dn_no_match", SortMode::byDN, 0, 'q', -1},
                      TypeAheadCase{"org_cn_entry_by_surname", SortMode::byOrganisation, 0, 'z', 3},
                      TypeAheadCase{"org_other_entry_by_name", SortMode::byOrganisation, 0, 's', 4},
                      TypeAheadCase{"org_value_case_insensitive", SortMode::byOrganisation, 0, 'B', 2},
                      TypeAheadCase{"attr_by_value", SortMode::onAttribute, 0, 'B', 1},
                      TypeAheadCase{"attr_entry_without_value_never_matches", SortMode::onAttribute, 0, 's', -1},
                      TypeAheadCase{"retrieved_by_name", SortMode::asRetrieved, 0, 'b', 2}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST_F(EntrySet, TypeAheadOnEmptySetBeepsAndFails)
{
    EXPECT_FALSE(m_doc->FindByFirstChar("a"));
    EXPECT_EQ(m_host.m_nBeeps, 1);
}

// ---------------------------------------------------------- row texts

struct RowTextCase {
    const char* name;
    // Column names as the list stores them. In a pair such as "telephone,telephoneNumber" the part
    // after the comma is the attribute type that is looked up and shown.
    std::vector<std::string> columns;
    bool bShowTypes;
    std::string rowText;
    std::string rowDN;
};

// Sets the columns and the type switch per case, so one entry yields all the expected texts.
class RowText : public DocFixture, public ::testing::WithParamInterface<RowTextCase> {};

TEST_P(RowText, JoinsTheColumns)
{
    const RowTextCase& c = GetParam();
    m_doc->m_listColumns = c.columns;
    m_doc->m_bShowTypes = c.bShowTypes;
    // The second attribute is spelled "Mail" on purpose: the column "mail" must not match it and
    // shows "---".
    m_doc->InsertEntry(MakeEntry("cn=Ann+sn=Lee,o=Tekra,c=SE",
                                 {{"telephoneNumber", {"+46 1", "+46 2"}}, {"Mail", {"a@t.se"}}}),
                       false, false);
    EXPECT_EQ(m_doc->GetRowText(0), c.rowText);
    EXPECT_EQ(m_doc->FormatListRow(m_doc->GetEntry(0)), c.rowText);
    // The row DN depends on the type switch but not on the columns; with no columns the row text
    // is empty and the DN is still complete.
    EXPECT_EQ(m_doc->GetRowDN(0), c.rowDN);
}

// Columns are joined by ", " and the values of one attribute by " + ". With types on, each value
// carries its own prefix, so two telephone numbers give "telephoneNumber=+46 1 +
// telephoneNumber=+46 2".
INSTANTIATE_TEST_SUITE_P(
    Columns, RowText,
    // The list shows a multi-valued RDN as "Ann+ Lee"; the UFN box writes
    // its pairs with their types, which the typed-name parser reads back.
    ::testing::Values(
        RowTextCase{"dn", {"Distinguished name"}, false, "Ann+ Lee, Tekra, SE", "cn=Ann+sn=Lee, Tekra, SE"},
        RowTextCase{"dn_types", {"Distinguished name"}, true, "cn=Ann+ sn=Lee, o=Tekra, c=SE",
                    "cn=Ann+sn=Lee, o=Tekra, c=SE"},
        RowTextCase{"attribute_values", {"Distinguished name", "telephoneNumber"}, false,
                    "Ann+ Lee, Tekra, SE, +46 1 + +46 2", "cn=Ann+sn=Lee, Tekra, SE"},
        RowTextCase{"column_with_long_name", {"telephone,telephoneNumber"}, true,
                    "telephoneNumber=+46 1 + telephoneNumber=+46 2", "cn=Ann+sn=Lee, o=Tekra, c=SE"},
        RowTextCase{"type_matched_exactly", {"mail", "Distinguished name"}, false, "---, Ann+ Lee, Tekra, SE",
                    "cn=Ann+sn=Lee, Tekra, SE"},
        RowTextCase{"no_columns", {}, false, "", "cn=Ann+sn=Lee, Tekra, SE"}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST_F(EntrySet, EscapedNameIsShownDecodedAndGoesToTheUFNBoxInQuotes)
{
    Insert({"cn=Smith\\2C John,o=Acme,c=GB", "cn=Mary Jones,o=Acme,c=GB"});
    // The decoded comma would look like the separator between name parts, so the box text puts the
    // value in quotes. The list row, which is only shown, leaves them out.
    EXPECT_EQ(m_host.m_ufnTexts.front(), "\"Smith, John\", Acme, GB");
    // Mary Jones comes first in name order.
    EXPECT_EQ(m_doc->GetRowText(1), "Smith, John, Acme, GB");
    m_doc->m_bShowTypes = 1;
    EXPECT_EQ(m_doc->GetRowText(1), "cn=Smith, John, o=Acme, c=GB");
    EXPECT_EQ(m_doc->GetRowDN(1), "cn=\"Smith, John\", o=Acme, c=GB");

    // Removing the other entry puts the escaped one's name in the box.
    m_doc->SelectRow(0);
    // Drops the texts sent by the insertions and the selection, so the single text below can only
    // come from the removal.
    Forget();
    m_doc->RemoveSelectedEntry(true);
    EXPECT_EQ(m_host.m_ufnTexts, std::vector<std::string>{"cn=\"Smith, John\", o=Acme, c=GB"});
}

// The second argument wins in both directions: types appear although the setting is off, and are
// left out although it is on.
TEST_F(EntrySet, RowDNWithTypesArgumentOverridesTheSetting)
{
    Insert({"cn=A,o=B,c=SE"});
    EXPECT_EQ(m_doc->GetRowDN(0, true), "cn=A, o=B, c=SE");
    m_doc->m_bShowTypes = 1;
    EXPECT_EQ(m_doc->GetRowDN(0, false), "A, B, SE");
}

TEST_F(EntrySet, IndentAndWidthFollowTheSortMode)
{
    Insert({"c=SE", "o=Tekra,c=SE", "ou=A,o=Tekra,c=SE"});
    m_doc->RecalcRowWidth();
    const int width = m_doc->m_nRowWidth;
    EXPECT_EQ(width, static_cast<int>(std::string("A, Tekra, SE").size()));
    // Three columns per level, listed by entry index: levels 0, 1 and 2 give 0, 3 and 6.
    const std::vector<int> expectedIndent = {0, 3, 6};
    for (const SortMode mode : kSortModes) {
        m_doc->ApplySort(mode, "surname,sn", "surname,sn");
        const bool indented = mode == SortMode::byDN || mode == SortMode::byOrganisation;
        for (int row = 0; row < 3; ++row) {
            // The row order changes with the mode while the expected indents are stored by entry,
            // so the row must be translated first.
            const int index = m_doc->m_order[row];
            EXPECT_EQ(m_doc->GetRowIndent(row), indented ? expectedIndent[index] : 0) << "mode " << static_cast<int>(mode);
        }
        // In the indented modes the deepest indent is added to the text width: 2 * 3 + 12 = 18 for
        // "A, Tekra, SE". In the flat modes it is the 12 alone.
        EXPECT_EQ(m_doc->GetRowWidth(), indented ? 2 * 3 + width : width) << "mode " << static_cast<int>(mode);
    }
}

// ------------------------------------------------------ selected values

TEST_F(EntrySet, SelectedValues)
{
    m_doc->InsertEntry(MakeEntry("cn=A,c=SE", {{"mail", {"a@x", "b@x"}}, {"telephoneNumber", {"1"}}}), true,
                       false);
    EXPECT_FALSE(m_doc->HasSelectedValues());
    std::string name = "unchanged";
    std::string label = "unchanged";
    EXPECT_FALSE(m_doc->GetSingleSelectedValue(name, label));

    m_doc->AddSelectedValue("mail", "E-mail", 1);
    // Adding the same value again must not count twice, or GetSingleSelectedValue would fail
    // below.
    m_doc->AddSelectedValue("mail", "E-mail", 1);
    EXPECT_TRUE(m_doc->HasSelectedValues());
    EXPECT_TRUE(m_doc->GetSingleSelectedValue(name, label));
    EXPECT_EQ(name, "mail");
    EXPECT_EQ(label, "E-mail");
    EXPECT_TRUE(m_doc->IsValueSelected("mail", 1));
    EXPECT_FALSE(m_doc->IsValueSelected("mail", 0));
    EXPECT_FALSE(m_doc->IsValueSelected("Mail", 1));

    m_doc->AddSelectedValue("telephoneNumber", "Telephone", 0);
    m_doc->AddSelectedValue("mail", "E-mail", 0);
    // Value 5 lies beyond the two mail values and the entry has no fax at all. Both are accepted
    // without failing and contribute empty text.
    m_doc->AddSelectedValue("mail", "E-mail", 5);
    m_doc->AddSelectedValue("fax", "Fax", 0);
    EXPECT_FALSE(m_doc->GetSingleSelectedValue(name, label));
    // The text follows the order of selection and not that of the entry. It reads as five pieces
    // joined by four line breaks: b@x, 1, a@x and two empty ones.
    EXPECT_EQ(m_doc->GetSelectedValuesText(), "b@x\r\n1\r\na@x\r\n\r\n");

    // Row 0 is already selected, so this shows that choosing the same row again also clears the
    // selected values.
    m_doc->SelectRow(0);
    EXPECT_FALSE(m_doc->HasSelectedValues());
}

// A set several storage blocks long, filled in random order with some names
// repeated, in every sort mode: each insertion selects its own entry, the
// entries stay in name order with the levels the names give, and removals
// from anywhere keep both.
TEST_F(EntrySet, LargeSetInRandomOrderKeepsOrderLevelsAndSelection)
{
    // Each organisation brings 1 + 5 * 41 = 206 names; four of them and c=SE make 825. Since 7 and
    // 40 share no factor, p * 7 % 40 yields each person number once, in scattered order.
    std::vector<std::string> names;
    for (int o = 0; o < 4; ++o) {
        const std::string org = "o=Org" + std::to_string(o) + ",c=SE";
        names.push_back(org);
        for (int u = 0; u < 5; ++u) {
            const std::string unit = "ou=Unit" + std::to_string(u) + "," + org;
            names.push_back(unit);
            for (int p = 0; p < 40; ++p)
                names.push_back("cn=Person " + std::to_string(p * 7 % 40) + "," + unit);
        }
    }
    names.push_back("c=SE");
    std::vector<std::string> order = names;
    // k * 13 reaches at most 767, below the 825 names, so this repeats 60 different names and
    // gives 885 insertions.
    for (int k = 0; k < 60; ++k)
        order.push_back(names[k * 13 % names.size()]);
    std::shuffle(order.begin(), order.end(), std::mt19937(11));

    for (const SortMode mode : kSortModes) {
        SCOPED_TRACE("mode " + std::to_string(static_cast<int>(mode)));
        m_doc->ClearDocument();
        m_doc->ApplySort(mode, "surname,sn", "surname,sn");
        std::vector<std::string> seen;
        for (std::size_t k = 0; k < order.size(); ++k) {
            // Only 17 surnames are shared by all the insertions, so many rows tie on the sort key
            // and the row order has to cope with equal keys.
            auto entry = MakeEntry(order[k], {{"sn", {"S" + std::to_string(k % 17)}}}, static_cast<std::int32_t>(k));
            // The address is taken before the move. The checks below rely on the document keeping
            // this very object, also when it replaces an entry of the same name.
            const CEntry* pEntry = entry.get();
            const bool bNew = std::find(seen.begin(), seen.end(), order[k]) == seen.end();
            ASSERT_EQ(m_doc->InsertEntry(std::move(entry), false, false), bNew) << order[k];
            ASSERT_EQ(m_doc->GetSelectedEntry(), pEntry) << order[k];
            if (bNew)
                seen.push_back(order[k]);
        }
        ASSERT_EQ(m_doc->m_nEntries, static_cast<int>(names.size()));
        for (int k = 1; k < m_doc->m_nEntries; ++k)
            ASSERT_LT(m_doc->GetEntry(k - 1)->CompareByDN(*m_doc->GetEntry(k)), 0);
        // The first entries in DN order are c=SE, its first organisation, that one's first unit
        // and a person in it, so index 3 must have level 3.
        EXPECT_EQ(Levels()[0], 0);
        EXPECT_EQ(Levels()[1], 1);
        EXPECT_EQ(Levels()[3], 3);
        const std::int16_t maxLevel = m_doc->m_nMaxLevel;
        // Copied first, because DeriveLevels overwrites m_levels. Equal results mean that the
        // step-by-step updates agree with a calculation from scratch.
        const CBlockArray<std::int16_t> levels = m_doc->m_levels;
        m_doc->DeriveLevels();
        EXPECT_EQ(m_doc->m_levels, levels);
        EXPECT_EQ(m_doc->m_nMaxLevel, maxLevel);

        std::mt19937 random(5);
        // Removes 725 entries from random rows. The upper bound is read again each time, because
        // the number of rows shrinks with every removal.
        while (m_doc->m_nEntries > 100) {
            m_doc->SelectRow(std::uniform_int_distribution<int>(0, m_doc->m_nEntries - 1)(random));
            m_doc->RemoveSelectedEntry(false);
        }
        // Only the levels are compared after the removals; the maximum may be higher than what
        // remains, since removal does not lower it.
        const CBlockArray<std::int16_t> kept = m_doc->m_levels;
        m_doc->DeriveLevels();
        EXPECT_EQ(m_doc->m_levels, kept);
        for (int k = 1; k < m_doc->m_nEntries; ++k)
            ASSERT_LT(m_doc->GetEntry(k - 1)->CompareByDN(*m_doc->GetEntry(k)), 0);
    }
}

// The row width that insertions keep is the widest row, in both text modes,
// with names whose shown form is shorter than their stored one (escapes,
// T.61 accents) and with list columns of attributes.
struct RowWidthCase {
    const char* name;
    CCharset::Mode mode;
    std::vector<std::string> columns;
    bool bShowTypes;
};

// Each case starts from a new document, so its width is built up only from rows measured with its
// own columns and text mode.
class EntrySetRowWidth : public DocFixture, public ::testing::WithParamInterface<RowWidthCase> {};

TEST_P(EntrySetRowWidth, InsertionsKeepTheWidestRow)
{
    const RowWidthCase& param = GetParam();
    // Has to be a named object that lives to the end of the test, so that the names are read and
    // measured in the same text mode throughout.
    const CScopedCharset charset(param.mode);
    m_doc->m_listColumns = param.columns;
    m_doc->m_bShowTypes = param.bShowTypes ? 1 : 0;
    // In T.61 an accent byte comes before its letter, so each \xC8O pair is shown as one
    // character. The \xC2 and the e are separate literals because e is a hex digit and would
    // otherwise be read as part of the escape.
    const std::vector<std::pair<std::string, TestAttributes>> entries = {
        {"cn=Smith\\2C\\20John\\2C\\20Jr,o=A,c=SE", {{"mail", {"s@a.se"}}}},
        {"cn=\xC8O\xC8O\xC8O\xC8O\xC8O\xC8O\xC8O\xC8O,o=A,c=SE", {{"mail", {"\xC2" "e\xC2" "e\xC2" "e"}}}},
        {"cn=Bo,o=A,c=SE", {}},
        {"cn=\"Quoted, Name\",o=A,c=SE", {{"mail", {"x", "y"}}}},
        {"cn=Ann+sn=Berg,o=A,c=SE", {{"mail", {"ann.berg@a.se"}}}},
        {"cn=Eve\\,Lyn\\,Mo,o=A,c=SE", {{"telephoneNumber", {"+46 8 1234 5678"}}}},
    };
    for (std::size_t k = 0; k < entries.size(); ++k) {
        m_doc->InsertEntry(MakeEntry(entries[k].first, entries[k].second), false, false);
        // Saved before RecalcRowWidth overwrites it. Checking after each insertion also catches a
        // wrong width that a later, wider row would hide.
        const std::int16_t kept = m_doc->m_nRowWidth;
        m_doc->RecalcRowWidth();
        EXPECT_EQ(kept, m_doc->m_nRowWidth) << entries[k].first;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Modes, EntrySetRowWidth,
    ::testing::Values(RowWidthCase{"utf8_name", CCharset::utf8, {"Distinguished name"}, false},
                      RowWidthCase{"utf8_name_types", CCharset::utf8, {"Distinguished name"}, true},
                      RowWidthCase{"t61_name", CCharset::t61, {"Distinguished name"}, false},
                      RowWidthCase{"t61_columns_types", CCharset::t61, {"Distinguished name", "mail", "telephoneNumber"}, true},
                      RowWidthCase{"utf8_columns", CCharset::utf8, {"E-mail,mail", "Distinguished name"}, false}),
    [](const ::testing::TestParamInfo<RowWidthCase>& param) { return param.param.name; });

// Names drawn from few parts, so that they share upper levels at every
// depth, repeat, and differ only in case, quotes or a second value: each
// insertion must leave the entries exactly as a sort of the distinct names
// would, keep the last entry of each name, select it, and keep the levels
// a derivation from scratch gives.
TEST_F(EntrySet, RandomInsertionsMatchASortOfTheDistinctNames)
{
    // Some parts are equal and some only look so: o=Org and o="Org" give the same name, while c=SE
    // and c=se, or cn=Anna and cn=anna, stay apart.
    const char* const parts[] = {"c=SE",      "c=se",          "o=Org",    "o=\"Org\"", "ou=A",
                                 "ou=A+l=B",  "ou=\xC3\x85sa", "cn=Anna",  "cn=anna",   "cn=Bo",
                                 "cn=Bo+sn=X", "l=Oslo"};
    for (const CCharset::Mode mode : {CCharset::utf8, CCharset::t61}) {
        SCOPED_TRACE(CCharset::NameOf(mode));
        const CScopedCharset charset(mode);
        // Seeded anew for each text mode, so both modes go through the same sequence of names.
        std::mt19937 random(23);
        for (int round = 0; round < 20; ++round) {
            m_doc->ClearDocument();
            // The expected set: one pointer per distinct name, to the entry inserted last. The
            // document owns the entries; these pointers only observe them.
            std::vector<const CEntry*> kept;
            const int count = std::uniform_int_distribution<int>(1, 300)(random);
            for (int k = 0; k < count; ++k) {
                std::string dn;
                const int depth = std::uniform_int_distribution<int>(1, 5)(random);
                for (int level = 0; level < depth; ++level) {
                    const auto part = std::uniform_int_distribution<std::size_t>(0, std::size(parts) - 1)(random);
                    // Puts each new part in front, so the first one drawn becomes the top of the
                    // tree: c=SE, o=Org, cn=Bo gives cn=Bo,o=Org,c=SE.
                    dn = parts[part] + (dn.empty() ? "" : "," + dn);
                }
                auto entry = MakeEntry(dn);
                const CEntry* pEntry = entry.get();
                // The lookup has to come before InsertEntry, which may replace the older entry of
                // the same name and leave its pointer unusable.
                const auto same = std::find_if(kept.begin(), kept.end(),
                                               [&](const CEntry* p) { return p->CompareByDN(*pEntry) == 0; });
                const bool bNew = same == kept.end();
                if (bNew)
                    kept.push_back(pEntry);
                else
                    *same = pEntry;
                ASSERT_EQ(m_doc->InsertEntry(std::move(entry), false, false), bNew) << dn;
                ASSERT_EQ(m_doc->GetSelectedEntry(), pEntry) << dn;
            }
            // No two kept entries compare equal, so this sort has exactly one possible result and
            // can be compared position by position.
            std::sort(kept.begin(), kept.end(), [](const CEntry* a, const CEntry* b) { return a->CompareByDN(*b) < 0; });
            ASSERT_EQ(m_doc->m_nEntries, static_cast<int>(kept.size()));
            // Compares addresses and not names, which also proves that the entry kept for a
            // repeated name is the last one inserted.
            for (int k = 0; k < m_doc->m_nEntries; ++k)
                ASSERT_EQ(m_doc->GetEntry(k), kept[k]) << k;
            const std::int16_t maxLevel = m_doc->m_nMaxLevel;
            const CBlockArray<std::int16_t> levels = m_doc->m_levels;
            m_doc->DeriveLevels();
            EXPECT_EQ(m_doc->m_levels, levels);
            EXPECT_EQ(m_doc->m_nMaxLevel, maxLevel);
        }
    }
}
