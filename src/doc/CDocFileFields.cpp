#include "doc/CDocFileFields.h"

#include "platform/CArchive.h"

void CDocFileFields::Serialize(CArchive& ar)
{
    ar.Exchange(m_nFileVersion);
    if (ar.Failed() || m_nFileVersion != kFileVersion)
        return;
    ar.Exchange(m_entries);
    ar.Exchange(m_order);
    ar.Exchange(m_levels);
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
