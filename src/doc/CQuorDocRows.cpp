/*
 * Builds the text of the list's rows and works out their indentation and width. FormatColumns
 * makes the text for both the list and the text export, which differ in the separator. Row numbers
 * go through m_order to reach an entry, whereas m_levels and m_entries are indexed by the entry
 * itself. The widest text is kept in m_nRowWidth, and a cheap length estimate spares formatting
 * most entries when it is updated.
 */
#include "doc/CQuorDoc.h"

#include "doc/FetchAhead.h"
#include "model/BinaryValue.h"

#include <algorithm>

std::string CQuorDoc::FormatColumns(const CEntry& entry, const std::string& separator) const
{
    std::string text;
    for (std::size_t k = 0; k < m_listColumns.size(); ++k) {
        if (k > 0)
            text += separator;
        const std::string& column = m_listColumns[k];
        // The separator also goes to FormatDN, so the parts of a name are divided in the same way
        // as the columns.
        if (column == kDistinguishedName)
            text += entry.FormatDN(m_bShowTypes != 0, separator);
        else
            text += entry.FormatAttribute(TypeOfName(column), " + ", m_bShowTypes != 0, "---");
    }
    return text;
}

// The estimate must not fall below the length of the formatted row, or WidenRowWidth would skip a
// row that is in fact the widest. Too high a figure only costs a needless formatting. It has to
// follow any change to the format in FormatColumns.
std::size_t CQuorDoc::ListRowLengthBound(const CEntry& entry) const
{
    const std::size_t separator = 2; // ", " between columns and RDNs, "+ " and " + " within
    const bool bTypes = m_bShowTypes != 0;
    std::size_t length = 0;
    for (std::size_t k = 0; k < m_listColumns.size(); ++k) {
        if (k > 0)
            length += separator;
        const std::string_view column = m_listColumns[k];
        if (column == kDistinguishedName) {
            for (int e = 0; e < entry.m_dn.GetSize(); ++e) {
                const CRDN& rdn = entry.m_dn[e];
                if (e > 0)
                    length += separator;
                for (std::size_t j = 0; j < rdn.m_values.size(); ++j) {
                    length += (j > 0 ? separator : 0) + std::string_view(rdn.m_values[j]).size();
                    // The extra 1 is for the equals sign. With types shown, "cn=Ann, o=Lab" counts
                    // 6 + 2 + 5 = 13.
                    if (bTypes)
                        length += std::string_view(rdn.m_types[j]).size() + 1;
                }
            }
            continue;
        }
        const std::size_t comma = column.find(',');
        const std::string_view type = comma == std::string_view::npos ? column : column.substr(comma + 1);
        const auto found = std::find_if(entry.m_attributes.begin(), entry.m_attributes.end(),
                                        [type](const CAttribValues& attribute) { return attribute.m_strType == type; });
        if (found == entry.m_attributes.end()) {
            length += 3; // "---"
            continue;
        }
        const CAttribValues& attribute = *found;
        for (std::size_t i = 0; i < attribute.m_values.size(); ++i) {
            // A binary value shows as its size, which may be the longer text.
            const std::string& value = attribute.m_values[i];
            // Values are parted by " + ", one longer than the other separators: "a" and "bc"
            // without types count 1 + 3 + 2 = 6.
            length += (i > 0 ? separator + 1 : 0) +
                      (IsBinaryValue(attribute.m_strType, value) ? BinaryValueText(value).size() : value.size());
            if (bTypes)
                length += type.size() + 1;
        }
    }
    return length;
}

std::string CQuorDoc::FormatListRow(const CEntry* pEntry) const
{
    return FormatColumns(*pEntry, ", ");
}

// The row is not checked: it must be from 0 to one less than the number of rows.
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
    // Levels are stored per entry, so the row is translated first. Level 3 with a step of 4
    // indents by 12.
    return m_levels[m_order[row]] * m_nIndentStep;
}

int CQuorDoc::GetRowWidth() const
{
    if (!IsIndented(m_nSortMode))
        return m_nRowWidth;
    // Adds the deepest indentation to the widest text although they may belong to different rows,
    // so no row is wider than this. Level 5, step 2 and a text of 40 give 50.
    return m_nMaxLevel * m_nIndentStep + m_nRowWidth;
}

// Starting from zero lets the width shrink, which WidenRowWidth alone can't do.
void CQuorDoc::RecalcRowWidth()
{
    m_nRowWidth = 0;
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        // Only a hint to the processor's cache; the result is the same without it.
        FetchAhead(m_entries, i);
        WidenRowWidth(*m_entries[i]);
    }
}

// With a width of 40, an entry estimated at 38 is skipped. One estimated at 45 is formatted, and
// if its text turns out to be 39 long the width stays 40.
void CQuorDoc::WidenRowWidth(const CEntry& entry)
{
    // Most rows are narrower than the widest: only those that may not be are formatted.
    if (ToShort(ListRowLengthBound(entry)) > m_nRowWidth)
        m_nRowWidth = std::max(m_nRowWidth, ToShort(FormatListRow(&entry).size()));
}
