/*
 * Keeps the entry set in name order with a level for each entry, and handles the selected row and
 * the selected values. m_entries and m_levels run in step by index, while m_order maps a row to an
 * index, so an insertion or removal has to change all three and m_nEntries together. A level
 * counts the listed ancestors and is worked out from the entry just before in name order.
 * m_nSelected is a row, not an index. The selected values refer to the selected entry, so
 * SelectRow and MoveSelection drop them.
 */
#include "doc/CQuorDoc.h"

#include "doc/FetchAhead.h"
#include "doc/FindInsertPosition.h"
#include "model/BinaryValue.h"
#include "model/Charset.h"
#include "platform/CCharset.h"

#include <algorithm>

namespace {

const char* const kDocumentFull = "The document is full; no more entries can be added.";

} // namespace

// The search starts from m_nLastInsert, clamped because removals may have left it past the end; in
// an empty set the range shrinks to 0.
bool CQuorDoc::InsertEntry(std::unique_ptr<CEntry> pEntry, bool bNotify, bool bSetModified)
{
    if (!pEntry)
        return false;
    if (!HasName(*pEntry)) {
        m_bLastInsertDropped = true;
        return false;
    }

    // Searches of one level bring names in order: start where the last one went.
    bool bEqual = false;
    // The entries lie spread over the heap: while one probe compares, the
    // two the next may be are fetched.
    const int pos = FindInsertPositionByLevels(
        m_nEntries, std::clamp<int>(m_nLastInsert, 0, std::max(m_nEntries - 1, 0)),
        [&](int index, int& shared) { return pEntry->CompareByDNFrom(*m_entries[index], shared); },
        [&](int index) { __builtin_prefetch(m_entries[index].get()); }, bEqual);

    // A full set still takes an entry whose name it already holds, since a replacement does not
    // raise the count.
    m_bLastInsertDropped = !bEqual && IsFull();
    if (m_bLastInsertDropped) {
        // One line per command: a browse beyond the bound would otherwise
        // fill the log with the same line.
        if (!m_bFullReported)
            AddMessage(kDocumentFull);
        m_bFullReported = true;
        return false;
    }
    m_nLastInsert = static_cast<std::int16_t>(pos);

    CEntry* pStored = pEntry.get();
    if (bEqual) {
        // The name is the same, so count, level and display order stay as they are. The old entry
        // is destroyed here, and pointers to it become invalid.
        m_entries[pos] = std::move(pEntry);
        m_hint.m_bRowsChanged = 0;
        m_nSelected = static_cast<std::int16_t>(RowOfEntry(pos));
    } else {
        m_entries.insert(pos, std::move(pEntry));
        m_levels.insert(pos, 0);
        ++m_nEntries;
        if (m_nSortMode != SortMode::byDN) {
            // Indices from pos on move up by one, which leaves pos free for the new entry: with
            // pos 2, the order 3, 0, 2, 1 becomes 4, 0, 3, 1.
            for (std::int16_t& index : m_order) {
                if (index >= pos)
                    ++index;
            }
        }
        PlaceInOrder(pos, pStored);
        m_hint.m_bRowsChanged = 1;
        // Needs the new slot in m_levels and the raised count, as it reads both to correct the
        // entries that follow.
        ComputeLevel(pos);
    }

    WidenRowWidth(*pStored);

    if (bNotify) {
        ClearSelectedValues();
        UpdateAllViews(m_nSelected, &m_hint);
        SetUFNText(GetRowDN(m_nSelected));
    }
    if (bSetModified)
        SetModifiedFlag();
    return !bEqual;
}

bool CQuorDoc::HasName(const CEntry& entry)
{
    return entry.m_dn.GetSize() > 0;
}

// A subtree is one unbroken run in name order, so a listed ancestor of the entry is either the
// previous entry or an ancestor of that one. This is why the previous entry and its level are
// enough to start from.
void CQuorDoc::ComputeLevel(int index)
{
    const CEntry& entry = *m_entries[index];
    const int nEntry = entry.m_dn.GetSize();
    int level = 0;
    if (index > 0 && nEntry > 1) {
        const CEntry& previous = *m_entries[index - 1];
        const int nPrevious = previous.m_dn.GetSize();
        const int c = previous.CountCommonLevels(entry);
        const int previousLevel = m_levels[index - 1];
        if (c == 0) {
            level = 0;
        } else if (nEntry == c + 1 && nPrevious == c + 1) {
            // Both stand directly below the same parent, listed or not, so they have the same
            // listed ancestors.
            level = previousLevel;
        } else if (nPrevious == c) {
            level = previousLevel + 1;
        } else if (previousLevel > 0) {
            // Walk up the chain of listed ancestors of the previous entry.
            int r = index - 1;
            // e is the level of the next ancestor up; deeper rows on the way are skipped. With
            // c=US, o=A and ou=X, each below the one before, at levels 0, 1 and 2, a new o=B below
            // c=US passes o=A, stops at c=US and gets level 1. If no ancestor is found, the level
            // stays 0.
            int e = m_levels[r] - 1;
            for (;;) {
                if (m_levels[r] <= 0 || r == 0)
                    break;
                --r;
                while (r > 0 && m_levels[r] > e)
                    --r;
                if (entry.IsBelow(*m_entries[r])) {
                    level = m_levels[r] + 1;
                    break;
                }
                e = m_levels[r] - 1;
            }
        }
    }
    m_levels[index] = static_cast<std::int16_t>(level);
    m_nMaxLevel = std::max(m_nMaxLevel, m_levels[index]);

    // The entry is one more listed ancestor for the run of entries below it, so their levels rise
    // by one.
    for (int k = index + 1; k < m_nEntries && m_entries[k]->IsBelow(entry); ++k) {
        ++m_levels[k];
        m_nMaxLevel = std::max(m_nMaxLevel, m_levels[k]);
    }
}

