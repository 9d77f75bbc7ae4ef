/*
 * Pins down the document's file format and how CQuorDoc saves, loads and exports. Expected files
 * are put together with Bytes and compared with what Serialize writes, while round trips load a
 * saved file into a second document and compare entries, display order and levels. Loading has two
 * kinds of failure: a damaged file fails the open and leaves the document as it was, whereas a
 * readable file of another version or with contradicting parts is refused and leaves the document
 * empty. A failed save or export must keep the previous file.
 */
#include "DocFixture.h"
#include "support/CScopedCharset.h"

#include "platform/CArchive.h"
#include "../model/ExpectSameEntry.h"
#include "../platform/FileBytes.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>
#include <ostream>
#include <random>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

// Runs Serialize into an archive in memory. The schema number comes from the character set mode in
// force at the call, so the same document gives other class headers under T.61 than under UTF-8.
std::string Serialized(CQuorDoc& doc)
{
    CArchive ar(CCharset::DocumentSchema());
    doc.Serialize(ar);
    EXPECT_FALSE(ar.Failed());
    return ar.GetBytes();
}

// Items 3 to 14 of a new document in the fixture with the given order and levels.
Bytes& AppendTail(Bytes& bytes, const std::vector<std::uint16_t>& order, const std::vector<std::uint16_t>& levels,
                  std::uint16_t maxLevel)
{
    // Order and levels carry a count each, although a consistent file has both equal to the number
    // of entries. That is what lets the inconsistent cases below store lists that are too short or
    // too long.
    bytes.Word(static_cast<std::uint16_t>(order.size()));
    for (auto index : order)
        bytes.Word(index);
    bytes.Word(static_cast<std::uint16_t>(levels.size()));
    for (auto level : levels)
        bytes.Word(level);
    bytes.Word(maxLevel);
    bytes.Word(1).Str("Distinguished name");
    bytes.Word(0).Word(3);
    // These three names repeat kLayout of the fixture, so a change to that text has to be made
    // here too.
    bytes.Word(3).Str("commonName,cn").Str("blank").Str("telephoneNumber");
    bytes.Word(1).Word(0).Word(0);
    return bytes.Str("surname,sn").Str("surname,sn");
}

} // namespace

class DocumentFile : public DocFixture {
protected:
    std::string Path(const std::string& name) const { return m_config.Path(name); }

    // A document that exercises every part of the file.
    void FillRichDocument(CQuorDoc& doc)
    {
        // The names cover nested entries, an RDN of two parts, a quoted comma and a missing
        // parent, since ou=A,o=Tekra,c=SE is not inserted. One attribute has two values and
        // another a single empty one.
        doc.InsertEntry(MakeEntry("c=SE", {{"objectClass", {"top", "country"}}}, 111), false, false);
        doc.InsertEntry(MakeEntry("o=Tekra,c=SE", {{"objectClass", {"organization"}}}, 222), false, false);
        doc.InsertEntry(MakeEntry("cn=Kim Lee+uid=kl,o=Tekra,c=SE",
                                  {{"sn", {"Lee"}},
                                   {"telephoneNumber", {"+46 8 1", "+46 8 2"}},
                                   {"postalAddress", {"Box 1 $ 111 22 Stockholm"}},
                                   {"description", {""}}},
                                  333),
                        false, false);
        doc.InsertEntry(MakeEntry("cn=Ann,o=Tekra,c=SE", {{"sn", {"Berg"}}}, 444), false, false);
        doc.InsertEntry(MakeEntry("cn=\"Bo, Jr\",ou=A,o=Tekra,c=SE", {}, 555), false, false);
        doc.m_listColumns = {"Distinguished name", "telephoneNumber"};
        doc.m_bShowTypes = 1;
        doc.m_nIndentStep = 4;
        doc.m_entryLayout = {"telephoneNumber", "blank", "mail"};
        doc.m_nSpare = 7;
        doc.m_bShowAbsent = 1;
        // Sorting by name makes the display order differ from the order of m_entries: row 0 shows
        // cn=Ann, though c=SE comes first among the entries. The round trips therefore have a real
        // m_order to preserve.
        doc.ApplySort(SortMode::onAttribute, "commonName,cn", "surname,sn");
    }
};

// ---------------------------------------------------------------- layout

TEST_F(DocumentFile, OneEntryIsWrittenByteForByte)
{
    // The schema number in the class headers follows the character set, so the mode is fixed for
    // the bytes to match.
    const CScopedCharset charset(CCharset::t61);
    m_doc->InsertEntry(MakeEntry("c=SE", {{"objectClass", {"country"}}}, 0x12345678), false, false);

    Bytes expected;
    expected.Word(9401).Word(1);
    expected.Class("CEntry").Long(0x12345678);
    expected.Word(1).Class("CRDN").Word(1).Str("c").Word(0).Word(1).Str("SE");
    expected.Word(1).Class("CAttribValues").Str("objectClass").Word(1).Str("country");
    expected.Word(0);
    AppendTail(expected, {0}, {0}, 0);

    EXPECT_EQ(Serialized(*m_doc), expected.Get());
    // Words are stored low byte first: 9401 is 0x24B9 and becomes B9 24, and the entry count 1
    // becomes 01 00.
    EXPECT_EQ(expected.Get().substr(0, 4), std::string("\xB9\x24\x01\x00", 4));
}

TEST_F(DocumentFile, EscapedNameIsStoredAsTheServerWroteItAndShownDecoded)
{
    const CScopedCharset charset(CCharset::t61);
    m_doc->InsertEntry(MakeEntry("cn=Smith\\2C John,c=GB", {}, 7), false, false);
    Bytes expected;
    expected.Word(9401).Word(1);
    expected.Class("CEntry").Long(7);
    // RDNs are stored from the root down, so c=GB comes first although the name is written with cn
    // in front.
    expected.Word(2).Class("CRDN").Word(1).Str("c").Word(0).Word(1).Str("GB");
    // 0x8003 says "class number 3 again". Classes and objects share one numbering: CEntry is 1,
    // the entry 2 and CRDN 3. The value keeps the backslash escape and is not decoded for the
    // file.
    expected.Word(0x8003).Word(1).Str("cn").Word(0).Word(1).Str("Smith\\2C John");
    // No attributes, then the entry's closing word. It is 1 for this escaped name, where the plain
    // names in the neighbouring tests end in 0.
    expected.Word(0).Word(1);
    AppendTail(expected, {0}, {0}, 0);
    ASSERT_EQ(Serialized(*m_doc), expected.Get());

    TempDir::Write(Path("escaped.qor"), expected.Get());
    CQuorDoc loaded;
    ASSERT_TRUE(loaded.LoadDocument(Path("escaped.qor")));
    EXPECT_EQ(loaded.GetRowText(0), "Smith, John, GB");
    EXPECT_EQ(loaded.GetRowDN(0), "\"Smith, John\", GB");
    ASSERT_EQ(loaded.WriteTextFile(Path("escaped.txt")), CQuorDoc::textFileWritten);
    EXPECT_EQ(TempDir::Read(Path("escaped.txt")), "Smith, John\tGB\r\n");
    // Display, quoted name and export above show the decoded comma, yet the loaded entry must
    // still hold the escaped writing, or the second save would give other bytes.
    EXPECT_EQ(Serialized(loaded), expected.Get());
}

