#include "edit/CEditConfig.h"

#include "edit/CAttributeTable.h"
#include "edit/CEditRowList.h"
#include "platform/StringCompare.h"

#include <algorithm>

namespace {

bool EqualNoCase(const std::string& a, const std::string& b)
{
    return CompareNoCase(a, b) == 0;
}

// True when values and classes hold the same texts, case ignored, each as
// often: every value takes one equal class out of a copy, and none is left.
bool SameClasses(const std::vector<std::string>& classes, const std::vector<std::string>& values)
{
    std::vector<std::string> left = classes;
    for (const std::string& value : values) {
        const auto found =
            std::find_if(left.begin(), left.end(), [&value](const std::string& c) { return EqualNoCase(c, value); });
        if (found == left.end())
            return false;
        left.erase(found);
    }
    return left.empty();
}

// The index of the record's class that first meets one of values, taking
// the values in order and for each the classes in order; -1 for none.
int FirstClassMet(const CEditableAttrDef& def, const std::vector<std::string>& values)
{
    for (const std::string& value : values) {
        for (std::size_t k = 0; k < def.m_objectClasses.size(); ++k) {
            if (EqualNoCase(def.m_objectClasses[k], value))
                return static_cast<int>(k);
        }
    }
    return -1;
}

} // namespace

void CEditConfig::ReadEditableAttrs(const CAttributeTable& table)
{
    if (m_bEditableAttrsRead)
        return;
    m_bEditableAttrsRead = true;
    std::string data;
    if (ReadFileText("edattr.cfg", data))
        ParseEditableAttrs(data, table);
}

void CEditConfig::ReadEntryTypes(const CAttributeTable& table)
{
    if (m_bEntryTypesRead)
        return;
    m_bEntryTypesRead = true;
    std::string data;
    if (ReadFileText("quorobj.cfg", data))
        ParseEntryTypes(data, table);
}

bool CEditConfig::ReadTemplate(const std::string& type, CEditRowList& rows, const CAttributeTable& table)
{
    std::string data;
    if (!ReadFileText("templ.cfg", data))
        return false;
    return ParseTemplate(data, type, rows, table);
}

std::string CEditConfig::FindEntryType(const std::vector<std::string>& objectClasses) const
{
    // An entry without object classes tells nothing about its type; a type
    // without classes, which could not create an entry either, is no match.
    if (objectClasses.empty())
        return "";
    for (const auto& type : m_entryTypes) {
        if (SameClasses(type->m_objectClasses, objectClasses))
            return type->m_strName;
    }
    return "";
}

void CEditConfig::GetTypeNames(std::vector<std::string>& names) const
{
    names.clear();
    for (const auto& type : m_entryTypes)
        names.push_back(type->m_strName);
}

void CEditConfig::GetTypeObjectClasses(const std::string& name, std::vector<std::string>& classes) const
{
    const CEntryTypeDef* type = FindTypeNamed(name);
    classes = type ? type->m_objectClasses : std::vector<std::string>();
}

void CEditConfig::GetTypeNamingAttrs(const std::string& name, std::vector<std::string>& attrs,
                                     std::vector<std::string>& labels) const
{
    const CEntryTypeDef* type = FindTypeNamed(name);
    attrs = type ? type->m_namingAttrs : std::vector<std::string>();
    labels = type ? type->m_namingLabels : std::vector<std::string>();
}

void CEditConfig::SelectEditableAttrs(const std::vector<std::string>& objectClasses, CEditRowList& rows) const
{
    rows.Clear();
    for (const auto& def : m_editableAttrs) {
        const int k = FirstClassMet(*def, objectClasses);
        if (k >= 0)
            rows.Add(def->m_strName, def->m_strLabel, def->m_strSyntax,
                     def->m_mandatory[static_cast<std::size_t>(k)] != 0);
    }
}

const CEntryTypeDef* CEditConfig::FindTypeNamed(const std::string& name) const
{
    for (const auto& type : m_entryTypes) {
        if (type->m_strName == name)
            return type.get();
    }
    return nullptr;
}
