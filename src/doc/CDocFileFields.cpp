#include "doc/CDocFileFields.h"

#include "platform/CArchive.h"

void CDocFileFields::Serialize(CArchive& ar)
{
    ar.Exchange(m_nFileVersion);
    if (ar.Failed() || m_nFileVersion != kFileVersion)
        return;
    // The file holds the entries and levels as plain arrays.
    std::vector<std::unique_ptr<CEntry>> entries = m_entries.TakeAll();
    ar.Exchange(entries);
    m_entries.Assign(std::move(entries));
    ar.Exchange(m_order);
    std::vector<std::int16_t> levels(m_levels.begin(), m_levels.end());
    ar.Exchange(levels);
    m_levels.Assign(std::move(levels));
    ar.Exchange(m_nMaxLevel);
    ar.Exchange(m_listColumns);
    ar.Exchange(m_bShowTypes);
    ar.Exchange(m_nIndentStep);
    ar.Exchange(m_entryLayout);
    ar.Exchange(m_nSpare);
    ar.Exchange(m_bShowAbsent);
    ar.Exchange(m_nSortMode);
    ar.Exchange(m_strSortAttr1);
    ar.Exchange(m_strSortAttr2);
}
