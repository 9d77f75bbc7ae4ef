#include "edit/CEditConfig.h"

#include "edit/CAttributeTable.h"
#include "edit/CEditRowList.h"
#include "platform/CAtomicFile.h"
#include "platform/CConfigDir.h"
#include "platform/StringCompare.h"
#include "platform/TextLines.h"

#include <algorithm>

namespace {

const char* const kEndList = "ENDLIST";

bool AtLineEnd(const std::string& data, std::size_t pos)
{
    return pos >= data.size() || data[pos] == '\n';
}

void SkipWhile(const std::string& data, std::size_t& pos, bool (*skipped)(char))
{
    while (pos < data.size() && skipped(data[pos]))
        ++pos;
}

// Past the next line feed, or to the end of the data.
void SkipLine(const std::string& data, std::size_t& pos)
{
    while (pos < data.size() && data[pos++] != '\n') {
    }
}

// The longest piece a file may hold. A longer token is still read whole,
// so that its rest never passes for a token of its own; attrib.cfg cuts
// its names the same way, so a cut name still finds its row.
std::string Cut(const std::string& data, std::size_t start, std::size_t end)
{
    return data.substr(start, std::min(end - start, CEditConfig::kMaxToken));
}

// The token at pos, up to a separator or the line end; pos moves past it.
std::string TakeToken(const std::string& data, std::size_t& pos, bool (*isSeparator)(char))
{
    const std::size_t start = pos;
    while (!AtLineEnd(data, pos) && !isSeparator(data[pos]))
        ++pos;
    return Cut(data, start, pos);
}

// A section header at pos ("[", the name up to "]"): the name; pos moves
// to the start of the next line. A header without "]" names the rest of
// its line.
std::string TakeSectionName(const std::string& data, std::size_t& pos)
{
    const std::size_t start = ++pos;
    while (!AtLineEnd(data, pos) && data[pos] != ']')
        ++pos;
    const std::string name = Cut(data, start, pos);
    SkipLine(data, pos);
    return name;
}

// A mark "*" at the end of a name: removed, and true.
bool TakeMandatoryMark(std::string& name)
{
    if (name.empty() || name.back() != '*')
        return false;
    name.pop_back();
    return true;
}

// edattr.cfg -------------------------------------------------------------

bool IsEdattrSeparator(char c)
{
    return c == ' ' || c == '\t' || c == ',';
}

// Where comments are recognised: comment lines, blank lines and leading
// blanks are passed over.
void SkipEdattrComments(const std::string& data, std::size_t& pos)
{
    for (;;) {
        SkipWhile(data, pos, IsBlank);
        if (pos < data.size() && data[pos] == '#')
            SkipLine(data, pos);
        else if (pos < data.size() && data[pos] == '\n')
            ++pos;
        else
            return;
    }
}

// The next token, across one line end. Empty at the end of the data and
// when the next line holds nothing but separators (the empty line that
// ends a record); pos then stays at that line's end.
std::string NextEdattrToken(const std::string& data, std::size_t& pos)
{
    SkipWhile(data, pos, IsEdattrSeparator);
    if (pos < data.size() && data[pos] == '\n') {
        ++pos;
        SkipWhile(data, pos, IsEdattrSeparator);
    }
    return TakeToken(data, pos, IsEdattrSeparator);
}

// The class tokens of one record, with their marks, up to its end; true
// when "ENDLIST" ended it, false for an empty line or the end of the data.
bool ReadEdattrClasses(const std::string& data, std::size_t& pos, CEditableAttrDef& def)
{
    for (;;) {
        std::string token = NextEdattrToken(data, pos);
        if (token.empty())
            return false;
        if (token == kEndList)
            return true;
        const bool bMandatory = TakeMandatoryMark(token);
        def.m_objectClasses.push_back(token);
        def.m_mandatory.push_back(bMandatory ? 1 : 0);
    }
}

// quorobj.cfg ------------------------------------------------------------

// Tabs belong to the tokens here.
bool IsTypeSeparator(char c)
{
    return c == ' ' || c == ',';
}

bool AtSectionHeader(const std::string& data, std::size_t pos)
{
    return pos < data.size() && data[pos] == '[';
}

// Lines up to the first one that begins with "[".
void SkipToSectionHeader(const std::string& data, std::size_t& pos)
{
    while (pos < data.size() && !AtSectionHeader(data, pos))
        SkipLine(data, pos);
}

// The line after a header: the naming attributes found in the table. A
// header there is the next section's, not a naming line.
void ReadNamingLine(const std::string& data, std::size_t& pos, const CAttributeTable& table, CEntryTypeDef& type)
{
    if (AtSectionHeader(data, pos))
        return;
    for (;;) {
        SkipWhile(data, pos, IsTypeSeparator);
        if (AtLineEnd(data, pos))
            break;
        const std::string token = TakeToken(data, pos, IsTypeSeparator);
        std::string name, label, syntax;
        if (table.Lookup(token, name, label, syntax)) {
            type.m_namingAttrs.push_back(name);
            type.m_namingLabels.push_back(label);
        }
    }
    SkipLine(data, pos);
}

bool IsTypeSeparatorOrLineEnd(char c)
{
    return IsTypeSeparator(c) || c == '\n';
}

// Every further token up to one that begins with "[" or the end of the data.
void ReadTypeClasses(const std::string& data, std::size_t& pos, CEntryTypeDef& type)
{
    for (;;) {
        SkipWhile(data, pos, IsTypeSeparatorOrLineEnd);
        if (pos >= data.size() || AtSectionHeader(data, pos))
            return;
        type.m_objectClasses.push_back(TakeToken(data, pos, IsTypeSeparator));
    }
}

// templ.cfg --------------------------------------------------------------

// Moves pos past the header of the first section named type (case
// ignored); false when there is none. Headers are the lines that begin
// with "[", the same lines that end a section.
bool FindTemplateSection(const std::string& data, const std::string& type, std::size_t& pos)
{
    pos = 0;
    while (pos < data.size()) {
        if (!AtSectionHeader(data, pos))
            SkipLine(data, pos);
        else if (CompareNoCase(TakeSectionName(data, pos), type) == 0)
            return true;
    }
    return false;
}

bool IsNameEnd(char c)
{
    return c == '=' || IsBlank(c);
}

// One template line as name, mark and default value. Read leniently:
// blanks before the name, before "*" and around "=" are passed over, and
// text after the name that is neither "*" nor "=" is ignored. False for
// comments and lines without a name.
bool ParseTemplateLine(const std::string& line, std::string& name, bool& bMandatory, std::string& value)
{
    std::size_t pos = 0;
    SkipWhile(line, pos, IsBlank);
    if (pos >= line.size() || line[pos] == '#')
        return false;
    const std::size_t start = pos;
    while (pos < line.size() && !IsNameEnd(line[pos]))
        ++pos;
    name = Cut(line, start, pos);
    bMandatory = TakeMandatoryMark(name);
    SkipWhile(line, pos, IsBlank);
    if (pos < line.size() && line[pos] == '*') {
        bMandatory = true;
        ++pos;
        SkipWhile(line, pos, IsBlank);
    }
    value.clear();
    if (pos < line.size() && line[pos] == '=') {
        ++pos;
        SkipWhile(line, pos, IsBlank);
        value = Cut(line, pos, line.size());
    }
    return !name.empty();
}

// The line at pos without its line end; pos moves to the next line.
std::string TakeLine(const std::string& data, std::size_t& pos)
{
    const std::size_t start = pos;
    while (!AtLineEnd(data, pos))
        ++pos;
    const std::string line = data.substr(start, pos - start);
    SkipLine(data, pos);
    return line;
}

} // namespace

