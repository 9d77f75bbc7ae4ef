#pragma once

#include "doc/CBlockArray.h"
#include "doc/SortMode.h"
#include "model/CEntry.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CArchive;

// What a document file holds, in file order: the document keeps these
// members as its own, and a file being opened is read into a separate set
// of them first, so that a file that turns out damaged changes nothing.
// Names and values inside the entries are directory text; list columns,
// layout names and sort choices display text.
class CDocFileFields {
public:
    static constexpr std::int16_t kFileVersion = 9401;

    // Writes or reads every field by the archive's direction. A file of
    // another version is not read past its version number.
    void Serialize(CArchive& ar);

    std::int16_t m_nFileVersion = kFileVersion;
    // The entry set, in DN order.
    CBlockArray<std::unique_ptr<CEntry>> m_entries;
    // The display order: one entry index per row.
    std::vector<std::int16_t> m_order;
    // The tree level of each entry, in entry order.
    CBlockArray<std::int16_t> m_levels;
    std::int16_t m_nMaxLevel = 0;
    std::vector<std::string> m_listColumns;
    std::int16_t m_bShowTypes = 0;
    std::int16_t m_nIndentStep = 3;
    std::vector<std::string> m_entryLayout;
    std::int16_t m_nSpare = 1;
    std::int16_t m_bShowAbsent = 0;
    SortMode m_nSortMode = SortMode::byDN;
    std::string m_strSortAttr1;
    std::string m_strSortAttr2;
};
