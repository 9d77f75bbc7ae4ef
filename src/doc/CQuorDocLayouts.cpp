/*
 * Reads the attribute table and the entry layout from the configuration directory and answers
 * lookups in them. The table is three parallel vectors, where one index gives the name, label and
 * syntax of the same row. ReadAttribCfg must run before ReadLayoutCfg, which keeps only the words
 * it finds in the table. RebuildEntryLayout then derives the label and syntax of each layout row
 * and can be run again whenever the layout changes.
 */
#include "doc/CQuorDoc.h"

#include "platform/CConfigDir.h"
#include "platform/StringCompare.h"
#include "platform/TextLines.h"

#include <algorithm>
#include <unistd.h>

namespace {

const std::size_t kMaxFieldLength = 99;
const std::size_t kMaxDefaultLabel = 20;

bool IsSkippedLine(const std::string& line)
{
    return line.empty() || line[0] == '#' || line[0] == ' ';
}

bool IsTab(char c)
{
    return c == '\t';
}

// The field from pos up to the first character that ends it (or the end of
// the line), cut to the longest field kept; pos moves to that character.
std::string TakeField(const std::string& line, std::size_t& pos, bool (*ends)(char))
{
    const std::size_t start = pos;
    while (pos < line.size() && !ends(line[pos]))
        ++pos;
    // Only the returned text is cut, while pos has passed the whole field: one of 120 characters
    // yields its first 99, and parsing goes on after the 120th.
    return line.substr(start, std::min(pos - start, kMaxFieldLength));
}

// Past the character that ended a field and the spaces after it.
void SkipSeparator(const std::string& line, std::size_t& pos)
{
    // One ending character and then spaces alone are passed; a tab after them stays in place for
    // the next field to meet.
    if (pos < line.size())
        ++pos;
    while (pos < line.size() && line[pos] == ' ')
        ++pos;
}

// A line with one of these syntaxes never enters the table, so no layout word can match it. The
// comparison is exact, case included.
bool IsDroppedSyntax(const std::string& syntax)
{
    return syntax == "Photo:file" || syntax == "jpeg:file" || syntax == "Audio:file";
}

} // namespace

void CQuorDoc::ReportUnreadableDataFiles(std::FILE* stream)
{
    // Only asked whether they can be read: the document reads them itself.
    for (const char* name : {"attrib.cfg", "layout.cfg"}) {
        const std::string path = CConfigDir::PathOf(name);
        if (::access(path.c_str(), R_OK) != 0)
            std::fprintf(stream, "quor: can't read the data file %s\n", path.c_str());
    }
}

// Appends to the table without clearing it. Unusable lines are passed over, and the result is
// false when the table ends up without a row.
bool CQuorDoc::ReadAttribCfg()
{
    std::vector<std::string> lines;
    if (!CConfigDir::ReadLines("attrib.cfg", lines))
        return false;
    for (const std::string& line : lines) {
        if (IsSkippedLine(line))
            continue;
        std::size_t pos = 0;
        const std::string name = TakeField(line, pos, IsBlank);
        SkipSeparator(line, pos);
        const std::string syntax = TakeField(line, pos, IsBlank);
        SkipSeparator(line, pos);
        // Only spaces after the syntax: no label field; a field that ends
        // at once at a tab is an empty label.
        const bool bHasLabel = pos < line.size();
        std::string label = TakeField(line, pos, IsTab);

        // A line needs a name and a syntax.
        if (name.empty() || syntax.empty() || IsDroppedSyntax(syntax))
            continue;
        // The default label is the name up to its first comma, at most 20 characters:
        // "cn,commonName" gives "cn". Without a comma find returns npos, and the minimum picks the
        // limit of 20.
        if (!bHasLabel)
            label = name.substr(0, std::min(name.find(','), kMaxDefaultLabel));
        // The three vectors must grow together, or an index would pair a name with another row's
        // label or syntax.
        m_attrNames.push_back(name);
        m_attrLabels.push_back(label);
        m_attrSyntaxes.push_back(syntax);
        m_nLabelWidth = std::max(m_nLabelWidth, ToShort(label.size()));
    }
    return !m_attrNames.empty();
}

// A word must equal a whole name entry, comma part and case included, unlike in LookupAttribute.
// Unknown words are dropped. Blank rows are kept but do not count, so a layout of blanks alone
// returns false.
bool CQuorDoc::ReadLayoutCfg()
{
    std::vector<std::string> lines;
    if (!CConfigDir::ReadLines("layout.cfg", lines))
        return false;
    int nKnown = 0;
    for (const std::string& line : lines) {
        if (IsSkippedLine(line))
            continue;
        std::size_t pos = 0;
        const std::string word = TakeField(line, pos, IsBlank);
        if (word == "blank") {
            m_entryLayout.push_back(word);
        } else if (std::find(m_attrNames.begin(), m_attrNames.end(), word) != m_attrNames.end()) {
            m_entryLayout.push_back(word);
            ++nKnown;
        }
    }
    return nKnown > 0;
}

void CQuorDoc::RebuildEntryLayout()
{
    m_entryLabels.clear();
    m_entrySyntaxes.clear();
    // The width restarts from zero, so it now fits the labels of the layout rather than those of
    // the whole table.
    m_nLabelWidth = 0;
    for (const std::string& row : m_entryLayout) {
        const auto found = std::find(m_attrNames.begin(), m_attrNames.end(), row);
        if (found != m_attrNames.end()) {
            const std::size_t k = static_cast<std::size_t>(found - m_attrNames.begin());
            m_entryLabels.push_back(m_attrLabels[k]);
            m_entrySyntaxes.push_back(m_attrSyntaxes[k]);
        } else {
            m_entryLabels.push_back("BLANK");
            m_entrySyntaxes.push_back("Blank");
        }
        m_nLabelWidth = std::max(m_nLabelWidth, ToShort(m_entryLabels.back().size()));
    }
}

// The name is both input and output. The first matching row wins, and without a match all three
// strings keep their values. For a row "cn,commonName", both "CN" and "commonname" match.
bool CQuorDoc::LookupAttribute(std::string& name, std::string& syntax, std::string& label) const
{
    for (std::size_t k = 0; k < m_attrNames.size(); ++k) {
        const std::string& field = m_attrNames[k];
        const std::size_t comma = field.find(',');
        const bool match = comma == std::string::npos
                               ? CompareNoCase(name, field) == 0
                               : CompareNoCase(name, field.substr(0, comma)) == 0 ||
                                     CompareNoCase(name, field.substr(comma + 1)) == 0;
        if (match) {
            name = TypeOfName(field);
            syntax = m_attrSyntaxes[k];
            label = m_attrLabels[k];
            return true;
        }
    }
    return false;
}
