#pragma once

// People of nine attributes below one base, as LDIF for the benchmarks'
// own slapd.

#include <ostream>
#include <string>

namespace PeopleLdif {

// The country and the organisation above the benchmarks' units.
inline void WriteOrganisation(std::ostream& out)
{
    out << "dn: c=SE\nobjectClass: country\nc: SE\n\n"
           "dn: o=Bench,c=SE\nobjectClass: organization\no: Bench\n\n";
}

inline void WritePeople(std::ostream& out, const std::string& base, int entries)
{
    for (int i = 0; i < entries; ++i) {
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
