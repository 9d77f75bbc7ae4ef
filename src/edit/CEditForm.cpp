#include "edit/CEditForm.h"

#include "model/BinaryValue.h"
#include "model/CEntry.h"
#include "model/Charset.h"
#include "platform/StringCompare.h"
#include "platform/TextLines.h"

#include <algorithm>
#include <limits>
#include <memory>

namespace {

constexpr const char* kPostalSyntax = "PostalAddress";
constexpr const char* kPasswordSyntax = "Password";

// A box holds at most as many lines as its line count can say; more scroll.
constexpr int kMaxLines = std::numeric_limits<std::uint8_t>::max();

// The box's text of row i; a row the caller gave no text for is empty.
const std::string& RowText(const std::vector<std::string>& texts, int i)
{
    // Static because the function returns a reference, which must still be valid after the call.
    static const std::string empty;
    return i < static_cast<int>(texts.size()) ? texts[i] : empty;
}

// Value i (from 0) of the entry's own RDN as the person wrote it, still in
// directory text: one pair of surrounding quotes gone, escapes decoded. ""
// when the RDN has no such value.
std::string LeafValue(const CDN& dn, int i)
{
    // The entry's own RDN is the last element. GetRDNValue counts levels and values from 1, hence
    // level and i + 1 there, but level - 1 and i for the vectors.
    const int level = dn.GetSize();
    if (level == 0 || i >= static_cast<int>(dn[level - 1].m_values.size()))
        return std::string();
    return CDN::DecodeEscapes(dn.GetRDNValue(level, i + 1));
}

// Values are compared as the program shows them; binary ones byte for byte.
bool SameValueNoCase(const CAttribType& type, const std::string& a, const std::string& b)
{
    if (IsBinaryValue(type, a) || IsBinaryValue(type, b))
        return a == b;
    return CompareNoCase(T61ToAnsi(a), T61ToAnsi(b)) == 0;
}

using AttributeList = std::vector<CAttribValues>;

AttributeList::iterator FindNamed(AttributeList& attributes, const std::string& type)
{
    return std::find_if(attributes.begin(), attributes.end(), [&type](const CAttribValues& attribute) {
        return CompareNoCase(attribute.m_strType, type) == 0;
    });
}

} // namespace

// Only a reference to the entry is kept, so the entry must outlive the form.
CEditForm::CEditForm(EditMode mode, const CEntry& selected) : m_nMode(mode), m_selected(selected) {}

std::string CEditForm::Header() const
{
    const char* operation = "";
    switch (m_nMode) {
    case editNew:
        operation = "New Entry: ";
        break;
    case editModify:
        operation = "Modify Entry: ";
        break;
    case editModifyRDN:
        operation = "Modify RDN: ";
        break;
    case editNone:
        break;
    }
    return operation + m_selected.FormatDN(false, ", ");
}

std::string CEditForm::InitialText(int row, bool bFromTemplate, const std::string& templateDefault, int& lines,
                                   bool& bModified) const
{
    const bool bPostal = m_rows.m_syntaxes[row] == kPostalSyntax;
    std::string text;
    lines = 0;
    bModified = false;
    if (IsBinaryRow(row)) {
        // Bytes are never shown as text; a template's default is text.
        lines = 1;
        return BinaryRowText(row);
    }
    std::vector<std::string> values;
    if (m_nMode != editModifyRDN && m_selected.GetValues(m_rows.m_names[row], values) > 0) {
        for (const std::string& value : values) {
            if (!bPostal) {
                if (lines > 0)
                    text += "\r\n";
                text += value;
                ++lines;
                continue;
            }
            int count = 0;
            const std::string address = PostalToLines(value, kPostalSeparator, count);
            if (lines > 0) {
                text += "\r\n\r\n";
                ++lines;
            }
            text += address;
            lines += count;
        }
    } else if (m_nMode == editNew && bFromTemplate) {
        bModified = !templateDefault.empty();
        if (bPostal) {
            text = PostalToLines(templateDefault, kPostalSeparator, lines);
        } else {
            text = templateDefault;
            lines = 1;
        }
    } else if (m_nMode == editModifyRDN) {
        text = T61ToAnsi(LeafValue(m_selected.m_dn, row));
    }
    lines = std::clamp(lines, 1, kMaxLines);
    return text;
}

