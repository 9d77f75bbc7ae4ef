#include "platform/StringCompare.h"

#include <algorithm>
#include <array>

namespace {

constexpr std::array<unsigned char, 256> MakeFold()
{
    std::array<unsigned char, 256> fold {};
    for (unsigned i = 0; i < 256; ++i)
        fold[i] = static_cast<unsigned char>(i);
    for (unsigned i = 'A'; i <= 'Z'; ++i)
        fold[i] = static_cast<unsigned char>(i + 0x20);
    for (unsigned i = 0xC0; i <= 0xDE; ++i) {
        if (i != 0xD7) // the multiplication sign has no lower case
            fold[i] = static_cast<unsigned char>(i + 0x20);
    }
    fold[0x8A] = 0x9A; // S caron
    fold[0x8C] = 0x9C; // OE
    fold[0x8E] = 0x9E; // Z caron
    fold[0x9F] = 0xFF; // Y diaeresis
    return fold;
}

constexpr std::array<unsigned char, 256> kFold = MakeFold();

template <class Map>
int CompareBytes(const std::string& a, const std::string& b, Map map)
{
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const int x = map(static_cast<unsigned char>(a[i]));
        const int y = map(static_cast<unsigned char>(b[i]));
        if (x != y)
            return x < y ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

} // namespace

int CompareNoCase(const std::string& a, const std::string& b)
{
    return CompareBytes(a, b, [](unsigned char c) { return kFold[c]; });
}

int CompareCollate(const std::string& a, const std::string& b)
{
    const int folded = CompareNoCase(a, b);
    if (folded != 0)
        return folded;
    return CompareBytes(a, b, [](unsigned char c) { return c; });
}
