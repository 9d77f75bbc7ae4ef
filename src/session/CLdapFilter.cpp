#include "session/CLdapFilter.h"

#include "platform/CCharset.h"

#include <string_view>

namespace {

constexpr std::string_view kBlanks = " \t\r\n";

bool IsAlpha(char ch)
{
    return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z');
}

bool IsDigit(char ch)
{
    return ch >= '0' && ch <= '9';
}

bool IsKeyChar(char ch)
{
    return IsAlpha(ch) || IsDigit(ch) || ch == '-';
}

bool IsHexDigit(char ch)
{
    return IsDigit(ch) || (ch >= 'a' && ch <= 'f') || (ch >= 'A' && ch <= 'F');
}

// Reads one filter (or, for text without its parentheses, one item) between
// pos and end, copying what is to be sent to out; stops at the first fault.
class CFilterReader {
public:
    CFilterReader(std::string_view text, std::size_t begin, std::size_t end) : m_text(text), m_pos(begin), m_end(end)
    {
    }

    bool ReadWhole()
    {
        if (At() == '(') {
            if (!ReadFilter(1))
                return false;
            SkipBlanks();
            if (m_pos < m_end)
                return Fail(m_pos, "nothing may follow the filter's last ')'");
            return true;
        }
        if (At() == '&' || At() == '|' || At() == '!')
            return Fail(m_pos, "a set of filters must be written in parentheses");
        m_out += '(';
        if (!ReadItem())
            return false;
        if (m_pos < m_end)
            return Fail(m_pos, "this ')' closes no '('");
        m_out += ')';
        return true;
    }

    const std::string& Out() const { return m_out; }
    const CLdapFilter::SFault& Fault() const { return m_fault; }

private:
    // The character at pos, or NUL at the end (a NUL in the text is refused
    // wherever it stands, so the two never need telling apart).
    char At(std::size_t ahead = 0) const { return m_pos + ahead < m_end ? m_text[m_pos + ahead] : '\0'; }
    bool AtEnd() const { return m_pos >= m_end; }

    bool Fail(std::size_t offset, const char* reason)
    {
        m_fault.nOffset = offset;
        m_fault.strReason = reason;
        return false;
    }

    void SkipBlanks()
    {
        while (!AtEnd() && kBlanks.find(At()) != std::string_view::npos)
            ++m_pos;
    }

    // pos stands on the '(' of a filter at nesting depth.
    bool ReadFilter(int depth)
    {
        if (depth > CLdapFilter::kMaxDepth)
            return Fail(m_pos, "filters may nest no deeper than 64 levels");
        m_out += '(';
        ++m_pos;
        const char kind = At();
        if (kind == '&' || kind == '|') {
            // An empty set is the absolute true or false (RFC 4526).
            m_out += kind;
            ++m_pos;
            SkipBlanks();
            while (At() == '(') {
                if (!ReadFilter(depth + 1))
                    return false;
                SkipBlanks();
            }
            if (AtEnd())
                return Fail(m_pos, "a ')' is missing");
            if (At() != ')')
                return Fail(m_pos, "a filter in parentheses or the set's ')' is expected");
        } else if (kind == '!') {
            m_out += kind;
            ++m_pos;
            SkipBlanks();
            if (At() != '(')
                return Fail(m_pos, AtEnd() ? "a ')' is missing" : "a filter in parentheses is expected after '!'");
            if (!ReadFilter(depth + 1))
                return false;
            SkipBlanks();
            if (AtEnd())
                return Fail(m_pos, "a ')' is missing");
            if (At() != ')')
                return Fail(m_pos, "'!' takes one filter; a ')' is expected");
        } else {
            if (!ReadItem())
                return false;
            if (AtEnd())
                return Fail(m_pos, "a ')' is missing");
        }
        m_out += ')';
        ++m_pos;
        return true;
    }

    // An item from its attribute description to the end of its value,
    // which stops at a ')' or the end of the text.
    bool ReadItem()
    {
        if (At() == ':')
            return ReadExtensible(false);
        if (!ReadOid(true))
            return false;
        switch (At()) {
        case '=':
            m_out += '=';
            ++m_pos;
            return ReadValue(true);
        case '~':
        case '>':
        case '<':
            if (At(1) != '=')
                return Fail(m_pos + 1, "a '=' is expected");
            m_out.append(m_text.substr(m_pos, 2));
            m_pos += 2;
            return ReadValue(false);
        case ':':
            return ReadExtensible(true);
        default:
            return Fail(m_pos, AtEnd() ? "a filter type ('=', '~=', '>=', '<=' or ':=') is missing"
                                       : "a filter type ('=', '~=', '>=', '<=' or ':=') is expected");
        }
    }

