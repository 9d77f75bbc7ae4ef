#pragma once

#include "model/CAttribType.h"
#include "model/CSmallArray.h"

#include <string>

class CArchive;

// One attribute type with its values (directory text, in the order received).
// Entries hold their attributes by value and the document file stores them
// as object records (CArchive::WriteRecord), so no class pointer is kept in each.
class CAttribValues {
public:
    static const char* ClassName() { return "CAttribValues"; }
    void Serialize(CArchive& ar);

    int CompareValues(const CAttribValues& other) const;
    bool RemoveValue(const std::string& text);

    CAttribType m_strType;
    CSmallArray<std::string> m_values;
};
