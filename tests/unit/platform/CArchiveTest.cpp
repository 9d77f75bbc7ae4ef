#include "platform/CArchive.h"

#include "FileBytes.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Small stand-ins with the data shapes of the document's classes.
struct TestRDN : CObject {
    static const char* ClassName() { return "CRDN"; }
    const char* GetClassName() const override { return ClassName(); }
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring()) {
            ar.WriteStringArray(types);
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
    entries.push_back(MakeEntry(-2, "c", "NO"));
    return entries;
}

// Reads a document of the example's shape; false when the archive failed.
bool LoadExample(const std::string& bytes, std::vector<std::unique_ptr<TestEntry>>& entries)
{
    CArchive ar(bytes);
    if (ar.ReadWord() != 9401)
        return false;
    const bool ok = ar.ReadObjectArray(entries);
    EXPECT_EQ(ok, !ar.Failed());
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
    for (const std::uint16_t schema : {CArchive::kFirstSchema, CArchive::kLastSchema}) {
        SCOPED_TRACE(schema);
        CArchive out(schema);
        out.WriteWord(9401);
        out.WriteObjectArray(ExampleEntries());
        // The example's three class headers, each followed by its class name.
        std::string expected = ExampleBytes();
        for (const char* name : {"CEntry", "CRDN", "CAttribValues"})
            expected[expected.find(name) - 4] = static_cast<char>(schema);
        EXPECT_EQ(out.GetBytes(), expected);

        CArchive in(out.GetBytes());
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
    ar.WriteStringArray({"", "a", std::string("\0\xff", 2)});
    ar.WriteCount(0);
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
    EXPECT_TRUE(in.AtEnd());
    EXPECT_FALSE(in.Failed());
}

TEST(CArchive, StringLengthsUseTheirThreeForms)
{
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
        if (!value.empty())
            value.back() = 'y';
        CArchive ar;
        ar.WriteString(value);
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
    for (std::size_t n = 2; n < full.size(); ++n) {
        SCOPED_TRACE(n);
        CArchive ar(full.substr(0, n));
        ar.ReadWord();
        std::vector<std::unique_ptr<TestEntry>> entries;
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
        {"largest reference", Bytes().Word(0x7FFF).Get()},
        {"no object", Bytes().Word(0).Get()},
        {"class name longer than the file", Bytes().Word(0xFFFF).Word(1).Word(500).Raw("CAttribValues").Get()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CArchive ar(Bytes().Word(2).Raw(first).Raw(c.second).Get());
        std::vector<std::unique_ptr<TestAttrib>> attribs;
        EXPECT_FALSE(ar.ReadObjectArray(attribs));
        EXPECT_TRUE(ar.Failed());
        EXPECT_TRUE(attribs.empty());
    }

    CArchive good(Bytes().Word(2).Raw(first).Word(0x8001).Raw(data).Get());
    std::vector<std::unique_ptr<TestAttrib>> attribs;
    EXPECT_TRUE(good.ReadObjectArray(attribs));
    EXPECT_EQ(attribs.size(), 2u);
}

TEST(CArchive, AfterAFailureReadsGiveZerosAndEmptyValues)
{
    CArchive ar(Bytes().Raw("\x05").Get());
    EXPECT_EQ(ar.ReadString(), "");
    EXPECT_TRUE(ar.Failed());
    EXPECT_EQ(ar.ReadWord(), 0);
    EXPECT_EQ(ar.ReadLong(), 0);
    EXPECT_TRUE(ar.ReadStringArray().empty());
    EXPECT_EQ(ar.ReadObjectOf<TestAttrib>(), nullptr);
}

TEST(CArchive, DamagedLengthsAreCheckedAgainstTheData)
{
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
    CArchive words(Bytes().Word(0xFFFF).Word(1).Get());
    EXPECT_TRUE(words.ReadWordArray().empty());
    EXPECT_TRUE(words.Failed());
}

// One class and objects numbered from 2: the object numbered 32765 is the
// last one that can be stored.
TEST(CArchive, NumbersStayBelow32766)
{
    for (const std::size_t count : {32764u, 32765u}) {
        SCOPED_TRACE(count);
        std::vector<std::unique_ptr<TestAttrib>> attribs;
        for (std::size_t i = 0; i < count; ++i) {
            attribs.push_back(std::make_unique<TestAttrib>());
            attribs.back()->type = std::to_string(i);
        }
        CArchive ar;
        ar.WriteObjectArray(attribs);
        const bool fits = count == 32764;
        EXPECT_EQ(ar.Failed(), !fits);
        TempDir dir;
        EXPECT_EQ(ar.SaveToFile(dir / "many.qor"), fits);
        if (!fits) {
            EXPECT_EQ(dir.Count(), 0u);
            continue;
        }
        std::vector<std::unique_ptr<TestAttrib>> loaded;
        CArchive in(ar.GetBytes());
        ASSERT_TRUE(in.ReadObjectArray(loaded));
        ASSERT_EQ(loaded.size(), count);
        EXPECT_EQ(loaded.back()->type, std::to_string(count - 1));
        EXPECT_TRUE(in.AtEnd());
    }
}

TEST(CArchive, CountsAboveAWordFail)
{
    CArchive ar;
    ar.WriteStringArray(std::vector<std::string>(65536));
    EXPECT_TRUE(ar.Failed());
    TempDir dir;
    EXPECT_FALSE(ar.SaveToFile(dir / "x.qor"));

    CArchive fits;
    fits.WriteWordArray(std::vector<std::int16_t>(65535, 7));
    EXPECT_FALSE(fits.Failed());
}

TEST(CArchive, SaveToFileReplacesTheFileAndLeavesNothingElse)
{
    TempDir dir;
    const std::string path = dir / "doc.qor";
    TempDir::Write(path, "old");
    ::chmod(path.c_str(), 0640);
    CArchive ar;
    ar.WriteObjectArray(ExampleEntries());
    ASSERT_TRUE(ar.SaveToFile(path));
    EXPECT_EQ(TempDir::Read(path), ar.GetBytes());
    EXPECT_EQ(dir.Count(), 1u);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);

}

TEST(CArchive, RefusesToSaveWhenFailedOrLoading)
{
    TempDir dir;
    const std::string path = dir / "doc.qor";
    TempDir::Write(path, "old");
    CArchive failed;
    failed.WriteWord(1);
    failed.SetFailed();
    EXPECT_FALSE(failed.SaveToFile(path));
    CArchive loading(std::string("abc"));
    EXPECT_FALSE(loading.SaveToFile(path));
    EXPECT_EQ(TempDir::Read(path), "old");
    EXPECT_EQ(dir.Count(), 1u);
}

// Runs body in a child process (limits and identity changes stay there);
// true when body returned true.
bool InChild(const std::function<bool()>& body)
{
    const pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(body() ? 0 : 1);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A read-only directory also binds root's saves once root gives up its
// rights, as any user running the program has none.
bool AsPlainUser()
{
    if (::geteuid() != 0)
        return true;
    return ::setgid(65534) == 0 && ::setuid(65534) == 0;
}

TEST(CArchive, AFailedSaveLeavesTheOldFile)
{
    CArchive ar;
    ar.WriteObjectArray(ExampleEntries());
    ar.WriteString(std::string(100000, 'z'));

    {
        SCOPED_TRACE("read-only directory");
        TempDir dir;
        const std::string path = dir / "doc.qor";
        TempDir::Write(path, "old");
        ::chmod(dir.Path().c_str(), 0555);
        EXPECT_TRUE(InChild([&] { return AsPlainUser() && !ar.SaveToFile(path); }));
        EXPECT_EQ(TempDir::Read(path), "old");
        EXPECT_EQ(dir.Count(), 1u);
    }
    {
        SCOPED_TRACE("write fails part way");
        TempDir dir;
        const std::string path = dir / "doc.qor";
        TempDir::Write(path, "old");
        EXPECT_TRUE(InChild([&] {
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit {1000, 1000};
            return ::setrlimit(RLIMIT_FSIZE, &limit) == 0 && !ar.SaveToFile(path);
        }));
        EXPECT_EQ(TempDir::Read(path), "old");
        EXPECT_EQ(dir.Count(), 1u);
    }
    {
        SCOPED_TRACE("target is a directory");
        TempDir dir;
        const std::string path = dir / "doc.qor";
        ASSERT_EQ(::mkdir(path.c_str(), 0755), 0);
        EXPECT_FALSE(ar.SaveToFile(path));
        EXPECT_EQ(dir.Count(), 1u);
    }
    {
        SCOPED_TRACE("missing directory");
        TempDir dir;
        EXPECT_FALSE(ar.SaveToFile(dir / "none/doc.qor"));
        EXPECT_EQ(dir.Count(), 0u);
    }
}

} // namespace
