#pragma once

#include "model/CSmallArray.h"
#include "platform/CArchive.h"

#include <cstddef>
#include <string>

// A small array of texts in the archive's string-array form, read (left
// empty when the record is damaged). Apart from ExchangeStrings, so that
// the writing side stays small enough to be inlined into the records.
template <class T>
void ReadStrings(CArchive& ar, CSmallArray<T>& values)
{
    values.clear();
    const std::size_t count = ar.ReadCount();
    values.reserve(count);
    for (std::size_t i = 0; i < count && !ar.Failed(); ++i)
        values.emplace_back(ar.ReadView());
    if (ar.Failed())
        values.clear();
}

// The same array written when storing, read when loading.
template <class T>
void ExchangeStrings(CArchive& ar, CSmallArray<T>& values)
{
    if (ar.IsStoring())
        ar.WriteStrings(values);
    else
        ReadStrings(ar, values);
}
