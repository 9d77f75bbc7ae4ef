/*
 * Loads and stores one directory entry, finds its attributes, turns names and values into display
 * text and orders entries against each other. Types and values stay in directory text inside the
 * entry: they are converted only on their way out through the getters and formatters, while the
 * comparisons read the stored form. The comparisons of names all go through CompareRDN, one level
 * at a time from the root, so entries under one parent end up together. A negative result puts
 * this entry before the other.
 */
#include "model/CEntry.h"

#include "model/BinaryValue.h"
#include "model/Charset.h"
#include "platform/CArchive.h"
#include "platform/StringCompare.h"

#include <algorithm>
#include <ctime>

namespace {

int Sign(int difference)
{
    return difference < 0 ? -1 : difference > 0 ? 1 : 0;
}

// A value as the program shows it: text in the display's set, the bytes of
// a binary value as they are.
std::string DisplayValue(const CAttribType& type, const std::string& value)
{
    return IsBinaryValue(type, value) ? value : T61ToAnsi(value);
}

} // namespace

// The time of construction is only a start value: loading through Serialize replaces it.
CEntry::CEntry() : m_time(static_cast<std::int32_t>(std::time(nullptr))) {}

// One routine serves both loading and storing, so the order of these four steps is the record's
// layout; moving one makes existing files unreadable.
void CEntry::Serialize(CArchive& ar)
{
    ar.Exchange(m_time);
    m_dn.Serialize(ar);
    ar.Exchange(m_attributes);
    ar.Exchange(m_bCommonName);
}

// Returns the first match, ignoring case. The pointer leads into m_attributes, so adding or
// removing attributes can leave it dangling.
CAttribValues* CEntry::FindAttribute(const std::string& type)
{
    for (CAttribValues& attribute : m_attributes) {
        if (CompareNoCase(attribute.m_strType, type) == 0)
            return &attribute;
    }
    return nullptr;
}

const CAttribValues* CEntry::FindAttribute(const std::string& type) const
{
    // Casting const away is sound because the other overload changes nothing itself.
    return const_cast<CEntry*>(this)->FindAttribute(type);
}

int CEntry::GetValues(const std::string& type, std::vector<std::string>& values) const
{
    // Cleared before the lookup, so a missing attribute leaves the caller with an empty list and
    // not with old values.
    values.clear();
    const CAttribValues* attribute = FindAttribute(type);
    if (attribute == nullptr)
        return 0;
    for (const std::string& value : attribute->m_values)
        values.push_back(DisplayValue(attribute->m_strType, value));
    return static_cast<int>(values.size());
}

std::string CEntry::GetValue(const std::string& type, int n) const
{
    const CAttribValues* attribute = FindAttribute(type);
    // n counts from 0. An index out of range gives the same empty text as an empty value, so the
    // result alone does not tell them apart.
    if (attribute == nullptr || n < 0 || n >= static_cast<int>(attribute->m_values.size()))
        return std::string();
    return DisplayValue(attribute->m_strType, attribute->m_values[n]);
}

std::string CEntry::FormatDN(bool bTypes, const std::string& separator) const
{
    // Format decodes the escapes first, so a byte written as hex is converted from the directory's
    // set along with the plain text around it. The separator passes through the conversion too.
    return T61ToAnsi(m_dn.Format(1, bTypes, separator));
}

std::string CEntry::FormatUFN(bool bTypes) const
{
    return T61ToAnsi(m_dn.FormatUFN(bTypes));
}

std::string CEntry::FormatAttribute(const std::string& type, const std::string& separator, bool bTypes,
                                    const std::string& missing) const
{
    // List columns name their attribute exactly.
    const auto found = std::find_if(m_attributes.begin(), m_attributes.end(),
                                    [&type](const CAttribValues& attribute) { return attribute.m_strType == type; });
    // The substitute text stands for an absent attribute only; one that is present without values
    // gives empty text.
    if (found == m_attributes.end())
        return missing;
    std::string text;
    const CAttribValues& attribute = *found;
    const std::string shownType = T61ToAnsi(attribute.m_strType);
    for (std::size_t i = 0; i < attribute.m_values.size(); ++i) {
        if (i > 0)
            text += separator;
        if (bTypes) {
            text += shownType;
            text += '=';
        }
        // A row of text has no room for a photo's bytes.
        const std::string& value = attribute.m_values[i];
        text += IsBinaryValue(attribute.m_strType, value) ? BinaryValueText(value) : T61ToAnsi(value);
    }
    return text;
}

