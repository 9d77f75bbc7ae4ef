#include "model/CAttribType.h"

#include <array>
#include <cstddef>
#include <mutex>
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
