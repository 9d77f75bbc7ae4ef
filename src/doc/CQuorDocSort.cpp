/*
 * Builds and extends m_order, which holds the entry index for each row. ApplySort stores the mode
 * and the choices, derives the types that CompareForSort reads, and only then places the entries;
 * the views are told last, when order and selection are settled.
 */
#include "doc/CQuorDoc.h"

#include "doc/FindInsertPosition.h"

void CQuorDoc::DeriveSortTypes()
{
    m_strSortType1 = TypeOfName(m_strSortAttr1);
    m_strSortType2 = TypeOfName(m_strSortAttr2);
}

void CQuorDoc::ApplySort(SortMode mode, const std::string& choice1, const std::string& choice2)
{
    m_nSortMode = mode;
    m_strSortAttr1 = choice1;
    m_strSortAttr2 = choice2;
    DeriveSortTypes();

    m_order.clear();
    m_order.reserve(m_entries.size());
    for (int i = 0; i < m_nEntries; ++i) {
        // PlaceInOrder would append the last index every time in this mode, so the full list 0, 1,
        // 2 and so on is written here.
        if (m_nSortMode == SortMode::byDN)
            m_order.push_back(static_cast<std::int16_t>(i));
        else
            PlaceInOrder(i, m_entries[i].get());
    }

    // PlaceInOrder moved the selection with each entry it placed.
    m_nSelected = 0;
    m_hint.m_bRowsChanged = 1;
    ClearSelectedValues();
    UpdateAllViews(0, &m_hint);
}

int CQuorDoc::CompareForSort(const CEntry& a, const CEntry& b) const
{
    int result = 0;
    switch (m_nSortMode) {
    case SortMode::byDN:
        result = a.CompareByDN(b);
        break;
    case SortMode::byOrganisation:
        result = a.CompareByOrganisation(b, m_strSortType1);
        break;
    case SortMode::onAttribute:
        result = a.CompareByAttribute(b, m_strSortType2);
        break;
    case SortMode::asRetrieved:
        result = a.CompareByTime(b);
        break;
    }
    return result;
}

void CQuorDoc::PlaceInOrder(int index, const CEntry* pEntry)
{
    // Row r shows entry r, so an entry inserted anywhere only adds the next number: entry 2 put
    // among four turns 0 1 2 3 into 0 1 2 3 4 and selects row 2. m_nEntries must already count the
    // new entry.
    if (m_nSortMode == SortMode::byDN) {
        m_order.push_back(static_cast<std::int16_t>(m_nEntries - 1));
        m_nSelected = static_cast<std::int16_t>(index);
        return;
    }
    // An entry equal to the row the search meets goes before that row.
    const int nRows = static_cast<int>(m_order.size());
    bool bEqual = false;
    const int pos = FindInsertPosition(
        nRows, (nRows - 1) / 2, [&](int row) { return CompareForSort(*pEntry, *m_entries[m_order[row]]); }, bEqual);
    if (pos < nRows) {
        m_order.insert(m_order.begin() + pos, static_cast<std::int16_t>(index));
        m_nSelected = static_cast<std::int16_t>(pos);
    } else {
        m_order.push_back(static_cast<std::int16_t>(index));
        m_nSelected = static_cast<std::int16_t>(m_order.size() - 1);
    }
}
