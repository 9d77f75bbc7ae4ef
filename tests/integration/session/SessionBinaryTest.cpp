#include "CSessionFixture.h"
#include "support/CScopedCharset.h"
#include "support/LdifValue.h"
#include "support/TempDir.h"

#include "model/CEntry.h"

#include <gmock/gmock.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

using ::testing::HasSubstr;
using ::testing::Not;

namespace {

const std::string kAda = "cn=Ada Bild,ou=Bilder,o=VSK,c=SE";
const std::string kBo = "cn=Bo Certifikat,ou=Bilder,o=VSK,c=SE";

// The sample with the people of sample/binary.ldif: a photo and a certificate.
class BinaryTest : public CSessionFixture {
protected:
    static void SetUpTestSuite()
    {
        s_pData = new TempDir;
        s_strLdif = TempDir::Read(SampleWithBinaryPeople(*s_pData));
        s_pDir = new CSampleDirectory(*s_pData / "data.ldif");
    }

    static void TearDownTestSuite()
    {
        delete s_pDir;
        s_pDir = nullptr;
        delete s_pData;
        s_pData = nullptr;
    }

    void SetUp() override { ASSERT_TRUE(s_pDir->IsRunning()) << s_pDir->ErrorText(); }

    static std::string Photo() { return ValueInLdif(s_strLdif, kAda, "jpegPhoto"); }
    static std::string Certificate() { return ValueInLdif(s_strLdif, kBo, "userCertificate;binary"); }

    const CEntry* Entry(const std::string& dn) const
    {
        for (const auto& pEntry : m_doc.m_entries) {
            if (pEntry->m_dn.Format(1) == dn)
                return pEntry.get();
        }
        return nullptr;
    }

    // The values of type in the document's entry dn; empty when it has none.
    std::vector<std::string> Values(const std::string& dn, const std::string& type) const
    {
        const CEntry* pEntry = Entry(dn);
        const CAttribValues* pAttribute = pEntry ? pEntry->FindAttribute(type) : nullptr;
        return pAttribute ? std::vector<std::string>(pAttribute->m_values.begin(), pAttribute->m_values.end())
                          : std::vector<std::string>();
    }

