#include "model/CDN.h"

#include "model/Charset.h"
#include "platform/CArchive.h"

#include <algorithm>
#include <string_view>

namespace {

// True when the character at pos is escaped: an odd run of backslashes
// stands right before it.
bool IsEscaped(const std::string& text, int pos)
{
    int backslashes = 0;
    while (pos - backslashes - 1 >= 0 && text[pos - backslashes - 1] == '\\')
        ++backslashes;
    return backslashes % 2 == 1;
}

// The value of a hex digit, or -1.
int HexDigit(char ch)
{
    if (ch >= '0' && ch <= '9')
        return ch - '0';
    if (ch >= 'a' && ch <= 'f')
        return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F')
        return ch - 'A' + 10;
    return -1;
}

bool IsQuoted(const std::string& value)
{
    return !value.empty() && value[0] == '"';
}

// A value as the person wrote it, without the server's escapes.
std::string ShownValue(const std::string& value)
{
    return IsQuoted(value) ? value : CDN::DecodeEscapes(value);
}

// Without quotes the typed-name parser would split the value at these
// characters or trim its blanks, and the server would read a leading "#" as
// a hex value and refuse ";", "<" and ">" in a name it is sent.
bool NeedsQuotes(const std::string& text)
{
    return text.empty() || text.front() == ' ' || text.back() == ' ' || text.front() == '#' ||
           text.find_first_of(",+=;<>\"\\") != std::string::npos;
}

// The value is one quoted string: the quote it opens closes at its end.
bool IsWhollyQuoted(const std::string& value)
{
    if (!IsQuoted(value))
        return false;
    for (std::size_t i = 1; i < value.size(); ++i) {
        if (value[i] == '\\')
            ++i;
        else if (value[i] == '"')
            return i + 1 == value.size();
    }
    return false;
}

// A value as the typed-name parser reads it back; a quote that is never
// closed would pair with the quotes of the values before it.
std::string TypedValue(const std::string& value)
{
    if (IsWhollyQuoted(value))
        return value;
    const std::string text = ShownValue(value);
    if (!NeedsQuotes(text))
        return text;
    // Inside quotes the parser still takes a backslash as an escape.
    std::string quoted = "\"";
    for (const char ch : text) {
        if (ch == '"' || ch == '\\')
            quoted += '\\';
        quoted += ch;
    }
    return quoted + '"';
}

// Types that the typed-name parser reads back as they are: letters,
// digits, "-", "." and ";" (options), never empty.
bool HasWritableTypes(const CRDN& rdn)
{
    return std::all_of(rdn.m_types.begin(), rdn.m_types.end(), [](const CAttribType& type) {
        const std::string& text = type.str();
        return !text.empty() && std::all_of(text.begin(), text.end(), [](char ch) {
                   return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
                          ch == '-' || ch == '.' || ch == ';';
               });
    });
}

// The name the last CDN record of a load held.
struct LastName final : CArchive::ReaderState {
    std::vector<CRDNPtr> rdns;
};

// A CRDN record's fields as views into the archive's bytes, read as
// CRDN::Serialize reads them: a parent that the previous name holds too
// needs no RDN of its own.
struct RDNFields {
    CSmallArray<std::string_view> types;
    std::int16_t bGuessed = 0;
    CSmallArray<std::string_view> values;

    void Read(CArchive& ar)
    {
        ar.ReadStringsInto(types);
        bGuessed = ar.ReadShort();
        ar.ReadStringsInto(values);
        if (types.size() != values.size())
            ar.SetFailed();
    }
    // The content the shared table tells RDNs apart by.
    bool Matches(const CRDN& rdn) const
    {
        return bGuessed == rdn.m_bGuessed &&
               std::equal(types.begin(), types.end(), rdn.m_types.begin(), rdn.m_types.end(),
                          [](std::string_view a, const CAttribType& b) { return a == std::string_view(b); }) &&
               std::equal(values.begin(), values.end(), rdn.m_values.begin(), rdn.m_values.end());
    }
    std::unique_ptr<CRDN> Make() const
    {
        auto rdn = std::make_unique<CRDN>();
        rdn->m_types.reserve(types.size());
        for (const std::string_view type : types)
            rdn->m_types.emplace_back(type);
        rdn->m_bGuessed = bGuessed;
        rdn->m_values.reserve(values.size());
        for (const std::string_view value : values)
            rdn->m_values.emplace_back(value);
        return rdn;
    }
};

} // namespace

CDN::~CDN() = default;

void CDN::Add(std::unique_ptr<CRDN> rdn)
{
    m_rdns.emplace_back(std::move(rdn));
    ShareParents();
}

void CDN::InsertAt(int index, std::unique_ptr<CRDN> rdn)
{
    m_rdns.insert(m_rdns.begin() + index, CRDNPtr(std::move(rdn)));
    ShareParents();
}

void CDN::RemoveAt(int index)
{
    m_rdns.erase(m_rdns.begin() + index);
    ShareParents();
}

