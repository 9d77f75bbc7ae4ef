/*
 * Forwards each text comparison unchanged to CCharset, so callers need only these free functions
 * and not the class.
 */
#include "platform/StringCompare.h"

#include "platform/CCharset.h"

int CompareCollate(std::string_view a, std::string_view b)
{
    return CCharset::CompareCollate(a, b);
}

int CompareDirectoryCollate(std::string_view a, std::string_view b)
{
    return CCharset::CompareDirectoryCollate(a, b);
}

int CompareNoCase(std::string_view a, std::string_view b)
{
    return CCharset::CompareNoCase(a, b);
}