TEST_F(DocumentFile, LaterObjectsReuseTheirClassNumbers)
{
    const CScopedCharset charset(CCharset::t61);
    m_doc->InsertEntry(MakeEntry("c=SE", {{"objectClass", {"country"}}}, 1), false, false);
    m_doc->InsertEntry(MakeEntry("o=T,c=SE", {{"o", {"T"}}}, 2), false, false);

    Bytes expected;
    expected.Word(9401).Word(2);
    expected.Class("CEntry").Long(1);
    expected.Word(1).Class("CRDN").Word(1).Str("c").Word(0).Word(1).Str("SE");
    expected.Word(1).Class("CAttribValues").Str("objectClass").Word(1).Str("country").Word(0);
    // The numbers given so far are CEntry 1, the first entry 2, CRDN 3, its object 4,
    // CAttribValues 5 and its object 6. The second entry therefore names its classes as 0x8001,
    // 0x8003 and 0x8005 and writes no class header.
    expected.Word(0x8001).Long(2);
    expected.Word(2);
    // c=SE is written out in full again, not as a reference to the object in the first entry.
    // Sharing parent RDNs between entries is restored by the load.
    expected.Word(0x8003).Word(1).Str("c").Word(0).Word(1).Str("SE");
    expected.Word(0x8003).Word(1).Str("o").Word(0).Word(1).Str("T");
    expected.Word(1).Word(0x8005).Str("o").Word(1).Str("T").Word(0);
    AppendTail(expected, {0, 1}, {0, 1}, 1);

    EXPECT_EQ(Serialized(*m_doc), expected.Get());
}

TEST_F(DocumentFile, EmptyDocumentHoldsThreeZeroCounts)
{
    // No character set scope is needed: without objects there are no class headers, and those
    // carry the schema number.
    Bytes expected;
    expected.Word(9401).Word(0);
    AppendTail(expected, {}, {}, 0);
    EXPECT_EQ(Serialized(*m_doc), expected.Get());

    ASSERT_TRUE(m_doc->SaveDocument(Path("empty.qor")));
    CQuorDoc loaded;
    loaded.SetHost(&m_host);
    ASSERT_TRUE(loaded.LoadDocument(Path("empty.qor")));
    EXPECT_EQ(loaded.m_nEntries, 0);
    EXPECT_EQ(loaded.m_messages,
              std::vector<std::string>{"Message view. Messages from directory will be printed here."});
    // With no row to show, the load must not send a name text to the host; the rich document below
    // sends exactly one.
    EXPECT_TRUE(m_host.m_ufnTexts.empty());
}

// ------------------------------------------------------------ round trips

TEST_F(DocumentFile, RoundTripKeepsEverythingStored)
{
    FillRichDocument(*m_doc);
    const std::string path = Path("rich.qor");
    ASSERT_TRUE(m_doc->SaveDocument(path));
    EXPECT_FALSE(m_doc->IsModified());
    EXPECT_EQ(m_doc->GetTitle(), "rich.qor");

    CQuorDoc loaded;
    FakeDocHost host;
    RecordingObserver observer;
    loaded.SetHost(&host);
    loaded.AddObserver(&observer);
    // Set beforehand so that the IsModified check at the end shows the load clearing the flag, not
    // a flag that was still clear.
    loaded.SetModifiedFlag(true);
    ASSERT_TRUE(loaded.LoadDocument(path));

    ASSERT_EQ(loaded.m_nEntries, m_doc->m_nEntries);
    for (int k = 0; k < loaded.m_nEntries; ++k) {
        const CEntry& a = *m_doc->m_entries[k];
        const CEntry& b = *loaded.m_entries[k];
        EXPECT_EQ(b.FormatDN(true, ","), a.FormatDN(true, ","));
        ExpectSameEntry(b, a);
    }
    EXPECT_EQ(loaded.m_order, m_doc->m_order);
    EXPECT_EQ(loaded.m_levels, m_doc->m_levels);
    EXPECT_EQ(loaded.m_nMaxLevel, m_doc->m_nMaxLevel);
    EXPECT_EQ(loaded.m_listColumns, m_doc->m_listColumns);
    EXPECT_EQ(loaded.m_bShowTypes, 1);
    EXPECT_EQ(loaded.m_nIndentStep, 4);
    EXPECT_EQ(loaded.m_entryLayout, m_doc->m_entryLayout);
    // The labels are not in the file. They are looked up in the loading document's attribute
    // table, so mail turns into "E-mail" and the blank row into "BLANK".
    EXPECT_EQ(loaded.m_entryLabels, (std::vector<std::string>{"Telephone", "BLANK", "E-mail"}));
    EXPECT_EQ(loaded.m_nSpare, 7);
    EXPECT_EQ(loaded.m_bShowAbsent, 1);
    EXPECT_EQ(loaded.m_nSortMode, SortMode::onAttribute);
    EXPECT_EQ(loaded.m_strSortAttr1, "commonName,cn");
    EXPECT_EQ(loaded.m_strSortType1, "cn");
    EXPECT_EQ(loaded.m_strSortType2, "sn");
    // FillRichDocument assigns the columns and the type display straight to the members, so the
    // width is computed again before it can serve as the expected value.
    m_doc->RecalcRowWidth();
    EXPECT_EQ(loaded.m_nRowWidth, m_doc->m_nRowWidth);
    EXPECT_EQ(loaded.m_nSelected, 0);
    EXPECT_EQ(loaded.m_nSelectedMessage, -1);
    EXPECT_EQ(loaded.m_messages,
              std::vector<std::string>{"Message view. Messages from directory will be printed here."});
    EXPECT_EQ(host.m_ufnTexts, std::vector<std::string>{loaded.GetRowText(0)});
    EXPECT_EQ(loaded.GetRowText(0), "cn=Ann, o=Tekra, c=SE, ---");
    EXPECT_EQ(observer.ListCalls(), (std::vector<RecordingObserver::Call>{{0, true, 1}}));
    EXPECT_FALSE(loaded.IsModified());
    EXPECT_EQ(loaded.GetPathName(), path);
    // The same bytes come out again.
    EXPECT_EQ(Serialized(loaded), TempDir::Read(path));
}

