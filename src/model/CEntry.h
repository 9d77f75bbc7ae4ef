#pragma once

#include "model/CAttribValues.h"
#include "model/CDN.h"
#include "platform/CObject.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// One directory entry: its name, its attributes, when the object was made
// and whether its own RDN is named by "cn".
class CEntry final : public CObject {
public:
    CEntry();
    CEntry(const CEntry& other);
    CEntry& operator=(const CEntry& other);
    ~CEntry() override;

    static const char* ClassName() { return "CEntry"; }
    const char* GetClassName() const override { return ClassName(); }
    void Serialize(CArchive& ar) override;

    CAttribValues* FindAttribute(const std::string& type);
    const CAttribValues* FindAttribute(const std::string& type) const;
    int GetValues(const std::string& type, std::vector<std::string>& values) const;
    std::string GetValue(const std::string& type, int n) const;
    std::string FormatDN(bool bTypes, const std::string& separator) const;
    // The name as the UFN box takes it, so that a Find of it finds the entry.
    std::string FormatUFN(bool bTypes) const;
    std::string FormatAttribute(const std::string& type, const std::string& separator, bool bTypes,
                                const std::string& missing) const;

    int CompareRDN(int level, const CEntry& other) const;
    int CountCommonLevels(const CEntry& other) const;
    bool IsBelow(const CEntry& other) const;
    int CompareByDN(const CEntry& other) const;
    int CompareByOrganisation(const CEntry& other, const std::string& type) const;
    int CompareByAttribute(const CEntry& other, const std::string& type) const;
    int CompareByTime(const CEntry& other) const;

    std::int32_t m_time;
    CDN m_dn;
    std::vector<std::unique_ptr<CAttribValues>> m_attributes;
    std::int16_t m_bCommonName = 0;
};
