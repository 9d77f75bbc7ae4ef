/*
 * Checks the stored form of entries. What CArchive writes is compared with bytes spelled out by
 * hand, then read back through a second archive and compared field by field. Input that is cut
 * short or inconsistent has to leave the loading archive failed.
 */
#include "ExpectSameEntry.h"
#include "support/CScopedCharset.h"
#include "Hex.h"
#include "TestEntries.h"
#include "../platform/FileBytes.h"

#include "model/CEntry.h"
#include "platform/CArchive.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

std::unique_ptr<CEntry> Country(std::int32_t time)
{
    // The leaf type is c and not cn, so the entry's flag is 0; it is the closing word of both
    // entries in the expected bytes.
    return MakeEntry("c=SE", {{"objectClass", {"country"}}}, time);
}

TEST(EntrySerializeTest, WritesTheDocumentFileBytes)
{
    std::vector<std::unique_ptr<CEntry>> entries;
    entries.push_back(Country(0x5F3A2B1C));
    entries.push_back(Country(0x01020304));
    CArchive ar;
    ar.WriteObjectArray(entries);
    ASSERT_FALSE(ar.Failed());

    // Classes and objects draw numbers from one sequence: CEntry 1, the first entry 2, CRDN 3, its
    // object 4, CAttribValues 5. A class met again is written as 0x8000 plus its number.
    const std::string expected = Bytes()
        .Word(2)
        .Class("CEntry").Long(0x5F3A2B1C)
        .Word(1).Class("CRDN").Word(1).Str("c").Word(0).Word(1).Str("SE")
        .Word(1).Class("CAttribValues").Str("objectClass").Word(1).Str("country")
        .Word(0)
        // The classes are numbered 1, 3 and 5 by now.
        .Word(0x8001).Long(0x01020304)
        .Word(1).Word(0x8003).Word(1).Str("c").Word(0).Word(1).Str("SE")
        .Word(1).Word(0x8005).Str("objectClass").Word(1).Str("country")
        .Word(0)
        .Get();
    EXPECT_EQ(Hex(ar.GetBytes()), Hex(expected));
}

// A multi-valued RDN, an escaped comma, a guessed type, a long value, an
// attribute without values and an empty value.
std::unique_ptr<CEntry> Person()
{
    // The description has 303 bytes, more than a one-byte length can hold, and the negative time
    // shows that the sign survives.
    return MakeEntry("cn=Anna M\xC8uller+uid=am,ou=Sales\\, North,tekra,c=SE",
                     {
                         {"objectClass", {"top", "person", "inetOrgPerson"}},
                         {"sn", {"M\xC8uller"}},
                         {"description", {std::string(300, 'x') + "end"}},
                         {"telephoneNumber", {}},
                         {"mail", {"anna@tekra.se", ""}},
                     },
                     -2);
}

std::string StoreEntries()
{
    std::vector<std::unique_ptr<CEntry>> entries;
    entries.push_back(Person());
    entries.push_back(Country(7));
    entries.push_back(Person());
    CArchive ar;
    ar.WriteObjectArray(entries);
    EXPECT_FALSE(ar.Failed());
    return ar.GetBytes();
}

TEST(EntrySerializeTest, RoundTripKeepsEverything)
{
    const CScopedCharset charset(CCharset::t61);
    const std::string bytes = StoreEntries();
    CArchive in(bytes);
    std::vector<std::unique_ptr<CEntry>> read;
    ASSERT_TRUE(in.ReadObjectArray(read));
    EXPECT_TRUE(in.AtEnd());
    ASSERT_EQ(read.size(), 3u);
    ExpectSameEntry(*read[0], *Person());
    ExpectSameEntry(*read[1], *Country(7));
    ExpectSameEntry(*read[2], *Person());

    const CEntry& person = *read[0];
    // The name is held from the root down: c=SE is element 0, the guessed o=tekra element 1 and
    // the two-typed leaf element 3.
    ASSERT_EQ(person.m_dn.GetSize(), 4);
    EXPECT_EQ(person.m_dn[1].m_bGuessed, 1);
    EXPECT_EQ(person.m_dn[3].m_types, (std::vector<std::string>{"cn", "uid"}));
    EXPECT_EQ(person.FormatDN(true, ", "), "cn=Anna M\xFCller+ uid=am, ou=Sales, North, o=tekra, c=SE");
    // The escape is kept as it was stored; only the shown form decodes it.
    EXPECT_EQ(person.m_dn.Format(1), "cn=Anna M\xC8uller+ uid=am,ou=Sales\\, North,o=tekra,c=SE");
    EXPECT_EQ(person.GetValue("description", 0).size(), 303u);
    EXPECT_EQ(person.CompareByDN(*Person()), 0);
}

TEST(EntrySerializeTest, ShortFileFailsWithoutEntries)
{
    const std::string bytes = StoreEntries();
    // Tries each proper prefix, up to the one that lacks just the second byte of the last flag
    // word.
    for (std::size_t length = 0; length < bytes.size(); ++length) {
        CArchive in(bytes.substr(0, length));
        std::vector<std::unique_ptr<CEntry>> read;
        EXPECT_FALSE(in.ReadObjectArray(read)) << "length " << length;
        EXPECT_TRUE(read.empty());
    }
}

TEST(EntrySerializeTest, RdnWithUnpairedTypesAndValuesFails)
{
    // Storing accepts two types with one value; the mismatch is caught on loading.
    CRDN rdn;
    rdn.m_types = {"cn", "sn"};
    rdn.m_values = {"A"};
    CArchive out;
    rdn.Serialize(out);
    CArchive in(out.GetBytes());
    CRDN read;
    read.Serialize(in);
    EXPECT_TRUE(in.Failed());
}

} // namespace
