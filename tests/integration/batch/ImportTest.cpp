/*
 * Runs the batch import of LDIF files and checks three things: a file with a fault is refused
 * before a connection is made, the exit status and the summary tell what became of the records,
 * and exported data comes back unchanged. The fixture writes the settings, the password file and
 * the LDIF file in its temporary directory, and imports bind as the sample's administrator unless
 * a case is anonymous. The last two tests start further servers, rewrite the settings to name them
 * and read the imported entries back with ldapsearch.
 */
#include "CBatchFixture.h"
#include "support/LdifValue.h"
#include "support/RunProgram.h"

#include <gmock/gmock.h>
#include <ldap.h>

#include <sys/stat.h>

#include <algorithm>
#include <utility>
#include <memory>

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

namespace {

// Imports write: each test has a server of its own.
class Import : public CBatchFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_server.IsRunning()) << m_server.ErrorText();
        WriteSettings(m_server.Host(), m_server.Port());
        TempDir::Write(PasswordPath(), m_server.Password());
        // The mode is set after the write, so the password file ends readable and writable by its
        // owner alone.
        ASSERT_EQ(::chmod(PasswordPath().c_str(), 0600), 0);
    }

    std::string PasswordPath() const { return m_dir / "password"; }
    std::string FilePath() const { return m_dir / "import.ldif"; }

    // quor --import with the file's text, bound as the sample's administrator.
    CQuorProcess::SResult RunImport(const std::string& text, const std::vector<std::string>& extra = {})
    {
        TempDir::Write(FilePath(), text);
        std::vector<std::string> args{"--import", FilePath(), "--bind", m_server.BindDN(), "--password-file",
                                      PasswordPath()};
        args.insert(args.end(), extra.begin(), extra.end());
        // Marked just before the run, so LogSinceMark holds what came with this import and nothing
        // from the setup.
        m_server.MarkLog();
        return Run(args);
    }

    CSampleDirectory m_server;
};

struct SMalformedCase {
    const char* name;
    std::string text;
    std::string lastLine;
};

class MalformedImport : public Import, public ::testing::WithParamInterface<SMalformedCase> {};

const std::string kRefused = "quor: the LDIF file is refused, nothing was sent: ";

// Good records first: a file is refused as a whole, whatever stands before its fault.
const std::string kGood = "dn: cn=Ok,ou=Research,o=Acme,c=GB\nchangetype: add\nobjectClass: person\ncn: Ok\nsn: O\n\n";

} // namespace

TEST_P(MalformedImport, IsRefusedWithNoRequestSent)
{
    const CQuorProcess::SResult result = RunImport(GetParam().text);
    EXPECT_EQ(result.nStatus, 2) << result.strErr;
    const std::vector<std::string> lines = Lines(result.strErr);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), GetParam().lastLine);
    EXPECT_THAT(result.strOut, IsEmpty());
    // Not even a connection: the server logged nothing since the mark.
    EXPECT_THAT(m_server.LogSinceMark(), Not(HasSubstr("ACCEPT"))) << m_server.LogSinceMark();
}

