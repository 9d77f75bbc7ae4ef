#pragma once

#include "model/CEntry.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using TestAttributes = std::vector<std::pair<std::string, std::vector<std::string>>>;

// An entry as the session builds it: the name parsed from its request form,
// the cn flag from the leaf RDN, the attributes in the given order.
inline std::unique_ptr<CEntry> MakeEntry(const std::string& dn, const TestAttributes& attributes = {},
                                         std::int32_t time = 1000)
{
    auto entry = std::make_unique<CEntry>();
    entry->m_dn.Parse(dn);
    const int size = entry->m_dn.GetSize();
    entry->m_bCommonName =
        size > 0 && !entry->m_dn[size - 1].m_types.empty() && entry->m_dn[size - 1].m_types[0] == "cn";
    for (const auto& [type, values] : attributes) {
        CAttribValues& attribute = entry->m_attributes.emplace_back();
        attribute.m_strType = type;
        attribute.m_values = values;
    }
    entry->m_time = time;
    return entry;
}
