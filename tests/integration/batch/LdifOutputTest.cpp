#include "CBatchFixture.h"
#include "support/RunProgram.h"
#include "StrictLdifReader.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <map>
#include <set>

using ::testing::UnorderedElementsAreArray;

namespace {

// Runs an OpenLDAP tool (looked up in PATH, no shell, the user's ldaprc
// and ldap.conf kept out); its exit status, or -1, and its output.
int RunTool(const std::vector<std::string>& args, std::string& output)
{
    SProgramRun run = RunProgram(args, {"LDAPNOINIT=1"}, true);
    output = std::move(run.strOutput);
    return run.nExitCode;
}

using Values = std::multiset<std::pair<std::string, std::string>>;

struct SLdifCase {
    const char* name;
    std::vector<std::string> args;
    // The names of the records, UTF-8, in the order of the output (the
    // document's name order).
    std::vector<std::string> dns;
    // A line of the output is folded.
    bool bFolded;
};

class LdifOutput : public CBatchFixture, public ::testing::WithParamInterface<SLdifCase> {
protected:
    // The entry's values of the given types as the server holds them, read
    // with ldapsearch and the same strict reader.
    Values ServerValues(const std::string& dn, const std::set<std::string>& types)
    {
        const CSampleDirectory& dir = CSampleDirectory::Shared();
        std::vector<std::string> args{"ldapsearch", "-x", "-LLL", "-H", dir.Url(), "-b", dn, "-s", "base",
                                      "(objectClass=*)"};
        args.insert(args.end(), types.begin(), types.end());
        std::string output;
        EXPECT_EQ(RunTool(args, output), 0) << output;
        CStrictLdifReader reader;
        EXPECT_TRUE(reader.Read(output, false)) << reader.Error() << "\n" << output;
        Values values;
        if (reader.Records().size() == 1)
            values.insert(reader.Records()[0].attributes.begin(), reader.Records()[0].attributes.end());
        return values;
    }
};

} // namespace

TEST_P(LdifOutput, StandardOutputIsLdifThatLdapaddAndAStrictReaderTake)
{
    const SLdifCase& c = GetParam();
    UseSample();
    const CQuorProcess::SResult result = Run(c.args);
    ASSERT_EQ(result.nStatus, 0) << result.strErr;
    EXPECT_EQ(result.strOut.find("\n ") != std::string::npos, c.bFolded) << result.strOut;

    CStrictLdifReader reader;
    ASSERT_TRUE(reader.Read(result.strOut, true)) << reader.Error() << "\n" << result.strOut;
    std::vector<std::string> dns;
    for (const CStrictLdifReader::SRecord& record : reader.Records())
        dns.push_back(record.strDN);
    EXPECT_EQ(dns, c.dns);
    // Each record holds the entry's values as the server does.
    for (const CStrictLdifReader::SRecord& record : reader.Records()) {
        std::set<std::string> types;
        for (const auto& attribute : record.attributes)
            types.insert(attribute.first);
        EXPECT_THAT(Values(record.attributes.begin(), record.attributes.end()),
                    UnorderedElementsAreArray(ServerValues(record.strDN, types)))
            << record.strDN;
    }

    // ldapadd reads it as it stands and would add every record; -n sends nothing.
    const std::string path = m_dir / "out.ldif";
    TempDir::Write(path, result.strOut);
    std::string output;
    ASSERT_EQ(RunTool({"ldapadd", "-n", "-x", "-f", path}, output), 0) << output;
    std::vector<std::string> added;
    for (const std::string& line : Lines(output))
        if (line.rfind("!adding new entry \"", 0) == 0)
            added.push_back(line.substr(19, line.size() - 20));
    EXPECT_EQ(added, c.dns) << output;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LdifOutput,
    ::testing::Values(
        SLdifCase{"find_of_a_person", {"--find", "keldorn,tekra,vsk,se"}, {"cn=Erik Keldorn,ou=Tekra,o=VSK,c=SE"},
                  false},
        SLdifCase{"find_of_a_multi_valued_name",
                  {"--find", "ann berg,ekonomi,vsk,se"},
                  {"cn=Ann Berg+uid=aberg,ou=Ekonomi,o=VSK,c=SE"},
                  false},
        // Names in four scripts: base64, folded.
        SLdifCase{"browse_of_names_in_many_scripts",
                  {"--browse", "international,vsk,se"},
                  {"cn=\xC3\x89mile Zola,ou=International,o=VSK,c=SE", "cn=Erik Ek,ou=International,o=VSK,c=SE",
                   "cn=\xCE\x9D\xCE\xAF\xCE\xBA\xCE\xBF\xCF\x82 "
                   "\xCE\xA0\xCE\xB1\xCF\x80\xCE\xB1\xCE\xB4\xCF\x8C\xCF\x80\xCE\xBF\xCF\x85\xCE\xBB\xCE\xBF\xCF\x82,"
                   "ou=International,o=VSK,c=SE",
                   "cn=\xD0\x90\xD0\xBD\xD0\xBD\xD0\xB0 \xD0\x9F\xD0\xB5\xD1\x82\xD1\x80\xD0\xBE\xD0\xB2\xD0\xB0,"
                   "ou=International,o=VSK,c=SE",
                   "cn=\xE5\xB1\xB1\xE7\x94\xB0\xE5\xA4\xAA\xE9\x83\x8E,ou=International,o=VSK,c=SE"},
                  true},
        // A comma inside a value, as the server writes it.
        SLdifCase{"browse_of_a_name_with_a_comma",
                  {"--browse", "sales,acme,gb"},
                  {"cn=Mary Jones,ou=Sales,o=Acme,c=GB", "cn=Smith\\2C John,ou=Sales,o=Acme,c=GB"},
                  false}),
    [](const ::testing::TestParamInfo<SLdifCase>& testInfo) { return testInfo.param.name; });
