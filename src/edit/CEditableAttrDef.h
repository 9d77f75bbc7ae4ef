#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One record of edattr.cfg: an attribute that may be edited for the listed
// object classes, and for which of them it must be filled in.
class CEditableAttrDef {
public:
    std::string m_strName;
    std::string m_strLabel;
    std::string m_strSyntax;
    std::vector<std::string> m_objectClasses;
    // One mark per object class, same index: 1 when mandatory for it.
    std::vector<std::uint8_t> m_mandatory;
};
