/*
 * Parses LDIF text into records of entries or of changes. ReadFile loads a file and hands its text
 * to Read, which first unfolds the physical lines into logical ones grouped by record, then has
 * ReadRecord turn each group into an SRecord. SplitValueLine takes single lines apart on the way
 * and decodes base64. The first error ends the reading: Fail stores its line and text and empties
 * m_records, so a failed read leaves no partial result.
 */
#include "doc/CLdifReader.h"

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <utility>

// One line after folding: the text of a line and its continuations, and
// the number of its first physical line.
struct CLdifReader::SLine {
    int nLine = 0;
    std::string text;
};

namespace {

// Compares without regard to case. The casts matter because tolower is undefined for negative char
// values, which bytes above 127 may be.
bool IsSameType(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

// An attribute description: a name or an OID, then options after ";".
bool IsAttributeDescription(std::string_view type)
{
    if (type.empty() || !std::isalnum(static_cast<unsigned char>(type.front())))
        return false;
    for (const char c : type) {
        const auto byte = static_cast<unsigned char>(c);
        if (!std::isalnum(byte) && c != '-' && c != '.' && c != ';')
            return false;
    }
    return type.back() != ';';
}

// The value of one digit, 0 to 63, or -1. The padding character also gives -1, which is how
// DecodeBase64 refuses it in the middle of the text.
int Base64Digit(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

// The bytes of base64 text; false when a character is no base64 digit, the
// padding stands anywhere but at the end, or a lone digit is left over.
bool DecodeBase64(std::string_view text, std::string& bytes)
{
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    std::size_t padding = 0;
    // Takes off two padding characters at most; a third stays in the text and fails as a digit.
    while (!text.empty() && text.back() == '=' && padding < 2) {
        text.remove_suffix(1);
        ++padding;
    }
    // A lone digit carries 6 bits, too few for a byte. Padding may be left out, but if present it
    // must fill the last group of four: "TWE" and "TWE=" pass, "TWE==" does not.
    if (text.size() % 4 == 1 || (padding && (text.size() + padding) % 4 != 0))
        return false;
    bytes.clear();
    bytes.reserve(text.size() / 4 * 3 + 2);
    std::uint32_t group = 0;
    int bits = 0;
    for (const char c : text) {
        const int digit = Base64Digit(c);
        if (digit < 0)
            return false;
        // bits counts the low bits of group not yet written; older ones are shifted out or masked
        // off. For "TWE=" the digits are 19, 22 and 4: after the second, 12 bits hold 1238, and
        // 1238 >> 4 gives 77, "M". The third makes 10 bits, which give 97, "a", and the last 2
        // bits are dropped.
        group = (group << 6) | static_cast<std::uint32_t>(digit);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            bytes += static_cast<char>((group >> bits) & 0xFF);
        }
    }
    return true;
}

// One "type: value" line taken apart.
struct SValueLine {
    std::string strType;
    std::string value;
    bool bBase64 = false;
};

} // namespace

bool CLdifReader::Fail(int line, std::string text)
{
    m_records.clear();
    m_nErrorLine = line;
    m_strError = std::move(text);
    return false;
}

std::string CLdifReader::FormatError() const
{
    if (m_nErrorLine == 0)
        return m_strError;
    return "line " + std::to_string(m_nErrorLine) + ": " + m_strError;
}

namespace {

// Splits line into its type and value; an empty error when it is well formed.
std::string SplitValueLine(const std::string& line, SValueLine& out)
{
    // Splits at the first colon, so later colons belong to the value. "cn:: TWE=" gives the type
    // "cn" and the value "Ma". Types quoted in messages are cut to 40 characters to keep a stray
    // long line readable.
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos)
        return "\"" + line.substr(0, 40) + "\" has no colon after its attribute type";
    out.strType = line.substr(0, colon);
    if (!IsAttributeDescription(out.strType))
        return "\"" + out.strType.substr(0, 40) + "\" is no attribute type";
    std::size_t pos = colon + 1;
    out.bBase64 = false;
    // This applies only directly after the colon: in "cn: <x" the space comes first, and "<x" is
    // an ordinary value.
    if (pos < line.size() && line[pos] == '<')
        return "Quor does not read values from URLs (" + out.strType + ":<)";
    if (pos < line.size() && line[pos] == ':') {
        out.bBase64 = true;
        ++pos;
    }
    // All leading spaces are skipped, so a value that begins with a space has to be written in
    // base64.
    while (pos < line.size() && line[pos] == ' ')
        ++pos;
    const std::string_view rest = std::string_view(line).substr(pos);
    if (out.bBase64) {
        if (!DecodeBase64(rest, out.value))
            return "the base64 value of " + out.strType + " is not valid base64";
        return {};
    }
    if (rest.find('\0') != std::string_view::npos)
        return "the value of " + out.strType + " holds a zero byte; write it in base64 (\"::\")";
    out.value.assign(rest);
    return {};
}

} // namespace

