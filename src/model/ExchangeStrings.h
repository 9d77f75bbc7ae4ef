#pragma once

#include "model/CSmallArray.h"
#include "platform/CArchive.h"

#include <cstddef>
#include <string>

// A small array of texts in the archive's string-array form: written when
// storing, read when loading (left empty when the record is damaged).
template <class T>
void ExchangeStrings(CArchive& ar, CSmallArray<T>& values)
{
    if (ar.IsStoring()) {
        ar.WriteStrings(values);
        return;
    }
    values.clear();
    const std::size_t count = ar.ReadCount();
    values.reserve(count);
    for (std::size_t i = 0; i < count && !ar.Failed(); ++i)
        values.emplace_back(ar.ReadView());
    if (ar.Failed())
        values.clear();
}
