/*
 * Splits the profile value stored for a type at its first space into a program and its parameter,
 * and returns false when the value is empty.
 */
#include "doc/CQuorDoc.h"

#include "platform/CProfile.h"

bool CQuorDoc::LookupApplication(const std::string& type, std::string& application, std::string& parameter) const
{
    application.clear();
    parameter.clear();
    std::string value = CProfile().GetProfileString(kApplications, type, "");
    // A value written by hand may start with blanks.
    value.erase(0, value.find_first_not_of(' '));
    if (value.empty())
        return false;
    const std::string::size_type blank = value.find(' ');
    // With no space left, npos takes the whole value and the parameter stays empty.
    application = value.substr(0, blank);
    if (blank != std::string::npos)
        parameter = value.substr(blank + 1);
    return true;
}
