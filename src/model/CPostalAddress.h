#pragma once

#include <string>
#include <vector>

// A PostalAddress value as written in the directory: its lines joined by
// " $ ".
class CPostalAddress {
public:
    // The lines of value: one character on each side of every "$" is taken
    // away with it (the blanks of " $ "), so a "$" without a blank before it
    // costs the character in front of it.
    static std::vector<std::string> SplitPostalAddress(const std::string& value);
};
