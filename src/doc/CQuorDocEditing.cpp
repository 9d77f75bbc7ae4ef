/*
 * Prepares the document for the three kinds of editing: changing an entry, renaming it, or
 * creating one. Each Begin method sets m_nEditMode, and the first and last also settle the entry
 * type, which BuildEditRows later uses to choose the rows of the edit form. A new entry is
 * inserted at once as a skeleton with its object classes and naming value. The edit mode changes
 * only after the steps that can fail, so a cancelled start leaves it as it was.
 */
#include "doc/CQuorDoc.h"

#include "doc/CDocHost.h"
#include "edit/CAttributeTable.h"
#include "edit/CEditRowList.h"
#include "model/Charset.h"

namespace {

const char* const kObjectClass = "objectClass";

} // namespace

// An entry must be selected. Its objectClass values decide the entry type, and the types must be
// read from the configuration before they can be searched.
void CQuorDoc::BeginModify()
{
    std::vector<std::string> classes;
    GetSelectedEntry()->GetValues(kObjectClass, classes);
    m_editConfig.ReadEntryTypes(CAttributeTable(m_attrNames, m_attrLabels, m_attrSyntaxes));
    m_strEntryType = m_editConfig.FindEntryType(classes);
    m_nEditMode = editModify;
}

void CQuorDoc::BeginModifyRDN()
{
    m_nEditMode = editModifyRDN;
}

// Returns true only when the skeleton is in the document. A repeat skips the choice of type and
// takes the one last chosen, but still asks for a naming value.
bool CQuorDoc::BeginNew(bool bRepeat, const std::string& parentText, const CDN& parent)
{
    m_editConfig.ReadEntryTypes(CAttributeTable(m_attrNames, m_attrLabels, m_attrSyntaxes));
    if (m_editConfig.GetEntryTypeCount() == 0) {
        if (m_pHost)
            m_pHost->MessageBox("No objects defined in quorobj.cfg.", CDocHost::ok);
        return false;
    }
    if (!m_pHost)
        return false;
    if (bRepeat) {
        m_strEntryType = m_strLastEntryType;
    } else {
        std::vector<std::string> types;
        m_editConfig.GetTypeNames(types);
        std::string chosen;
        const CEntry* pSelected = GetSelectedEntry();
        if (!m_pHost->ChooseEntryType(pSelected ? pSelected->FormatDN(true, ", ") : std::string(), types, chosen))
            return false;
        m_strEntryType = chosen;
        // Kept apart from m_strEntryType, which BeginModify overwrites, so that a repeat still
        // finds the last type chosen here.
        m_strLastEntryType = chosen;
    }

    std::string name;
    std::string label;
    if (!GetNamingAttribute(name, label))
        return false;
    std::string value;
    if (!m_pHost->AskNamingValue("New " + m_strEntryType + " under: " + parentText, label, value))
        return false;

    std::unique_ptr<CEntry> pEntry = BuildNewEntry(parent, name, value);
    // The skeleton would take the place of the stored entry, which Cancel
    // would then remove from the document.
    if (FindEntry(pEntry->m_dn) >= 0) {
        m_pHost->MessageBox("The document already holds " + pEntry->FormatDN(false, ", ") + ".", CDocHost::ok);
        return false;
    }
    // Views are told about the skeleton, but the document is not marked as modified for it.
    InsertEntry(std::move(pEntry), true, false);
    // The return value of InsertEntry says only whether the entry was new, so a drop because the
    // document is full is read from this flag.
    if (m_bLastInsertDropped)
        return false;
    m_nEditMode = editNew;
    return true;
}

// Only the first naming attribute of the type is used. m_pHost must be set, which BeginNew checks
// before calling.
bool CQuorDoc::GetNamingAttribute(std::string& name, std::string& label)
{
    std::vector<std::string> names;
    std::vector<std::string> labels;
    m_editConfig.GetTypeNamingAttrs(m_strEntryType, names, labels);
    if (names.empty()) {
        // A type whose naming attribute the attribute table does not know
        // cannot name a new entry.
        m_pHost->MessageBox("The entry type " + m_strEntryType + " has no naming attribute.", CDocHost::ok);
        return false;
    }
    name = names[0];
    label = labels[0];
    return true;
}

std::unique_ptr<CEntry> CQuorDoc::BuildNewEntry(const CDN& parent, const std::string& name,
                                                const std::string& value) const
{
    auto pEntry = std::make_unique<CEntry>();
    pEntry->m_dn = parent;
    // The typed value is escaped, so that the name holds exactly it and
    // can name no other place in the tree.
    auto rdn = std::make_unique<CRDN>();
    rdn->m_types.push_back(name);
    rdn->m_values.push_back(CDN::EscapeValue(AnsiToT61(value)));
    pEntry->m_dn.Add(std::move(rdn));
    pEntry->m_bCommonName = name == "cn" ? 1 : 0;

    // Sized once before the references below are taken; growing the vector later could leave them
    // dangling.
    pEntry->m_attributes.resize(2);
    CAttribValues& objectClass = pEntry->m_attributes[0];
    objectClass.m_strType = kObjectClass;
    std::vector<std::string> classes;
    m_editConfig.GetTypeObjectClasses(m_strEntryType, classes);
    for (const std::string& objectClassName : classes)
        objectClass.m_values.push_back(AnsiToT61(objectClassName));

    CAttribValues& naming = pEntry->m_attributes[1];
    naming.m_strType = name;
    // The attribute holds the value as typed, unlike the RDN above, which holds the escaped form.
    naming.m_values.push_back(AnsiToT61(value));
    return pEntry;
}

// Fills the form from the first source that applies: the leaf RDN when renaming, the template of
// the entry type, or else the editable attributes for the object classes of the selected entry.
// m_bFromTemplate records whether the template was used.
void CQuorDoc::BuildEditRows(CEditRowList& rows)
{
    const CAttributeTable table(m_attrNames, m_attrLabels, m_attrSyntaxes);
    rows.Clear();
    const CEntry* pSelected = GetSelectedEntry();
    if (IsModifyRDN()) {
        m_bFromTemplate = 0;
        if (!pSelected || pSelected->m_dn.GetSize() == 0)
            return;
        const CRDN& leaf = pSelected->m_dn[pSelected->m_dn.GetSize() - 1];
        for (std::size_t i = 0; i < leaf.m_types.size(); ++i) {
            // A type the table does not know is its own label.
            std::string name;
            std::string label = leaf.m_types[i];
            std::string syntax = "Dummy";
            table.Lookup(leaf.m_types[i], name, label, syntax);
            // The flag passed last is true for the first pair of a multi-valued RDN and false for
            // the others.
            rows.Add(leaf.m_types[i], label, syntax, i == 0);
        }
        return;
    }
    if (!m_strEntryType.empty() && m_editConfig.ReadTemplate(m_strEntryType, rows, table)) {
        m_bFromTemplate = 1;
        return;
    }
    m_bFromTemplate = 0;
    std::vector<std::string> classes;
    // With no selection the class list stays empty and the attributes are selected from that.
    if (pSelected)
        pSelected->GetValues(kObjectClass, classes);
    m_editConfig.ReadEditableAttrs(table);
    m_editConfig.SelectEditableAttrs(classes, rows);
}