bool CEditConfig::ReadFileText(const std::string& fileName, std::string& data)
{
    std::string bytes;
    if (!CAtomicFile::ReadFile(CConfigDir::PathOf(fileName), bytes))
        return false;
    data.clear();
    data.reserve(bytes.size());
    for (std::size_t k = 0; k < bytes.size(); ++k) {
        if (!(bytes[k] == '\r' && k + 1 < bytes.size() && bytes[k + 1] == '\n'))
            data.push_back(bytes[k]);
    }
    return true;
}

void CEditConfig::ParseEditableAttrs(const std::string& data, const CAttributeTable& table)
{
    std::size_t pos = 0;
    SkipEdattrComments(data, pos);
    for (;;) {
        const std::string attribute = NextEdattrToken(data, pos);
        if (attribute.empty() || attribute == kEndList)
            return;
        auto def = std::make_unique<CEditableAttrDef>();
        const bool bKnown = table.Lookup(attribute, def->m_strName, def->m_strLabel, def->m_strSyntax);
        const bool bEndList = ReadEdattrClasses(data, pos, *def);
        if (bKnown)
            m_editableAttrs.push_back(std::move(def));
        if (!bEndList)
            SkipEdattrComments(data, pos);
    }
}

void CEditConfig::ParseEntryTypes(const std::string& data, const CAttributeTable& table)
{
    std::size_t pos = 0;
    SkipToSectionHeader(data, pos);
    while (pos < data.size()) {
        auto type = std::make_unique<CEntryTypeDef>();
        type->m_strName = TakeSectionName(data, pos);
        ReadNamingLine(data, pos, table, *type);
        ReadTypeClasses(data, pos, *type);
        m_entryTypes.push_back(std::move(type));
    }
}

bool CEditConfig::ParseTemplate(const std::string& data, const std::string& type, CEditRowList& rows,
                                const CAttributeTable& table)
{
    rows.Clear();
    m_templateDefaults.clear();
    std::size_t pos = 0;
    if (!FindTemplateSection(data, type, pos))
        return false;
    while (pos < data.size() && !AtSectionHeader(data, pos)) {
        std::string name, value, directoryName, label, syntax;
        bool bMandatory = false;
        if (ParseTemplateLine(TakeLine(data, pos), name, bMandatory, value) &&
            table.Lookup(name, directoryName, label, syntax)) {
            rows.Add(directoryName, label, syntax, bMandatory);
            m_templateDefaults.push_back(value);
        }
    }
    return rows.GetSize() > 0;
}
