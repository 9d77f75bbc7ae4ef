#pragma once

#include "model/CRDN.h"
#include "model/CRDNPtr.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CArchive;

// A distinguished name: RDNs, element 0 nearest the root, the last one the
// entry's own RDN. Levels count from 1 at the root: level k is element k-1.
// Copies share the RDNs, and every RDN but the entry's own is shared with
// the equal ones of other names; changing an RDN through operator[] gives
// this name its own copy first.
class CDN {
public:
    CDN() = default;
    CDN(const CDN&) = default;
    CDN& operator=(const CDN&) = default;
    CDN(CDN&&) noexcept = default;
    CDN& operator=(CDN&&) noexcept = default;
    ~CDN();

    int GetSize() const { return static_cast<int>(m_rdns.size()); }
    CRDN& operator[](int index) { return m_rdns[index].Mutable(); }
    const CRDN& operator[](int index) const { return *m_rdns[index]; }
    void Add(std::unique_ptr<CRDN> rdn);
    void InsertAt(int index, std::unique_ptr<CRDN> rdn);
    void RemoveAt(int index);

    // text: directory text
    bool Parse(const std::string& text);
    // text: display text, as typed
    bool ParseDisplay(const std::string& text);
    bool ReplaceLeading(int& count, const std::string& text);
    // The directory's form of the RDNs from level firstLevel down to the
    // entry's own, that one first: type=value joined by ",", every value as
    // the server wrote it.
    std::string Format(int firstLevel) const;
    // The shown form of the same RDNs: joined by separator, each value after
    // its type and "=" when bTypes is set, its escapes decoded ("Smith\, John"
    // and "Smith\2C John" show as "Smith, John"); a value in double quotes
    // is shown as written.
    std::string Format(int firstLevel, bool bTypes, const std::string& separator) const;
    // The whole name as the user types it: the shown form with ", ", each
    // value that the typed-name parser would split or trim written in double
    // quotes and a multi-valued RDN as type=value pairs joined by "+", so
    // that ParseDisplay reads the same components back.
    std::string FormatUFN(bool bTypes) const;
    std::string GetRDNValue(int level, int valueNumber) const;
    std::string GetRDNDisplayValue(int level, int valueNumber) const;
    // GetRDNValue without a copy: a view into the stored value.
    std::string_view GetRDNValueView(int level, int valueNumber) const;
    std::int16_t IsGuessed(int level) const;
    bool HasTypeInLevels(int levels, const std::string& type) const;
    void RemoveAll();
    // The object array of CRDN records, root side first.
    void Serialize(CArchive& ar);
    // Shares every RDN but the entry's own with the equal ones of other
    // names (after RDNs were changed through operator[]).
    void ShareParents();

    // The two name scanners: a double quote toggles an inside-quotes state,
    // and a backslash takes the character after it into the value.
    static int FindLastSeparator(const std::string& text);
    static int FindUnquoted(char character, const std::string& text);
    // The escape that starts with the backslash at text[pos], decoded: the
    // character after it, or the byte of the two hex digits after it, is
    // appended to out. Returns how many characters it took. A backslash at
    // the end, and an escaped zero byte (shown text ends at a zero byte),
    // are appended as written.
    static std::size_t DecodeEscape(const std::string& text, std::size_t pos, std::string& out);
    // A value with every escape in it decoded.
    static std::string DecodeEscapes(const std::string& value);
    // A value as a name must hold it (RFC 4514): the characters that the
    // scanners would read as structure (, + = " backslash < > ;), a leading "#",
    // a blank at either end and a zero byte are escaped, and a tab, line feed
    // or carriage return at either end is written as hex (\09, \0A, \0D), so
    // that the name names exactly this value.
    static std::string EscapeValue(const std::string& value);

private:
    // How Join writes each value: as stored, shown, or as the user types it.
    enum ValueForm { storedValues, shownValues, typedValues };

    // Parses text and inserts its RDNs, root side first, from position at on,
    // then shares the parents; returns how many.
    int ParseInto(const std::string& text, int at);
    static std::string ValueIn(const std::string& value, ValueForm form);
    std::string Join(int firstLevel, bool bTypes, const std::string& separator, ValueForm form) const;

    std::vector<CRDNPtr> m_rdns;
};
