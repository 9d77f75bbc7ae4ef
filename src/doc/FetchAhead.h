#pragma once

#include "doc/CBlockArray.h"
#include "model/CEntry.h"

#include <cstddef>
#include <memory>

// The start and the end of an object, which may lie in two cache lines.
template <class T>
inline void PrefetchObject(const T* object)
{
    __builtin_prefetch(object);
    __builtin_prefetch(reinterpret_cast<const char*>(object) + sizeof(T) - 1);
}

// A pass over the entries in order waits mostly for their parts to come
// from memory, spread over the heap as they are: called before entry i is
// used, this asks for the parts of the next entries ahead, each level of
// pointers an entry before it is followed.
inline void FetchAhead(const CBlockArray<std::unique_ptr<CEntry>>& entries, std::size_t i)
{
    const std::size_t n = entries.size();
    if (i + 8 < n)
        PrefetchObject(entries[i + 8].get());
    if (i + 5 < n)
        __builtin_prefetch(entries[i + 5]->m_attributes.data());
    if (i + 3 < n) {
        const CEntry& next = *entries[i + 3];
        for (const auto& attribute : next.m_attributes)
            PrefetchObject(&attribute);
        if (next.m_dn.GetSize() > 0)
            PrefetchObject(&next.m_dn[next.m_dn.GetSize() - 1]);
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