INSTANTIATE_TEST_SUITE_P(
    Table, MalformedImport,
    ::testing::Values(
        SMalformedCase{"UrlValue", kGood + "dn: cn=X,c=GB\nchangetype: add\njpegPhoto:< file:///etc/passwd\n",
                       kRefused + "line 9: Quor does not read values from URLs (jpegPhoto:<)"},
        SMalformedCase{"Control", kGood + "dn: cn=Ok,ou=Research,o=Acme,c=GB\ncontrol: 1.2.840.113556.1.4.805\n"
                                          "changetype: delete\n",
                       kRefused + "line 8: Quor does not send the controls of an LDIF file (control:)"},
        SMalformedCase{"ContentAmongChanges", kGood + "dn: cn=Y,c=GB\ncn: Y\n",
                       kRefused + "line 7: a record without a changetype in a file of change records: a file "
                                  "holds either entries or changes"},
        SMalformedCase{"BadBase64", kGood + "dn: cn=Ok,ou=Research,o=Acme,c=GB\nchangetype: modify\nreplace: sn\n"
                                            "sn:: ***\n-\n",
                       kRefused + "line 10: the base64 value of sn is not valid base64"},
        SMalformedCase{"ModifyWithoutDash", kGood + "dn: cn=Ok,ou=Research,o=Acme,c=GB\nchangetype: modify\n"
                                                    "replace: sn\nsn: A\nadd: mail\nmail: a@b\n",
                       kRefused + "line 11: a value of add in the change of sn (is a \"-\" missing?)"},
        SMalformedCase{"Empty", "# no records\n", kRefused + "line 1: the file holds no record"}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST_F(Import, AFileThatCannotBeReadIsAUsageError)
{
    // RunImport would write the file first, so the mark and the arguments are set here by hand.
    m_server.MarkLog();
    const CQuorProcess::SResult result =
        Run({"--import", m_dir / "none.ldif", "--bind", m_server.BindDN(), "--password-file", PasswordPath()});
    EXPECT_EQ(result.nStatus, 2);
    EXPECT_THAT(Lines(result.strErr), ElementsAre(kRefused + "can't read " + std::string(m_dir / "none.ldif") +
                                                  ": No such file or directory"));
    EXPECT_THAT(m_server.LogSinceMark(), Not(HasSubstr("ACCEPT")));
}

namespace {

// Two records the server takes around one it refuses.
const std::string kWithRefusal = kGood + "dn: cn=Nobody,ou=Research,o=Acme,c=GB\nchangetype: delete\n\n"
                                         "dn: cn=Ok,ou=Research,o=Acme,c=GB\nchangetype: modrdn\n"
                                         "newrdn: cn=Okay\ndeleteoldrdn: 0\n";

// A run and all the lines it writes to standard error, except the one about binding.
struct SStatusCase {
    const char* name;
    std::string text;
    std::vector<std::string> extra;
    bool bAnonymous;
    int status;
    std::vector<std::string> errLines;
};

class ImportStatus : public Import, public ::testing::WithParamInterface<SStatusCase> {};

// The host without a port, since the lines are compared whole.
const std::string kConnecting = "Connecting to the server: 127.0.0.1";

} // namespace

TEST_P(ImportStatus, SaysWhetherEveryRecordWasTaken)
{
    const SStatusCase& c = GetParam();
    // Does not go through RunImport, which binds every time.
    TempDir::Write(FilePath(), c.text);
    std::vector<std::string> args{"--import", FilePath()};
    if (!c.bAnonymous)
        args.insert(args.end(), {"--bind", m_server.BindDN(), "--password-file", PasswordPath()});
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    const CQuorProcess::SResult result = Run(args);
    EXPECT_EQ(result.nStatus, c.status) << result.strErr;
    std::vector<std::string> lines = Lines(result.strErr);
    // The bind line names the identity; the rest is the import's.
    lines.erase(std::remove_if(lines.begin(), lines.end(),
                               [](const std::string& line) { return line.rfind("Binding", 0) == 0; }),
                lines.end());
    // Compares the whole list in order, so a missing, extra or misplaced progress line fails.
    EXPECT_EQ(lines, c.errLines);
    EXPECT_THAT(result.strOut, IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ImportStatus,
    ::testing::Values(
        SStatusCase{"AllTaken",
                    "version: 1\n\n" + kGood,
                    {},
                    false,
                    0,
                    {kConnecting, "Importing: 1 of 1 records.",
                     "Imported: 1 added, 0 modified, 0 deleted, 0 renamed, 0 refused."}},
        SStatusCase{"RefusedGoesOn",
                    kWithRefusal,
                    {},
                    false,
                    1,
                    {kConnecting, "Importing: 1 of 3 records.", "Refused: cn=Nobody,ou=Research,o=Acme,c=GB (line 7)",
                     "Error: No such object", "Importing: 3 of 3 records.",
                     "Imported: 1 added, 0 modified, 0 deleted, 1 renamed, 1 refused."}},
        SStatusCase{"RefusedStops",
                    kWithRefusal,
                    {"--stop-on-error"},
                    false,
                    1,
                    {kConnecting, "Importing: 1 of 3 records.", "Refused: cn=Nobody,ou=Research,o=Acme,c=GB (line 7)",
                     "Error: No such object", "Import stopped at the refused record: 1 of 3 records not sent.",
                     "Imported: 1 added, 0 modified, 0 deleted, 0 renamed, 1 refused."}},
        // Anonymous writes are allowed by LDAP, and refused by the sample.
        SStatusCase{"Anonymous",
                    kGood,
                    {},
                    true,
                    1,
                    {kConnecting, "Importing: 0 of 1 records.", "Refused: cn=Ok,ou=Research,o=Acme,c=GB (line 1)",
                     "Error: Strong(er) authentication required, modifications require authentication",
                     "Importing: 1 of 1 records.", "Imported: 0 added, 0 modified, 0 deleted, 0 renamed, 1 refused."}},
        SStatusCase{"WithFind",
                    kGood,
                    {"--stop-on-error", "--find", "keldorn"},
                    true,
                    2,
                    {"quor: --find and --import can't be given together.", "Try 'quor --help' for more information."}}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

namespace {

// ldapsearch's view of a subtree, as administrator, without operational
// attributes: each entry's lines sorted below its dn, the entries sorted, so
// that the order in which a server keeps them does not count. Values that
// are not plain text come base64, as ldapsearch writes them.
std::vector<std::string> SortedSubtree(const CSampleDirectory& dir, const std::string& base, int code = LDAP_SUCCESS)
{
    // ldif-wrap=no keeps a long value on one line; folded, its pieces would be sorted apart. -LLL
    // leaves out the version and the comments, which would count as lines of an entry. LDAPNOINIT
    // keeps ldapsearch from reading the machine's and the user's own LDAP settings.
    const SProgramRun run =
        RunProgram({"ldapsearch", "-x", "-LLL", "-o", "ldif-wrap=no", "-H", dir.Url(), "-D", dir.BindDN(), "-w",
                    dir.Password(), "-b", base, "-s", "sub", "(objectClass=*)"},
                   {"LDAPNOINIT=1"}, false);
    // ldapsearch exits with the LDAP result code, so a caller that expects the base to be absent
    // passes LDAP_NO_SUCH_OBJECT.
    EXPECT_EQ(run.nExitCode, code);
    std::vector<std::string> entries;
    std::istringstream in(run.strOutput);
    std::vector<std::string> lines;
    auto flush = [&]() {
        // Guards the begin() + 1 below and lets several blank lines in a row pass without an empty
        // entry.
        if (lines.empty())
            return;
        // The dn stays first, so the sort of the entries at the end goes by dn.
        std::sort(lines.begin() + 1, lines.end());
        std::string entry;
        for (const std::string& line : lines)
            entry += line + "\n";
        entries.push_back(entry);
        lines.clear();
    };
    for (std::string line; std::getline(in, line);) {
        if (line.empty())
            flush();
        else
            lines.push_back(line);
    }
    // The last entry may end without a blank line after it.
    flush();
    std::sort(entries.begin(), entries.end());
    return entries;
}

} // namespace

// The round trip: an export of a subtree (non-ASCII names, a photo, a
// certificate, every attribute) imported into an empty server reads the same.
TEST_F(Import, AnExportedSubtreeImportedIntoAnEmptyServerReadsTheSame)
{
    SampleWithBinaryPeople(m_dir);
    CSampleDirectory source(m_dir / "data.ldif");
    ASSERT_TRUE(source.IsRunning()) << source.ErrorText();
    WriteSettings(source.Host(), source.Port(), "showAllAttributes=1\n");
    const CQuorProcess::SResult exported = Run({"--search", "(objectClass=*)", "--base", "o=VSK,c=SE"});
    ASSERT_EQ(exported.nStatus, 0) << exported.strErr;
    // These three checks make sure the export holds the photo, the certificate and carLicense, or
    // the comparison at the end would cover less than it should.
    ASSERT_THAT(exported.strOut, HasSubstr("jpegPhoto:: "));
    ASSERT_THAT(exported.strOut, HasSubstr("userCertificate;binary:: "));
    ASSERT_THAT(exported.strOut, HasSubstr("carLicense: "));

    // A second server holding nothing but the country.
    TempDir::Write(m_dir / "country.ldif", "dn: c=SE\nobjectClass: top\nobjectClass: country\nc: SE\n");
    // The country has to be there, because an LDAP add needs the parent of its entry.
    CSampleDirectory empty(m_dir / "country.ldif");
    ASSERT_TRUE(empty.IsRunning()) << empty.ErrorText();
    // Shows the subtree absent beforehand, so what is read at the end came from the import.
    ASSERT_TRUE(SortedSubtree(empty, "o=VSK,c=SE", LDAP_NO_SUCH_OBJECT).empty());
    WriteSettings(empty.Host(), empty.Port());
    // RunImport still binds with the name and password of m_server, so the two servers must share
    // one administrator. Its log mark is also set on m_server, not on this one.
    const CQuorProcess::SResult imported = RunImport(exported.strOut);
    ASSERT_EQ(imported.nStatus, 0) << imported.strErr;
    EXPECT_THAT(Lines(imported.strErr).back(), HasSubstr(" added, 0 modified, 0 deleted, 0 renamed, 0 refused."));

    const std::vector<std::string> original = SortedSubtree(source, "o=VSK,c=SE");
    // Two lists that are equal because both are almost empty would prove nothing.
    EXPECT_GT(original.size(), 30u);
    EXPECT_EQ(SortedSubtree(empty, "o=VSK,c=SE"), original);
}

// In T.61 mode text is converted to the directory's set, and binary values
// go byte for byte. slapd keeps UTF-8, so the file's one non-ASCII text
// value (which T.61 bytes would spoil for it) is left out.
TEST_F(Import, InT61ModeAPhotoAndACertificateGoByteForByte)
{
    const std::string binary = TempDir::Read(std::string(QUOR_SOURCE_DIR) + "/sample/binary.ldif");
    std::string ldif;
    for (const std::string& line : Lines(binary)) {
        // The prefix also covers title:: with a base64 value.
        if (line.rfind("title:", 0) != 0)
            ldif += line + "\n";
    }
    // Holds the organization but not ou=Bilder, so entries read from there later come from the
    // import.
    TempDir::Write(m_dir / "country.ldif", "dn: c=SE\nobjectClass: top\nobjectClass: country\nc: SE\n\n"
                                           "dn: o=VSK,c=SE\nobjectClass: organization\no: VSK\n");
    CSampleDirectory empty(m_dir / "country.ldif");
    ASSERT_TRUE(empty.IsRunning()) << empty.ErrorText();
    WriteSettings(empty.Host(), empty.Port(), "charset=T.61\n");
    const CQuorProcess::SResult imported = RunImport(ldif);
    ASSERT_EQ(imported.nStatus, 0) << imported.strErr;

    const std::vector<std::string> entries = SortedSubtree(empty, "ou=Bilder,o=VSK,c=SE");
    // Each entry already ends its last line, so the line end added here makes the blank line that
    // separates two LDIF records.
    std::string held;
    for (const std::string& entry : entries)
        held += entry + "\n";
    for (const auto& [dn, type] : {std::pair<std::string, std::string>{"cn=Ada Bild,ou=Bilder,o=VSK,c=SE", "jpegPhoto"},
                                   {"cn=Bo Certifikat,ou=Bilder,o=VSK,c=SE", "userCertificate;binary"}}) {
        const std::string expected = ValueInLdif(binary, dn, type);
        // Also keeps a value missing on both sides from passing as equal.
        ASSERT_GT(expected.size(), 100u) << type;
        EXPECT_EQ(ValueInLdif(held, dn, type), expected) << type;
    }
}
