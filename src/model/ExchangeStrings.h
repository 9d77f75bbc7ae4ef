#pragma once

#include "model/CSmallArray.h"
#include "platform/CArchive.h"

// A small array of texts in the archive's string-array form: written when
// storing, read when loading (left empty when the record is damaged).
template <class T>
void ExchangeStrings(CArchive& ar, CSmallArray<T>& values)
{
    if (ar.IsStoring())
        ar.WriteStrings(values);
    else
        ar.ReadStringsInto(values);
}
