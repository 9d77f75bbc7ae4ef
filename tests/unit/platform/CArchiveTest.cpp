/*
 * Checks the binary archive format byte by byte, in both directions, and checks how finished data
 * reaches the disk. Small CObject structs are serialized through CArchive and the result is
 * compared with strings put together by Bytes, so the expected layout stands on its own instead of
 * being produced by the writer under test. Class and object numbers run on across array calls
 * within one archive, so a reader must consume the records in the order they were written. A
 * failure sticks to the archive: later reads yield empty values, and saving is refused. The save
 * tests run in a TempDir, and those that need resource limits or reduced rights do their work in a
 * forked child that reports one bool back.
 */
#include "platform/CArchive.h"

#include "FileBytes.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Small stand-ins with the data shapes of the document's classes.
struct TestRDN : CObject {
    // This text goes into the class header of the archive, so it has to match the name passed to
    // Class() in ExampleBytes. Being static, it can be asked for without an object.
    static const char* ClassName() { return "CRDN"; }
    const char* GetClassName() const override { return ClassName(); }
    void Serialize(CArchive& ar) override
    {
        // One method serves both directions. The data has no field tags, so both branches must
        // handle the same fields in the same order and with the same widths.
        if (ar.IsStoring()) {
            ar.WriteStringArray(types);
            // The signed value is stored as its 16-bit pattern and ReadShort restores the sign: -1
            // goes out as 0xFFFF and comes back as -1.
            ar.WriteWord(static_cast<std::uint16_t>(guessed));
            ar.WriteStringArray(values);
        } else {
            types = ar.ReadStringArray();
            guessed = ar.ReadShort();
            values = ar.ReadStringArray();
        }
    }
    std::vector<std::string> types;
    std::int16_t guessed = 0;
    std::vector<std::string> values;
};

struct TestAttrib : CObject {
    static const char* ClassName() { return "CAttribValues"; }
    const char* GetClassName() const override { return ClassName(); }
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring()) {
            ar.WriteString(type);
            ar.WriteStringArray(values);
        } else {
            type = ar.ReadString();
            values = ar.ReadStringArray();
        }
    }
    std::string type;
    std::vector<std::string> values;
};

// The outer record: its two object arrays are nested inside its own data, so their classes and
// objects take numbers while the entry itself is still being written or read.
struct TestEntry : CObject {
    static const char* ClassName() { return "CEntry"; }
    const char* GetClassName() const override { return ClassName(); }
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring()) {
            ar.WriteLong(time);
            ar.WriteObjectArray(rdns);
            ar.WriteObjectArray(attribs);
            ar.WriteWord(static_cast<std::uint16_t>(commonName));
        } else {
            time = ar.ReadLong();
            // The results of the nested reads can be ignored because the failure stays in the
            // archive. The later reads then give empty values, and the outer ReadObjectArray
            // returns false.
            ar.ReadObjectArray(rdns);
            ar.ReadObjectArray(attribs);
            commonName = ar.ReadShort();
        }
    }
    std::int32_t time = 0;
    std::vector<std::unique_ptr<TestRDN>> rdns;
    std::vector<std::unique_ptr<TestAttrib>> attribs;
    std::int16_t commonName = 0;
};

// Leaves guessed and commonName at 0, which are the two Word(0) fields that ExampleBytes expects
// in each entry.
std::unique_ptr<TestEntry> MakeEntry(std::int32_t time, const std::string& type, const std::string& value)
{
    auto entry = std::make_unique<TestEntry>();
    entry->time = time;
    auto rdn = std::make_unique<TestRDN>();
    rdn->types = {type};
    rdn->values = {value};
    entry->rdns.push_back(std::move(rdn));
    auto attrib = std::make_unique<TestAttrib>();
    attrib->type = "objectClass";
    attrib->values = {"country"};
    entry->attribs.push_back(std::move(attrib));
    return entry;
}

