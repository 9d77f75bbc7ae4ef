/*
 * Exchanges a document's fields with an archive in one fixed order, which is the file's layout, so
 * reading and writing must keep the same sequence. The version goes first, and a failure or
 * another version ends the exchange there.
 */
#include "doc/CDocFileFields.h"

#include "doc/FetchAhead.h"
#include "platform/CArchive.h"

void CDocFileFields::Serialize(CArchive& ar)
{
    ar.Exchange(m_nFileVersion);
    if (ar.Failed() || m_nFileVersion != kFileVersion)
        return;
    // The file holds the entries and levels as plain arrays.
    if (ar.IsStoring()) {
        ar.WriteCount(m_entries.size());
        for (std::size_t i = 0; i < m_entries.size() && !ar.Failed(); ++i) {
            FetchAhead(m_entries, i);
            ar.WriteRecord(*m_entries[i]);
        }
    } else {
        // Read as a plain vector first, since the file knows no blocks; Assign then moves each
        // entry's ownership over.
        std::vector<std::unique_ptr<CEntry>> entries;
        ar.Exchange(entries);
        m_entries.Assign(std::move(entries));
    }
    ar.Exchange(m_order);
    if (ar.IsStoring())
        ar.WriteWordArray(m_levels);
    else
        m_levels.Assign(ar.ReadWordArray());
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