void CDN::ShareParents()
{
    for (std::size_t e = 0; e + 1 < m_rdns.size(); ++e)
        m_rdns[e].Share();
}

int CDN::FindLastSeparator(const std::string& text)
{
    bool bInQuotes = false;
    for (int pos = static_cast<int>(text.size()) - 1; pos >= 0; --pos) {
        const char ch = text[pos];
        if ((ch != '"' && ch != ',') || IsEscaped(text, pos))
            continue;
        if (ch == '"')
            bInQuotes = !bInQuotes;
        else if (!bInQuotes)
            return pos;
    }
    return -1;
}

int CDN::FindUnquoted(char character, const std::string& text)
{
    bool bInQuotes = false;
    const int length = static_cast<int>(text.size());
    for (int pos = 0; pos < length; ++pos) {
        const char ch = text[pos];
        if (ch == '\\') {
            ++pos;
            continue;
        }
        if (ch == '"')
            bInQuotes = !bInQuotes;
        else if (ch == character && !bInQuotes)
            return pos;
    }
    return -1;
}

int CDN::ParseInto(const std::string& text, int at)
{
    std::string s = text;
    int n = 0;
    int i = static_cast<int>(s.size()) - 1;
    while (i >= 0) {
        const int c = FindLastSeparator(s);
        int d = c + 1;
        while (d <= i && s[d] == ' ')
            ++d;
        // An escaped blank at the end belongs to the value.
        while (d <= i && s[i] == ' ' && !IsEscaped(s, i))
            --i;
        if (d <= i) {
            auto rdn = std::make_unique<CRDN>();
            while (true) {
                const int u = FindUnquoted('=', s.substr(d, i - d + 1));
                if (u < 0) {
                    rdn->m_bGuessed = 1;
                    const char* type = n == 0 ? "c" : n == 1 ? "o" : d != 0 ? "ou" : "cn";
                    rdn->m_types.emplace_back(type);
                    rdn->m_values.push_back(s.substr(d, i - d + 1));
                    break;
                }
                rdn->m_bGuessed = 0;
                rdn->m_types.push_back(s.substr(d, u));
                d += u + 1;
                while (d <= i && s[d] == ' ')
                    ++d;
                const int v = FindUnquoted('+', s.substr(d, i - d + 1));
                if (v < 0) {
                    rdn->m_values.push_back(s.substr(d, i - d + 1));
                    break;
                }
                rdn->m_values.push_back(s.substr(d, v));
                d += v + 1;
            }
            m_rdns.insert(m_rdns.begin() + at + n, CRDNPtr(std::move(rdn)));
            ++n;
        }
        i = c - 1;
        if (i >= 0)
            s.resize(c);
    }
    // A name is kept for as long as its entry: no room for RDNs it will not get.
    m_rdns.shrink_to_fit();
    ShareParents();
    return n;
}

bool CDN::Parse(const std::string& text)
{
    RemoveAll();
    ParseInto(text, 0);
    return true;
}

bool CDN::ParseDisplay(const std::string& text)
{
    return Parse(AnsiToT61(text));
}

bool CDN::ReplaceLeading(int& count, const std::string& text)
{
    const int removed = std::min(count, GetSize());
    m_rdns.erase(m_rdns.begin(), m_rdns.begin() + std::max(removed, 0));
    count = ParseInto(text, 0);
    return true;
}

std::string CDN::DecodeEscapes(const std::string& value)
{
    std::string text;
    text.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\\')
            i += DecodeEscape(value, i, text) - 1;
        else
            text += value[i];
    }
    return text;
}

std::size_t CDN::DecodeEscape(const std::string& text, std::size_t pos, std::string& out)
{
    if (pos + 1 >= text.size()) {
        out += '\\';
        return 1;
    }
    const int high = HexDigit(text[pos + 1]);
    const int low = pos + 2 < text.size() ? HexDigit(text[pos + 2]) : -1;
    if (high < 0 || low < 0) {
        out += text[pos + 1];
        return 2;
    }
    if (high == 0 && low == 0)
        out.append(text, pos, 3);
    else
        out += static_cast<char>(high * 16 + low);
    return 3;
}

std::string CDN::EscapeValue(const std::string& value)
{
    std::string escaped;
    escaped.reserve(value.size() + 4);
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char ch = value[i];
        if (ch == '\0') {
            escaped += "\\00";
            continue;
        }
        const bool bStructure = std::string_view(",+\"\\<>;=").find(ch) != std::string_view::npos;
        // The scanners, libldap's among them, skip blanks, tabs and line breaks
        // at the ends of a value, and the server reads a leading "#" as the
        // start of a hex value.
        const bool bAtEnd = i == 0 || i + 1 == value.size();
        if (bAtEnd && (ch == '\t' || ch == '\n' || ch == '\r')) {
            static constexpr char hex[] = "0123456789ABCDEF";
            escaped += '\\';
            escaped += hex[ch >> 4];
            escaped += hex[ch & 0xF];
            continue;
        }
        if (bStructure || (bAtEnd && ch == ' ') || (i == 0 && ch == '#'))
            escaped += '\\';
        escaped += ch;
    }
    return escaped;
}