// The two-entry document: the first entry numbers its three classes and
// objects, the second refers to the classes by number.
std::string ExampleBytes()
{
    // Classes and objects share one counter. CEntry is 1 and the first entry 2, CRDN is 3 and its
    // object 4, CAttribValues is 5 and its object 6. The second entry therefore uses the tags
    // 0x8001, 0x8003 and 0x8005, which are the class numbers with the top bit set.
    return Bytes()
        .Word(9401).Word(2)
        .Class("CEntry").Long(0x5F5E1000)
        .Word(1).Class("CRDN").Word(1).Str("c").Word(0).Word(1).Str("SE")
        .Word(1).Class("CAttribValues").Str("objectClass").Word(1).Str("country")
        .Word(0)
        .Word(0x8001).Long(0xFFFFFFFE)
        .Word(1).Word(0x8003).Word(1).Str("c").Word(0).Word(1).Str("NO")
        .Word(1).Word(0x8005).Str("objectClass").Word(1).Str("country")
        .Word(0)
        .Get();
}

std::vector<std::unique_ptr<TestEntry>> ExampleEntries()
{
    std::vector<std::unique_ptr<TestEntry>> entries;
    entries.push_back(MakeEntry(0x5F5E1000, "c", "SE"));
    // The time -2 is the Long(0xFFFFFFFE) in ExampleBytes, so the sign is covered as well.
    entries.push_back(MakeEntry(-2, "c", "NO"));
    return entries;
}

// Reads a document of the example's shape; false when the archive failed.
bool LoadExample(const std::string& bytes, std::vector<std::unique_ptr<TestEntry>>& entries)
{
    CArchive ar(bytes);
    if (ar.ReadWord() != 9401)
        return false;
    // The return value and the archive's failure flag must agree, whichever way the read went.
    const bool ok = ar.ReadObjectArray(entries);
    EXPECT_EQ(ok, !ar.Failed());
    // Bytes left over after the array also count as a failed load.
    return ok && ar.AtEnd();
}

TEST(CArchive, WritesTheDocumentExampleByteForByte)
{
    CArchive ar;
    ar.WriteWord(9401);
    ar.WriteObjectArray(ExampleEntries());
    EXPECT_FALSE(ar.Failed());
    EXPECT_EQ(ar.GetBytes(), ExampleBytes());
}

TEST(CArchive, ReadsTheDocumentExampleBack)
{
    std::vector<std::unique_ptr<TestEntry>> entries;
    ASSERT_TRUE(LoadExample(ExampleBytes(), entries));
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0]->time, 0x5F5E1000);
    EXPECT_EQ(entries[1]->time, -2);
    ASSERT_EQ(entries[1]->rdns.size(), 1u);
    EXPECT_EQ(entries[1]->rdns[0]->types, std::vector<std::string>{"c"});
    EXPECT_EQ(entries[1]->rdns[0]->values, std::vector<std::string>{"NO"});
    ASSERT_EQ(entries[1]->attribs.size(), 1u);
    EXPECT_EQ(entries[1]->attribs[0]->type, "objectClass");
    EXPECT_EQ(entries[1]->attribs[0]->values, std::vector<std::string>{"country"});
}

// The schema number of the class headers tells how a file's strings are
// written; every header of one file carries the same one.
TEST(CArchive, ClassHeadersCarryTheArchivesSchema)
{
    // Both ends of the schema range are written and read back. Only the headers may differ between
    // them, since the example's strings are short and plain.
    for (const std::uint16_t schema : {CArchive::kFirstSchema, CArchive::kLastSchema}) {
        SCOPED_TRACE(schema);
        CArchive out(schema);
        out.WriteWord(9401);
        out.WriteObjectArray(ExampleEntries());
        // The example's three class headers, each followed by its class name.
        std::string expected = ExampleBytes();
        // Two words stand directly before the name, the schema and then the name's length, so the
        // schema's low byte is 4 bytes before the name. Patching that byte alone works as long as
        // the schema fits in one byte.
        for (const char* name : {"CEntry", "CRDN", "CAttribValues"})
            expected[expected.find(name) - 4] = static_cast<char>(schema);
        EXPECT_EQ(out.GetBytes(), expected);

        CArchive in(out.GetBytes());
        // A loading archive learns its schema from the first class header, so it is still 0 here.
        // Reading the leading word does not change that; reading the array does.
        EXPECT_EQ(in.GetSchema(), 0);
        in.ReadWord();
        std::vector<std::unique_ptr<TestEntry>> entries;
        EXPECT_TRUE(in.ReadObjectArray(entries));
        EXPECT_EQ(entries.size(), 2u);
        EXPECT_EQ(in.GetSchema(), schema);
    }
}

