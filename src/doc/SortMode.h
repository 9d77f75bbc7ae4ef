#pragma once

#include <cstdint>

// The four display orders of the list. The entries themselves stay in DN
// order; the mode decides the order of the rows and whether they are
// indented by tree level (by DN and by organisation only). The document file
// stores the mode as its number.
enum class SortMode : std::int16_t {
    byDN = 0,           // "Distinguished Name": row r shows entry r
    byOrganisation = 1, // "By organisation and attribute"
    onAttribute = 2,    // "All entries on attribute"
    asRetrieved = 3,    // "As retrieved": by creation time
};

// Every mode, in the order of their numbers.
inline constexpr SortMode kSortModes[] = {SortMode::byDN, SortMode::byOrganisation, SortMode::onAttribute,
                                          SortMode::asRetrieved};

// A stored number names one of the modes.
constexpr bool IsSortMode(std::int16_t number)
{
    return number >= static_cast<std::int16_t>(SortMode::byDN) &&
           number <= static_cast<std::int16_t>(SortMode::asRetrieved);
}

// The modes that keep each subtree together indent the rows by tree level.
constexpr bool IsIndented(SortMode mode)
{
    bool bIndented = false;
    switch (mode) {
    case SortMode::byDN:
    case SortMode::byOrganisation:
        bIndented = true;
        break;
    case SortMode::onAttribute:
    case SortMode::asRetrieved:
        break;
    }
    return bIndented;
}
