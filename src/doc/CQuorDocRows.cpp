#include "doc/CQuorDoc.h"

#include <algorithm>

std::string CQuorDoc::FormatColumns(const CEntry& entry, const std::string& separator) const
{
    std::string text;
    for (std::size_t k = 0; k < m_listColumns.size(); ++k) {
        if (k > 0)
            text += separator;
        const std::string& column = m_listColumns[k];
        if (column == kDistinguishedName)
            text += entry.FormatDN(m_bShowTypes != 0, separator);
        else
            text += entry.FormatAttribute(TypeOfName(column), " + ", m_bShowTypes != 0, "---");
    }
    return text;
}

std::string CQuorDoc::FormatListRow(const CEntry* pEntry) const
{
    return FormatColumns(*pEntry, ", ");
}

std::string CQuorDoc::GetRowText(int row) const
{
    return FormatListRow(m_entries[m_order[row]].get());
}

std::string CQuorDoc::GetRowDN(int row) const
{
    return GetRowDN(row, m_bShowTypes != 0);
}

std::string CQuorDoc::GetRowDN(int row, bool bTypes) const
{
    return m_entries[m_order[row]]->FormatUFN(bTypes);
}

int CQuorDoc::GetRowIndent(int row) const
{
    if (!IsIndented(m_nSortMode))
        return 0;
    return m_levels[m_order[row]] * m_nIndentStep;
}

int CQuorDoc::GetRowWidth() const
{
    if (!IsIndented(m_nSortMode))
        return m_nRowWidth;
    return m_nMaxLevel * m_nIndentStep + m_nRowWidth;
}

void CQuorDoc::RecalcRowWidth()
{
    m_nRowWidth = 0;
    for (const auto& pEntry : m_entries)
        m_nRowWidth = std::max(m_nRowWidth, ToShort(FormatListRow(pEntry.get()).size()));
}