    // pos stands on the ':' after the attribute description (bAttribute)
    // or at the start of the item: [":dn"] [":" rule] ":=" value.
    bool ReadExtensible(bool bAttribute)
    {
        if ((At(1) == 'd' || At(1) == 'D') && (At(2) == 'n' || At(2) == 'N') && At(3) == ':') {
            m_out.append(m_text.substr(m_pos, 3));
            m_pos += 3;
        }
        if (At(1) != '=') {
            m_out += ':';
            ++m_pos;
            if (!IsAlpha(At()) && !IsDigit(At()))
                return Fail(m_pos, "a matching rule is expected after ':'");
            if (!ReadOid(false))
                return false;
            if (At() != ':' || At(1) != '=')
                return Fail(m_pos, "':=' is expected");
        } else if (!bAttribute) {
            return Fail(m_pos, "a matching rule is expected before ':='");
        }
        m_out += ":=";
        m_pos += 2;
        return ReadValue(false);
    }

    // A descriptor or a numeric OID; with bOptions an attribute
    // description, which may carry ";option"s.
    bool ReadOid(bool bOptions)
    {
        const std::size_t start = m_pos;
        if (IsAlpha(At())) {
            while (IsKeyChar(At()))
                ++m_pos;
        } else if (IsDigit(At())) {
            int numbers = 0;
            for (;;) {
                if (!IsDigit(At()))
                    return Fail(m_pos, "a number is expected after '.'");
                if (At() == '0' && IsDigit(At(1)))
                    return Fail(m_pos, "a number of an OID may not begin with 0");
                while (IsDigit(At()))
                    ++m_pos;
                ++numbers;
                if (At() != '.')
                    break;
                ++m_pos;
            }
            if (numbers < 2)
                return Fail(start, "a numeric OID has at least two numbers");
        } else {
            return Fail(m_pos, "an attribute description is expected");
        }
        while (bOptions && At() == ';') {
            ++m_pos;
            if (!IsKeyChar(At()))
                return Fail(m_pos, "an attribute option is expected after ';'");
            while (IsKeyChar(At()))
                ++m_pos;
        }
        m_out.append(m_text.substr(start, m_pos - start));
        return true;
    }

    // A value up to the item's ')' or the end of the text; '*' separates
    // the parts of a substring or presence match (bStars) and must be
    // escaped anywhere else.
    bool ReadValue(bool bStars)
    {
        const std::size_t start = m_pos;
        while (!AtEnd() && At() != ')') {
            const std::size_t at = m_pos;
            switch (m_text[at]) {
            case '\0':
                return Fail(at, "a NUL character in a value must be written \\00");
            case '(':
                return Fail(at, "a '(' in a value must be written \\28");
            case '*':
                if (!bStars)
                    return Fail(at, "a '*' in this value must be written \\2a");
                // The part between would be empty, which the protocol's
                // substring match cannot carry (the library refuses it).
                if (at > start && m_text[at - 1] == '*')
                    return Fail(at, "a '*' may not follow another '*'");
                break;
            case '\\':
                if (!IsHexDigit(At(1)) || !IsHexDigit(At(2)))
                    return Fail(at, "a '\\' in a value is followed by two hexadecimal digits (\\5c for '\\' itself)");
                m_pos += 2;
                break;
            default:
                break;
            }
            ++m_pos;
        }
        m_out.append(m_text.substr(start, m_pos - start));
        return true;
    }

    std::string_view m_text;
    std::size_t m_pos;
    std::size_t m_end;
    std::string m_out;
    CLdapFilter::SFault m_fault;
};

} // namespace

bool CLdapFilter::Parse(const std::string& text, std::string& filter, SFault& fault)
{
    const std::size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string::npos) {
        fault.nOffset = text.size();
        fault.strReason = "the filter is empty";
        return false;
    }
    const std::size_t end = text.find_last_not_of(kBlanks) + 1;
    CFilterReader reader(text, first, end);
    if (!reader.ReadWhole()) {
        fault = reader.Fault();
        return false;
    }
    filter = reader.Out();
    return true;
}

std::string CLdapFilter::FaultText(const std::string& text, const SFault& fault)
{
    // Characters are counted in UTF-8, where each begins with a byte that
    // is no continuation byte.
    const std::string before = CCharset::DisplayToUtf8(std::string_view(text).substr(0, fault.nOffset));
    std::size_t characters = 1;
    for (const char ch : before) {
        if ((static_cast<unsigned char>(ch) & 0xC0) != 0x80)
            ++characters;
    }
    return "The filter is wrong at character " + std::to_string(characters) + ": " + fault.strReason + ".";
}
