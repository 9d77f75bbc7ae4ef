#include "doc/CQuorDoc.h"

#include "model/BinaryValue.h"
#include "model/CDN.h"
#include "platform/CCharset.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace {

// Lines longer than this continue on the next line after one space.
constexpr std::size_t kLineWidth = 76;

std::string Base64(const std::string& bytes)
{
    static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t count = std::min<std::size_t>(3, bytes.size() - i);
        std::uint32_t group = 0;
        for (std::size_t k = 0; k < 3; ++k)
            group = (group << 8) | (k < count ? static_cast<unsigned char>(bytes[i + k]) : 0u);
        for (std::size_t k = 0; k < 4; ++k)
            text += k <= count ? kDigits[(group >> (18 - 6 * k)) & 0x3F] : '=';
    }
    return text;
}

// A text that may follow "name: " as it is; anything else goes in base64.
// Readers drop the blanks after the colon and may take a trailing one for
// padding, and a colon or "<" would announce base64 or a URL.
bool IsSafeString(const std::string& text)
{
    if (text.empty())
        return true;
    if (text.front() == ' ' || text.front() == ':' || text.front() == '<' || text.back() == ' ')
        return false;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == 0 || byte == '\n' || byte == '\r' || byte > 0x7F)
            return false;
    }
    return true;
}

// One "name: text" line (or "name:: base64"), folded. Every byte of it is
// ASCII, so a fold never splits a character.
void AppendLine(std::string& out, const std::string& name, const std::string& text, bool bBase64 = false)
{
    std::string line = name + ':';
    if (bBase64 || !IsSafeString(text))
        line += ": " + Base64(text);
    else if (!text.empty())
        line += ' ' + text;
    out.append(line, 0, kLineWidth);
    for (std::size_t pos = kLineWidth; pos < line.size(); pos += kLineWidth - 1) {
        out += "\n ";
        out.append(line, pos, kLineWidth - 1);
    }
    out += '\n';
}

// The name as other tools read it: the entry's own RDN first, the pairs of
// a multi-valued RDN joined by a bare "+" (the program's own form writes
// "+ ", which starts the next type with a blank).
std::string LdifName(const CDN& dn)
{
    std::string text;
    for (int e = dn.GetSize() - 1; e >= 0; --e) {
        const CRDN& rdn = dn[e];
        for (std::size_t j = 0; j < rdn.m_types.size(); ++j) {
            if (j > 0)
                text += '+';
            text += rdn.m_types[j].str() + '=' + rdn.m_values[j];
        }
        if (e > 0)
            text += ',';
    }
    return text;
}

// A value as UTF-8; a binary value (a photo, or bytes that are no text in
// the directory's character set) goes out as it is, in base64.
void AppendValue(std::string& out, const CAttribType& type, const std::string& value)
{
    const std::string name = CCharset::DirectoryToUtf8(type.str());
    if (IsBinaryValue(type, value))
        AppendLine(out, name, value, true);
    else
        AppendLine(out, name, CCharset::DirectoryToUtf8(value));
}

// The value an RDN names: a quoted value without its quotes, and every
// escape decoded (an escaped zero byte too).
std::string NamedValue(const std::string& stored)
{
    std::string text = stored;
    if (!stored.empty() && stored.front() == '"') {
        // Inside the quotes a backslash still escapes.
        std::size_t close = 1;
        while (close < stored.size() && stored[close] != '"')
            close += stored[close] == '\\' ? 2 : 1;
        if (close + 1 == stored.size())
            text = stored.substr(1, close - 1);
    }
    std::string value;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            value += text[i];
        } else if (text.compare(i, 3, "\\00") == 0) {
            value += '\0';
            i += 2;
        } else {
            i += CDN::DecodeEscape(text, i, value) - 1;
        }
    }
    return value;
}

} // namespace

std::string CQuorDoc::FormatLdif() const
{
    // The first record follows the version line at once, as in RFC 2849's
    // examples; a blank line parts the records.
    std::string text = "version: 1\n";
    bool bFirst = true;
    for (const auto& pEntry : m_entries) {
        const CEntry& entry = *pEntry;
        const bool bNoAttributes = std::all_of(entry.m_attributes.begin(), entry.m_attributes.end(),
                                               [](const CAttribValues& a) { return a.m_values.empty(); });
        // A record needs an attribute line. An entry read without
        // attributes still holds the values its RDN names; a nameless one
        // without attributes holds nothing to write.
        if (bNoAttributes && entry.m_dn.GetSize() == 0)
            continue;
        if (!bFirst)
            text += '\n';
        bFirst = false;
        AppendLine(text, "dn", CCharset::DirectoryToUtf8(LdifName(entry.m_dn)));
        if (bNoAttributes) {
            const CRDN& rdn = entry.m_dn[entry.m_dn.GetSize() - 1];
            for (std::size_t j = 0; j < rdn.m_types.size(); ++j)
                AppendValue(text, rdn.m_types[j], NamedValue(rdn.m_values[j]));
            continue;
        }
        // Every attribute the entry holds, in its order.
        for (const CAttribValues& attribute : entry.m_attributes) {
            for (const std::string& value : attribute.m_values)
                AppendValue(text, attribute.m_strType, value);
        }
    }
    return text;
}

CQuorDoc::TextFileResult CQuorDoc::WriteLdifFile(const std::string& path) const
{
    return ReplaceExportFile(path, FormatLdif());
}

std::string CQuorDoc::GetLdifFileName() const
{
    return TitleWithExtension("ldif");
}
