/*
 * Walks the value from left to right, cutting one line at each "$" from a shrinking remainder.
 */
#include "model/CPostalAddress.h"

std::vector<std::string> CPostalAddress::SplitPostalAddress(const std::string& value)
{
    std::vector<std::string> lines;
    std::string rest = value;
    for (;;) {
        const std::string::size_type p = rest.find('$');
        if (p == std::string::npos) {
            lines.push_back(rest);
            return lines;
        }
        lines.push_back(p >= 2 ? rest.substr(0, p - 1) : std::string());
        // A "$" that ends the value adds no empty line: "A $ " gives just "A".
        if (p + 2 >= rest.size())
            return lines;
        rest = rest.substr(p + 2);
    }
}
