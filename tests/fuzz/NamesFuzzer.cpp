// Any text as a name from the server: it parses, formats in every form and
// stores. The request form of a name of single-pair RDNs with written types
// reads back as the same RDNs (pairs are written back with "+ ", which adds
// a blank to the type after it, and a guessed type's value goes in as it
// was typed); the typed form reads back as as many RDNs, and with the
// types, when they are plain, the same types; a stored name loads back the
// same.
#include "FuzzCheck.h"

#include "model/CDN.h"
#include "platform/CArchive.h"
#include "platform/CCharset.h"

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>

namespace {

bool IsSinglePairs(const CDN& dn)
{
    for (int e = 0; e < dn.GetSize(); ++e) {
        if (dn[e].m_types.size() != 1)
            return false;
    }
    return true;
}

bool HasWrittenTypes(const CDN& dn)
{
    for (int level = 1; level <= dn.GetSize(); ++level) {
        if (dn.IsGuessed(level))
            return false;
    }
    return true;
}

// Types of letters, digits, hyphens, dots and option semicolons; the typed
// form writes types as they are, so one holding a separator splits.
bool HasPlainTypes(const CDN& dn)
{
    for (int e = 0; e < dn.GetSize(); ++e) {
        for (const std::string& type : dn[e].m_types) {
            for (const char ch : type) {
                if (!std::isalnum(static_cast<unsigned char>(ch)) && ch != '-' && ch != '.' && ch != ';')
                    return false;
            }
        }
    }
    return true;
}

bool HasNoEmptyType(const CDN& dn)
{
    for (int e = 0; e < dn.GetSize(); ++e) {
        for (const std::string& type : dn[e].m_types) {
            if (type.empty())
                return false;
        }
    }
    return true;
}

bool SameTypes(const CDN& a, const CDN& b)
{
    if (a.GetSize() != b.GetSize())
        return false;
    for (int e = 0; e < a.GetSize(); ++e) {
        if (a[e].m_types != b[e].m_types)
            return false;
    }
    return true;
}

bool SamePairs(const CDN& a, const CDN& b)
{
    if (!SameTypes(a, b))
        return false;
    for (int e = 0; e < a.GetSize(); ++e) {
        if (a[e].m_values != b[e].m_values)
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CCharset::SetMode(CCharset::utf8);
    const std::string text(reinterpret_cast<const char*>(data), size);
    CDN dn;
    dn.Parse(text);
    for (int level = 1; level <= dn.GetSize(); ++level) {
        dn.Format(level, true, "\t");
        dn.Format(level, false, ", ");
        dn.GetRDNDisplayValue(level, 1);
        dn.IsGuessed(level);
    }
    dn.HasTypeInLevels(dn.GetSize(), "o");

    const std::string request = dn.Format(1);
    if (IsSinglePairs(dn) && HasWrittenTypes(dn)) {
        CDN again;
        again.Parse(request);
        FuzzRequire(SamePairs(again, dn), "the request form reads back as the same RDNs");
        FuzzRequire(again.Format(1) == request, "the request form is stable");
    }

    CDN typed;
    typed.ParseDisplay(dn.FormatUFN(false));
    FuzzRequire(typed.GetSize() == dn.GetSize(), "the typed form reads back as as many RDNs");
    if (HasPlainTypes(dn) && HasNoEmptyType(dn)) {
        for (int e = 0; e < dn.GetSize(); ++e)
            FuzzRequire(typed[e].m_values.size() == dn[e].m_values.size(),
                        "the typed form keeps the values of a multi-valued RDN apart");
    }
    if (HasPlainTypes(dn)) {
        CDN typedWithTypes;
        typedWithTypes.ParseDisplay(dn.FormatUFN(true));
        FuzzRequire(typedWithTypes.GetSize() == dn.GetSize(), "the typed form with types reads back as as many RDNs");
        if (IsSinglePairs(dn))
            FuzzRequire(SameTypes(typedWithTypes, dn), "the typed form with types keeps the types");
    }

    CArchive out(CCharset::DocumentSchema());
    dn.Serialize(out);
    if (!out.Failed()) {
        CArchive in(out.GetBytes());
        CDN loaded;
        loaded.Serialize(in);
        FuzzRequire(!in.Failed() && SamePairs(loaded, dn), "a stored name loads back the same");
    }

    CDN display;
    display.ParseDisplay(text);
    display.FormatUFN(true);
    return 0;
}
