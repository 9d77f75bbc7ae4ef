#include "model/CAttribType.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstddef>
#include <mutex>
#include <string_view>
#include <unordered_set>

namespace {

// The process's type names. A set's elements keep their address while it
// grows, and a name is never removed, so the pointers stay valid; the
// table is never destroyed, so that they stay valid in static objects too.
struct TypeTable {
    std::mutex mutex;
    std::unordered_set<std::string> names;
    const std::string* empty = &*names.emplace().first;
};

TypeTable& Table()
{
    static TypeTable& table = *new TypeTable;
    return table;
}

// The types whose values are bytes, by name and by OID.
constexpr std::array<std::string_view, 24> kBinaryTypes = {
    "jpegPhoto",                 "0.9.2342.19200300.100.1.60",
    "photo",                     "0.9.2342.19200300.100.1.7",
    "userCertificate",           "2.5.4.36",
    "cACertificate",             "2.5.4.37",
    "certificateRevocationList", "2.5.4.39",
    "authorityRevocationList",   "2.5.4.38",
    "crossCertificatePair",      "2.5.4.40",
    "userSMIMECertificate",      "2.16.840.1.113730.3.1.40",
    "userPKCS12",                "2.16.840.1.113730.3.1.216",
    "audio",                     "0.9.2342.19200300.100.1.55",
    "deltaRevocationList",       "2.5.4.53",
    "supportedAlgorithms",       "2.5.4.52",
};

// Type names and options are ASCII.
bool EqualNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

} // namespace

CAttribType::CAttribType() : m_pText(Table().empty) {}

CAttribType::CAttribType(const std::string& text) : m_pText(Intern(text)) {}

CAttribType::CAttribType(const char* text) : m_pText(Intern(text)) {}

CAttribType::CAttribType(std::string_view text) : m_pText(Intern(text)) {}

CAttribType& CAttribType::operator=(const std::string& text)
{
    m_pText = Intern(text);
    return *this;
}

CAttribType& CAttribType::operator=(const char* text)
{
    m_pText = Intern(text);
    return *this;
}

bool CAttribType::IsBinarySyntax() const
{
    const std::string_view text = *m_pText;
    const std::size_t semicolon = text.find(';');
    const std::string_view base = text.substr(0, semicolon);
    for (std::size_t pos = semicolon; pos != std::string_view::npos;) {
        const std::size_t next = text.find(';', pos + 1);
        if (EqualNoCase(text.substr(pos + 1, next == std::string_view::npos ? next : next - pos - 1), "binary"))
            return true;
        pos = next;
    }
    return std::any_of(kBinaryTypes.begin(), kBinaryTypes.end(),
                       [base](std::string_view name) { return EqualNoCase(base, name); });
}

const std::string* CAttribType::Intern(std::string_view text)
{
    // A document repeats a few types over and over: each thread remembers
    // the texts it found last, in slots by length and end characters, and
    // looks there before it takes the table's lock.
    thread_local std::array<const std::string*, 64> recent {};
    const std::size_t slot =
        text.empty() ? 0
                     : (text.size() * 7 + static_cast<unsigned char>(text.front()) * 3 +
                        static_cast<unsigned char>(text.back())) % recent.size();
    if (const std::string* const pSeen = recent[slot]; pSeen != nullptr && *pSeen == text)
        return pSeen;
    TypeTable& table = Table();
    const std::lock_guard<std::mutex> lock(table.mutex);
    const std::string* const pText = &*table.names.emplace(text).first;
    recent[slot] = pText;
    return pText;
}
