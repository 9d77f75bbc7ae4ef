#pragma once

#include "platform/CObject.h"

#include <cstdint>
#include <string>
#include <vector>

// One relative distinguished name: parallel arrays of types and values (directory text,
// values as written, quotes included) and whether the type was guessed.
class CRDN : public CObject {
public:
    static const char* ClassName() { return "CRDN"; }
    const char* GetClassName() const override { return ClassName(); }
    void Serialize(CArchive& ar) override;

    std::vector<std::string> m_types;
    std::int16_t m_bGuessed = 0;
    std::vector<std::string> m_values;
};
