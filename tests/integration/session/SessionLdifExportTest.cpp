#include "CSessionFixture.h"
#include "support/TempDir.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <sstream>

extern char** environ;

namespace {

// A new file that only its owner may read.
bool WriteFile(const std::string& path, const std::string& text)
{
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const bool ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    return close(fd) == 0 && ok;
}

// Runs args[0] (looked up in PATH, no shell) and gives its standard output;
// false when it could not run or did not exit with 0. The user's own
// ldaprc and ldap.conf are kept out.
bool RunTool(const std::vector<std::string>& args, std::string& output)
{
    output.clear();
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);

    std::vector<std::string> argStrings(args);
    std::vector<char*> argv;
    for (std::string& arg : argStrings)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    std::string noInit = "LDAPNOINIT=1";
    std::vector<char*> envp{noInit.data()};
    for (char** entry = environ; *entry; ++entry)
        envp.push_back(*entry);
    envp.push_back(nullptr);

    pid_t pid = 0;
    const bool bStarted = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0;
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    char buffer[4096];
    while (bStarted) {
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        output.append(buffer, static_cast<std::size_t>(n));
    }
    close(fds[0]);
    int status = -1;
    if (bStarted)
        waitpid(pid, &status, 0);
    return bStarted && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Each entry's lines as ldapsearch writes them (one line each, unfolded),
// keyed by its dn line; the attribute lines sorted, so that neither the
// order of the entries nor that of the attributes counts.
using Entries = std::map<std::string, std::vector<std::string>>;

// Every entry of the server, read anonymously.
bool SearchAll(const CSampleDirectory& dir, Entries& entries)
{
    const std::vector<std::string> args{"ldapsearch", "-x", "-LLL", "-o", "ldif-wrap=no", "-H", dir.Url(),
                                        "-b", "", "-s", "sub", "(objectClass=*)"};
    std::string output;
    if (!RunTool(args, output))
        return false;
    entries.clear();
    std::istringstream in(output);
    std::vector<std::string> lines;
    const auto finish = [&] {
        if (lines.empty())
            return;
        std::sort(lines.begin() + 1, lines.end());
        entries[lines.front()] = lines;
        lines.clear();
    };
    for (std::string line; std::getline(in, line);) {
        if (line.empty())
            finish();
        else
            lines.push_back(line);
    }
    finish();
    return true;
}

class LdifExportTest : public CSessionFixture {
protected:
    // Browses below dn and then below every entry that the document holds
    // below it, one level at a time.
    void BrowseSubtree(const std::string& dn)
    {
        std::set<std::string> browsed;
        std::vector<std::string> pending{dn};
        while (!pending.empty()) {
            const std::string base = pending.back();
            pending.pop_back();
            if (!browsed.insert(base).second)
                continue;
            m_session.BrowseUnderDN(base);
            for (const std::string& found : EntryDNs()) {
                if (found.size() > base.size() && found.ends_with("," + base) && !browsed.count(found))
                    pending.push_back(found);
            }
        }
    }
};

TEST_F(LdifExportTest, ASecondServerFilledFromTheFileHoldsTheSameEntries)
{
    // A server of its own: the test gives one entry values that the file
    // must fold and write in base64.
    const CSampleDirectory dir;
    ASSERT_TRUE(dir.IsRunning()) << dir.ErrorText();
    ASSERT_TRUE(m_session.OpenAndBind(dir.Host(), dir.Port(), true, dir.BindDN(), dir.Password(), 0, 0));
    // Every user attribute, so that the file holds whole entries and
    // ldapsearch's own choice of attributes compares all of them.
    ASSERT_TRUE(m_session.SetAttributeList({"*"}));
    CEntry archive;
    archive.m_dn.Parse("ou=Arkiv,o=VSK,c=SE");
    CEntry toAdd;
    CAttribValues& description = toAdd.m_attributes.emplace_back();
    description.m_strType = "description";
    description.m_values = {
        "Shelves 1 to 40 hold the letters, 41 to 80 the drawings and the rest the photographs of the firm",
        "K\xC3\xA4llaren under huset.\nNyckeln finns i receptionen p\xC3\xA5 v\xC3\xA5ning tv\xC3\xA5, "
        "fr\xC3\xA5ga efter \xC3\x85sa.",
        " a leading blank", "a trailing blank ", ":a colon first", "<a less-than first"};
    ASSERT_TRUE(m_session.ModifyEntry(&archive, nullptr, &toAdd)) << m_doc.GetLastMessage();

    // The countries, and below c=SE everything: names in base64, a
    // multi-valued RDN, an alias, postal addresses. c=GB stays a leaf here.
    ASSERT_EQ(m_session.BrowseUnderUFN(false, ""), 2);
    BrowseSubtree("c=SE");
    ASSERT_GT(m_doc.m_nEntries, 30);

    TempDir scratch;
    ASSERT_FALSE(scratch.Path().empty());
    const std::string path = scratch.Path() + "/export.ldif";
    ASSERT_EQ(m_doc.WriteLdifFile(path), CQuorDoc::textFileWritten);
    std::ifstream file(path);
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_NE(text.find("\ndescription:: "), std::string::npos);
    ASSERT_NE(text.find("\n "), std::string::npos) << "a folded line";

    // A second server of the same configuration, empty, filled from the
    // file by ldapadd: slapadd (OpenLDAP 2.5) refuses the version line,
    // ldapadd reads the file as it stands.
    const std::string empty = scratch.Path() + "/empty.ldif";
    const std::string secret = scratch.Path() + "/secret";
    ASSERT_TRUE(WriteFile(empty, "") && WriteFile(secret, dir.Password()));
    const CSampleDirectory loaded(empty);
    ASSERT_TRUE(loaded.IsRunning()) << loaded.ErrorText();
    std::string output;
    ASSERT_TRUE(RunTool({"ldapadd", "-x", "-H", loaded.Url(), "-D", loaded.BindDN(), "-y", secret, "-f", path}, output))
        << output;

    Entries original;
    Entries exported;
    ASSERT_TRUE(SearchAll(dir, original));
    ASSERT_TRUE(SearchAll(loaded, exported));
    EXPECT_EQ(exported.size(), static_cast<std::size_t>(m_doc.m_nEntries));
    EXPECT_EQ(exported.count("dn: c=GB"), 1u);
    EXPECT_EQ(exported.count("dn: cn=Ann Berg+uid=aberg,ou=Ekonomi,o=VSK,c=SE"), 1u);
    EXPECT_LT(exported.size(), original.size());
    for (const auto& [dnLine, lines] : exported) {
        const auto it = original.find(dnLine);
        ASSERT_NE(it, original.end()) << dnLine;
        EXPECT_EQ(lines, it->second);
    }
}

} // namespace
