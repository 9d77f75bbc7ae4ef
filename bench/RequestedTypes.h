#pragma once

// The attribute types the session asks the server for, given to ldapsearch
// so that both programs fetch the same attributes.

#include <cstddef>
#include <string>
#include <vector>

// The directory types of a document's attribute table, as the session
// requests them: the part after the comma of a "long name,type" entry.
inline std::vector<std::string> RequestedTypes(const std::vector<std::string>& attrNames)
{
    std::vector<std::string> types;
    for (const std::string& name : attrNames) {
        const std::size_t comma = name.find(',');
        types.push_back(comma == std::string::npos ? name : name.substr(comma + 1));
    }
    return types;
}
