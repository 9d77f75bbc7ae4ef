// Any bytes through every character-set conversion and comparison, both
// modes. Windows-1252 and UTF-8 round-trip every byte; a text turned into
// T.61 and back, also one read from T.61, keeps its length and every
// character that both tables hold ("?" for the others; the capital thorn
// comes back as o with stroke, as the tables have it), and a second round
// trip changes nothing; both orders are antisymmetric and tell a text equal
// to itself.
#include "FuzzCheck.h"

#include "platform/CCharset.h"
#include "platform/T61.h"
#include "platform/Win1252.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

int Sign(int value)
{
    return (value > 0) - (value < 0);
}

void CheckOrder(int (*compare)(std::string_view, std::string_view), std::string_view a, std::string_view b)
{
    FuzzRequire(compare(a, a) == 0 && compare(b, b) == 0, "a text equals itself");
    FuzzRequire(Sign(compare(a, b)) == -Sign(compare(b, a)), "the order is antisymmetric");
}

void CheckThroughT61(const std::string& text)
{
    const std::string back = T61ToWin1252(Win1252ToT61(text));
    FuzzRequire(back.size() == text.size(), "a text through T.61 keeps its length");
    for (std::size_t i = 0; i < text.size(); ++i) {
        FuzzRequire(back[i] == text[i] || back[i] == '?' || (text[i] == '\xDE' && back[i] == '\xF8'),
                    "a text through T.61 keeps what both tables hold");
    }
    FuzzRequire(T61ToWin1252(Win1252ToT61(back)) == back, "a text through T.61 is stable");
}

void CheckT61(const std::string& bytes)
{
    CheckThroughT61(bytes.substr(0, bytes.find('\0')));
    const std::string read = T61ToWin1252(bytes);
    CheckThroughT61(read);
    std::string buffer = "stale";
    T61ToWin1252(bytes, buffer);
    FuzzRequire(buffer == read, "both forms of the T.61 reading agree");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    FuzzRequire(Utf8ToWin1252(Win1252ToUtf8(bytes)) == bytes, "every Windows-1252 byte round-trips through UTF-8");
    const std::string fromUtf8 = Utf8ToWin1252(bytes);
    FuzzRequire(Utf8ToWin1252(Win1252ToUtf8(fromUtf8)) == fromUtf8, "a text read from UTF-8 goes back unchanged");
    CheckT61(bytes);

    const std::string_view a = std::string_view(bytes).substr(0, size / 2);
    const std::string_view b = std::string_view(bytes).substr(size / 2);
    CheckOrder(CompareCollateWin1252, a, b);
    CheckOrder(CompareNoCaseWin1252, a, b);
    for (const CCharset::Mode mode : {CCharset::utf8, CCharset::t61}) {
        CCharset::SetMode(mode);
        const std::string display = CCharset::DirectoryToDisplay(bytes);
        CCharset::DisplayToDirectory(display);
        CCharset::Utf8ToDisplay(CCharset::DisplayToUtf8(display));
        CCharset::DirectoryToUtf8(bytes);
        CCharset::ConvertDirectoryText(bytes, CCharset::utf8, CCharset::t61);
        CCharset::ConvertDirectoryText(bytes, CCharset::t61, CCharset::utf8);
        CCharset::ConvertDisplayText(bytes, CCharset::utf8, CCharset::t61);
        CCharset::ConvertDisplayText(bytes, CCharset::t61, CCharset::utf8);
        CheckOrder(CCharset::CompareCollate, a, b);
        CheckOrder(CCharset::CompareNoCase, a, b);
        CheckOrder(CCharset::CompareDirectoryCollate, a, b);
        CCharset::StartsWithNoCase(bytes, std::string(a.substr(0, 1)));
    }
    CCharset::SetMode(CCharset::utf8);
    return 0;
}
