#pragma once

#include "model/CAttribValues.h"
#include "model/CDN.h"

#include <cstdint>
#include <string>
#include <vector>

class CArchive;

// One directory entry: its name, its attributes, when the object was made
// and whether its own RDN is named by "cn". A document holds thousands, so
// an entry keeps no class pointer: the file stores it through an object
// record (CArchive::WriteRecord), and the small fields share one word.
class CEntry {
public:
    CEntry();

    static const char* ClassName() { return "CEntry"; }
    void Serialize(CArchive& ar);

    CAttribValues* FindAttribute(const std::string& type);
    const CAttribValues* FindAttribute(const std::string& type) const;
    // Values as display text; a binary value (see IsBinaryValue) as its bytes.
    int GetValues(const std::string& type, std::vector<std::string>& values) const;
    std::string GetValue(const std::string& type, int n) const;
    std::string FormatDN(bool bTypes, const std::string& separator) const;
    // The name as the UFN box takes it, so that a Find of it finds the entry.
    std::string FormatUFN(bool bTypes) const;
    // The values as one display text; a binary value as "(binary, N bytes)".
    std::string FormatAttribute(const std::string& type, const std::string& separator, bool bTypes,
                                const std::string& missing) const;

    int CompareRDN(int level, const CEntry& other) const;
    int CountCommonLevels(const CEntry& other) const;
    bool IsBelow(const CEntry& other) const;
    int CompareByDN(const CEntry& other) const;
    // CompareByDN of a name known to share its first `shared` levels with
    // other's; shared is set to the levels the two names share, counted up
    // to the shorter one's size.
    int CompareByDNFrom(const CEntry& other, int& shared) const;
    int CompareByOrganisation(const CEntry& other, const std::string& type) const;
    int CompareByAttribute(const CEntry& other, const std::string& type) const;
    int CompareByTime(const CEntry& other) const;

    std::int32_t m_time;
    std::int16_t m_bCommonName = 0;
    CDN m_dn;
    std::vector<CAttribValues> m_attributes;
};
