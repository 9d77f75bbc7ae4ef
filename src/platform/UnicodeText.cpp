#include "platform/UnicodeText.h"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/stringpiece.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// The locale that orders names: the first of the usual variables that is
// set, without its encoding; the C locale has no order of its own for
// names, so the root order serves it.
icu::Locale CollationLocale()
{
    for (const char* variable : {"LC_ALL", "LC_COLLATE", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value == nullptr || *value == '\0')
            continue;
        const std::string name(value, std::strcspn(value, ".@"));
        if (name == "C" || name == "POSIX")
            break;
        return icu::Locale::createCanonical(name.c_str());
    }
    return icu::Locale::getRoot();
}

const icu::Collator* TheCollator()
{
    static const std::unique_ptr<icu::Collator> collator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Collator> made(icu::Collator::createInstance(CollationLocale(), status));
        if (U_FAILURE(status))
            made.reset();
        if (made)
            made->setStrength(icu::Collator::TERTIARY);
        return made;
    }();
    return collator.get();
}

int CompareBytes(std::string_view a, std::string_view b)
{
    const int result = a.compare(b);
    return result < 0 ? -1 : result > 0 ? 1 : 0;
}

icu::UnicodeString Folded(std::string_view text)
{
    icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    unicode.foldCase();
    return unicode;
}

bool IsAscii(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

unsigned char AsciiLower(char c)
{
    return static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
}

} // namespace

int CompareCollateUnicode(std::string_view a, std::string_view b)
{
    // Sorting meets equal values often: they need no collation.
    if (a == b)
        return 0;
    if (const icu::Collator* collator = TheCollator()) {
        UErrorCode status = U_ZERO_ERROR;
        const UCollationResult result =
            collator->compareUTF8(icu::StringPiece(a.data(), static_cast<int32_t>(a.size())),
                                  icu::StringPiece(b.data(), static_cast<int32_t>(b.size())), status);
        if (U_SUCCESS(status) && result != UCOL_EQUAL)
            return result == UCOL_LESS ? -1 : 1;
    }
    return CompareBytes(a, b);
}

int CompareNoCaseUnicode(std::string_view a, std::string_view b)
{
    if (a == b)
        return 0;
    // Attribute types and most names are ASCII, where folding lowers A to Z
    // alone: no need to build the folded strings.
    if (IsAscii(a) && IsAscii(b)) {
        const auto mismatch = std::mismatch(a.begin(), a.end(), b.begin(), b.end(),
                                            [](char x, char y) { return AsciiLower(x) == AsciiLower(y); });
        if (mismatch.first != a.end() && mismatch.second != b.end())
            return AsciiLower(*mismatch.first) < AsciiLower(*mismatch.second) ? -1 : 1;
        return mismatch.first != a.end() ? 1 : mismatch.second != b.end() ? -1 : 0;
    }
    const int8_t result = Folded(a).compareCodePointOrder(Folded(b));
    return result < 0 ? -1 : result > 0 ? 1 : 0;
}

bool StartsWithNoCaseUnicode(const std::string& text, const std::string& prefix)
{
    return Folded(text).startsWith(Folded(prefix));
}

bool IsUtf8(std::string_view text)
{
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<std::int32_t>(text.size());
    for (std::int32_t i = 0; i < length;) {
        UChar32 c = 0;
        U8_NEXT(bytes, i, length, c);
        if (c < 0)
            return false;
    }
    return true;
}
