/*
 * Keeps the four parallel lists of form rows in step, so that one index reads a whole row across
 * them.
 */
#include "edit/CEditRowList.h"

void CEditRowList::Clear()
{
    m_names.clear();
    m_labels.clear();
    m_syntaxes.clear();
    m_mandatory.clear();
}

void CEditRowList::Add(const std::string& name, const std::string& label, const std::string& syntax,
                       bool bMandatory)
{
    m_names.push_back(name);
    m_labels.push_back(label);
    m_syntaxes.push_back(syntax);
    m_mandatory.push_back(bMandatory ? 1 : 0);
}
