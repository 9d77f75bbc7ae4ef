/*
 * Turns LDIF text into records of a name and its attribute values, and stops at the first line
 * that breaks a rule, leaving a message with its number. Read first joins the folded lines, then
 * goes through them one by one, splitting each into name and value and decoding it. A blank line
 * closes the open record. When Read returns false, Records() may still hold what was read before
 * the error, so callers have to look at the result first.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// A reader of LDIF content files (RFC 2849) written for the tests alone,
// independent of the program's writer and stricter than the grammar needs:
// every record a dn line and at least one attribute line, attribute
// descriptions as the grammar spells them, folded lines put together, no
// change records, base64 decoded exactly (padding, no stray bits), the
// names and values valid UTF-8, and no plain value that ends with a blank
// (which readers may drop). Text is taken with LF or CR LF line ends.
class CStrictLdifReader {
public:
    // Values are decoded and kept in the order of the text; an attribute with several values
    // appears once for each of them, under the name as written, options included.
    struct SRecord {
        std::string strDN;
        std::vector<std::pair<std::string, std::string>> attributes;
    };

    // bVersion: the "version: 1" line is required first (as the grammar
    // has it; ldapsearch writes none).
    bool Read(const std::string& text, bool bVersion)
    {
        // Resetting both lets one reader be used for several texts.
        m_records.clear();
        m_strError.clear();
        std::vector<SLine> lines;
        // Joining comes first because the later checks need whole values: a folded base64 value,
        // for example, has its length checked as one piece.
        if (!Unfold(text, lines))
            return false;
        std::size_t i = 0;
        if (bVersion) {
            // Unfold has already dropped comment lines, so a comment above the version line is
            // accepted.
            if (lines.empty() || lines[0].text != "version: 1")
                return Fail(1, "the first line is not \"version: 1\"");
            i = 1;
        }
        bool bRecordOpen = false;
        for (; i < lines.size(); ++i) {
            const SLine& line = lines[i];
            if (line.text.empty()) {
                // The first blank line after a record closes it; further ones find no open record
                // and are skipped.
                if (bRecordOpen && !CloseRecord(line.number))
                    return false;
                bRecordOpen = false;
                continue;
            }
            std::string name;
            std::string value;
            if (!SplitLine(line, name, value))
                return false;
            if (!bRecordOpen) {
                // A record starts with its name; a blank line before the
                // first record is allowed after the version line only.
                if (name != "dn")
                    return Fail(line.number, "a record that does not start with dn:");
                if (value.empty())
                    return Fail(line.number, "an empty dn");
                m_records.push_back({value, {}});
                bRecordOpen = true;
                continue;
            }
            // A second dn here means that the blank line between two records is missing; the other
            // two names belong to change records.
            if (name == "dn" || name == "changetype" || name == "control")
                return Fail(line.number, "\"" + name + ":\" inside a content record");
            m_records.back().attributes.emplace_back(name, value);
        }
        // The last record may end with the text instead of a blank line, so it has to be checked
        // here as well.
        if (bRecordOpen && !CloseRecord(lines.empty() ? 0 : lines.back().number))
            return false;
        return true;
    }

    // Refers to the reader's own list, so it is valid only while the reader lives, and the next
    // Read replaces the contents.
    const std::vector<SRecord>& Records() const { return m_records; }
    const std::string& Error() const { return m_strError; }

private:
    // The number is that of the first physical line, so an error in a folded value points to where
    // the value starts.
    struct SLine {
        std::size_t number;
        std::string text;
    };

    // Always returns false, so that a check can record its message and leave in one statement.
    bool Fail(std::size_t number, const std::string& why)
    {
        m_strError = "line " + std::to_string(number) + ": " + why;
        return false;
    }

    // Needs an open record, as m_records must not be empty; Read calls it only while bRecordOpen
    // is set.
    bool CloseRecord(std::size_t number)
    {
        if (m_records.back().attributes.empty())
            return Fail(number, "a record without an attribute line");
        return true;
    }

    // The physical lines joined where a line starting with one blank
    // continues the one before; comment lines (and their continuations) go.
    bool Unfold(const std::string& text, std::vector<SLine>& lines)
    {
        // The loop below relies on this: with a line end last, find always succeeds and end is
        // never npos. Empty text passes and gives no lines.
        if (!text.empty() && text.back() != '\n')
            return Fail(0, "the last line has no line end");
        std::size_t number = 0;
        bool bInComment = false;
        for (std::size_t pos = 0; pos < text.size();) {
            std::size_t end = text.find('\n', pos);
            std::string line = text.substr(pos, end - pos);
            pos = end + 1;
            ++number;
            // Takes off the CR of a CR LF line end; a CR still in the line after this is refused.
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (line.find('\r') != std::string::npos)
                return Fail(number, "a CR inside a line");
            // Exactly one blank is removed, so "cn: ab" followed by " c" gives "cn: abc", and a
            // second blank would stay as part of the value.
            if (!line.empty() && line[0] == ' ') {
                if (bInComment)
                    continue;
                if (lines.empty() || lines.back().text.empty())
                    return Fail(number, "a continuation without a line to continue");
                lines.back().text += line.substr(1);
                continue;
            }
            // Set anew by each line that isn't a continuation, so a comment's continuations are
            // dropped with it and the next ordinary line is kept.
            bInComment = !line.empty() && line[0] == '#';
            if (!bInComment)
                lines.push_back({number, line});
        }
        return true;
    }

    // Plain ASCII ranges, unlike isalpha, don't depend on the locale and are well defined for
    // negative char values.
    static bool IsAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
    static bool IsDigit(char c) { return c >= '0' && c <= '9'; }
    static bool IsKeyChar(char c) { return IsAlpha(c) || IsDigit(c) || c == '-'; }

    // AttributeType *(";" option): a descriptor or a numeric OID, each
    // option letters, digits and hyphens.
    static bool IsAttributeDescription(const std::string& text)
    {
        // Without a ';' this is npos, so the type is the whole text and the loop over the options
        // doesn't run.
        std::size_t end = text.find(';');
        const std::string type = text.substr(0, end);
        bool bType = false;
        if (!type.empty() && IsAlpha(type[0])) {
            bType = true;
            for (const char c : type)
                bType = bType && IsKeyChar(c);
        } else if (!type.empty()) {
            bool bDigitBefore = false;
            bType = true;
            for (const char c : type) {
                if (IsDigit(c))
                    bDigitBefore = true;
                else if (c == '.' && bDigitBefore)
                    bDigitBefore = false;
                else
                    bType = false;
            }
            bType = bType && bDigitBefore;
        }
        // Each round takes the text up to the next ';' or the end. "cn;binary" has one option;
        // "cn;" has an empty one and is refused.
        while (bType && end != std::string::npos) {
            const std::size_t start = end + 1;
            end = text.find(';', start);
            const std::string option = text.substr(start, end == std::string::npos ? end : end - start);
            bType = !option.empty();
            for (const char c : option)
                bType = bType && IsKeyChar(c);
        }
        return bType;
    }

    // The parameter has to be unsigned: as a negative char, a byte such as C3 would pass the
    // comparison with 0x7F.
    static bool IsSafeChar(unsigned char c) { return c != 0 && c != '\n' && c != '\r' && c <= 0x7F; }

    bool SplitLine(const SLine& line, std::string& name, std::string& value)
    {
        // The first colon is the separator, since a description can't contain one; later colons
        // belong to the value.
        const std::size_t colon = line.text.find(':');
        if (colon == std::string::npos)
            return Fail(line.number, "no colon after the attribute description");
        name = line.text.substr(0, colon);
        if (!IsAttributeDescription(name))
            return Fail(line.number, "\"" + name + "\" is not an attribute description");
        std::size_t pos = colon + 1;
        if (pos < line.text.size() && line.text[pos] == '<')
            return Fail(line.number, "a URL value");
        const bool bBase64 = pos < line.text.size() && line.text[pos] == ':';
        if (bBase64)
            ++pos;
        // Blanks after the colon are not part of the value, however many there are.
        while (pos < line.text.size() && line.text[pos] == ' ')
            ++pos;
        const std::string rest = line.text.substr(pos);
        // Only decoded values need the UTF-8 check, since a plain value is limited to ASCII below.
        if (bBase64)
            return DecodeBase64(line, rest, value) && CheckUtf8(line, value);
        if (!rest.empty() && (rest[0] == ':' || rest[0] == '<'))
            return Fail(line.number, "a plain value starting with ':' or '<'");
        for (const char c : rest)
            if (!IsSafeChar(static_cast<unsigned char>(c)))
                return Fail(line.number, "a byte that a plain value may not hold");
        if (!rest.empty() && rest.back() == ' ')
            return Fail(line.number, "a plain value that ends with a blank");
        value = rest;
        return true;
    }

    bool DecodeBase64(const SLine& line, const std::string& text, std::string& bytes)
    {
        static const std::string kDigits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        bytes.clear();
        // An empty text passes and gives an empty value.
        if (text.size() % 4 != 0)
            return Fail(line.number, "base64 of a length that is no multiple of 4");
        for (std::size_t i = 0; i < text.size(); i += 4) {
            std::uint32_t group = 0;
            int padding = 0;
            for (std::size_t k = 0; k < 4; ++k) {
                const char c = text[i + k];
                // Padding counts only as the third or fourth character of the last group. Any
                // other '=' goes on to the digit lookup, which doesn't contain it and so fails.
                if (c == '=' && i + 4 == text.size() && k >= 2) {
                    ++padding;
                    group <<= 6;
                    continue;
                }
                const std::size_t digit = kDigits.find(c);
                if (digit == std::string::npos || padding > 0)
                    return Fail(line.number, "a byte that is no base64 digit");
                // Four digits of 6 bits fill 24 bits. "w7Y=" has the digits 48, 59 and 24 and one
                // padding, which gives C3 B6 00.
                group = (group << 6) | static_cast<std::uint32_t>(digit);
            }
            // Padding hides no bits.
            if ((padding == 1 && (group & 0xFF) != 0) || (padding == 2 && (group & 0xFFFF) != 0))
                return Fail(line.number, "base64 with bits in its padding");
            // Each padding character takes away one byte: "w7Y=" yields the two bytes C3 B6, and
            // its low byte 00 passed the check above. "w7Z=" would leave 40 there and is refused.
            for (int k = 0; k < 3 - padding; ++k)
                bytes += static_cast<char>((group >> (16 - 8 * k)) & 0xFF);
        }
        return true;
    }

    bool CheckUtf8(const SLine& line, const std::string& text)
    {
        for (std::size_t i = 0; i < text.size();) {
            const auto lead = static_cast<unsigned char>(text[i]);
            std::size_t length = 0;
            std::uint32_t code = 0;
            if (lead < 0x80) {
                length = 1;
                code = lead;
            } else if ((lead & 0xE0) == 0xC0) {
                length = 2;
                code = lead & 0x1F;
            } else if ((lead & 0xF0) == 0xE0) {
                length = 3;
                code = lead & 0x0F;
            } else if ((lead & 0xF8) == 0xF0) {
                length = 4;
                code = lead & 0x07;
            } else {
                return Fail(line.number, "a value that is not UTF-8");
            }
            // Keeps the loop below inside the text when the last sequence is cut short.
            if (i + length > text.size())
                return Fail(line.number, "a value that is not UTF-8");
            for (std::size_t k = 1; k < length; ++k) {
                const auto next = static_cast<unsigned char>(text[i + k]);
                if ((next & 0xC0) != 0x80)
                    return Fail(line.number, "a value that is not UTF-8");
                // Each following byte adds 6 bits: C3 B6 gives 3 * 64 + 36 hexadecimal, which is
                // F6.
                code = (code << 6) | (next & 0x3F);
            }
            // Indexed by the length, this is the smallest code that needs so many bytes. C0 AF
            // decodes to 2F, which is below 80 and so refused as too long a form; the surrogates
            // D800 to DFFF are refused as well.
            static const std::uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
            if (code < kSmallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
                return Fail(line.number, "a value that is not UTF-8");
            i += length;
        }
        return true;
    }

    std::vector<SRecord> m_records;
    std::string m_strError;
};