// The level must exist in both names, as nothing here checks it. Pairs are compared in stored
// order, type before value, and if all common pairs tie, the RDN with fewer pairs comes first:
// cn=A against cn=A+ou=B compares one pair, then gives Sign(1 - 2) = -1.
int CEntry::CompareRDN(int level, const CEntry& other) const
{
    // Both names are const here, which picks the reading operator[]; the other one would give a
    // name its own copy and defeat the address test below.
    const CRDN& a = m_dn[level - 1];
    const CRDN& b = other.m_dn[level - 1];
    // Names share their parents' RDNs: one RDN is equal to itself.
    if (&a == &b)
        return 0;
    const int count = static_cast<int>(std::min(a.m_values.size(), b.m_values.size()));
    for (int j = 1; j <= count; ++j) {
        // Names that share their upper levels meet identical texts most of
        // the time, and identical texts are equal in both orders.
        const CAttribType& typeA = a.m_types[j - 1];
        const CAttribType& typeB = b.m_types[j - 1];
        int result = typeA == typeB ? 0 : CompareCollate(typeA, typeB);
        if (result == 0) {
            const std::string_view valueA = m_dn.GetRDNValueView(level, j);
            const std::string_view valueB = other.m_dn.GetRDNValueView(level, j);
            result = valueA == valueB ? 0 : CompareDirectoryCollate(valueA, valueB);
        }
        if (result != 0)
            return result;
    }
    return Sign(static_cast<int>(a.m_values.size()) - static_cast<int>(b.m_values.size()));
}

int CEntry::CountCommonLevels(const CEntry& other) const
{
    // The other entry's own RDN is left out, so only its parents count: two equal names of 3
    // levels share 2. An empty other name makes the limit -1, and the result is 0.
    const int limit = std::min(m_dn.GetSize(), other.m_dn.GetSize() - 1);
    int levels = 0;
    while (levels < limit && CompareRDN(levels + 1, other) == 0)
        ++levels;
    return levels;
}

bool CEntry::IsBelow(const CEntry& other) const
{
    const int levels = other.m_dn.GetSize();
    // An entry is not below itself, so an equal or shorter name fails at once. Any name that isn't
    // empty is below an empty one.
    if (levels >= m_dn.GetSize())
        return false;
    for (int k = 1; k <= levels; ++k) {
        if (CompareRDN(k, other) != 0)
            return false;
    }
    return true;
}

int CEntry::CompareByDN(const CEntry& other) const
{
    int shared = 0;
    return CompareByDNFrom(other, shared);
}

// Levels up to the incoming shared are skipped unread, so a value too high hides a difference.
// With shared = 2 and sizes 4 and 3, only level 3 is compared; if it ties, shared becomes 3 and
// the result is 1, which puts a parent before its children.
int CEntry::CompareByDNFrom(const CEntry& other, int& shared) const
{
    const int levels = std::min(m_dn.GetSize(), other.m_dn.GetSize());
    for (int k = shared + 1; k <= levels; ++k) {
        const int result = CompareRDN(k, other);
        if (result != 0) {
            shared = k - 1;
            return result;
        }
    }
    shared = levels;
    return Sign(m_dn.GetSize() - other.m_dn.GetSize());
}

int CEntry::CompareByOrganisation(const CEntry& other, const std::string& type) const
{
    const int size = m_dn.GetSize();
    const int otherSize = other.m_dn.GetSize();
    // An entry flagged m_bCommonName leaves its own RDN out of this first pass, so that the
    // attribute can decide among such entries under one parent. Flagged and unflagged names of 3
    // levels each compare min(2, 3) = 2 levels; if these tie, the flagged one comes first further
    // down.
    const int reduced = std::min(size - (m_bCommonName ? 1 : 0), otherSize - (other.m_bCommonName ? 1 : 0));
    for (int k = 1; k <= reduced; ++k) {
        const int result = CompareRDN(k, other);
        if (result != 0)
            return result;
    }
    if (size != otherSize)
        return size < otherSize ? -1 : 1;
    if (m_bCommonName && other.m_bCommonName) {
        const CAttribValues* mine = FindAttribute(type);
        const CAttribValues* theirs = other.FindAttribute(type);
        if (mine != nullptr && theirs == nullptr)
            return -1;
        if (mine == nullptr && theirs != nullptr)
            return 1;
        // Both pointers are set here, since the two tests above returned when just one was
        // missing.
        if (mine != nullptr) {
            const int result = mine->CompareValues(*theirs);
            if (result != 0)
                return result;
        }
        // The own RDN, skipped so far, settles ties. An empty name has none, and level 0 would
        // index element -1.
        return size == 0 ? 0 : CompareRDN(size, other);
    }
    if (m_bCommonName)
        return -1;
    if (other.m_bCommonName)
        return 1;
    return 0;
}

int CEntry::CompareByAttribute(const CEntry& other, const std::string& type) const
{
    const CAttribValues* mine = FindAttribute(type);
    const CAttribValues* theirs = other.FindAttribute(type);
    if (theirs == nullptr)
        return -1;
    if (mine == nullptr)
        return 1;
    return mine->CompareValues(*theirs);
}

int CEntry::CompareByTime(const CEntry& other) const
{
    // Compared and not subtracted, because the difference of two 32-bit times can overflow.
    return m_time < other.m_time ? -1 : m_time > other.m_time ? 1 : 0;
}
