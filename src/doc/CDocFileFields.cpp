#include "doc/CDocFileFields.h"

#include "platform/CArchive.h"

namespace {

// The start and the end of an object, which may lie in two cache lines.
template <class T>
void Prefetch(const T* object)
{
    __builtin_prefetch(object);
    __builtin_prefetch(reinterpret_cast<const char*>(object) + sizeof(T) - 1);
}

// Writing the entries waits mostly for their parts to come from memory,
// spread over the heap as they are: the parts of the next entries are
// asked for ahead, each level of pointers an entry before it is followed.
void FetchAhead(const CBlockArray<std::unique_ptr<CEntry>>& entries, std::size_t i)
{
    const std::size_t n = entries.size();
    if (i + 8 < n)
        Prefetch(entries[i + 8].get());
    if (i + 5 < n)
        __builtin_prefetch(entries[i + 5]->m_attributes.data());
    if (i + 3 < n) {
        const CEntry& next = *entries[i + 3];
        for (const auto& attribute : next.m_attributes)
            Prefetch(&attribute);
        if (next.m_dn.GetSize() > 0)
            Prefetch(&next.m_dn[next.m_dn.GetSize() - 1]);
    }
    if (i + 1 < n) {
        const CEntry& entry = *entries[i + 1];
        for (const auto& attribute : entry.m_attributes) {
            for (const std::string& value : attribute.m_values)
                __builtin_prefetch(value.data());
        }
        if (entry.m_dn.GetSize() > 0) {
            for (const std::string& value : entry.m_dn[entry.m_dn.GetSize() - 1].m_values)
                __builtin_prefetch(value.data());
        }
    }
}

} // namespace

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