TEST(CArchive, PrimitivesAreLittleEndianAndRoundTrip)
{
    CArchive ar;
    ar.WriteByte(0xAB);
    ar.WriteWord(0x1234);
    ar.WriteLong(-2);
    ar.WriteWordArray({-1, 0, 32767, -32768});
    // The last string holds a zero byte, so its length is given explicitly; built from the literal
    // alone it would end before the first character.
    ar.WriteStringArray({"", "a", std::string("\0\xff", 2)});
    ar.WriteCount(0);
    // The expected words show the two's complement patterns: -1 is 0xFFFF and -32768 is 0x8000.
    // Each array starts with its item count as a word, and an empty string is still written with
    // its length.
    const std::string expected = Bytes()
        .Raw("\xAB").Word(0x1234).Long(0xFFFFFFFE)
        .Word(4).Word(0xFFFF).Word(0).Word(0x7FFF).Word(0x8000)
        .Word(3).Str("").Str("a").Str(std::string("\0\xff", 2))
        .Word(0)
        .Get();
    ASSERT_EQ(ar.GetBytes(), expected);

    CArchive in(expected);
    EXPECT_EQ(in.ReadByte(), 0xAB);
    EXPECT_EQ(in.ReadWord(), 0x1234);
    EXPECT_EQ(in.ReadLong(), -2);
    EXPECT_EQ(in.ReadWordArray(), (std::vector<std::int16_t>{-1, 0, 32767, -32768}));
    EXPECT_EQ(in.ReadStringArray(), (std::vector<std::string>{"", "a", std::string("\0\xff", 2)}));
    EXPECT_EQ(in.ReadCount(), 0u);
    // Ending exactly at the end shows that each read consumed as many bytes as its write produced.
    EXPECT_TRUE(in.AtEnd());
    EXPECT_FALSE(in.Failed());
}

