#pragma once

#include "model/CAttribType.h"
#include "model/CSmallArray.h"
#include "platform/CObject.h"

#include <string>

// One attribute type with its values (directory text, in the order received).
class CAttribValues final : public CObject {
public:
    static const char* ClassName() { return "CAttribValues"; }
    const char* GetClassName() const override { return ClassName(); }
    void Serialize(CArchive& ar) override;

    int CompareValues(const CAttribValues& other) const;
    bool RemoveValue(const std::string& text);

    CAttribType m_strType;
    CSmallArray<std::string> m_values;
};
