/*
 * Runs the program's --browse against a directory that also holds people with binary values, and
 * checks which attributes reach standard output. One server is started for the whole suite, while
 * each case writes its own settings file and runs the program once. The expected photo is taken
 * from the LDIF the server was loaded with, so output and source are compared by value.
 */
#include "CBatchFixture.h"
#include "support/LdifValue.h"

#include <gmock/gmock.h>

#include <string>
#include <vector>

using ::testing::HasSubstr;
using ::testing::Not;

namespace {

const std::string kAda = "cn=Ada Bild,ou=Bilder,o=VSK,c=SE";

struct SReadAllCase {
    const char* name;
    // The settings' lines beside the server.
    std::string settings;
    // Decides carLicense as well as jpegPhoto: both are expected, or neither.
    bool bPhoto;
    bool bOperational;
};

// The batch mode's Browse on the sample with the people of
// sample/binary.ldif, as the settings ask: the attribute list alone, every
// user attribute, the operational ones too; in either character set the
// photo goes to standard output as the server holds it.
class BinaryOutput : public CBatchFixture, public ::testing::WithParamInterface<SReadAllCase> {
protected:
    static void SetUpTestSuite()
    {
        // The folder must exist first: the LDIF is written into it and the server then loads
        // data.ldif from there.
        s_pData = new TempDir;
        s_strLdif = TempDir::Read(SampleWithBinaryPeople(*s_pData));
        s_pDir = new CSampleDirectory(*s_pData / "data.ldif");
    }

    static void TearDownTestSuite()
    {
        // The server goes before the folder its data came from.
        delete s_pDir;
        s_pDir = nullptr;
        delete s_pData;
        s_pData = nullptr;
    }

    static TempDir* s_pData;
    static std::string s_strLdif;
    static CSampleDirectory* s_pDir;
};

TempDir* BinaryOutput::s_pData = nullptr;
std::string BinaryOutput::s_strLdif;
CSampleDirectory* BinaryOutput::s_pDir = nullptr;

TEST_P(BinaryOutput, BrowseWritesWhatTheSettingsAskFor)
{
    const SReadAllCase& c = GetParam();
    ASSERT_TRUE(s_pDir->IsRunning()) << s_pDir->ErrorText();
    WriteSettings(s_pDir->Host(), s_pDir->Port(), c.settings);
    const CQuorProcess::SResult result = Run({"--browse", "bilder,vsk,se"});
    ASSERT_EQ(result.nStatus, 0) << result.strErr;
    const std::string photo = ValueInLdif(s_strLdif, kAda, "jpegPhoto");
    // An empty value here would equal a photo missing from the output, and the comparison below
    // would prove nothing.
    ASSERT_FALSE(photo.empty());
    EXPECT_EQ(ValueInLdif(result.strOut, kAda, "jpegPhoto"), c.bPhoto ? photo : std::string()) << result.strOut;
    if (c.bPhoto)
        EXPECT_THAT(result.strOut, HasSubstr("\ncarLicense: ABC 123\n"));
    else
        EXPECT_THAT(result.strOut, Not(HasSubstr("carLicense")));
    // The leading line feed ties the name to the start of a line, so the same text inside a value
    // does not count.
    EXPECT_EQ(result.strOut.find("\nentryUUID: ") != std::string::npos, c.bOperational) << result.strOut;
    EXPECT_EQ(result.strOut.find("\ncreateTimestamp: ") != std::string::npos, c.bOperational);
    // Base64 has no question mark in its alphabet, so an encoded value cannot trip this check.
    EXPECT_THAT(result.strOut, Not(HasSubstr("?")));
}

INSTANTIATE_TEST_SUITE_P(
    Settings, BinaryOutput,
    ::testing::Values(SReadAllCase{"attribute_list", "", false, false},
                      SReadAllCase{"every_user_attribute", "showAllAttributes=1\n", true, false},
                      SReadAllCase{"every_attribute", "showAllAttributes=1\nshowOperational=1\n", true, true},
                      SReadAllCase{"every_user_attribute_in_t61", "charset=T.61\nshowAllAttributes=1\n", true, false}),
    [](const ::testing::TestParamInfo<SReadAllCase>& testInfo) { return std::string(testInfo.param.name); });

} // namespace
