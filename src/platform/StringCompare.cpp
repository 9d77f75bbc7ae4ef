#include "platform/StringCompare.h"

#include "platform/CCharset.h"

int CompareCollate(const std::string& a, const std::string& b)
{
    return CCharset::CompareCollate(a, b);
}

int CompareNoCase(const std::string& a, const std::string& b)
{
    return CCharset::CompareNoCase(a, b);
}