TEST(CArchive, StringLengthsUseTheirThreeForms)
{
    // The lengths lie on both sides of each switch. One byte holds up to 254, because 255
    // announces a word; the word holds up to 65534, because 0xFFFF announces a long. So 70000,
    // which is 0x11170, gets the seven header bytes FF FF FF 70 11 01 00.
    const struct {
        std::size_t length;
        std::string header;
    } cases[] = {
        {0, "\x00"},
        {254, "\xFE"},
        {255, Bytes().Raw("\xFF").Word(255).Get()},
        {65534, Bytes().Raw("\xFF").Word(65534).Get()},
        {65535, Bytes().Raw("\xFF").Word(0xFFFF).Long(65535).Get()},
        {70000, Bytes().Raw("\xFF").Word(0xFFFF).Long(70000).Get()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        std::string value(c.length, 'x');
        // A different last character exposes a string that was cut short or read from a shifted
        // position, which a run of equal characters would hide.
        if (!value.empty())
            value.back() = 'y';
        CArchive ar;
        ar.WriteString(value);
        // The table's "\x00" turns into an empty std::string, since the conversion stops at the
        // zero byte. The one-byte header for length 0 is therefore built here.
        const std::string header = c.length == 0 ? std::string(1, '\0') : c.header;
        ASSERT_EQ(ar.GetBytes(), header + value);
        CArchive in(ar.GetBytes());
        EXPECT_EQ(in.ReadString(), value);
        EXPECT_TRUE(in.AtEnd());
        EXPECT_FALSE(in.Failed());
    }
}

TEST(CArchive, EveryTruncationFailsWithoutPartialResults)
{
    const std::string full = ExampleBytes();
    // Starts at 2 so that the leading word is complete and the cut falls inside the array, from
    // its missing count up to the very last byte.
    for (std::size_t n = 2; n < full.size(); ++n) {
        SCOPED_TRACE(n);
        CArchive ar(full.substr(0, n));
        ar.ReadWord();
        std::vector<std::unique_ptr<TestEntry>> entries;
        // An old element is put in beforehand to show that a failed read empties the target
        // instead of leaving earlier contents or the records read so far.
        entries.push_back(MakeEntry(1, "o", "old"));
        EXPECT_FALSE(ar.ReadObjectArray(entries));
        EXPECT_TRUE(ar.Failed());
        EXPECT_TRUE(entries.empty());
    }
}

TEST(CArchive, RejectsRecordsItNeverWrites)
{
    // One array of attribute records: a good first record (class 1,
    // object 2), then the record under test.
    const std::string first = Bytes().Class("CAttribValues").Str("cn").Word(0).Get();
    // The record's fields without a header, so that each case below varies only the tag or header
    // in front of them.
    const std::string data = Bytes().Str("cn").Word(0).Get();
    const struct {
        const char* what;
        std::string second;
    } cases[] = {
        {"another class name", Bytes().Class("CEntry").Raw(data).Get()},
        {"a name that only begins alike", Bytes().Class("CAttribValue").Raw(data).Get()},
        {"schema 2 after schema 1", Bytes().Word(0xFFFF).Word(2).Word(13).Raw("CAttribValues").Raw(data).Get()},
        {"schema 3", Bytes().Word(0xFFFF).Word(3).Word(13).Raw("CAttribValues").Raw(data).Get()},
        {"schema 0", Bytes().Word(0xFFFF).Word(0).Word(13).Raw("CAttribValues").Raw(data).Get()},
        {"class number never given out", Bytes().Word(0x8003).Raw(data).Get()},
        {"an object's number used as class", Bytes().Word(0x8002).Raw(data).Get()},
        {"class tag without number", Bytes().Word(0x8000).Raw(data).Get()},
        {"largest class tag", Bytes().Word(0xFFFE).Raw(data).Get()},
        {"reference to object 2", Bytes().Word(2).Get()},
        {"reference to class 1", Bytes().Word(1).Get()},
        {"largest reference", Bytes().Word(0x7FFE).Get()},
        {"wide tag without its long", Bytes().Word(0x7FFF).Get()},
        {"no object", Bytes().Word(0).Get()},
        {"class name longer than the file", Bytes().Word(0xFFFF).Word(1).Word(500).Raw("CAttribValues").Get()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The count of 2 makes the reader take the good record first. The failure on the second
        // must then discard the first one too.
        CArchive ar(Bytes().Word(2).Raw(first).Raw(c.second).Get());
        std::vector<std::unique_ptr<TestAttrib>> attribs;
        EXPECT_FALSE(ar.ReadObjectArray(attribs));
        EXPECT_TRUE(ar.Failed());
        EXPECT_TRUE(attribs.empty());
    }

    // The counterpart: the same first record and the same data are accepted with the tag 0x8001,
    // so the rejections above come from the changed tags and headers.
    CArchive good(Bytes().Word(2).Raw(first).Word(0x8001).Raw(data).Get());
    std::vector<std::unique_ptr<TestAttrib>> attribs;
    EXPECT_TRUE(good.ReadObjectArray(attribs));
    EXPECT_EQ(attribs.size(), 2u);
}

TEST(CArchive, AfterAFailureReadsGiveZerosAndEmptyValues)
{
    // A single length byte that promises five characters with none behind it, the smallest way to
    // make a string read fail.
    CArchive ar(Bytes().Raw("\x05").Get());
    EXPECT_EQ(ar.ReadString(), "");
    EXPECT_TRUE(ar.Failed());
    EXPECT_EQ(ar.ReadWord(), 0);
    EXPECT_EQ(ar.ReadLong(), 0);
    EXPECT_TRUE(ar.ReadStringArray().empty());
    // An object read on a failed archive gives a null pointer, so callers have to check it before
    // use.
    EXPECT_EQ(ar.ReadObjectOf<TestAttrib>(), nullptr);
}

TEST(CArchive, DamagedLengthsAreCheckedAgainstTheData)
{
    // In order: a claim of 0xFFFFFFFF with 3 bytes present, one of 0x7FFFFFFF with none, 300 with
    // 5 present, and a long length of which only two bytes exist. A length has to be compared with
    // the remaining data before it is used.
    const std::string cases[] = {
        Bytes().Raw("\xFF").Word(0xFFFF).Long(0xFFFFFFFF).Raw("abc").Get(),
        Bytes().Raw("\xFF").Word(0xFFFF).Long(0x7FFFFFFF).Get(),
        Bytes().Raw("\xFF").Word(300).Raw("short").Get(),
        Bytes().Raw("\xFF").Word(0xFFFF).Word(1).Get(),
    };
    for (const auto& bytes : cases) {
        CArchive ar(bytes);
        EXPECT_EQ(ar.ReadString(), "");
        EXPECT_TRUE(ar.Failed());
    }
    // The count says 65535 but a single word follows. The result is empty, not a one-element
    // array.
    CArchive words(Bytes().Word(0xFFFF).Word(1).Get());
    EXPECT_TRUE(words.ReadWordArray().empty());
    EXPECT_TRUE(words.Failed());
}

// Attribute records numbered from 1 (the class) and 2 (the first object)
// up to rdnClass - 1, then two name records: the first numbers the class
// CRDN as rdnClass, the second refers to it by the tag under test.
std::vector<std::unique_ptr<TestAttrib>> AttribsBefore(std::uint32_t rdnClass)
{
    std::vector<std::unique_ptr<TestAttrib>> attribs;
    // Starts at 2 because the class CAttribValues takes number 1 with the first record. For
    // rdnClass 0x8000 this makes 0x7FFE records, numbered 2 to 0x7FFF. The array's count is a
    // word, so rdnClass can be at most 0x10001.
    for (std::uint32_t n = 2; n < rdnClass; ++n) {
        attribs.push_back(std::make_unique<TestAttrib>());
        // Each record carries its own object number as text, which lets a test recognise the last
        // one after loading.
        attribs.back()->type = std::to_string(n);
    }
    return attribs;
}

std::vector<std::unique_ptr<TestRDN>> TwoRDNs()
{
    std::vector<std::unique_ptr<TestRDN>> rdns;
    for (const char* value : {"SE", "NO"}) {
        rdns.push_back(std::make_unique<TestRDN>());
        rdns.back()->types = {"c"};
        rdns.back()->values = {value};
    }
    return rdns;
}

// The fields in the order TestRDN::Serialize stores them: one type "c", guessed as 0, then one
// value. The tag or class header goes in front.
std::string RDNData(const char* value)
{
    return Bytes().Word(1).Str("c").Word(0).Word(1).Str(value).Get();
}

// Class numbers up to 0x7FFE keep the tag word of old; from 0x7FFF on the
// wide tag 0x7FFF carries 0x80000000 + the number in a long.
TEST(CArchive, ClassNumbersAboveTheWordTakeTheWideTag)
{
    // The word form is 0x8000 plus the number, so 0x7FFE becomes 0xFFFE. For 0x7FFF it would be
    // 0xFFFF, the mark that starts a new class header, which is why the wide form has to begin
    // exactly there.
    const struct {
        std::uint32_t rdnClass;
        std::string tag;
    } cases[] = {
        {0x7FFD, Bytes().Word(0xFFFD).Get()},
        {0x7FFE, Bytes().Word(0xFFFE).Get()},
        {0x7FFF, Bytes().Word(0x7FFF).Long(0x80007FFF).Get()},
        {0x8000, Bytes().Word(0x7FFF).Long(0x80008000).Get()},
        {0x10000, Bytes().Word(0x7FFF).Long(0x80010000).Get()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rdnClass);
        const auto attribs = AttribsBefore(c.rdnClass);
        CArchive ar;
        ar.WriteObjectArray(attribs);
        // Remembers where the first array ends, so that only the name records are compared. The
        // attributes before them serve just to push the numbering up.
        const std::size_t head = ar.GetBytes().size();
        ar.WriteObjectArray(TwoRDNs());
        ASSERT_FALSE(ar.Failed());
        const std::string tail = Bytes().Word(2).Class("CRDN").Raw(RDNData("SE")).Raw(c.tag).Raw(RDNData("NO")).Get();
        EXPECT_EQ(ar.GetBytes().substr(head), tail);

        CArchive in(ar.GetBytes());
        std::vector<std::unique_ptr<TestAttrib>> loadedAttribs;
        std::vector<std::unique_ptr<TestRDN>> loadedRDNs;
        ASSERT_TRUE(in.ReadObjectArray(loadedAttribs));
        ASSERT_TRUE(in.ReadObjectArray(loadedRDNs));
        EXPECT_TRUE(in.AtEnd());
        ASSERT_EQ(loadedAttribs.size(), attribs.size());
        // Together with the size check this confirms that the long first array was read to its
        // end, on which the numbering of the second one depends.
        EXPECT_EQ(loadedAttribs.back()->type, attribs.back()->type);
        ASSERT_EQ(loadedRDNs.size(), 2u);
        // The second record is the one whose class was found through the tag under test.
        EXPECT_EQ(loadedRDNs[1]->values, std::vector<std::string>{"NO"});
    }
}

// Wide tags that name no class of the file, or that the word would hold.
TEST(CArchive, RejectsWideTagsItNeverWrites)
{
    // The class CRDN is numbered 0x8000, its first object 0x8001.
    const auto attribs = AttribsBefore(0x8000);
    CArchive out;
    out.WriteObjectArray(attribs);
    // Valid data up to the end of the first name record. The count of 2 is already in it, so the
    // tag appended next is read as the start of the second record.
    const std::string head = out.GetBytes() + Bytes().Word(2).Class("CRDN").Raw(RDNData("SE")).Get();
    // With the top bit set, the long names a class; without it, an object. 0x80000001 would be a
    // real class, number 1, but the word 0x8001 can hold it, so only the shorter form is accepted.
    const struct {
        const char* what;
        std::string tag;
    } cases[] = {
        {"an object's number as class", Bytes().Word(0x7FFF).Long(0x80008001).Get()},
        {"class number never given out", Bytes().Word(0x7FFF).Long(0x80008002).Get()},
        {"largest wide class", Bytes().Word(0x7FFF).Long(0xFFFFFFFF).Get()},
        {"a class the word holds", Bytes().Word(0x7FFF).Long(0x80000001).Get()},
        {"wide class tag without number", Bytes().Word(0x7FFF).Long(0x80000000).Get()},
        {"wide reference", Bytes().Word(0x7FFF).Long(0x8001).Get()},
        {"wide reference to the class", Bytes().Word(0x7FFF).Long(0x8000).Get()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CArchive in(head + c.tag + RDNData("NO"));
        std::vector<std::unique_ptr<TestAttrib>> loadedAttribs;
        std::vector<std::unique_ptr<TestRDN>> loadedRDNs;
        // The attributes must load first, since they advance the counter to the point where CRDN
        // becomes 0x8000.
        ASSERT_TRUE(in.ReadObjectArray(loadedAttribs));
        EXPECT_FALSE(in.ReadObjectArray(loadedRDNs));
        EXPECT_TRUE(in.Failed());
        EXPECT_TRUE(loadedRDNs.empty());
    }
    // The same bytes with the correct wide tag 0x80008000 load, so the tag alone decides the cases
    // above.
    CArchive good(head + Bytes().Word(0x7FFF).Long(0x80008000).Get() + RDNData("NO"));
    std::vector<std::unique_ptr<TestAttrib>> loadedAttribs;
    std::vector<std::unique_ptr<TestRDN>> loadedRDNs;
    ASSERT_TRUE(good.ReadObjectArray(loadedAttribs));
    EXPECT_TRUE(good.ReadObjectArray(loadedRDNs));
}

// Counts claim more records than the data could hold: reading fails at
// the end of the data without reserving for the claim.
TEST(CArchive, DamagedCountsFailAtTheEndOfTheData)
{
    // The third case hides the false count one level down, in the values of the first record; the
    // failure must still reach the outer array.
    const std::string cases[] = {
        Bytes().Word(0xFFFF).Get(),
        Bytes().Word(0xFFFF).Class("CAttribValues").Str("cn").Word(0).Get(),
        Bytes().Word(2).Class("CAttribValues").Str("cn").Word(0xFFFF).Str("v").Get(),
    };
    for (const auto& bytes : cases) {
        CArchive ar(bytes);
        std::vector<std::unique_ptr<TestAttrib>> attribs;
        EXPECT_FALSE(ar.ReadObjectArray(attribs));
        EXPECT_TRUE(attribs.empty());
        // Capacity counts elements, so this bounds the reservation by the size of the data. In the
        // first case the claim is 65535 records but there are 2 bytes, and the capacity may be at
        // most 2.
        EXPECT_LE(attribs.capacity(), bytes.size());
    }
}

// The limit that remains: counts are words.
TEST(CArchive, CountsAboveAWordFailAndSaySo)
{
    CArchive ar;
    // 65536 is one more than a word can hold; its low 16 bits would be 0.
    ar.WriteStringArray(std::vector<std::string>(65536));
    EXPECT_TRUE(ar.Failed());
    EXPECT_EQ(ar.GetFault(), CArchive::tooManyItems);
    TempDir dir;
    std::string reason;
    EXPECT_FALSE(ar.SaveToFile(dir / "x.qor", reason));
    EXPECT_EQ(reason, "A list holds more than 65535 items (the values of one attribute, for example).");
    // The save is refused before anything is left in the directory, and the reason comes from the
    // recorded fault.
    EXPECT_EQ(dir.Count(), 0u);

    // The largest count that still fits: 2 bytes for the count and 65535 words of 2 bytes give
    // 131072 bytes.
    CArchive fits;
    fits.WriteWordArray(std::vector<std::int16_t>(65535, 7));
    EXPECT_FALSE(fits.Failed());
    EXPECT_EQ(fits.GetBytes().size(), 2u + 2 * 65535);
}

TEST(CArchive, SaveToFileReplacesTheFileAndLeavesNothingElse)
{
    TempDir dir;
    const std::string path = dir / "doc.qor";
    TempDir::Write(path, "old");
    ::chmod(path.c_str(), 0640);
    CArchive ar;
    ar.WriteObjectArray(ExampleEntries());
    // A successful save must clear the text, so it starts out non-empty.
    std::string reason = "unchanged";
    ASSERT_TRUE(ar.SaveToFile(path, reason));
    EXPECT_EQ(reason, "");
    EXPECT_EQ(TempDir::Read(path), ar.GetBytes());
    // A single entry means that no temporary file remains beside the document.
    EXPECT_EQ(dir.Count(), 1u);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The replacement has to take over the permissions set on the old file above. The mask removes
    // the file type bits from st_mode.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST(CArchive, RefusesToSaveWhenFailedOrLoading)
{
    TempDir dir;
    const std::string path = dir / "doc.qor";
    TempDir::Write(path, "old");
    CArchive failed;
    failed.WriteWord(1);
    // The archive already holds a written word, so it is the failure flag and not missing data
    // that prevents the save.
    failed.SetFailed();
    std::string reason;
    EXPECT_FALSE(failed.SaveToFile(path, reason));
    EXPECT_EQ(reason, "The document's data could not be written.");
    // An archive built from bytes is for loading and may not be saved, even though nothing has
    // failed in it.
    CArchive loading(std::string("abc"));
    EXPECT_FALSE(loading.SaveToFile(path, reason));
    EXPECT_EQ(TempDir::Read(path), "old");
    EXPECT_EQ(dir.Count(), 1u);
}

// What a document writes: many records, short strings and two strings
// longer than the room a streaming archive fills before each write.
void StoreLargeDocument(CArchive& ar)
{
    // Each round adds 6 objects, and the 3 classes are numbered once, so the counter reaches 18003
    // and the class tags stay in the word form.
    for (int round = 0; round < 3000; ++round)
        ar.WriteObjectArray(ExampleEntries());
    ar.WriteString(std::string(3 * 1024 * 1024, 'x'));
    for (int n = 0; n < 100000; ++n)
        ar.WriteString("value " + std::to_string(n));
    ar.WriteString(std::string(70000, 'y'));
    // A few bytes after the last long string show that the remainder is still written out at the
    // end.
    ar.WriteLong(42);
}

// A file stored while it is made holds exactly the bytes an archive in
// memory makes, and replaces the old file as a save from memory does.
TEST(CArchive, StoreToFileWritesTheBytesOfAnArchiveInMemory)
{
    CArchive memory;
    StoreLargeDocument(memory);
    ASSERT_FALSE(memory.Failed());
    TempDir dir;
    const std::string path = dir / "doc.qor";
    TempDir::Write(path, "old");
    ::chmod(path.c_str(), 0640);
    std::string reason = "unchanged";
    ASSERT_TRUE(CArchive::StoreToFile(path, CArchive::kFirstSchema, StoreLargeDocument, reason));
    EXPECT_EQ(reason, "");
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print both strings on a mismatch, and
    // they are more than 3 MB long.
    EXPECT_TRUE(TempDir::Read(path) == memory.GetBytes()) << "the stored file differs from the archive's bytes";
    EXPECT_EQ(dir.Count(), 1u);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

// Runs body in a child process (limits and identity changes stay there);
// true when body returned true.
bool InChild(const std::function<bool()>& body)
{
    // The child has its own copy of the test's memory, so expectations failing there would not
    // reach the parent; hence the body returns a bool. It leaves through _exit, which skips the
    // exit handlers and stream buffers inherited from the parent.
    const pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(body() ? 0 : 1);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child ended by a signal also counts as false.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A read-only directory also binds root's saves once root gives up its
// rights, as any user running the program has none.
bool AsPlainUser()
{
    if (::geteuid() != 0)
        return true;
    // The group has to change first: after setuid the process no longer has the right to change
    // it.
    return ::setgid(65534) == 0 && ::setuid(65534) == 0;
}

// Each failure keeps the old file and tells the system's reason.
TEST(CArchive, AFailedSaveLeavesTheOldFileAndSaysWhy)
{
    CArchive ar;
    ar.WriteObjectArray(ExampleEntries());
    // Makes the data far larger than the 1000-byte limit used below, so that the write is sure to
    // hit it.
    ar.WriteString(std::string(100000, 'z'));

    {
        SCOPED_TRACE("read-only directory");
        TempDir dir;
        const std::string path = dir / "doc.qor";
        TempDir::Write(path, "old");
        ::chmod(dir.Path().c_str(), 0555);
        // Mode 0555 forbids creating entries in the directory. The rights are dropped in the child
        // only, so the parent can still inspect and remove the directory.
        EXPECT_TRUE(InChild([&] {
            std::string reason;
            return AsPlainUser() && !ar.SaveToFile(path, reason) && reason == std::strerror(EACCES);
        }));
        EXPECT_EQ(TempDir::Read(path), "old");
        EXPECT_EQ(dir.Count(), 1u);
    }
    {
        SCOPED_TRACE("write fails part way");
        TempDir dir;
        const std::string path = dir / "doc.qor";
        TempDir::Write(path, "old");
        EXPECT_TRUE(InChild([&] {
            // By default SIGXFSZ ends the process when a write passes the file size limit. Once it
            // is ignored, the write fails with EFBIG and SaveToFile can report it.
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit {1000, 1000};
            std::string reason;
            return ::setrlimit(RLIMIT_FSIZE, &limit) == 0 && !ar.SaveToFile(path, reason) &&
                   reason == std::strerror(EFBIG);
        }));
        EXPECT_EQ(TempDir::Read(path), "old");
        EXPECT_EQ(dir.Count(), 1u);
    }
    {
        SCOPED_TRACE("target is a directory");
        TempDir dir;
        const std::string path = dir / "doc.qor";
        ASSERT_EQ(::mkdir(path.c_str(), 0755), 0);
        std::string reason;
        EXPECT_FALSE(ar.SaveToFile(path, reason));
        EXPECT_EQ(reason, std::strerror(EISDIR));
        // The one entry is the directory that was in the way; it must survive and no temporary
        // file may join it.
        EXPECT_EQ(dir.Count(), 1u);
    }
    {
        SCOPED_TRACE("missing directory");
        TempDir dir;
        std::string reason;
        EXPECT_FALSE(ar.SaveToFile(dir / "none/doc.qor", reason));
        EXPECT_EQ(reason, std::strerror(ENOENT));
        EXPECT_EQ(dir.Count(), 0u);
    }
}

// A file stored while it is made and given up part way, by a write that
// fails or by a limit of the encoding, leaves the old file and says why.
TEST(CArchive, AStoreThatStopsPartWayLeavesTheOldFileAndSaysWhy)
{
    // The limit belongs to the case: 100000 bytes stop StoreLargeDocument inside its data, while
    // the second case runs unlimited so that only the encoding can stop it.
    const struct {
        const char* what;
        std::function<void(CArchive&)> store;
        rlimit fileSize;
        std::string reason;
    } cases[] = {
        {"a write fails", StoreLargeDocument, {100000, 100000}, std::strerror(EFBIG)},
        {"a list is too long after a megabyte is written",
         [](CArchive& ar) {
             // The 2 MiB string comes first so that part of the data has already gone out when the
             // following list of 65536 items proves too long.
             ar.WriteString(std::string(2 * 1024 * 1024, 'x'));
             ar.WriteStringArray(std::vector<std::string>(65536));
         },
         {RLIM_INFINITY, RLIM_INFINITY}, "A list holds more than 65535 items (the values of one attribute, for example)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string path = dir / "doc.qor";
        TempDir::Write(path, "old");
        EXPECT_TRUE(InChild([&] {
            std::signal(SIGXFSZ, SIG_IGN);
            std::string reason;
            return ::setrlimit(RLIMIT_FSIZE, &c.fileSize) == 0 &&
                   !CArchive::StoreToFile(path, CArchive::kFirstSchema, c.store, reason) && reason == c.reason;
        }));
        // The parent checks the result after the child has ended: the old contents are intact and
        // the partly written file is gone.
        EXPECT_EQ(TempDir::Read(path), "old");
        EXPECT_EQ(dir.Count(), 1u);
    }
}

} // namespace
