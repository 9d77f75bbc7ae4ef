#pragma once

#include "model/CAttribType.h"
#include "model/CSmallArray.h"
#include "platform/CObject.h"

#include <cstdint>
#include <string>

// One relative distinguished name: parallel arrays of types and values (directory text,
// values as written, quotes included) and whether the type was guessed.
class CRDN : public CObject {
public:
    static const char* ClassName() { return "CRDN"; }
    const char* GetClassName() const override { return ClassName(); }
    void Serialize(CArchive& ar) override;

    CSmallArray<CAttribType> m_types;
    std::int16_t m_bGuessed = 0;
    CSmallArray<std::string> m_values;
};