TEST_F(DocumentFile, LoadedNamesShareTheirRDNsAsTheInsertedOnesDo)
{
    FillRichDocument(*m_doc);
    // cn=Ann and ou=A now occur below both o=Tekra and o=Other. A load that shared RDNs by their
    // text alone would show up wherever the inserted document keeps them apart.
    m_doc->InsertEntry(MakeEntry("cn=Ann,o=Other,c=SE", {}), false, false);
    m_doc->InsertEntry(MakeEntry("ou=A,o=Other,c=SE", {}), false, false);
    ASSERT_TRUE(m_doc->SaveDocument(Path("shared.qor")));
    CQuorDoc loaded;
    ASSERT_TRUE(loaded.LoadDocument(Path("shared.qor")));
    ASSERT_EQ(loaded.m_nEntries, m_doc->m_nEntries);
    // Two RDNs at one level are one object in the loaded document exactly
    // when they are in the inserted one (parents shared, own RDNs not).
    const auto same = [](const CQuorDoc& doc, int a, int b, int level) {
        // Addresses are compared, because equal RDNs in separate objects would pass a comparison
        // by value.
        return &doc.m_entries[a]->m_dn[level] == &doc.m_entries[b]->m_dn[level];
    };
    for (int a = 0; a < m_doc->m_nEntries; ++a) {
        for (int b = 0; b < m_doc->m_nEntries; ++b) {
            const int levels = std::min(m_doc->m_entries[a]->m_dn.GetSize(), m_doc->m_entries[b]->m_dn.GetSize());
            for (int level = 0; level < levels; ++level)
                EXPECT_EQ(same(loaded, a, b, level), same(*m_doc, a, b, level)) << a << " " << b << " " << level;
        }
    }
}

TEST_F(DocumentFile, LongValuesRoundTrip)
{
    // Short strings have a one-byte length in front. 300 does not fit in a byte and 70000 not in a
    // 16-bit word, so both longer forms of the length are needed here.
    const std::string huge(70000, 'v');
    const std::string medium(300, 'm');
    m_doc->InsertEntry(MakeEntry("cn=" + medium + ",c=SE", {{"description", {huge, medium}}}), false, false);
    ASSERT_TRUE(m_doc->SaveDocument(Path("long.qor")));
    CQuorDoc loaded;
    ASSERT_TRUE(loaded.LoadDocument(Path("long.qor")));
    ASSERT_EQ(loaded.m_nEntries, 1);
    EXPECT_EQ(loaded.m_entries[0]->m_attributes[0].m_values, (std::vector<std::string>{huge, medium}));
    // Index 1 is the cn part, since index 0 holds the root, c=SE.
    EXPECT_EQ(loaded.m_entries[0]->m_dn[1].m_values[0], medium);
}

TEST_F(DocumentFile, LoadedDocumentTakesFurtherEntriesInItsOrder)
{
    FillRichDocument(*m_doc);
    ASSERT_TRUE(m_doc->SaveDocument(Path("rich.qor")));
    CQuorDoc loaded;
    ASSERT_TRUE(loaded.LoadDocument(Path("rich.qor")));
    // The loaded sort on commonName must still be in force: Al sorts before Ann and takes row 0.
    // Its level is 2, below c=SE at 0 and o=Tekra at 1.
    loaded.InsertEntry(MakeEntry("cn=Al,o=Tekra,c=SE", {{"sn", {"Able"}}}), true, true);
    EXPECT_EQ(loaded.m_nSelected, 0);
    EXPECT_EQ(loaded.GetRowDN(0, false), "Al, Tekra, SE");
    EXPECT_EQ(loaded.m_levels[loaded.m_order[0]], 2);
    EXPECT_TRUE(loaded.IsModified());
}

TEST_F(DocumentFile, DisplayOrderIsTakenAsStoredWithoutSortingAgain)
{
    FillRichDocument(*m_doc);
    // A swap by hand breaks the sorted order, and a load that sorted again would undo it. The file
    // is still accepted, because the order remains a permutation and the mode is not byDN.
    std::swap(m_doc->m_order[0], m_doc->m_order[3]);
    ASSERT_TRUE(m_doc->SaveDocument(Path("order.qor")));
    CQuorDoc loaded;
    ASSERT_TRUE(loaded.LoadDocument(Path("order.qor")));
    EXPECT_EQ(loaded.m_order, m_doc->m_order);
}

// Documents built only through the entry set's operations, the odd ones
// included: whatever the set holds is saved and loads back whole.
struct BuiltDocumentCase {
    const char* name;
    std::function<void(CQuorDoc&)> build;
};

class BuiltDocument : public DocumentFile, public ::testing::WithParamInterface<BuiltDocumentCase> {};

// A failing case shows its name, not its bytes.
void PrintTo(const BuiltDocumentCase& c, std::ostream* os)
{
    *os << c.name;
}

TEST_P(BuiltDocument, LoadsBackWhole)
{
    GetParam().build(*m_doc);
    const std::string path = Path("built.qor");
    ASSERT_TRUE(m_doc->SaveDocument(path));

    CQuorDoc loaded;
    FakeDocHost host;
    loaded.SetHost(&host);
    ASSERT_EQ(loaded.LoadDocument(path), CQuorDoc::documentLoaded);
    EXPECT_TRUE(host.m_messageBoxes.empty());
    EXPECT_EQ(loaded.GetPathName(), path);
    ASSERT_EQ(loaded.m_nEntries, m_doc->m_nEntries);
    ASSERT_EQ(loaded.m_entries.size(), m_doc->m_entries.size());
    for (std::size_t k = 0; k < loaded.m_entries.size(); ++k) {
        SCOPED_TRACE(m_doc->m_entries[k]->FormatDN(true, ","));
        ExpectSameEntry(*loaded.m_entries[k], *m_doc->m_entries[k]);
    }
    EXPECT_EQ(loaded.m_order, m_doc->m_order);
    EXPECT_EQ(loaded.m_levels, m_doc->m_levels);
    EXPECT_EQ(loaded.m_nMaxLevel, m_doc->m_nMaxLevel);
    EXPECT_EQ(loaded.m_nSortMode, m_doc->m_nSortMode);
}

