/*
 * Builds the same entries for a given count on every run, as nothing in them is random. The
 * containers come first, each after its parent, and their unit DNs are kept to serve in turn as
 * parents for the people. The result is a flat vector whose hierarchy lies only in the DNs.
 */
#pragma once

// A generated directory tree for the document benchmarks: one country, ten
// organisations, ten units in each, and people with eight attributes spread
// over the units.

#include "model/CEntry.h"

#include <memory>
#include <string>
#include <vector>

namespace PeopleTree {

inline void AddAttribute(CEntry& entry, const std::string& type, std::vector<std::string> values)
{
    CAttribValues& attribute = entry.m_attributes.emplace_back();
    attribute.m_strType = type;
    attribute.m_values = std::move(values);
}

inline std::unique_ptr<CEntry> MakeContainer(const std::string& dn, const std::string& objectClass)
{
    auto entry = std::make_unique<CEntry>();
    entry->m_dn.Parse(dn);
    AddAttribute(*entry, "objectClass", {"top", objectClass});
    return entry;
}

// n must not be negative, as its remainders index the name tables; n = 9 gives Bertil Berg9.
inline std::unique_ptr<CEntry> MakePerson(int n, const std::string& parent)
{
    static const char* const kFirstNames[] = {"Anna", "Bertil", "Cecilia", "David", "Eva", "Fredrik", "Greta", "Hans"};
    static const char* const kSurnames[] = {"Andersson", "Berg", "Carlsson", "Dahl", "Ek", "Falk", "Gustafsson", "Holm"};
    const std::string given = kFirstNames[n % 8];
    // The 64 name pairs repeat, so the appended n keeps DNs distinct: n = 0 and n = 1600 both give
    // Anna Andersson in the first unit.
    const std::string surname = std::string(kSurnames[(n / 8) % 8]) + std::to_string(n);
    auto entry = std::make_unique<CEntry>();
    entry->m_dn.Parse("cn=" + given + " " + surname + "," + parent);
    entry->m_bCommonName = 1;
    entry->m_time = 1700000000 + n;
    AddAttribute(*entry, "objectClass", {"top", "person", "organizationalPerson", "inetOrgPerson"});
    AddAttribute(*entry, "cn", {given + " " + surname});
    AddAttribute(*entry, "sn", {surname});
    AddAttribute(*entry, "givenName", {given});
    AddAttribute(*entry, "title", {"Engineer"});
    AddAttribute(*entry, "telephoneNumber", {"+46 8 555 " + std::to_string(10000 + n)});
    AddAttribute(*entry, "mail", {given + "." + surname + "@example.se"});
    AddAttribute(*entry, "postalAddress", {"Box " + std::to_string(n) + " $ 111 22 Stockholm"});
    return entry;
}

// count entries, containers first.
inline std::vector<std::unique_ptr<CEntry>> MakeTree(int count)
{
    std::vector<std::unique_ptr<CEntry>> entries;
    std::vector<std::string> units;
    entries.push_back(MakeContainer("c=SE", "country"));
    for (int o = 0; o < 10; ++o) {
        const std::string org = "o=Org" + std::to_string(o) + ",c=SE";
        entries.push_back(MakeContainer(org, "organization"));
        for (int u = 0; u < 10; ++u) {
            units.push_back("ou=Unit" + std::to_string(u) + "," + org);
            entries.push_back(MakeContainer(units.back(), "organizationalUnit"));
        }
    }
    // The containers number 1 + 10 + 100 = 111, so a count of 2000 leaves 1889 people, and a count
    // below 111 still returns all 111. Taking units by remainder keeps their sizes within one
    // person of each other.
    for (int n = 0; static_cast<int>(entries.size()) < count; ++n)
        entries.push_back(MakePerson(n, units[n % units.size()]));
    return entries;
}

} // namespace PeopleTree