std::string CDN::Format(int firstLevel) const
{
    return Join(firstLevel, true, ",", storedValues);
}

std::string CDN::Format(int firstLevel, bool bTypes, const std::string& separator) const
{
    return Join(firstLevel, bTypes, separator, shownValues);
}

std::string CDN::FormatUFN(bool bTypes) const
{
    return Join(1, bTypes, ", ", typedValues);
}

std::string CDN::ValueIn(const std::string& value, ValueForm form)
{
    std::string text;
    switch (form) {
    case storedValues:
        text = value;
        break;
    case shownValues:
        text = ShownValue(value);
        break;
    case typedValues:
        text = TypedValue(value);
        break;
    }
    return text;
}

std::string CDN::Join(int firstLevel, bool bTypes, const std::string& separator, ValueForm form) const
{
    const int first = std::max(firstLevel, 1) - 1;
    std::string text;
    for (int e = GetSize() - 1; e >= first; --e) {
        const CRDN& rdn = *m_rdns[e];
        // Typed, the pairs of a multi-valued RDN keep their types: the
        // typed-name parser reads "a+ b" as one value, and a blank after
        // "+" as part of the next type.
        const bool bPairs = form == typedValues && rdn.m_types.size() > 1 && HasWritableTypes(rdn);
        for (std::size_t j = 0; j < rdn.m_types.size(); ++j) {
            if (j > 0)
                text += bPairs ? "+" : "+ ";
            if (bTypes || bPairs) {
                text += rdn.m_types[j];
                text += '=';
            }
            text += ValueIn(rdn.m_values[j], form);
        }
        if (e > first)
            text += separator;
    }
    return text;
}

std::string CDN::GetRDNValue(int level, int valueNumber) const
{
    return std::string(GetRDNValueView(level, valueNumber));
}

std::string_view CDN::GetRDNValueView(int level, int valueNumber) const
{
    const std::string_view value = m_rdns[level - 1]->m_values[valueNumber - 1];
    if (value.empty() || value[0] != '"')
        return value;
    // Both ends go, whatever the last character is.
    return value.size() < 2 ? std::string_view() : value.substr(1, value.size() - 2);
}

std::string CDN::GetRDNDisplayValue(int level, int valueNumber) const
{
    return T61ToAnsi(GetRDNValue(level, valueNumber));
}

std::int16_t CDN::IsGuessed(int level) const
{
    return m_rdns[level - 1]->m_bGuessed;
}

bool CDN::HasTypeInLevels(int levels, const std::string& type) const
{
    const int count = std::min(levels, GetSize());
    for (int e = 0; e < count; ++e) {
        for (const std::string& t : m_rdns[e]->m_types) {
            if (t == type)
                return true;
        }
    }
    return false;
}

void CDN::RemoveAll()
{
    m_rdns.clear();
}

void CDN::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteCount(m_rdns.size());
        // Storing only reads the RDN, so a shared one is written as it is.
        for (const CRDNPtr& rdn : m_rdns)
            ar.WriteObject(const_cast<CRDN&>(*rdn));
        return;
    }
    // A file's names come in name order, so most share their parents with
    // the name read before: a parent equal to that name's parent at the
    // same level is the one the shared table lists, taken without a look-up.
    std::vector<CRDNPtr>& previous = ar.GetReaderState<LastName>().rdns;
    const std::size_t count = ar.ReadCount();
    m_rdns.clear();
    // Names are a few levels deep: a damaged count cannot reserve much.
    m_rdns.reserve(std::min<std::size_t>(count, 16));
    RDNFields fields;
    for (std::size_t e = 0; e < count && !ar.Failed(); ++e) {
        if (e + 1 < count && e + 1 < previous.size()) {
            if (!ar.ReadObjectTagOf<CRDN>())
                break;
            fields.Read(ar);
            if (ar.Failed())
                break;
            if (fields.Matches(*previous[e]))
                m_rdns.push_back(previous[e]);
            else
                m_rdns.emplace_back(fields.Make());
        } else if (auto rdn = ar.ReadObjectOf<CRDN>()) {
            m_rdns.emplace_back(std::move(rdn));
        }
    }
    if (ar.Failed()) {
        m_rdns.clear();
        return;
    }
    ShareParents();
    // The parents are mostly the ones already held: only the others change
    // hands, which spares their counts.
    if (previous.size() != m_rdns.size()) {
        previous = m_rdns;
        return;
    }
    for (std::size_t e = 0; e < m_rdns.size(); ++e) {
        if (&*previous[e] != &*m_rdns[e])
            previous[e] = m_rdns[e];
    }
}