    static TempDir* s_pData;
    static std::string s_strLdif;
    static CSampleDirectory* s_pDir;
};

TempDir* BinaryTest::s_pData = nullptr;
std::string BinaryTest::s_strLdif;
CSampleDirectory* BinaryTest::s_pDir = nullptr;

enum class ERead { Browse, Read, Find };

// Each way a command reads an entry, in both character sets, with every
// attribute asked for: the photo and the certificate arrive byte for byte,
// and so does a type that attrib.cfg does not name.
class BinaryReadTest : public BinaryTest, public ::testing::WithParamInterface<std::tuple<ERead, CCharset::Mode>> {};

TEST_P(BinaryReadTest, EveryAttributeArrivesByteForByte)
{
    const auto [read, mode] = GetParam();
    const CScopedCharset charset(mode);
    ASSERT_FALSE(Photo().empty());
    ASSERT_FALSE(Certificate().empty());
    ASSERT_TRUE(Open(*s_pDir));
    m_session.SetReadAll(true, false);
    for (const std::string& dn : {kAda, kBo}) {
        switch (read) {
        case ERead::Browse:
            if (dn == kAda) {
                ASSERT_EQ(m_session.BrowseUnderDN("ou=Bilder,o=VSK,c=SE"), 2);
            }
            break;
        case ERead::Read:
            ASSERT_TRUE(m_session.ReadEntry(dn));
            break;
        case ERead::Find:
            ASSERT_TRUE(m_session.SearchFor(false, dn));
            break;
        }
    }
    EXPECT_EQ(Values(kAda, "jpegPhoto"), std::vector<std::string>{Photo()});
    EXPECT_EQ(Values(kAda, "carLicense"), std::vector<std::string>{"ABC 123"});
    EXPECT_EQ(Values(kBo, "userCertificate;binary"), std::vector<std::string>{Certificate()});
    // Text beside them is still text; the sample's UTF-8 is no T.61, and
    // those bytes too stay as they came.
    EXPECT_EQ(Entry(kAda)->GetValue("title", 0), "Fotograf p\xC3\xA5 kontoret");
}

std::string ReadName(const ::testing::TestParamInfo<std::tuple<ERead, CCharset::Mode>>& one)
{
    static const char* const kReads[] = {"Browse", "Read", "Find"};
    return std::string(kReads[static_cast<int>(std::get<0>(one.param))]) +
           (std::get<1>(one.param) == CCharset::t61 ? "T61" : "Utf8");
}

INSTANTIATE_TEST_SUITE_P(Reads, BinaryReadTest,
                         ::testing::Combine(::testing::Values(ERead::Browse, ERead::Read, ERead::Find),
                                            ::testing::Values(CCharset::t61, CCharset::utf8)),
                         ReadName);

struct SReadAllCase {
    const char* name;
    bool bUser;
    bool bOperational;
    // Types the entry holds after a read, and types it does not.
    std::vector<std::string> held;
    std::vector<std::string> missing;
};

void PrintTo(const SReadAllCase& c, std::ostream* os)
{
    *os << c.name;
}

class ReadAllTest : public BinaryTest, public ::testing::WithParamInterface<SReadAllCase> {};

// What SetReadAll asks for: the attribute list alone, every user attribute,
// the operational ones beside the list, or everything.
TEST_P(ReadAllTest, ReadsWhatWasAskedFor)
{
    const SReadAllCase& c = GetParam();
    ASSERT_TRUE(Open(*s_pDir));
    m_session.SetReadAll(c.bUser, c.bOperational);
    ASSERT_TRUE(m_session.ReadEntry(kAda));
    for (const std::string& type : c.held)
        EXPECT_FALSE(Values(kAda, type).empty()) << type;
    for (const std::string& type : c.missing)
        EXPECT_EQ(Entry(kAda)->FindAttribute(type), nullptr) << type;
}

INSTANTIATE_TEST_SUITE_P(
    Lists, ReadAllTest,
    ::testing::Values(SReadAllCase{"TheListAlone", false, false, {"cn", "sn", "title"},
                                   {"jpegPhoto", "carLicense", "entryUUID", "createTimestamp"}},
                      SReadAllCase{"EveryUserAttribute", true, false, {"cn", "jpegPhoto", "carLicense"},
                                   {"entryUUID", "createTimestamp"}},
                      SReadAllCase{"OperationalBesideTheList", false, true, {"cn", "entryUUID", "createTimestamp"},
                                   {"jpegPhoto", "carLicense"}},
                      SReadAllCase{"Everything", true, true,
                                   {"cn", "jpegPhoto", "carLicense", "entryUUID", "createTimestamp"}, {}}),
    [](const ::testing::TestParamInfo<SReadAllCase>& one) { return std::string(one.param.name); });

// In T.61 mode a Browse with every attribute, then the document through its
// file, a change of the set and the LDIF export: the photo and the
// certificate keep every byte, the export writes their exact base64, and
// the attribute that attrib.cfg does not name is in it.
TEST_F(BinaryTest, T61DocumentAndExportKeepTheBytes)
{
    const CScopedCharset charset(CCharset::t61);
    ASSERT_TRUE(Open(*s_pDir));
    m_session.SetReadAll(true, false);
    ASSERT_EQ(m_session.BrowseUnderDN("ou=Bilder,o=VSK,c=SE"), 2);
    const TempDir files;
    ASSERT_TRUE(m_doc.SaveDocument(files / "doc.qor"));
    {
        CQuorDoc loaded;
        ASSERT_TRUE(loaded.LoadDocument(files / "doc.qor"));
        ASSERT_EQ(loaded.m_nEntries, 2);
        const CAttribValues* pPhoto = loaded.GetEntry(0)->FindAttribute("jpegPhoto");
        ASSERT_NE(pPhoto, nullptr);
        EXPECT_THAT(pPhoto->m_values, ::testing::ElementsAre(Photo()));
    }
    CCharset::SetMode(CCharset::utf8);
    m_doc.ConvertCharset(CCharset::t61, CCharset::utf8);
    CCharset::SetMode(CCharset::t61);
    m_doc.ConvertCharset(CCharset::utf8, CCharset::t61);
    EXPECT_EQ(Values(kAda, "jpegPhoto"), std::vector<std::string>{Photo()});
    EXPECT_EQ(Values(kBo, "userCertificate;binary"), std::vector<std::string>{Certificate()});

    ASSERT_EQ(m_doc.WriteLdifFile(files / "out.ldif"), CQuorDoc::textFileWritten);
    const std::string ldif = TempDir::Read(files / "out.ldif");
    EXPECT_EQ(ValueInLdif(ldif, kAda, "jpegPhoto"), Photo());
    EXPECT_EQ(ValueInLdif(ldif, kBo, "userCertificate;binary"), Certificate());
    EXPECT_THAT(ldif, HasSubstr("\ncarLicense: ABC 123\n"));
    EXPECT_THAT(ldif, Not(HasSubstr("?")));
}

// A Modify in T.61 mode that replaces the photo (a type without an equality
// rule: the whole attribute goes, the new value comes) and adds a sound of
// bytes with zeros: the server holds exactly those bytes, read back as they
// went.
TEST_F(BinaryTest, T61ModifyReplacesAPhotoByteForByte)
{
    const CScopedCharset charset(CCharset::t61);
    ASSERT_TRUE(OpenAsAdmin(*s_pDir));
    m_session.SetReadAll(true, false);
    ASSERT_TRUE(m_session.ReadEntry(kAda));
    const std::string newPhoto = Photo().substr(0, Photo().size() / 2) + std::string("\0\xC8\x9F\0", 4);
    const std::string sound("\0\xFF\0", 3);

    const auto change = [&](const std::vector<std::string>& added, const std::vector<std::string>& sounds) {
        const auto attribute = [](const char* type, const std::vector<std::string>& values) {
            CAttribValues made;
            made.m_strType = type;
            made.m_values = values;
            return made;
        };
        CEntry toDelete;
        toDelete.m_attributes.push_back(attribute("jpegPhoto", {}));
        CEntry toAdd;
        toAdd.m_attributes.push_back(attribute("jpegPhoto", added));
        // No values: the whole attribute goes.
        (sounds.empty() ? toDelete : toAdd).m_attributes.push_back(attribute("audio", sounds));
        // Each read replaces the document's entry.
        return m_session.ModifyEntry(m_doc.m_entries[0].get(), &toDelete, &toAdd);
    };
    ASSERT_TRUE(change({newPhoto}, {sound})) << ::testing::PrintToString(m_doc.m_messages);
    ASSERT_TRUE(m_session.ReadEntry(kAda));
    EXPECT_EQ(Values(kAda, "jpegPhoto"), std::vector<std::string>{newPhoto});
    EXPECT_EQ(Values(kAda, "audio"), std::vector<std::string>{sound});

    // The sample as it was, for the other tests.
    ASSERT_TRUE(change({Photo()}, {})) << ::testing::PrintToString(m_doc.m_messages);
    ASSERT_TRUE(m_session.ReadEntry(kAda));
    EXPECT_EQ(Values(kAda, "jpegPhoto"), std::vector<std::string>{Photo()});
    EXPECT_EQ(Entry(kAda)->FindAttribute("audio"), nullptr);
}

} // namespace
