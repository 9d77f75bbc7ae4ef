/*
 * Keeps what a root DSE entry says of its server as four lists of strings and answers questions
 * from them. The arrays that RequestedAttributes hands out for the search are the ones Take looks
 * up in the returned entry, so request and reading stay in step. Until Take runs, and after Clear,
 * the lists are empty: SupportsControl is then false and IsTreeFromRoot true.
 */
#include "session/CRootDSE.h"

#include "model/CAttribValues.h"
#include "model/CEntry.h"
#include "platform/StringCompare.h"

#include <algorithm>

namespace {

// Writable arrays, because libldap takes an attribute list as char**, which pointers to string
// literals do not fit.
char kNamingContexts[] = "namingContexts";
char kSupportedControl[] = "supportedControl";
char kSupportedExtension[] = "supportedExtension";
char kSupportedSasl[] = "supportedSASLMechanisms";
char* kRequested[] = {kNamingContexts, kSupportedControl, kSupportedExtension, kSupportedSasl, nullptr};

// The values of the attribute of that type (servers differ in the case
// they write types in); none when the entry lacks it.
std::vector<std::string> ValuesOf(const CEntry& entry, const char* type)
{
    std::vector<std::string> values;
    for (const CAttribValues& attribute : entry.m_attributes) {
        // Attributes whose types differ just in case add their values to one list, in the entry's
        // order.
        if (CompareNoCase(attribute.m_strType, type) == 0)
            values.insert(values.end(), attribute.m_values.begin(), attribute.m_values.end());
    }
    return values;
}

} // namespace

char** CRootDSE::RequestedAttributes()
{
    return kRequested;
}

void CRootDSE::Clear()
{
    m_namingContexts.clear();
    m_supportedControls.clear();
    m_supportedExtensions.clear();
    m_saslMechanisms.clear();
}

void CRootDSE::Take(const CEntry& entry)
{
    // Assignment replaces the earlier list, so a second Take needs no Clear before it, and an
    // attribute the entry lacks leaves its list empty.
    m_namingContexts = ValuesOf(entry, kNamingContexts);
    m_supportedControls = ValuesOf(entry, kSupportedControl);
    m_supportedExtensions = ValuesOf(entry, kSupportedExtension);
    m_saslMechanisms = ValuesOf(entry, kSupportedSasl);
}

bool CRootDSE::SupportsControl(const std::string& oid) const
{
    return std::find(m_supportedControls.begin(), m_supportedControls.end(), oid) != m_supportedControls.end();
}

bool CRootDSE::IsTreeFromRoot() const
{
    // A context that is empty or nothing but spaces is the root itself; a list holding
    // "dc=example" alone gives false.
    return m_namingContexts.empty() ||
           std::any_of(m_namingContexts.begin(), m_namingContexts.end(),
                       [](const std::string& context) { return context.find_first_not_of(' ') == std::string::npos; });
}