void CQuorDoc::DeriveLevels()
{
    m_nMaxLevel = 0;
    m_levels.assign(m_entries.size(), 0);
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        FetchAhead(m_entries, i);
        // The count covers just the entries done so far, so the closing loop of ComputeLevel finds
        // nothing after index and later levels wait for their own turn.
        m_nEntries = static_cast<std::int16_t>(i + 1);
        ComputeLevel(static_cast<int>(i));
    }
}

int CQuorDoc::RowOfEntry(int index) const
{
    const auto found = std::find(m_order.begin(), m_order.end(), index);
    return found == m_order.end() ? -1 : static_cast<int>(found - m_order.begin());
}

int CQuorDoc::FindEntry(const CDN& name) const
{
    // A probe holding just the name lets the search use the entries' own name comparison.
    CEntry probe;
    probe.m_dn = name;
    bool bEqual = false;
    const int pos = FindInsertPosition(
        m_nEntries, std::max(m_nEntries - 1, 0) / 2,
        [&](int index) { return probe.CompareByDN(*m_entries[index]); }, bEqual);
    return bEqual ? pos : -1;
}

void CQuorDoc::RemoveSelectedEntry(bool bUser)
{
    if (m_nEntries == 0)
        return;
    const int row = m_nSelected;
    const int index = m_order[row];
    const CEntry& entry = *m_entries[index];

    // The entries below lose one listed ancestor. This has to come before the erase, which
    // destroys the entry that IsBelow compares with.
    for (int k = index + 1; k < m_nEntries && m_entries[k]->IsBelow(entry); ++k)
        --m_levels[k];
    m_levels.erase(index);
    m_entries.erase(index);

    if (m_nSortMode != SortMode::byDN) {
        m_order.erase(m_order.begin() + row);
        // Closes the gap in the indices: with index 2 removed, the remaining order 0, 3, 1 becomes
        // 0, 2, 1.
        for (std::int16_t& element : m_order) {
            if (element > index)
                --element;
        }
    } else {
        // In DN order each row holds its own number, so dropping the last one is right whichever
        // entry went.
        m_order.pop_back();
    }

    --m_nEntries;
    // The next entry moves up into the selected row; only when the last row went does the
    // selection step back.
    if (m_nSelected == m_nEntries && m_nSelected > 0)
        --m_nSelected;

    // The removed row may have been the widest, so the width is measured again.
    RecalcRowWidth();
    ClearSelectedValues();

    if (m_nEntries > 0) {
        m_hint.m_bRowsChanged = 1;
        UpdateAllViews(m_nSelected, &m_hint);
        if (bUser)
            SetUFNText(GetRowDN(m_nSelected));
    } else {
        UpdateAllViews(0, nullptr);
    }
    if (bUser)
        SetModifiedFlag();
}

void CQuorDoc::ClearDocument()
{
    DeleteContents();
    m_hint.m_bRowsChanged = 1;
    UpdateAllViews(m_nSelected, &m_hint);
    SetModifiedFlag();
    SetUFNText("");
}

// ------------------------------------------------------------ selection

CEntry* CQuorDoc::GetSelectedEntry() const
{
    // Once the last entry is removed, m_nSelected is 0 with no rows, and the upper test gives
    // null.
    if (m_nSelected < 0 || m_nSelected >= static_cast<int>(m_order.size()))
        return nullptr;
    return m_entries[m_order[m_nSelected]].get();
}

void CQuorDoc::SelectRow(int row)
{
    m_hint.m_bRowsChanged = 0;
    m_nSelected = static_cast<std::int16_t>(row);
    ClearSelectedValues();
    UpdateAllViews(m_nSelected, &m_hint);
}

void CQuorDoc::NotifyRowsChanged(int row)
{
    m_nSelected = static_cast<std::int16_t>(row);
    m_hint.m_bRowsChanged = 1;
    UpdateAllViews(row, &m_hint);
}