// Cuts one line off the front of rest per round. In "street $ town" the separator is at 7: the
// first 6 characters become a line, next is 9, and "town" is the last line, with count 2.
std::string CEditForm::PostalToLines(const std::string& value, const std::string& separator, int& count)
{
    std::string text;
    count = 1;
    std::string rest = value;
    for (;;) {
        if (!text.empty())
            text += "\r\n";
        const std::size_t c = rest.find(separator);
        if (c == std::string::npos) {
            text += rest;
            break;
        }
        // The character in front of the separator is its blank.
        if (c > 1)
            text.append(rest, 0, c - 1);
        ++count;
        // So is the one after it.
        const std::size_t next = c + separator.size() + 1;
        if (next >= rest.size())
            break;
        rest.erase(0, next);
    }
    return text;
}

std::string CEditForm::CheckMandatoryRows(const std::vector<std::string>& texts, int& firstRow) const
{
    std::string message;
    firstRow = -1;
    for (int i = 0; i < m_rows.GetSize(); ++i) {
        if (!m_rows.m_mandatory[i] || !RowText(texts, i).empty())
            continue;
        if (firstRow < 0) {
            firstRow = i;
            message = "You must fill in: ";
        } else {
            message += ", ";
        }
        message += m_rows.m_labels[i];
    }
    return message;
}

void CEditForm::RowToAttribute(int row, const std::string& text, CEntry& addList) const
{
    CAttribValues attribute;
    attribute.m_strType = m_rows.m_names[row];
    // The box's lines end in CR LF; after the last one only text is a line.
    const std::vector<std::string> lines = SplitLines(text);
    if (IsBinaryRow(row)) {
        // A binary row holds one value's bytes (a photo read from a file),
        // not lines of text; an empty row clears the attribute.
        if (!text.empty())
            attribute.m_values.push_back(text);
    } else if (m_rows.m_syntaxes[row] != kPostalSyntax) {
        for (const std::string& line : lines) {
            if (!line.empty())
                attribute.m_values.push_back(AnsiToT61(line));
        }
    } else {
        // A blank line ends one address; the next line starts another.
        std::string pending;
        bool bPending = false;
        for (const std::string& line : lines) {
            if (line.empty()) {
                if (bPending)
                    attribute.m_values.push_back(pending);
                pending.clear();
                bPending = false;
                continue;
            }
            if (bPending)
                pending += " $ ";
            pending += AnsiToT61(line);
            bPending = true;
        }
        if (bPending)
            attribute.m_values.push_back(pending);
    }
    addList.m_attributes.push_back(std::move(attribute));
}

void CEditForm::BuildChanges(const std::vector<std::string>& texts, CEntry& deleteList, CEntry& addList,
                             bool& bChanged) const
{
    for (int i = 0; i < m_rows.GetSize(); ++i) {
        if (i < static_cast<int>(m_modified.size()) && m_modified[i])
            RowToAttribute(i, RowText(texts, i), addList);
    }
    for (CAttribValues& added : addList.m_attributes) {
        const CAttribValues* stored = m_selected.FindAttribute(added.m_strType);
        if (stored == nullptr)
            continue;
        CAttribValues removed;
        removed.m_strType = added.m_strType;
        // A photo or a certificate has no equality rule that could find a
        // value to delete: a change replaces the whole attribute.
        if (added.m_strType.IsBinarySyntax()) {
            const std::vector<std::string> storedValues(stored->m_values.begin(), stored->m_values.end());
            const std::vector<std::string> addedValues(added.m_values.begin(), added.m_values.end());
            if (storedValues == addedValues)
                added.m_values = std::vector<std::string>();
            else
                deleteList.m_attributes.push_back(std::move(removed));
            continue;
        }
        // A password differs in its case too.
        const bool bExact = IsPasswordAttribute(added.m_strType);
        for (const std::string& value : stored->m_values) {
            auto& values = added.m_values;
            const auto kept = std::find_if(values.begin(), values.end(), [&](const std::string& v) {
                return bExact ? v == value : SameValueNoCase(added.m_strType, v, value);
            });
            // A value that stays is sent in neither list.
            if (kept != values.end())
                values.erase(kept);
            else
                removed.m_values.push_back(value);
        }
        if (!removed.m_values.empty())
            deleteList.m_attributes.push_back(std::move(removed));
    }
    auto& added = addList.m_attributes;
    for (auto i = static_cast<std::ptrdiff_t>(added.size()) - 1; i >= 0; --i) {
        if (added[i].m_values.empty())
            added.erase(added.begin() + i);
    }
    bChanged = !deleteList.m_attributes.empty() || !addList.m_attributes.empty();
}

