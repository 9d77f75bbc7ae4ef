/*
 * Converts the open document's texts between character sets and repairs what depends on them.
 * ConvertCharset fixes the order: first the texts, then the name order with its levels, then the
 * sort types, layout and widths, and last a single update of the views. The selected entry is
 * remembered by its address, which stays valid because sorting moves the owning pointers and not
 * the entries.
 */
#include "doc/CQuorDoc.h"

#include "model/BinaryValue.h"

#include <algorithm>
#include <numeric>

namespace {

using Converter = std::string (*)(const std::string&, CCharset::Mode, CCharset::Mode);

// texts: a vector or a small array of strings or attribute types.
template <class Texts>
void ConvertAll(Texts& texts, Converter convert, CCharset::Mode from, CCharset::Mode to)
{
    for (auto& text : texts)
        text = convert(text, from, to);
}

} // namespace

void CQuorDoc::ConvertCharset(CCharset::Mode from, CCharset::Mode to)
{
    if (from == to)
        return;
    const CEntry* pSelected = GetSelectedEntry();
    ConvertTexts(from, to);
    RestoreNameOrder();

    DeriveSortTypes();
    RebuildEntryLayout();
    RecalcRowWidth();
    // A text may change its length in the other set, so the width is measured again from zero.
    m_nMessageWidth = 0;
    for (const std::string& message : m_messages)
        NoteMessageWidth(message);
    m_nLastInsert = 0;
    ClearSelectedValues();
    m_nSelected = 0;
    // Sorting may have given the selected entry another index, so its row is looked up again;
    // without entries the selection stays 0.
    for (int index = 0; index < m_nEntries; ++index) {
        if (m_entries[index].get() == pSelected)
            m_nSelected = static_cast<std::int16_t>(RowOfEntry(index));
    }
    UpdateAllViews(0, nullptr);
}

void CQuorDoc::ConvertTexts(CCharset::Mode from, CCharset::Mode to)
{
    for (const auto& pEntry : m_entries) {
        for (int level = 0; level < pEntry->m_dn.GetSize(); ++level) {
            CRDN& rdn = pEntry->m_dn[level];
            ConvertAll(rdn.m_types, CCharset::ConvertDirectoryText, from, to);
            ConvertAll(rdn.m_values, CCharset::ConvertDirectoryText, from, to);
        }
        // Converting gave the entry its own copies of the parents' RDNs.
        pEntry->m_dn.ShareParents();
        for (CAttribValues& attribute : pEntry->m_attributes) {
            // A photo or a certificate stays byte for byte: only text,
            // judged in the set it came in, is converted.
            for (std::string& value : attribute.m_values) {
                if (!IsBinaryValue(attribute.m_strType, value, from))
                    value = CCharset::ConvertDirectoryText(value, from, to);
            }
            // Converted after the values, because IsBinaryValue above needs the type in the same
            // set as the value.
            attribute.m_strType = CCharset::ConvertDirectoryText(attribute.m_strType, from, to);
        }
    }
    ConvertAll(m_listColumns, CCharset::ConvertDisplayText, from, to);
    ConvertAll(m_entryLayout, CCharset::ConvertDisplayText, from, to);
    ConvertAll(m_attrLabels, CCharset::ConvertDisplayText, from, to);
    ConvertAll(m_messages, CCharset::ConvertDisplayText, from, to);
    m_strSortAttr1 = CCharset::ConvertDisplayText(m_strSortAttr1, from, to);
    m_strSortAttr2 = CCharset::ConvertDisplayText(m_strSortAttr2, from, to);
}

void CQuorDoc::RestoreNameOrder()
{
    // Positions of the entries in the new name order, by their old index.
    std::vector<int> byName(m_entries.size());
    std::iota(byName.begin(), byName.end(), 0);
    std::stable_sort(byName.begin(), byName.end(),
                     [&](int a, int b) { return m_entries[a]->CompareByDN(*m_entries[b]) < 0; });
    // The inverse of byName, from old index to new. If byName is 2, 0, 1, newIndex is 1, 2, 0, and
    // a display order of 1, 0, 2 becomes 2, 1, 0: the same entries in the same rows.
    std::vector<std::int16_t> newIndex(m_entries.size());
    std::vector<std::unique_ptr<CEntry>> sorted;
    sorted.reserve(m_entries.size());
    for (std::size_t k = 0; k < byName.size(); ++k) {
        newIndex[byName[k]] = static_cast<std::int16_t>(k);
        sorted.push_back(std::move(m_entries[byName[k]]));
    }
    m_entries.Assign(std::move(sorted));

    if (m_nSortMode == SortMode::byDN) {
        std::iota(m_order.begin(), m_order.end(), std::int16_t{0});
    } else {
        for (std::int16_t& index : m_order)
            index = newIndex[index];
    }
    // Levels are read off neighbours in name order, so this has to follow the sort.
    DeriveLevels();
}