// Opens in binary mode, so line ends arrive unchanged and Read deals with the carriage returns
// itself.
bool CLdifReader::ReadFile(const std::string& path)
{
    struct CFileClose {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    const std::unique_ptr<std::FILE, CFileClose> file(std::fopen(path.c_str(), "rb"));
    if (!file)
        return Fail(0, "can't read " + path + ": " + std::strerror(errno));
    std::string text;
    char buffer[65536];
    std::size_t count = 0;
    while ((count = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) {
        // Tested before appending, so text never grows past the limit; a file of exactly that size
        // is accepted.
        if (text.size() + count > kMaxFileBytes)
            return Fail(0, path + " is larger than " + std::to_string(kMaxFileBytes / (1024 * 1024)) +
                               " MB; Quor imports smaller files");
        text.append(buffer, count);
    }
    // fread returns 0 both at the end and on an error. Without this test a file cut short by a
    // read error would be parsed as if complete.
    if (std::ferror(file.get()))
        return Fail(0, "can't read " + path + ": " + std::strerror(errno));
    return Read(text);
}

// Works in two passes and may be called again on the same object, since it resets the earlier
// result first.
bool CLdifReader::Read(std::string_view text)
{
    m_records.clear();
    m_nErrorLine = 0;
    m_strError.clear();

    // Unfold into logical lines; a blank line ends a record.
    std::vector<SLine> lines;
    // Each pair is a half-open range of indexes into lines; indexes stay valid while lines grows.
    std::vector<std::pair<std::size_t, std::size_t>> records;
    std::size_t recordStart = 0;
    bool bInComment = false;
    bool bInRecord = false;
    int number = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        // A last line without a line feed runs to the end of the text, and pos then passes the
        // size and ends the loop.
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++number;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        const bool bBlank = line.find_first_not_of(" \t") == std::string_view::npos;
        // A leading space continues a comment or a record line. A line of spaces also counts as a
        // continuation inside a record, so it does not end the record; outside one, after a
        // comment, it is treated as blank.
        if (!line.empty() && line.front() == ' ' && (bInComment || bInRecord) && !(bBlank && !bInRecord)) {
            // Continuations of a comment are dropped with it. Otherwise bInRecord is set, so lines
            // has a last element; just the folding space is removed, and "cn: Jo" followed by "
            // hn" becomes "cn: John".
            if (!bInComment)
                lines.back().text.append(line.substr(1));
            continue;
        }
        bInComment = false;
        if (bBlank) {
            if (bInRecord)
                records.emplace_back(recordStart, lines.size());
            bInRecord = false;
            continue;
        }
        // Reached by a leading space outside a record and by a leading tab anywhere, as a tab
        // never continues a line.
        if (line.front() == ' ' || line.front() == '\t')
            return Fail(number, "a line begins with a blank but continues no line before it");
        // A comment leaves bInRecord as it is, so it may stand between the lines of one record.
        if (line.front() == '#') {
            bInComment = true;
            continue;
        }
        if (!bInRecord) {
            recordStart = lines.size();
            bInRecord = true;
        }
        lines.push_back(SLine{number, std::string(line)});
    }
    // The last record need not be followed by a blank line.
    if (bInRecord)
        records.emplace_back(recordStart, lines.size());

    for (std::size_t r = 0; r < records.size(); ++r) {
        auto [first, end] = records[r];
        // The version line is looked for at the very start only. It may share a block with the
        // first record or stand alone, in which case nothing is left of the block and the loop
        // goes on.
        if (r == 0 && IsSameType(std::string_view(lines[first].text).substr(0, 8), "version:")) {
            SValueLine version;
            if (const std::string error = SplitValueLine(lines[first].text, version); !error.empty())
                return Fail(lines[first].nLine, error);
            if (version.value != "1")
                return Fail(lines[first].nLine, "the file is LDIF version " + version.value.substr(0, 20) +
                                                    "; Quor reads version 1");
            ++first;
            if (first == end)
                continue;
        }
        if (!ReadRecord(lines, first, end))
            return false;
        const SRecord& record = m_records.back();
        // The first record settles whether the file holds entries or changes, and each later one
        // is compared with it.
        if (m_records.size() > 1 && (record.kind == kindContent) != (m_records.front().kind == kindContent))
            return Fail(record.nLine, record.kind == kindContent
                                          ? "a record without a changetype in a file of change records: a file "
                                            "holds either entries or changes"
                                          : "a change record in a file of entries: a file holds either entries "
                                            "or changes");
    }
    // Also catches a file of comments or a version line alone. For empty text number is still 0,
    // so the error names no line.
    if (m_records.empty())
        return Fail(number, "the file holds no record");
    return true;
}

// Parses lines first up to, but not including, end, and needs at least one line there. On success
// it has appended exactly one record, which Read then looks at through back().
bool CLdifReader::ReadRecord(const std::vector<SLine>& lines, std::size_t first, std::size_t end)
{
    SRecord record;
    record.nLine = lines[first].nLine;
    SValueLine value;
    if (const std::string error = SplitValueLine(lines[first].text, value); !error.empty())
        return Fail(lines[first].nLine, error);
    if (!IsSameType(value.strType, "dn"))
        return Fail(lines[first].nLine, "a record begins with \"" + value.strType.substr(0, 40) + ":\", not \"dn:\"");
    record.strDN = value.value;

    std::size_t i = first + 1;
    // Splits the line at i without moving i, so the caller steps on and can still use i in its
    // error messages. The two types refused here are refused wherever a record's lines go through
    // it.
    auto next = [&](SValueLine& out) -> bool {
        if (const std::string error = SplitValueLine(lines[i].text, out); !error.empty())
            return Fail(lines[i].nLine, error);
        if (IsSameType(out.strType, "control"))
            return Fail(lines[i].nLine, "Quor does not send the controls of an LDIF file (control:)");
        if (IsSameType(out.strType, "dn"))
            return Fail(lines[i].nLine, "a second dn: in one record (is a blank line missing?)");
        return true;
    };
    // The attribute lines of a content or add record, each value to its
    // type (found by its name in lower case, so that a record of many
    // types reads in one pass).
    auto readAttributes = [&]() -> bool {
        // Maps a type to its index in record.attributes, not to a pointer, because the vector
        // moves its elements as it grows. With "cn", "sn" and "CN", the third line finds index 0
        // and its value joins the first; the spelling seen first is kept. Options are part of the
        // key, so "cn;lang-en" is separate from "cn".
        std::unordered_map<std::string, std::size_t> byType;
        for (; i < end; ++i) {
            SValueLine line;
            if (!next(line))
                return false;
            if (IsSameType(line.strType, "changetype"))
                return Fail(lines[i].nLine, "a changetype: after the record's attributes");
            std::string key = line.strType;
            for (char& c : key)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            const auto [found, bNew] = byType.emplace(std::move(key), record.attributes.size());
            if (bNew)
                record.attributes.push_back(SAttribute{line.strType, {}, false});
            SAttribute& target = record.attributes[found->second];
            target.values.push_back(std::move(line.value));
            // One base64 value is enough to mark the whole attribute.
            target.bBase64 = target.bBase64 || line.bBase64;
        }
        if (record.attributes.empty())
            return Fail(record.nLine, "the entry " + record.strDN.substr(0, 80) + " has no attributes");
        return true;
    };

    SValueLine line;
    if (i < end) {
        if (!next(line))
            return false;
    }
    // With the dn: line alone, line was never filled in, so the end is tested first;
    // readAttributes then reports the lack of attributes.
    if (i == end || !IsSameType(line.strType, "changetype")) {
        record.kind = kindContent;
        // i still stands on the line just examined, so readAttributes splits it again and takes it
        // as the first attribute.
        if (!readAttributes())
            return false;
        m_records.push_back(std::move(record));
        return true;
    }
    // Kept because i moves on, while errors about the change as a whole point back here.
    const int changeLine = lines[i].nLine;
    const std::string change = line.value;
    ++i;
    if (IsSameType(change, "add")) {
        record.kind = kindAdd;
        if (!readAttributes())
            return false;
    } else if (IsSameType(change, "delete")) {
        record.kind = kindDelete;
        if (i < end)
            return Fail(lines[i].nLine, "a delete record holds nothing after its changetype");
    } else if (IsSameType(change, "modrdn") || IsSameType(change, "moddn")) {
        record.kind = kindRename;
        // The flags enforce the order: each line is accepted only once and only after the one it
        // depends on, and anything else falls through to the error.
        bool bRdn = false;
        bool bDeleteOld = false;
        for (; i < end; ++i) {
            if (!next(line))
                return false;
            if (IsSameType(line.strType, "newrdn") && !bRdn) {
                record.strNewRDN = line.value;
                bRdn = true;
            } else if (IsSameType(line.strType, "deleteoldrdn") && bRdn && !bDeleteOld) {
                if (line.value != "0" && line.value != "1")
                    return Fail(lines[i].nLine, "deleteoldrdn: is 0 or 1");
                record.bDeleteOldRDN = line.value == "1";
                bDeleteOld = true;
            } else if (IsSameType(line.strType, "newsuperior") && bDeleteOld && !record.bNewSuperior) {
                // A flag of its own tells an empty newsuperior: from a missing one.
                record.bNewSuperior = true;
                record.strNewSuperior = line.value;
            } else {
                return Fail(lines[i].nLine, "a rename record holds newrdn:, deleteoldrdn: and newsuperior:, in "
                                            "that order, not \"" + line.strType.substr(0, 40) + ":\" here");
            }
        }
        if (!bRdn || !bDeleteOld)
            return Fail(changeLine, bRdn ? "the rename has no deleteoldrdn:" : "the rename has no newrdn:");
        if (record.strNewRDN.empty())
            return Fail(changeLine, "the rename's newrdn: is empty");
    } else if (IsSameType(change, "modify")) {
        record.kind = kindModify;
        // Each round reads one change: the line naming the operation and attribute, its values and
        // the closing "-".
        while (i < end) {
            if (!next(line))
                return false;
            SModification modification;
            if (IsSameType(line.strType, "add"))
                modification.op = modAdd;
            else if (IsSameType(line.strType, "delete"))
                modification.op = modDelete;
            else if (IsSameType(line.strType, "replace"))
                modification.op = modReplace;
            else
                return Fail(lines[i].nLine, "a modify record's change begins with add:, delete: or replace:, not \"" +
                                                line.strType.substr(0, 40) + ":\"");
            // Here the value names the attribute, as in "replace: cn", so it must pass the same
            // test as a type before a colon.
            if (!IsAttributeDescription(line.value))
                return Fail(lines[i].nLine, "\"" + line.value.substr(0, 40) + "\" is no attribute type");
            const int opLine = lines[i].nLine;
            modification.attribute.strType = line.value;
            // Its values, up to the "-" that ends it (the last one may go without).
            for (++i; i < end && lines[i].text != "-"; ++i) {
                SValueLine valueLine;
                if (!next(valueLine))
                    return false;
                // Options count too: after "replace: cn;lang-en" the values must be given as
                // "cn;lang-en:", not "cn:".
                if (!IsSameType(valueLine.strType, modification.attribute.strType))
                    return Fail(lines[i].nLine, "a value of " + valueLine.strType.substr(0, 40) + " in the change of " +
                                                    modification.attribute.strType + " (is a \"-\" missing?)");
                modification.attribute.values.push_back(std::move(valueLine.value));
                modification.attribute.bBase64 = modification.attribute.bBase64 || valueLine.bBase64;
            }
            // Steps over the "-"; when the record ended without one, i is already at end.
            if (i < end)
                ++i;
            // Adding needs a value, but delete and replace may have none, which in LDAP removes
            // the whole attribute.
            if (modification.op == modAdd && modification.attribute.values.empty())
                return Fail(opLine, "add: " + modification.attribute.strType + " has no values");
            record.modifications.push_back(std::move(modification));
        }
        if (record.modifications.empty())
            return Fail(changeLine, "the modify record changes nothing");
    } else {
        return Fail(changeLine, "unknown changetype \"" + change.substr(0, 40) +
                                    "\" (add, delete, modify, modrdn and moddn are known)");
    }
    // Stored only once the whole record has passed its checks; content records were stored and
    // returned earlier.
    m_records.push_back(std::move(record));
    return true;
}
