#include "DocFixture.h"

#include "platform/CProfile.h"
#include "support/TempDir.h"

namespace {

// The programs connected to attributes, read from a settings file of the test's own.
class ApplicationsTest : public DocFixture {
protected:
    TempDir m_iniDir;
    std::string m_ini = m_iniDir / "QUOR.INI";
    ScopedEnv m_env {"QUOR_INI", m_ini.c_str()};
};

TEST_F(ApplicationsTest, SplitsTheStoredValueAtItsFirstBlank)
{
    TempDir::Write(m_ini,
                   "[Configuration]\n"
                   "mail=/usr/bin/wrong-section\n"
                   "[Applications]\n"
                   "mail=/usr/bin/mailer -to %\n"
                   "telephoneNumber=     /opt/dialer/dial %1\n"
                   "labeledURI=/usr/bin/browser\n"
                   "CN=/usr/bin/finger  -l  %\n"
                   "title=\n");
    // The dialog writes a connection without parameter with a trailing blank.
    CProfile(m_ini).WriteProfileString(CQuorDoc::kApplications, "postalAddress", "/usr/bin/label ");
    const struct {
        const char* type;
        bool bFound;
        const char* application;
        const char* parameter;
    } cases[] = {
        {"mail", true, "/usr/bin/mailer", "-to %"},
        // Blanks written by hand before the path are dropped.
        {"telephoneNumber", true, "/opt/dialer/dial", "%1"},
        {"labeledURI", true, "/usr/bin/browser", ""},
        {"postalAddress", true, "/usr/bin/label", ""},
        // Keys match ignoring case; the parameter keeps its inner blanks.
        {"cn", true, "/usr/bin/finger", " -l  %"},
        {"title", false, "", ""},
        {"description", false, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        std::string application = "old";
        std::string parameter = "old";
        EXPECT_EQ(m_doc->LookupApplication(c.type, application, parameter), c.bFound);
        EXPECT_EQ(application, c.application);
        EXPECT_EQ(parameter, c.parameter);
    }
}

}  // namespace
