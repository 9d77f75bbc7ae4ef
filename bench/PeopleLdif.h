#pragma once

// People of nine attributes below one base, as LDIF for the benchmarks'
// own slapd.

#include <algorithm>
#include <numeric>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace PeopleLdif {

// The country and the organisation above the benchmarks' units.
inline void WriteOrganisation(std::ostream& out)
{
    out << "dn: c=SE\nobjectClass: country\nc: SE\n\n"
           "dn: o=Bench,c=SE\nobjectClass: organization\no: Bench\n\n";
}

// The people in the order of their names, which is the order the document
// keeps them in, or shuffled (the same order in every run). slapd answers a
// one-level search in the order the entries were loaded.
inline void WritePeople(std::ostream& out, const std::string& base, int entries, bool bShuffled = false)
{
    std::vector<int> order(static_cast<std::size_t>(entries));
    std::iota(order.begin(), order.end(), 0);
    if (bShuffled) {
        std::mt19937 random(29);
        std::shuffle(order.begin(), order.end(), random);
    }
    for (const int i : order) {
        const std::string n = std::to_string(100000 + i).substr(1);
        out << "dn: cn=Person " << n << "," << base << "\n"
            << "objectClass: inetOrgPerson\n"
            << "cn: Person " << n << "\n"
            << "sn: Surname" << n << "\n"
            << "givenName: Given" << n << "\n"
            << "title: Engineer\n"
            << "telephoneNumber: +46 8 555 " << n << "\n"
            << "mail: person" << n << "@bench.example\n"
            << "postalAddress: Storgatan " << i % 100 << " $ 111 22 Stockholm $ Sweden\n\n";
    }
}

} // namespace PeopleLdif