namespace {

void InsertAll(CQuorDoc& doc, const std::vector<std::string>& dns)
{
    for (const std::string& dn : dns)
        doc.InsertEntry(MakeEntry(dn), false, true);
}

void RemoveRow(CQuorDoc& doc, int row)
{
    // RemoveSelectedEntry works on the selection, so the row has to be selected first. The row is
    // a display position, not an index into m_entries, and which entry it means depends on the
    // current sort.
    doc.SelectRow(row);
    doc.RemoveSelectedEntry(true);
}

// A chain of units depth deep below c=SE, the deepest name first.
std::vector<std::string> Chain(int depth)
{
    std::vector<std::string> names;
    std::string dn = "c=SE";
    for (int k = 0; k < depth; ++k) {
        // For depth 2 the loop makes ou=L0,c=SE and ou=L1,ou=L0,c=SE. The reversal then puts the
        // longer name first, so that children are inserted before their parents. c=SE itself is
        // not in the list.
        dn = "ou=L" + std::to_string(k) + "," + dn;
        names.push_back(dn);
    }
    std::reverse(names.begin(), names.end());
    return names;
}

// Names the session may bring: empty ones (the root, a faulty server),
// multi-valued RDNs in both orders, one name in several writings, deep and
// wide subtrees.
const std::vector<std::string> kOddNames = {
    "",
    " , ",
    "c=SE",
    "o=Tekra,c=SE",
    "o=\"Tekra\",c=SE",
    "O=Tekra,C=SE",
    "o=tekra,c=SE",
    "cn=Kim+uid=kl,o=Tekra,c=SE",
    "uid=kl+cn=Kim,o=Tekra,c=SE",
    "cn=X,cn=Kim+uid=kl,o=Tekra,c=SE",
    "ou=A+l=B,o=Tekra,c=SE",
    "cn=Y,l=B+ou=A,o=Tekra,c=SE",
    "cn=Smith\\2C John,o=Tekra,c=SE",
    "cn=\"Smith, John\",o=Tekra,c=SE",
    "ou=Z,o=Tekra,c=SE",
    "cn=Xu,ou=Z,o=Tekra,c=SE",
    "cn=Xu,ou=Gone,o=Tekra,c=SE",
    "c=FI",
    "o=Vsk,c=FI",
};

} // namespace

