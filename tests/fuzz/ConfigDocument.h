#pragma once

#include "doc/CQuorDoc.h"
#include "model/CEntry.h"

#include <memory>
#include <string>
#include <vector>

// A new document over the configuration files in place, with an entry whose
// attributes the attribute table and the layouts name, shown as the views
// show it.
inline void ShowDocumentOverConfig()
{
    CQuorDoc doc;
    doc.OnNewDocument();
    auto entry = std::make_unique<CEntry>();
    entry->m_dn.Parse("cn=Ann Berg,ou=Sales,o=Acme,c=SE");
    for (const std::string& name : std::vector<std::string>(doc.m_attrNames)) {
        std::string type = name;
        std::string syntax;
        std::string label;
        if (!doc.LookupAttribute(type, syntax, label))
            continue;
        CAttribValues attribute;
        attribute.m_strType = type;
        attribute.m_values.push_back("value of " + label);
        entry->m_attributes.push_back(std::move(attribute));
    }
    doc.InsertEntry(std::move(entry), true, true);
    doc.RebuildEntryLayout();
    doc.DeriveSortTypes();
    doc.RecalcRowWidth();
    doc.GetRowText(0);
    doc.GetRowWidth();
}
