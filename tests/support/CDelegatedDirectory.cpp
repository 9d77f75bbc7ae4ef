/*
 * Splits the sample LDIF into records and deals them out to two slapd servers, with a referral
 * object on A in place of the subtree that B holds. B is started first because the referral must
 * name its port, which is known only once it runs. If B fails, A is not created at all.
 */
#include "CDelegatedDirectory.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

std::string SourceDir()
{
    const char* env = std::getenv("QUOR_SOURCE_DIR");
    return env && *env ? env : QUOR_SOURCE_DIR;
}

// The records of the sample, split at blank lines, each with its DN.
struct SRecord {
    std::string dn;
    std::string text;
};

std::vector<SRecord> SampleRecords()
{
    std::ifstream in(SourceDir() + "/sample/sample.ldif");
    std::vector<SRecord> records;
    SRecord record;
    // Closes the current record. A block without a DN, such as a leading comment, is dropped, and
    // its text does not leak into the next record.
    const auto flush = [&records, &record] {
        if (!record.dn.empty())
            records.push_back(record);
        record = SRecord();
    };
    for (std::string line; std::getline(in, line);) {
        if (line.empty()) {
            flush();
            continue;
        }
        if (line.rfind("dn: ", 0) == 0)
            record.dn = line.substr(4);
        record.text += line + "\n";
    }
    // The last record may end with the file and not with a blank line.
    flush();
    return records;
}

// True for entries strictly below the base, not for the base itself. For
// "cn=X,ou=Tekra,o=VSK,c=SE" (24 characters) and the 19 of the base, the character at index 4 must
// be the comma; without that test "cn=Xou=Tekra,o=VSK,c=SE" would match too.
bool IsBelow(const std::string& dn, const std::string& base)
{
    return dn.size() > base.size() && dn.compare(dn.size() - base.size(), base.size(), base) == 0 &&
           dn[dn.size() - base.size() - 1] == ',';
}

} // namespace

CDelegatedDirectory::CDelegatedDirectory(bool bLdaps)
{
    const std::string delegated = kDelegated;
    std::ostringstream b;
    std::ostringstream a;
    const std::vector<SRecord> records = SampleRecords();
    for (const SRecord& record : records) {
        if (record.dn == "c=SE" || record.dn == "o=VSK,c=SE" || record.dn == delegated || IsBelow(record.dn, delegated))
            b << record.text << "\n";
    }
    const std::string bPath = m_data.Path() + "/b.ldif";
    TempDir::Write(bPath, b.str());
    m_pB = std::make_unique<CSampleDirectory>(bPath, bLdaps ? CSampleDirectory::kLoopbackNames : "");
    // Leaves m_pA null, so IsRunning() is false, and A() must not be called.
    if (!m_pB->IsRunning())
        return;

    m_strReferral = (bLdaps ? m_pB->LdapsUrl() : m_pB->Url()) + delegated;
    for (const SRecord& record : records) {
        if (IsBelow(record.dn, delegated))
            continue;
        if (record.dn == delegated)
            a << "dn: " << delegated << "\nobjectClass: referral\nobjectClass: extensibleObject\nou: Tekra\nref: "
              << m_strReferral << "\n\n";
        else
            a << record.text << "\n";
    }
    const std::string aPath = m_data.Path() + "/a.ldif";
    TempDir::Write(aPath, a.str());
    m_pA = std::make_unique<CSampleDirectory>(aPath);
}

bool CDelegatedDirectory::IsRunning() const
{
    return m_pA && m_pB && m_pA->IsRunning() && m_pB->IsRunning();
}

std::string CDelegatedDirectory::ErrorText() const
{
    return (m_pB ? m_pB->ErrorText() : std::string()) + (m_pA ? m_pA->ErrorText() : std::string());
}
