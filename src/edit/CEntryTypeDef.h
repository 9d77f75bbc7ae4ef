#pragma once

#include <string>
#include <vector>

// One section of quorobj.cfg: an entry type that New can create.
class CEntryTypeDef {
public:
    std::string m_strName;
    // Directory names of the naming attributes, and their labels (same index).
    std::vector<std::string> m_namingAttrs;
    std::vector<std::string> m_namingLabels;
    std::vector<std::string> m_objectClasses;
};
