#include "model/CAttribType.h"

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

const std::string* CAttribType::Intern(const std::string& text)
{
    TypeTable& table = Table();
    const std::lock_guard<std::mutex> lock(table.mutex);
    return &*table.names.insert(text).first;
}