void CQuorDoc::MoveSelection(bool bNext)
{
    m_hint.m_bRowsChanged = 0;
    ClearSelectedValues();
    if (bNext && m_nSelected < m_nEntries - 1)
        ++m_nSelected;
    else if (!bNext && m_nSelected > 0)
        --m_nSelected;
    else
        return;
    UpdateAllViews(m_nSelected, &m_hint);
}

// ------------------------------------------------------------ type-ahead

std::string CQuorDoc::SortKey(const CEntry& entry) const
{
    std::string key;
    // Under an attribute sort the key is that attribute's value, so typing finds what the rows are
    // ordered by; otherwise it is the name.
    switch (m_nSortMode) {
    case SortMode::byDN:
    case SortMode::asRetrieved:
        key = entry.FormatDN(false, ", ");
        break;
    case SortMode::byOrganisation:
        key = entry.m_bCommonName ? entry.GetValue(m_strSortType1, 0) : entry.FormatDN(false, ", ");
        break;
    case SortMode::onAttribute:
        key = entry.GetValue(m_strSortType2, 0);
        break;
    }
    return key;
}

bool CQuorDoc::FindByFirstChar(const std::string& typed)
{
    if (m_nEntries == 0) {
        Beep();
        return false;
    }
    // Keyed by name, a quoted value is found by its first letter.
    const bool bKeyIsName = m_nSortMode == SortMode::byDN || m_nSortMode == SortMode::asRetrieved;
    const int nRows = static_cast<int>(m_order.size());
    // Starts after the selected row and wraps: with 5 rows and row 3 selected it tries 4, 0, 1, 2.
    // The loop ends on reaching m_nSelected, which must therefore be an existing row. A miss beeps
    // but still returns true; false means an empty set.
    for (int row = (m_nSelected + 1) % nRows; row != m_nSelected; row = (row + 1) % nRows) {
        std::string key = SortKey(*m_entries[m_order[row]]);
        if (bKeyIsName && !key.empty() && key[0] == '"' && typed != "\"")
            key.erase(0, 1);
        if (CCharset::StartsWithNoCase(key, typed)) {
            SelectRow(row);
            return true;
        }
    }
    Beep();
    return true;
}

// ------------------------------------------------------ selected values

void CQuorDoc::ClearSelectedValues()
{
    // The three lists are parallel, one element per selected value, so they are cleared and
    // extended together.
    m_selNames.clear();
    m_selLabels.clear();
    m_selIndices.clear();
}

void CQuorDoc::AddSelectedValue(const std::string& name, const std::string& label, int n)
{
    // Without duplicates, a list of size 1 means exactly one selected value.
    if (IsValueSelected(name, n))
        return;
    m_selNames.push_back(name);
    m_selLabels.push_back(label);
    m_selIndices.push_back(static_cast<std::int16_t>(n));
}

bool CQuorDoc::IsValueSelected(const std::string& name, int n) const
{
    for (std::size_t k = 0; k < m_selNames.size(); ++k) {
        if (m_selNames[k] == name && m_selIndices[k] == n)
            return true;
    }
    return false;
}

bool CQuorDoc::GetSingleSelectedValue(std::string& name, std::string& label) const
{
    if (m_selNames.size() != 1)
        return false;
    name = m_selNames[0];
    label = m_selLabels[0];
    return true;
}

std::string CQuorDoc::GetSelectedValuesText() const
{
    const CEntry* pEntry = GetSelectedEntry();
    std::string text;
    for (std::size_t k = 0; k < m_selNames.size(); ++k) {
        if (k > 0)
            text += "\r\n";
        // A value that is not found leaves an empty line, as its separator is already written.
        if (!pEntry)
            continue;
        // A binary value goes out as its size: its bytes are no text.
        const CAttribValues* pAttribute = pEntry->FindAttribute(m_selNames[k]);
        const int index = m_selIndices[k];
        // An insertion that does not notify can replace the entry and keep the selected values, so
        // the index may lie beyond the new entry's values.
        if (pAttribute == nullptr || index < 0 || static_cast<std::size_t>(index) >= pAttribute->m_values.size())
            continue;
        const std::string& value = pAttribute->m_values[static_cast<std::size_t>(index)];
        text += IsBinaryValue(m_selNames[k], value) ? BinaryValueText(value) : T61ToAnsi(value);
    }
    return text;
}

bool CQuorDoc::GetSingleSelectedValueBytes(std::string& name, std::string& bytes) const
{
    const CEntry* pEntry = GetSelectedEntry();
    // Tested before element 0 is read below; on false, name and bytes keep what the caller had in
    // them.
    if (m_selNames.size() != 1 || pEntry == nullptr)
        return false;
    const CAttribValues* pAttribute = pEntry->FindAttribute(m_selNames[0]);
    const int index = m_selIndices[0];
    if (pAttribute == nullptr || index < 0 || static_cast<std::size_t>(index) >= pAttribute->m_values.size())
        return false;
    name = m_selNames[0];
    bytes = pAttribute->m_values[static_cast<std::size_t>(index)];
    return true;
}
