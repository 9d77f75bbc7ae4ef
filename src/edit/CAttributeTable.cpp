/*
 * Resolves a token by scanning m_names from the top, so an earlier row hides a later one with the
 * same name. The three lists are held by reference and must outlive the table.
 */
#include "edit/CAttributeTable.h"

#include "platform/StringCompare.h"

CAttributeTable::CAttributeTable(const std::vector<std::string>& names, const std::vector<std::string>& labels,
                                 const std::vector<std::string>& syntaxes)
    : m_names(names)
    , m_labels(labels)
    , m_syntaxes(syntaxes)
{
}

bool CAttributeTable::Lookup(const std::string& token, std::string& name, std::string& label,
                             std::string& syntax) const
{
    for (std::size_t k = 0; k < m_names.size(); ++k) {
        const std::string& field = m_names[k];
        // The entry "Surname,sn" is found by "SN" or "surname" and gives the name "sn".
        const std::size_t comma = field.find(',');
        const std::string directoryName = comma == std::string::npos ? field : field.substr(comma + 1);
        const bool match = CompareNoCase(token, directoryName) == 0 ||
                           (comma != std::string::npos && CompareNoCase(token, field.substr(0, comma)) == 0);
        if (match) {
            name = directoryName;
            // The label and syntax lists may be shorter than m_names.
            label = k < m_labels.size() ? m_labels[k] : directoryName;
            syntax = k < m_syntaxes.size() ? m_syntaxes[k] : std::string();
            return true;
        }
    }
    return false;
}
