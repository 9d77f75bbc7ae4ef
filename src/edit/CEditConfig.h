#pragma once

#include "edit/CEditableAttrDef.h"
#include "edit/CEntryTypeDef.h"

#include <memory>
#include <string>
#include <vector>

class CAttributeTable;
class CEditRowList;

// The editing definitions: edattr.cfg (editable attributes per object
// class), quorobj.cfg (the entry types New can create) and templ.cfg (the
// rows of a form per entry type). The files are found like the program's
// other files (CConfigDir); a missing one reads as empty, without a message.
// edattr.cfg and quorobj.cfg are read once, templ.cfg at every form.
class CEditConfig {
public:
    // Longest token, name or default value that the files may hold.
    static constexpr std::size_t kMaxToken = 99;

    // Read the file on the first call only (also when it is missing).
    void ReadEditableAttrs(const CAttributeTable& table);
    void ReadEntryTypes(const CAttributeTable& table);
    // Fills rows and the template defaults from the section of templ.cfg
    // named type (ignoring case); true when it gave at least one row. When
    // the file cannot be opened the rows stay as they are.
    bool ReadTemplate(const std::string& type, CEditRowList& rows, const CAttributeTable& table);

    // The parsers behind the three readers, on a file's text (LF line ends).
    void ParseEditableAttrs(const std::string& data, const CAttributeTable& table);
    void ParseEntryTypes(const std::string& data, const CAttributeTable& table);
    bool ParseTemplate(const std::string& data, const std::string& type, CEditRowList& rows,
                       const CAttributeTable& table);

    // The first type whose object classes are exactly objectClasses (as a
    // multiset, case ignored); "" when none is, and for no objectClasses.
    std::string FindEntryType(const std::vector<std::string>& objectClasses) const;
    void GetTypeNames(std::vector<std::string>& names) const;
    // The lists of the first type named exactly name; empty for none.
    void GetTypeObjectClasses(const std::string& name, std::vector<std::string>& classes) const;
    void GetTypeNamingAttrs(const std::string& name, std::vector<std::string>& attrs,
                            std::vector<std::string>& labels) const;
    // One row per edattr.cfg record that names one of objectClasses (case
    // ignored), with that class's mark, in file order.
    void SelectEditableAttrs(const std::vector<std::string>& objectClasses, CEditRowList& rows) const;
    int GetEntryTypeCount() const { return static_cast<int>(m_entryTypes.size()); }
    // The default of row i of the template read last.
    const std::string& GetTemplateDefault(int i) const { return m_templateDefaults[i]; }

    std::vector<std::unique_ptr<CEditableAttrDef>> m_editableAttrs;
    bool m_bEditableAttrsRead = false;
    std::vector<std::unique_ptr<CEntryTypeDef>> m_entryTypes;
    bool m_bEntryTypesRead = false;
    std::vector<std::string> m_templateDefaults;

private:
    // A file's whole text with CR LF read as LF; false when it cannot be opened.
    static bool ReadFileText(const std::string& fileName, std::string& data);
    const CEntryTypeDef* FindTypeNamed(const std::string& name) const;
};