INSTANTIATE_TEST_SUITE_P(
    Operations, BuiltDocument,
    ::testing::Values(
        BuiltDocumentCase{"names_without_rdns",
                          [](CQuorDoc& d) {
                              // A file that holds an entry without a name is refused, so this case
                              // passes only if InsertEntry keeps the empty names, and the entry
                              // made without a name below, out of the set.
                              InsertAll(d, {"c=SE", "o=Tekra,c=SE", "", "cn=Ann,o=Tekra,c=SE", " , "});
                              d.InsertEntry(std::make_unique<CEntry>(), true, true);
                          }},
        BuiltDocumentCase{"multi_valued_rdns",
                          [](CQuorDoc& d) {
                              // The child cn=X arrives before its parent, and the parent comes
                              // with its two parts in either order. The same is done with ou=A+l=B
                              // and its child cn=Y.
                              InsertAll(d, {"cn=X,cn=Kim+uid=kl,o=Tekra,c=SE", "uid=kl+cn=Kim,o=Tekra,c=SE",
                                            "cn=Kim+uid=kl,o=Tekra,c=SE", "cn=Y,l=B+ou=A,o=Tekra,c=SE",
                                            "ou=A+l=B,o=Tekra,c=SE", "o=Tekra,c=SE"});
                          }},
        BuiltDocumentCase{"equal_names_in_other_writings",
                          [](CQuorDoc& d) {
                              // Whether two writings count as one name is for the entry set to
                              // decide. The test asks that the file bring back the same entries,
                              // order and levels, whichever way that went.
                              InsertAll(d, {"cn=Ann,o=\"Tekra\",c=SE", "o=\"Tekra\",c=SE", "o=Tekra,c=SE",
                                            "O=Tekra,C=SE", "cn=Smith\\2C John,o=Tekra,c=SE",
                                            "cn=\"Smith, John\",o=Tekra,c=SE", "o=tekra,c=SE", "c=SE"});
                          }},
        BuiltDocumentCase{"deep_levels",
                          [](CQuorDoc& d) {
                              std::vector<std::string> names = Chain(150);
                              // The fixed seed keeps the shuffled order the same on each run.
                              std::shuffle(names.begin(), names.end(), std::mt19937(3));
                              InsertAll(d, names);
                              // c=SE arrives after its 150 descendants. A level counts the
                              // ancestors that are present, as cn=Smith alone under c=GB has level
                              // 0 in the test above, so the whole chain moves one level deeper
                              // here.
                              d.InsertEntry(MakeEntry("c=SE"), false, true);
                              // The highest level stays when the deepest go.
                              while (d.m_nEntries > 120)
                                  RemoveRow(d, d.m_nEntries - 1);
                          }},
        BuiltDocumentCase{"many_siblings",
                          [](CQuorDoc& d) {
                              // 7919 shares no factor with 3000, so the products run through the
                              // numbers 0 to 2999 once, in scattered order: k = 0, 1, 2 give 0,
                              // 1919, 838. This makes the inserts land in the middle of the
                              // siblings instead of at the end.
                              for (int k = 0; k < 3000; ++k)
                                  d.InsertEntry(MakeEntry("cn=P" + std::to_string(k * 7919 % 3000) + ",o=T,c=SE"),
                                                false, true);
                              InsertAll(d, {"o=T,c=SE", "c=SE"});
                              // Row 1 is o=T,c=SE, the parent of the 3000 siblings. Taking it away
                              // and inserting it again changes their levels twice.
                              RemoveRow(d, 1);
                              InsertAll(d, {"o=T,c=SE"});
                          }},
        BuiltDocumentCase{"removals_and_sorts",
                          [](CQuorDoc& d) {
                              InsertAll(d, kOddNames);
                              // Rows are removed by display position, so the sorts between the
                              // removals change which entries go. The last sort decides the mode
                              // and the order that are saved.
                              d.ApplySort(SortMode::byOrganisation, "surname,sn", "surname,sn");
                              RemoveRow(d, 3);
                              d.ApplySort(SortMode::asRetrieved, "surname,sn", "surname,sn");
                              InsertAll(d, Chain(5));
                              RemoveRow(d, 0);
                              d.ApplySort(SortMode::onAttribute, "surname,sn", "commonName,cn");
                          }},
        BuiltDocumentCase{"random_operations",
                          [](CQuorDoc& d) {
                              std::vector<std::string> pool = kOddNames;
                              for (const std::string& dn : Chain(12))
                                  pool.push_back(dn);
                              std::mt19937 random(17);
                              for (int step = 0; step < 3000; ++step) {
                                  // Of ten equally likely draws, 0 to 5 insert, 6 to 8 remove and
                                  // 9 sorts. A removal drawn while the set is empty does nothing,
                                  // since the last branch takes 9 alone.
                                  const int what = std::uniform_int_distribution<int>(0, 9)(random);
                                  if (what < 6) {
                                      const std::string& dn =
                                          pool[std::uniform_int_distribution<std::size_t>(0, pool.size() - 1)(random)];
                                      // The sn value and the retrieval number follow the step, so
                                      // an entry that is inserted again under the same name can be
                                      // told from the one before it.
                                      d.InsertEntry(MakeEntry(dn, {{"sn", {std::to_string(step % 5)}}}, step), true,
                                                    true);
                                  } else if (what < 9 && d.m_nEntries > 0) {
                                      RemoveRow(d, std::uniform_int_distribution<int>(0, d.m_nEntries - 1)(random));
                                  } else if (what == 9) {
                                      d.ApplySort(kSortModes[step % 4], "surname,sn", "surname,sn");
                                  }
                              }
                          }}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

// ---------------------------------------------------------- load failures

TEST_F(DocumentFile, WrongVersionEmptiesTheDocumentAndSaysSo)
{
    Bytes bytes;
    // One below the 9401 that Serialize writes. The rest is a sound empty document, so the version
    // alone causes the refusal.
    bytes.Word(9400).Word(0);
    AppendTail(bytes, {}, {}, 0);
    TempDir::Write(Path("old.qor"), bytes.Get());
    // Without an entry to begin with, the checks for an empty document would also pass if the load
    // had changed nothing.
    Insert({"c=SE"});
    Forget();

    EXPECT_EQ(m_doc->LoadDocument(Path("old.qor")), CQuorDoc::documentRefused);
    EXPECT_EQ(m_host.m_messageBoxes, std::vector<std::string>{"Can't read the document."});
    EXPECT_EQ(m_doc->m_nEntries, 0);
    EXPECT_TRUE(m_doc->m_entries.empty());
    EXPECT_EQ(m_doc->m_messages,
              std::vector<std::string>{"Message view. Messages from directory will be printed here."});
    EXPECT_EQ(m_observer.ListCalls(), (std::vector<RecordingObserver::Call>{{0, true, 1}}));
}

// Every prefix of a good file fails the open and leaves the document as it was.
TEST_F(DocumentFile, TruncatedFileFailsTheOpen)
{
    FillRichDocument(*m_doc);
    const std::string bytes = Serialized(*m_doc);
    CQuorDoc doc;
    doc.SetHost(&m_host);
    doc.OnNewDocument();
    doc.InsertEntry(MakeEntry("c=FI"), false, true);
    Forget();
    // Runs from the empty file to one byte short of the whole, so a cut falls inside each count,
    // string and tag once.
    for (std::size_t length = 0; length < bytes.size(); ++length) {
        TempDir::Write(Path("cut.qor"), bytes.substr(0, length));
        ASSERT_FALSE(doc.LoadDocument(Path("cut.qor"))) << length;
        ASSERT_EQ(doc.m_nEntries, 1) << length;
        ASSERT_EQ(doc.GetRowDN(0), "FI") << length;
    }
    // A file that ends early is reported through the result alone; the message box belongs to
    // refused files. The entry, the modified flag and the title stay as they were.
    EXPECT_TRUE(m_host.m_messageBoxes.empty());
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(doc.GetTitle(), "Untitled");
}

TEST_F(DocumentFile, MissingFileFailsTheOpen)
{
    EXPECT_FALSE(m_doc->LoadDocument(Path("none.qor")));
}

struct CorruptCase {
    const char* name;
    std::string from;
    std::string to;
    // The last occurrence is replaced instead of the first.
    bool bLast = false;
};

class CorruptFile : public DocumentFile, public ::testing::WithParamInterface<CorruptCase> {};

TEST_P(CorruptFile, FailsTheOpen)
{
    m_doc->InsertEntry(MakeEntry("c=SE", {{"objectClass", {"country"}}}), false, false);
    m_doc->InsertEntry(MakeEntry("o=T,c=SE", {{"o", {"T"}}}), false, false);
    m_doc->InsertEntry(MakeEntry("cn=X,o=T,c=SE"), false, false);
    std::string bytes = Serialized(*m_doc);
    // The first match matters for the two-byte patterns: 03 80 is the tag 0x8003, and it first
    // occurs in the second entry, where CRDN is used again.
    const std::size_t at = GetParam().bLast ? bytes.rfind(GetParam().from) : bytes.find(GetParam().from);
    ASSERT_NE(at, std::string::npos);
    bytes.replace(at, GetParam().from.size(), GetParam().to);
    TempDir::Write(Path("bad.qor"), bytes);

    CQuorDoc doc;
    EXPECT_FALSE(doc.LoadDocument(Path("bad.qor")));
    EXPECT_EQ(doc.m_nEntries, 0);
}

// A class header is FF FF, the schema word, the length of the name and the name, so 04 00 after
// the schema picks CRDN and 06 00 picks CEntry. At the replaced tag the numbers up to 7 have been
// given: 9 belongs to nothing yet, and 4 is the first RDN, an object and not a class. The last
// case changes the final c=SE, which is a parent in the third entry, while the case before it
// changes the second entry's own RDN.
INSTANTIATE_TEST_SUITE_P(
    Records, CorruptFile,
    ::testing::Values(CorruptCase{"unknown_class", "CRDN", "CRDX"},
                      CorruptCase{"wrong_class_for_the_array", "CAttribValues", "CEntry\x01\x00\x01\x00\x01\x00X"},
                      CorruptCase{"schema_differs_between_classes", std::string("\xFF\xFF\x02\x00\x04\x00", 6),
                                  std::string("\xFF\xFF\x01\x00\x04\x00", 6)},
                      CorruptCase{"schema_unknown", std::string("\xFF\xFF\x02\x00\x06\x00", 6),
                                  std::string("\xFF\xFF\x03\x00\x06\x00", 6)},
                      CorruptCase{"class_number_never_given", std::string("\x03\x80", 2), std::string("\x09\x80", 2)},
                      CorruptCase{"object_number_as_class", std::string("\x03\x80", 2), std::string("\x04\x80", 2)},
                      CorruptCase{"reference_tag", std::string("\x03\x80", 2), std::string("\x02\x00", 2)},
                      CorruptCase{"null_object", std::string("\x03\x80", 2), std::string("\x00\x00", 2)},
                      CorruptCase{"rdn_with_more_types_than_values", std::string("\x01\x00\x01o\x00\x00\x01\x00", 8),
                                  std::string("\x02\x00\x01o\x01x\x00\x00\x01\x00", 10)},
                      CorruptCase{"parent_rdn_with_more_types_than_values",
                                  std::string("\x01\x00\x01"
                                              "c\x00\x00\x01\x00",
                                              8),
                                  std::string("\x02\x00\x01"
                                              "c\x01x\x00\x00\x01\x00",
                                              10),
                                  true}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

struct InconsistentCase {
    const char* name;
    std::function<void(CQuorDoc&)> spoil;
};

class InconsistentFile : public DocumentFile, public ::testing::WithParamInterface<InconsistentCase> {};

// A file whose parts contradict each other, or hold what the entry set
// cannot, is refused like one of another version: the document stays empty
// and untitled.
TEST_P(InconsistentFile, IsRefused)
{
    FillRichDocument(*m_doc);
    // spoil writes to the members directly, past the operations that keep them consistent. The
    // save still succeeds, so the file is complete in its records and wrong only in what they say
    // together.
    GetParam().spoil(*m_doc);
    ASSERT_TRUE(m_doc->SaveDocument(Path("bad.qor")));

    CQuorDoc doc;
    FakeDocHost host;
    doc.SetHost(&host);
    // The document gets an entry, a file name and the modified flag first, so that the refused
    // load has something of each to clear.
    doc.InsertEntry(MakeEntry("c=FI"), false, false);
    ASSERT_TRUE(doc.SaveDocument(Path("before.qor")));
    doc.SetModifiedFlag();
    EXPECT_EQ(doc.LoadDocument(Path("bad.qor")), CQuorDoc::documentRefused);
    EXPECT_EQ(host.m_messageBoxes, std::vector<std::string>{"Can't read the document."});
    // Neither the refused file nor the one before is the document's file now.
    EXPECT_EQ(doc.GetPathName(), "");
    EXPECT_EQ(doc.GetTitle(), "Untitled");
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(doc.m_nEntries, 0);
    EXPECT_TRUE(doc.m_entries.empty());
    EXPECT_TRUE(doc.m_order.empty());
    EXPECT_TRUE(doc.m_levels.empty());
    EXPECT_EQ(doc.m_nSortMode, SortMode::byDN);
    EXPECT_EQ(doc.m_messages,
              std::vector<std::string>{"Message view. Messages from directory will be printed here."});
}

// The rich document has five entries with levels up to 2, which puts index 99 and a highest level
// of 1 out of bounds. A highest level above the levels present is not wrong in itself, as the
// deep_levels case above saves one; 32767 is refused because the entry set cannot reach it.
INSTANTIATE_TEST_SUITE_P(
    Parts, InconsistentFile,
    ::testing::Values(
        InconsistentCase{"order_repeats_an_index", [](CQuorDoc& d) { d.m_order[1] = d.m_order[0]; }},
        InconsistentCase{"order_index_out_of_range", [](CQuorDoc& d) { d.m_order[1] = 99; }},
        InconsistentCase{"order_negative_index", [](CQuorDoc& d) { d.m_order[0] = -1; }},
        InconsistentCase{"order_too_short", [](CQuorDoc& d) { d.m_order.pop_back(); }},
        InconsistentCase{"order_too_long", [](CQuorDoc& d) { d.m_order.push_back(0); }},
        InconsistentCase{"dn_mode_with_another_order",
                         [](CQuorDoc& d) {
                             // The order is a valid permutation of the five entries. It is refused
                             // because sorting by name requires the rows to follow m_entries: 0,
                             // 1, 2, 3, 4.
                             d.m_nSortMode = SortMode::byDN;
                             d.m_order = {1, 0, 2, 3, 4};
                         }},
        InconsistentCase{"levels_too_short", [](CQuorDoc& d) { d.m_levels.pop_back(); }},
        InconsistentCase{"levels_too_long", [](CQuorDoc& d) { d.m_levels.push_back(0); }},
        InconsistentCase{"level_does_not_match_names", [](CQuorDoc& d) { d.m_levels[1] = 0; }},
        InconsistentCase{"negative_level", [](CQuorDoc& d) { d.m_levels[4] = -1; }},
        InconsistentCase{"highest_level_below_a_level", [](CQuorDoc& d) { d.m_nMaxLevel = 1; }},
        InconsistentCase{"sort_mode_too_high", [](CQuorDoc& d) { d.m_nSortMode = static_cast<SortMode>(4); }},
        InconsistentCase{"sort_mode_negative", [](CQuorDoc& d) { d.m_nSortMode = static_cast<SortMode>(-1); }},
        InconsistentCase{"highest_level_beyond_the_entry_set", [](CQuorDoc& d) { d.m_nMaxLevel = 32767; }},
        InconsistentCase{"indent_step_negative", [](CQuorDoc& d) { d.m_nIndentStep = -1; }},
        InconsistentCase{"indent_step_too_wide", [](CQuorDoc& d) { d.m_nIndentStep = 17; }},
        InconsistentCase{"entry_without_a_name",
                         [](CQuorDoc& d) {
                             // First in name order, with the levels that a
                             // load derives in file order.
                             d.m_entries.insert(0, std::make_unique<CEntry>());
                             d.m_levels.insert(0, 0);
                             // The new entry takes index 0 and moves the others up by one, so the
                             // stored indices follow and 0 is appended for the new row. Without
                             // these steps the order would be wrong as well, and the case would
                             // not test the missing name.
                             for (std::int16_t& index : d.m_order)
                                 ++index;
                             d.m_order.push_back(0);
                         }}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST_F(DocumentFile, FileWithMoreEntriesThanTheBoundIsRefused)
{
    // One more than the largest std::int16_t, the type of the indices in m_order, though it still
    // fits in the 16-bit count of the file.
    const std::uint16_t count = 32768;
    Bytes bytes;
    bytes.Word(9401).Word(count);
    // The first entry brings the class header, which gets number 1, and the following ones refer
    // to it as 0x8001. Each has a retrieval number of 0, no RDNs and no attributes.
    bytes.Class("CEntry").Long(0).Word(0).Word(0).Word(0);
    for (int k = 1; k < count; ++k)
        bytes.Word(0x8001).Long(0).Word(0).Word(0).Word(0);
    bytes.Word(count);
    for (int k = 0; k < count; ++k)
        bytes.Word(static_cast<std::uint16_t>(k));
    bytes.Word(count);
    for (int k = 0; k < count; ++k)
        bytes.Word(0);
    bytes.Word(0).Word(0).Word(0).Word(3).Word(0).Word(1).Word(0).Word(0).Str("").Str("");
    TempDir::Write(Path("big.qor"), bytes.Get());

    EXPECT_EQ(m_doc->LoadDocument(Path("big.qor")), CQuorDoc::documentRefused);
    EXPECT_EQ(m_host.m_messageBoxes, std::vector<std::string>{"Can't read the document."});
    EXPECT_EQ(m_doc->m_nEntries, 0);
    EXPECT_TRUE(m_doc->m_entries.empty());
}

// ----------------------------------------------------------------- saving

TEST_F(DocumentFile, FailedSaveKeepsThePreviousFileAndSaysWhy)
{
    Insert({"c=SE"});
    const std::string path = Path("kept.qor");
    ASSERT_TRUE(m_doc->SaveDocument(path));
    const std::string before = TempDir::Read(path);
    m_doc->SetModifiedFlag();

    const struct {
        const char* what;
        std::string path;
        int nError;
    } folders[] = {
        {"a file where the folder should be", path + "/inside.qor", ENOTDIR},
        {"no such folder", Path("none/doc.qor"), ENOENT},
    };
    for (const auto& c : folders) {
        SCOPED_TRACE(c.what);
        std::string reason;
        EXPECT_FALSE(m_doc->SaveDocument(c.path, reason));
        // The reason is the system's own text for the error: ENOTDIR where a plain file stands in
        // for a folder, ENOENT where the folder does not exist. The document keeps its earlier
        // path and stays modified, so the user can save again elsewhere.
        EXPECT_EQ(reason, std::strerror(c.nError));
        EXPECT_EQ(m_doc->GetPathName(), path);
        EXPECT_TRUE(m_doc->IsModified());
    }

    // The limit that remains: no list of the file holds more than 65535 items.
    m_doc->InsertEntry(MakeEntry("cn=Group,c=SE", {{"member", std::vector<std::string>(65536, "cn=x")}}), false, true);
    std::string reason;
    EXPECT_FALSE(m_doc->SaveDocument(path, reason));
    EXPECT_EQ(reason, "A list holds more than 65535 items (the values of one attribute, for example).");
    // The oversized list is met while the document is being written out, and nothing of that
    // attempt may reach the file already there.
    EXPECT_EQ(TempDir::Read(path), before);
    EXPECT_TRUE(m_doc->IsModified());

    // A temporary file left by one of the three failed saves would raise the count.
    EXPECT_EQ(m_config.Count(), 3u) << "only attrib.cfg, layout.cfg and the document";
}

// 5,000 entries of six RDNs need more class and object numbers than the tag
// word holds. Only the last entries have attributes, so their class is first
// numbered above the word's range and the later attributes take the wide tag.
TEST_F(DocumentFile, DocumentWithMoreNumbersThanAWordRoundTrips)
{
    const int count = 5000;
    const int plain = 4990;
    for (int k = 0; k < count; ++k) {
        const TestAttributes attributes =
            k < plain ? TestAttributes{} : TestAttributes{{"sn", {"S" + std::to_string(k)}}, {"mail", {"m@t"}}};
        // Starting at 10000 gives the numbers equal length, so name order is insertion order and
        // m_entries[k] is person k. The number worked out below relies on the plain entries being
        // written first.
        m_doc->InsertEntry(
            MakeEntry("cn=P" + std::to_string(10000 + k) + ",ou=A,ou=B,o=T,l=X,c=SE", attributes, k), false, false);
    }
    const std::string path = Path("large.qor");
    ASSERT_TRUE(m_doc->SaveDocument(path));
    const std::string bytes = TempDir::Read(path);
    // The first entry numbers CEntry, itself, CRDN and its six RDNs (9
    // numbers); every other plain entry takes 7, so the attribute class of
    // the first entry with attributes gets 9 + 7 * (plain - 1) + 7 + 1.
    const std::uint32_t attribClass = 9 + 7 * (plain - 1) + 7 + 1;
    // With plain = 4990 this is 9 + 7 * 4989 + 7 + 1 = 34940, above 0x7FFE (32766), the highest
    // number that the short tag is taken to hold. Fewer plain entries could let the test pass
    // without a wide tag.
    ASSERT_GT(attribClass, 0x7FFEu);
    // The wide tag is the word 0x7FFF followed by 32 bits with the top bit marking a class, here
    // 0x8000887C.
    EXPECT_NE(bytes.find(Bytes().Word(0x7FFF).Long(0x80000000 + attribClass).Get()), std::string::npos);

    CQuorDoc loaded;
    ASSERT_TRUE(loaded.LoadDocument(path));
    ASSERT_EQ(loaded.m_nEntries, count);
    for (int k = 0; k < count; ++k) {
        EXPECT_EQ(loaded.m_entries[k]->FormatDN(true, ","), m_doc->m_entries[k]->FormatDN(true, ","));
        ExpectSameEntry(*loaded.m_entries[k], *m_doc->m_entries[k]);
    }
    EXPECT_EQ(loaded.m_order, m_doc->m_order);
    EXPECT_EQ(loaded.m_levels, m_doc->m_levels);
    EXPECT_EQ(Serialized(loaded), bytes);
}

TEST_F(DocumentFile, SaveReplacesTheFileAndClearsTheModifiedFlag)
{
    const std::string path = Path("doc.qor");
    // Old content that is no document at all shows that the save replaces the file without reading
    // it as one.
    TempDir::Write(path, "old content");
    Insert({"c=SE", "o=T,c=SE"});
    ASSERT_TRUE(m_doc->IsModified());
    ASSERT_TRUE(m_doc->SaveDocument(path));
    EXPECT_EQ(TempDir::Read(path), Serialized(*m_doc));
    EXPECT_FALSE(m_doc->IsModified());
    EXPECT_EQ(m_doc->GetTitle(), "doc.qor");
    EXPECT_EQ(m_doc->m_nEntries, 2);
}

// ------------------------------------------------------------ text export

struct TextCase {
    const char* name;
    std::vector<std::string> columns;
    bool bShowTypes;
    std::string text;
};

class TextExport : public DocumentFile, public ::testing::WithParamInterface<TextCase> {};

TEST_P(TextExport, WritesOneLinePerRow)
{
    // The settings are assigned before the inserts, and the export reads them when it writes. One
    // entry has neither mail nor description, the other has two mail values and a line feed inside
    // its description.
    m_doc->m_listColumns = GetParam().columns;
    m_doc->m_bShowTypes = GetParam().bShowTypes;
    Insert({"cn=A,o=B,c=SE"});
    m_doc->InsertEntry(MakeEntry("cn=C+sn=D,o=B,c=SE", {{"mail", {"c@b", "d@b"}}, {"description", {"one\ntwo"}}}),
                       false, false);
    ASSERT_EQ(m_doc->WriteTextFile(Path("out.txt")), CQuorDoc::textFileWritten);
    EXPECT_EQ(TempDir::Read(Path("out.txt")), GetParam().text);
}

// A name column spreads over one tab-separated field per RDN, so three RDNs take three fields and
// move later columns along. A missing attribute gives "---" and several values are joined with " +
// ". A line feed inside a value becomes CR LF, so that row takes two lines of the file.
INSTANTIATE_TEST_SUITE_P(
    Columns, TextExport,
    ::testing::Values(TextCase{"names", {"Distinguished name"}, false, "A\tB\tSE\r\nC+ D\tB\tSE\r\n"},
                      TextCase{"names_with_types", {"Distinguished name"}, true,
                               "cn=A\to=B\tc=SE\r\ncn=C+ sn=D\to=B\tc=SE\r\n"},
                      TextCase{"attribute_columns", {"E-mail,mail", "Distinguished name"}, false,
                               "---\tA\tB\tSE\r\nc@b + d@b\tC+ D\tB\tSE\r\n"},
                      TextCase{"attribute_with_types", {"mail"}, true, "---\r\nmail=c@b + mail=d@b\r\n"},
                      TextCase{"line_feed_inside_a_value", {"description"}, false, "---\r\none\r\ntwo\r\n"}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST_F(DocumentFile, TextExportFollowsTheDisplayOrder)
{
    // The retrieval numbers run against the names: A has 20 and B has 10. Sorted as retrieved, B
    // comes first, which an export in name order would not give.
    m_doc->InsertEntry(MakeEntry("cn=A,c=SE", {}, 20), false, false);
    m_doc->InsertEntry(MakeEntry("cn=B,c=SE", {}, 10), false, false);
    m_doc->ApplySort(SortMode::asRetrieved, "surname,sn", "surname,sn");
    ASSERT_EQ(m_doc->WriteTextFile(Path("out.txt")), CQuorDoc::textFileWritten);
    EXPECT_EQ(TempDir::Read(Path("out.txt")), "B\tSE\r\nA\tSE\r\n");
}

TEST_F(DocumentFile, TextExportTellsAFileNotCreatedFromAFailedWrite)
{
    Insert({"c=SE"});
    TempDir::Write(Path("plain"), "x");
    // "plain" is a regular file, so no file can be created below it.
    EXPECT_EQ(m_doc->WriteTextFile(Path("plain") + "/out.txt"), CQuorDoc::textFileNotCreated);
    // The new file is written but cannot take a folder's name.
    const std::string folder = Path("folder");
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    EXPECT_EQ(m_doc->WriteTextFile(folder), CQuorDoc::textFileWriteFailed);
}

// A disk that fills up while the export is written: the file size limit
// makes every write past it fail.
TEST_F(DocumentFile, FailedTextExportLeavesThePreviousFile)
{
    // Twenty rows such as "Person 0", "Tekra" and "SE" with tabs and CR LF take 19 or 20 bytes
    // each, 390 in total and well past the limit of 64 set below.
    for (int k = 0; k < 20; ++k)
        Insert({"cn=Person " + std::to_string(k) + ",o=Tekra,c=SE"});
    const std::string path = Path("out.txt");
    TempDir::Write(path, "old\r\n");
    const std::size_t files = m_config.Count();

    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // The default action of SIGXFSZ ends the process. While the signal is ignored, a write past
    // the limit returns an error that WriteTextFile can report.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit is lowered; the hard limit stays, so the saved value can be set again
    // without privileges.
    small.rlim_cur = 64;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is kept and checked later. An ASSERT placed before the limit and the handler are
    // restored would return from the test and leave both in force for the tests that follow.
    const CQuorDoc::TextFileResult result = m_doc->WriteTextFile(path);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(result, CQuorDoc::textFileWriteFailed);
    EXPECT_EQ(TempDir::Read(path), "old\r\n");
    EXPECT_EQ(m_config.Count(), files) << "no temporary file is left";
}

TEST_F(DocumentFile, TextExportReplacesTheFileAndKeepsItsPermissions)
{
    Insert({"cn=A,o=B,c=SE"});
    const std::string path = Path("out.txt");
    // The old text is longer than the new one, so an overwrite in place that did not shorten the
    // file would leave a visible remainder.
    TempDir::Write(path, "a longer previous content than the new one\r\n");
    // A file created under a usual umask does not get mode 0604, so finding it afterwards shows
    // that the mode was carried over to the new file.
    ASSERT_EQ(::chmod(path.c_str(), 0604), 0);
    const std::size_t files = m_config.Count();

    ASSERT_EQ(m_doc->WriteTextFile(path), CQuorDoc::textFileWritten);
    EXPECT_EQ(TempDir::Read(path), "A\tB\tSE\r\n");
    struct stat status {};
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    // The mask removes the file type, which st_mode holds beside the permission bits.
    EXPECT_EQ(status.st_mode & 07777, 0604u);
    EXPECT_EQ(m_config.Count(), files);
}

TEST_F(DocumentFile, SuggestedTextFileName)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", "Untitled"},
        {"/home/u/people.qor", "people.txt"},
        {"/home/u/a.b.qor", "a.b.txt"},
        {"/home/u/plain", "plain"},
        {"/home/u/ends.", "ends.txt"},
    };
    for (const auto& [path, name] : cases) {
        // The text after the last dot is replaced: a.b.qor gives a.b.txt, and "ends." with nothing
        // after its dot gives ends.txt. A name without a dot gets no extension, and an empty path
        // falls back to "Untitled".
        m_doc->SetPathName(path);
        EXPECT_EQ(m_doc->GetTextFileName(), name) << path;
    }
}