// Rows and RDN values line up by index: row i replaces value i. The leaf is rebuilt from all rows,
// changed or not, because its old types and values are dropped first.
void CEditForm::BuildNewRDN(const std::vector<std::string>& texts, std::string& newRDN, std::string& newDN,
                            bool& bChanged) const
{
    bChanged = false;
    newRDN.clear();
    // The parents stay as the server wrote them: read through the shown form
    // and back, a value holding a comma would split.
    CDN working = m_selected.m_dn;
    // An entry with an empty DN gets one RDN here, so that the leaf taken next exists.
    if (working.GetSize() == 0)
        working.Add(std::make_unique<CRDN>());
    CRDN& leaf = working[working.GetSize() - 1];
    leaf.m_types.clear();
    leaf.m_values.clear();
    leaf.m_bGuessed = 0;
    for (int i = 0; i < m_rows.GetSize(); ++i) {
        const std::string oldValue = LeafValue(m_selected.m_dn, i);
        const std::string newValue = AnsiToT61(RowText(texts, i));
        const std::string escaped = CDN::EscapeValue(newValue);
        const std::string& name = m_rows.m_names[i];
        leaf.m_types.push_back(name);
        leaf.m_values.push_back(escaped);
        if (i > 0)
            newRDN += " + ";
        newRDN += name + "=" + escaped;
        const bool bModified = i < static_cast<int>(m_modified.size()) && m_modified[i];
        // Both sides are unescaped directory text, so a value that merely needs escaping does not
        // count as changed. A row marked modified counts even when its text is back to the old
        // value.
        if (bModified || oldValue != newValue)
            bChanged = true;
    }
    newDN = working.Format(1);
}

bool CEditForm::IsBinaryRow(int row) const
{
    if (m_nMode == editModifyRDN)
        return false;
    const CAttribType type(m_rows.m_names[row]);
    if (type.IsBinarySyntax())
        return true;
    const CAttribValues* stored = m_selected.FindAttribute(type);
    return stored != nullptr && std::any_of(stored->m_values.begin(), stored->m_values.end(),
                                            [&type](const std::string& v) { return IsBinaryValue(type, v); });
}

std::vector<std::string> CEditForm::BinaryValues(int row) const
{
    if (const auto it = m_binaryValues.find(row); it != m_binaryValues.end())
        return it->second;
    std::vector<std::string> values;
    m_selected.GetValues(m_rows.m_names[row], values);
    return values;
}

void CEditForm::SetBinaryValue(int row, std::string bytes)
{
    std::vector<std::string> values;
    if (!bytes.empty())
        values.push_back(std::move(bytes));
    m_binaryValues[row] = std::move(values);
    if (row < static_cast<int>(m_modified.size()))
        m_modified[row] = 1;
}

std::string CEditForm::BinaryRowBytes(int row) const
{
    const std::vector<std::string> values = BinaryValues(row);
    return values.empty() ? std::string() : values.front();
}

std::string CEditForm::BinaryRowText(int row) const
{
    std::string text;
    for (const std::string& value : BinaryValues(row)) {
        if (!text.empty())
            text += ", ";
        text += BinaryValueText(value);
    }
    return text;
}

bool CEditForm::IsPasswordRow(int row) const
{
    return m_rows.m_syntaxes[row] == kPasswordSyntax;
}

bool CEditForm::IsPasswordAttribute(const std::string& type) const
{
    for (int i = 0; i < m_rows.GetSize(); ++i) {
        if (IsPasswordRow(i) && CompareNoCase(m_rows.m_names[i], type) == 0)
            return true;
    }
    return false;
}

bool CEditForm::TakePassword(CEntry& deleteList, CEntry& addList, std::string& password) const
{
    // The first password row that sets a value wins; a cleared password box
    // keeps its deletion.
    for (int i = 0; i < m_rows.GetSize(); ++i) {
        if (!IsPasswordRow(i))
            continue;
        const std::string& name = m_rows.m_names[i];
        const auto added = FindNamed(addList.m_attributes, name);
        // BuildChanges has already removed attributes without values, so a cleared password box is
        // missing from addList and is passed over here.
        if (added == addList.m_attributes.end() || added->m_values.empty())
            continue;
        // Copied before the erase, which destroys the attribute that holds it.
        password = added->m_values.front();
        addList.m_attributes.erase(added);
        const auto removed = FindNamed(deleteList.m_attributes, name);
        if (removed != deleteList.m_attributes.end())
            deleteList.m_attributes.erase(removed);
        return true;
    }
    return false;
}
