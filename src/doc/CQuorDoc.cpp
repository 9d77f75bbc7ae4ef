#include "doc/CQuorDoc.h"

#include "doc/CDocHost.h"
#include "doc/CDocObserver.h"
#include "platform/CArchive.h"
#include "platform/CAtomicFile.h"
#include "platform/CConfigDir.h"
#include "platform/StringCompare.h"
#include "platform/TextLines.h"

#include <algorithm>
#include <fstream>

namespace {

const char* const kDistinguishedName = "Distinguished name";
const char* const kNewGreeting = "Message view. Messages from the directory will be printed here.";
const char* const kLoadGreeting = "Message view. Messages from directory will be printed here.";
const char* const kCantRead = "Can't read the document.";
const char* const kDocumentFull = "The document is full; no more entries can be added.";
const char* const kDefaultSortAttr = "surname,sn";
const std::size_t kMaxFieldLength = 99;
const std::size_t kMaxDefaultLabel = 20;

std::int16_t ToShort(std::size_t value)
{
    return static_cast<std::int16_t>(std::min<std::size_t>(value, 32767));
}

// The directory attribute type of a name field such as "surname,sn".
std::string TypeOfName(const std::string& name)
{
    const std::size_t comma = name.find(',');
    return comma == std::string::npos ? name : name.substr(comma + 1);
}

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
    return line.substr(start, std::min(pos - start, kMaxFieldLength));
}

// Past the character that ended a field and the spaces after it.
void SkipSeparator(const std::string& line, std::size_t& pos)
{
    if (pos < line.size())
        ++pos;
    while (pos < line.size() && line[pos] == ' ')
        ++pos;
}

bool IsDroppedSyntax(const std::string& syntax)
{
    return syntax == "Photo:file" || syntax == "jpeg:file" || syntax == "Audio:file";
}

char AsciiUpper(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

} // namespace

CQuorDoc::CQuorDoc()
{
    m_listColumns.push_back(kDistinguishedName);
    m_strSortAttr1 = kDefaultSortAttr;
    m_strSortAttr2 = kDefaultSortAttr;
    DeriveSortTypes();
    if (!ReadAttribCfg()) {
        m_attrNames.push_back("objectClass");
        m_attrLabels.push_back("Object Class");
        m_attrSyntaxes.push_back("ObjectClass");
    }
}

CQuorDoc::~CQuorDoc() = default;

void CQuorDoc::SetPathName(const std::string& path)
{
    m_strPathName = path;
    const std::size_t slash = path.find_last_of('/');
    m_strTitle = slash == std::string::npos ? path : path.substr(slash + 1);
    if (m_strTitle.empty())
        m_strTitle = "Untitled";
}

// ---------------------------------------------------------------- views

void CQuorDoc::AddObserver(CDocObserver* pObserver)
{
    if (pObserver && std::find(m_observers.begin(), m_observers.end(), pObserver) == m_observers.end())
        m_observers.push_back(pObserver);
}

void CQuorDoc::RemoveObserver(CDocObserver* pObserver)
{
    std::erase(m_observers, pObserver);
}

void CQuorDoc::UpdateAllViews(int lHint, CHint* pHint)
{
    // An observer may remove itself or another one while it is told.
    const std::vector<CDocObserver*> observers = m_observers;
    for (CDocObserver* pObserver : observers) {
        if (std::find(m_observers.begin(), m_observers.end(), pObserver) != m_observers.end())
            pObserver->OnUpdate(lHint, pHint);
    }
}

void CQuorDoc::SetUFNText(const std::string& text)
{
    if (m_pHost)
        m_pHost->SetUFNText(text);
}

void CQuorDoc::Beep()
{
    if (m_pHost)
        m_pHost->Beep();
}

// ------------------------------------------------------------ life cycle

void CQuorDoc::DeleteContents()
{
    m_entries.clear();
    m_levels.clear();
    m_order.clear();
    m_nSelected = 0;
    m_nEntries = 0;
    m_nRowWidth = 0;
    m_nMaxLevel = 0;
    ClearSelectedValues();
}

bool CQuorDoc::OnNewDocument()
{
    DeleteContents();
    SetPathName("");
    SetModifiedFlag(false);

    m_entryLayout.clear();
    m_nSpare = 1;
    m_bShowAbsent = 0;
    if (!ReadLayoutCfg())
        m_entryLayout.push_back("objectClass");
    RebuildEntryLayout();

    m_nRowWidth = 10;
    m_nLastInsert = 0;
    m_nSortMode = 0;
    m_strSortAttr1 = kDefaultSortAttr;
    m_strSortAttr2 = kDefaultSortAttr;
    ClearMessages();
    AddMessage(kNewGreeting);

    m_hint.m_bRowsChanged = 1;
    UpdateAllViews(0, &m_hint);
    UpdateAllViews(0, nullptr);

    if (m_pHost)
        m_pHost->ShowInitialUFN();
    return true;
}

// ---------------------------------------------------------- message log

void CQuorDoc::NoteMessageWidth(const std::string& text)
{
    const std::int16_t width = ToShort(text.size());
    if (width >= m_nMessageWidth)
        m_nMessageWidth = width;
}

void CQuorDoc::AddMessage(const std::string& text)
{
    m_messages.push_back(text);
    NoteMessageWidth(text);
    UpdateAllViews(-1, &m_hint);
}

void CQuorDoc::ReplaceLastMessage(const std::string& text)
{
    if (m_messages.empty())
        m_messages.push_back(text);
    else
        m_messages.back() = text;
    NoteMessageWidth(text);
    UpdateAllViews(-1, &m_hint);
}

void CQuorDoc::ClearMessages()
{
    m_bFullReported = false;
    m_messages.clear();
    m_nMessageWidth = 0;
    m_nSelectedMessage = -1;
    UpdateAllViews(-1, &m_hint);
}

// ----------------------------------------------- attribute table, layouts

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
        if (!bHasLabel)
            label = name.substr(0, std::min(name.find(','), kMaxDefaultLabel));
        m_attrNames.push_back(name);
        m_attrLabels.push_back(label);
        m_attrSyntaxes.push_back(syntax);
        m_nLabelWidth = std::max(m_nLabelWidth, ToShort(label.size()));
    }
    return !m_attrNames.empty();
}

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

// -------------------------------------------------------------- sorting

void CQuorDoc::DeriveSortTypes()
{
    m_strSortType1 = TypeOfName(m_strSortAttr1);
    m_strSortType2 = TypeOfName(m_strSortAttr2);
}

void CQuorDoc::ApplySort(int mode, const std::string& choice1, const std::string& choice2)
{
    m_nSortMode = static_cast<std::int16_t>(std::clamp(mode, 0, 3));
    m_strSortAttr1 = choice1;
    m_strSortAttr2 = choice2;
    DeriveSortTypes();

    m_order.clear();
    m_order.reserve(m_entries.size());
    for (int i = 0; i < m_nEntries; ++i) {
        if (m_nSortMode == 0)
            m_order.push_back(static_cast<std::int16_t>(i));
        else
            PlaceInOrder(i, m_entries[i].get());
    }

    m_nSelected = 0;
    m_hint.m_bRowsChanged = 1;
    ClearSelectedValues();
    UpdateAllViews(0, &m_hint);
}

int CQuorDoc::CompareForSort(const CEntry& a, const CEntry& b) const
{
    switch (m_nSortMode) {
    case 1:
        return a.CompareByOrganisation(b, m_strSortType1);
    case 2:
        return a.CompareByAttribute(b, m_strSortType2);
    default:
        return a.CompareByTime(b);
    }
}

void CQuorDoc::PlaceInOrder(int index, const CEntry* pEntry)
{
    if (m_nSortMode == 0) {
        m_order.push_back(static_cast<std::int16_t>(m_nEntries - 1));
        m_nSelected = static_cast<std::int16_t>(index);
        return;
    }
    const int nRows = static_cast<int>(m_order.size());
    int lo = 0;
    int hi = nRows - 1;
    int mid = -1;
    int last = 1;
    while (hi >= lo) {
        mid = (lo + hi) / 2;
        last = CompareForSort(*pEntry, *m_entries[m_order[mid]]);
        if (last == 0)
            break;
        if (last < 0)
            hi = mid - 1;
        else
            lo = mid + 1;
    }
    const int pos = mid + (last > 0 ? 1 : 0);
    if (pos < nRows) {
        m_order.insert(m_order.begin() + pos, static_cast<std::int16_t>(index));
        m_nSelected = static_cast<std::int16_t>(pos);
    } else {
        m_order.push_back(static_cast<std::int16_t>(index));
        m_nSelected = static_cast<std::int16_t>(m_order.size() - 1);
    }
}

// ------------------------------------------------------------ entry set

bool CQuorDoc::InsertEntry(std::unique_ptr<CEntry> pEntry, bool bNotify, bool bSetModified)
{
    if (!pEntry)
        return false;

    int pos = 0;
    bool bEqual = false;
    if (m_nEntries > 0) {
        int lo = 0;
        int hi = m_nEntries - 1;
        int mid = std::clamp<int>(m_nLastInsert, 0, hi);
        int last = 1;
        for (;;) {
            last = pEntry->CompareByDN(*m_entries[mid]);
            if (last == 0) {
                bEqual = true;
                break;
            }
            if (last < 0)
                hi = mid - 1;
            else
                lo = mid + 1;
            if (hi < lo)
                break;
            mid = (lo + hi) / 2;
        }
        pos = mid + (last > 0 ? 1 : 0);
    }

    m_bLastInsertDropped = !bEqual && IsFull();
    if (m_bLastInsertDropped) {
        // One line per command: a browse beyond the bound would otherwise
        // fill the log with the same line.
        if (!m_bFullReported)
            AddMessage(kDocumentFull);
        m_bFullReported = true;
        return false;
    }
    m_nLastInsert = static_cast<std::int16_t>(pos);

    CEntry* pStored = pEntry.get();
    if (bEqual) {
        m_entries[pos] = std::move(pEntry);
        m_hint.m_bRowsChanged = 0;
        m_nSelected = static_cast<std::int16_t>(RowOfEntry(pos));
    } else {
        m_entries.insert(m_entries.begin() + pos, std::move(pEntry));
        m_levels.insert(m_levels.begin() + pos, 0);
        ++m_nEntries;
        if (m_nSortMode != 0) {
            for (std::int16_t& index : m_order) {
                if (index >= pos)
                    ++index;
            }
        }
        PlaceInOrder(pos, pStored);
        m_hint.m_bRowsChanged = 1;
        ComputeLevel(pos);
    }

    const std::int16_t width = ToShort(FormatListRow(pStored).size());
    if (width >= m_nRowWidth)
        m_nRowWidth = width;

    if (bNotify) {
        ClearSelectedValues();
        UpdateAllViews(m_nSelected, &m_hint);
        SetUFNText(GetRowDN(m_nSelected));
    }
    if (bSetModified)
        SetModifiedFlag();
    return !bEqual;
}

void CQuorDoc::ComputeLevel(int index)
{
    const CEntry& entry = *m_entries[index];
    const int nEntry = entry.m_dn.GetSize();
    int level = 0;
    if (index > 0 && nEntry > 1) {
        const CEntry& previous = *m_entries[index - 1];
        const int nPrevious = previous.m_dn.GetSize();
        const int c = previous.CountCommonLevels(entry);
        const int previousLevel = m_levels[index - 1];
        if (c == 0) {
            level = 0;
        } else if (nEntry == c + 1 && nPrevious == c + 1) {
            level = previousLevel;
        } else if (nPrevious == c) {
            level = previousLevel + 1;
        } else if (previousLevel > 0) {
            // Walk up the chain of listed ancestors of the previous entry.
            int r = index - 1;
            int e = m_levels[r] - 1;
            for (;;) {
                if (m_levels[r] <= 0 || r == 0)
                    break;
                --r;
                while (r > 0 && m_levels[r] > e)
                    --r;
                if (entry.IsBelow(*m_entries[r])) {
                    level = m_levels[r] + 1;
                    break;
                }
                e = m_levels[r] - 1;
            }
        }
    }
    m_levels[index] = static_cast<std::int16_t>(level);
    m_nMaxLevel = std::max(m_nMaxLevel, m_levels[index]);

    for (int k = index + 1; k < m_nEntries && m_entries[k]->IsBelow(entry); ++k) {
        ++m_levels[k];
        m_nMaxLevel = std::max(m_nMaxLevel, m_levels[k]);
    }
}

int CQuorDoc::RowOfEntry(int index) const
{
    const auto found = std::find(m_order.begin(), m_order.end(), index);
    return found == m_order.end() ? -1 : static_cast<int>(found - m_order.begin());
}

void CQuorDoc::RemoveSelectedEntry(bool bUser)
{
    if (m_nEntries == 0)
        return;
    const int row = m_nSelected;
    const int index = m_order[row];
    const CEntry& entry = *m_entries[index];

    for (int k = index + 1; k < m_nEntries && m_entries[k]->IsBelow(entry); ++k)
        --m_levels[k];
    m_levels.erase(m_levels.begin() + index);
    m_entries.erase(m_entries.begin() + index);

    if (m_nSortMode != 0) {
        m_order.erase(m_order.begin() + row);
        for (std::int16_t& element : m_order) {
            if (element > index)
                --element;
        }
    } else {
        m_order.pop_back();
    }

    --m_nEntries;
    if (m_nSelected == m_nEntries && m_nSelected > 0)
        --m_nSelected;

    RecalcRowWidth();
    ClearSelectedValues();

    if (m_nEntries > 0) {
        m_hint.m_bRowsChanged = 1;
        UpdateAllViews(m_nSelected, &m_hint);
        if (bUser)
            SetUFNText(GetRowDN(m_nSelected));
    } else {
        UpdateAllViews(0, nullptr);
    }
    if (bUser)
        SetModifiedFlag();
}

void CQuorDoc::ClearDocument()
{
    DeleteContents();
    m_hint.m_bRowsChanged = 1;
    UpdateAllViews(m_nSelected, &m_hint);
    SetModifiedFlag();
    SetUFNText("");
}

CEntry* CQuorDoc::GetSelectedEntry() const
{
    if (m_nSelected < 0 || m_nSelected >= static_cast<int>(m_order.size()))
        return nullptr;
    return m_entries[m_order[m_nSelected]].get();
}

void CQuorDoc::SelectRow(int row)
{
    m_hint.m_bRowsChanged = 0;
    m_nSelected = static_cast<std::int16_t>(row);
    ClearSelectedValues();
    UpdateAllViews(m_nSelected, &m_hint);
}

void CQuorDoc::MoveSelection(bool bNext)
{
    m_hint.m_bRowsChanged = 0;
    ClearSelectedValues();
    if (bNext && m_nSelected < m_nEntries - 1)
        ++m_nSelected;
    else if (!bNext && m_nSelected > 0)
        --m_nSelected;
    else
        return;
    UpdateAllViews(m_nSelected, &m_hint);
}

std::string CQuorDoc::SortKey(const CEntry& entry) const
{
    switch (m_nSortMode) {
    case 1:
        return entry.m_bCommonName ? entry.GetValue(m_strSortType1, 0) : entry.FormatDN(false, ", ");
    case 2:
        return entry.GetValue(m_strSortType2, 0);
    default:
        return entry.FormatDN(false, ", ");
    }
}

bool CQuorDoc::FindByFirstChar(char ch)
{
    if (m_nEntries == 0) {
        Beep();
        return false;
    }
    const int nRows = static_cast<int>(m_order.size());
    for (int row = (m_nSelected + 1) % nRows; row != m_nSelected; row = (row + 1) % nRows) {
        std::string key = SortKey(*m_entries[m_order[row]]);
        if (m_nSortMode != 1 && m_nSortMode != 2 && !key.empty() && key[0] == '"' && ch != '"')
            key.erase(0, 1);
        if (!key.empty() && AsciiUpper(key[0]) == AsciiUpper(ch)) {
            SelectRow(row);
            return true;
        }
    }
    Beep();
    return true;
}

// ------------------------------------------------------------ row texts

std::string CQuorDoc::FormatColumns(const CEntry& entry, const std::string& separator) const
{
    std::string text;
    for (std::size_t k = 0; k < m_listColumns.size(); ++k) {
        if (k > 0)
            text += separator;
        const std::string& column = m_listColumns[k];
        if (column == kDistinguishedName)
            text += entry.FormatDN(m_bShowTypes != 0, separator);
        else
            text += entry.FormatAttribute(TypeOfName(column), " + ", m_bShowTypes != 0, "---");
    }
    return text;
}

std::string CQuorDoc::FormatListRow(const CEntry* pEntry) const
{
    return FormatColumns(*pEntry, ", ");
}

std::string CQuorDoc::GetRowText(int row) const
{
    return FormatListRow(m_entries[m_order[row]].get());
}

std::string CQuorDoc::GetRowDN(int row) const
{
    return GetRowDN(row, m_bShowTypes != 0);
}

std::string CQuorDoc::GetRowDN(int row, bool bTypes) const
{
    return m_entries[m_order[row]]->FormatDN(bTypes, ", ");
}

int CQuorDoc::GetRowIndent(int row) const
{
    if (m_nSortMode != 0 && m_nSortMode != 1)
        return 0;
    return m_levels[m_order[row]] * m_nIndentStep;
}

int CQuorDoc::GetRowWidth() const
{
    if (m_nSortMode == 2 || m_nSortMode == 3)
        return m_nRowWidth;
    return m_nMaxLevel * m_nIndentStep + m_nRowWidth;
}

void CQuorDoc::RecalcRowWidth()
{
    m_nRowWidth = 0;
    for (const auto& pEntry : m_entries)
        m_nRowWidth = std::max(m_nRowWidth, ToShort(FormatListRow(pEntry.get()).size()));
}

// ------------------------------------------------------ selected values

void CQuorDoc::ClearSelectedValues()
{
    m_selNames.clear();
    m_selLabels.clear();
    m_selIndices.clear();
}

void CQuorDoc::AddSelectedValue(const std::string& name, const std::string& label, int n)
{
    if (IsValueSelected(name, n))
        return;
    m_selNames.push_back(name);
    m_selLabels.push_back(label);
    m_selIndices.push_back(static_cast<std::int16_t>(n));
}

bool CQuorDoc::IsValueSelected(const std::string& name, int n) const
{
    for (std::size_t k = 0; k < m_selNames.size(); ++k) {
        if (m_selNames[k] == name && m_selIndices[k] == n)
            return true;
    }
    return false;
}

bool CQuorDoc::GetSingleSelectedValue(std::string& name, std::string& label) const
{
    if (m_selNames.size() != 1)
        return false;
    name = m_selNames[0];
    label = m_selLabels[0];
    return true;
}

std::string CQuorDoc::GetSelectedValuesText() const
{
    const CEntry* pEntry = GetSelectedEntry();
    std::string text;
    for (std::size_t k = 0; k < m_selNames.size(); ++k) {
        if (k > 0)
            text += "\r\n";
        if (pEntry)
            text += pEntry->GetValue(m_selNames[k], m_selIndices[k]);
    }
    return text;
}

// -------------------------------------------------------- document file

void CQuorDoc::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
        StoreContents(ar);
    else
        LoadContents(ar);
}

void CQuorDoc::StoreContents(CArchive& ar)
{
    ar.WriteWord(static_cast<std::uint16_t>(m_nFileVersion));
    ar.WriteObjectArray(m_entries);
    ar.WriteWordArray(m_order);
    ar.WriteWordArray(m_levels);
    ar.WriteWord(static_cast<std::uint16_t>(m_nMaxLevel));
    ar.WriteStringArray(m_listColumns);
    ar.WriteWord(static_cast<std::uint16_t>(m_bShowTypes));
    ar.WriteWord(static_cast<std::uint16_t>(m_nIndentStep));
    ar.WriteStringArray(m_entryLayout);
    ar.WriteWord(static_cast<std::uint16_t>(m_nSpare));
    ar.WriteWord(static_cast<std::uint16_t>(m_bShowAbsent));
    ar.WriteWord(static_cast<std::uint16_t>(m_nSortMode));
    ar.WriteString(m_strSortAttr1);
    ar.WriteString(m_strSortAttr2);
}

namespace {

// What one document file holds, read in full before the document takes it.
struct CFileContents {
    std::vector<std::unique_ptr<CEntry>> entries;
    std::vector<std::int16_t> order;
    std::vector<std::int16_t> levels;
    std::int16_t nMaxLevel = 0;
    std::vector<std::string> listColumns;
    std::int16_t bShowTypes = 0;
    std::int16_t nIndentStep = 0;
    std::vector<std::string> entryLayout;
    std::int16_t nSpare = 0;
    std::int16_t bShowAbsent = 0;
    std::int16_t nSortMode = 0;
    std::string strSortAttr1;
    std::string strSortAttr2;
};

bool IsPermutation(const std::vector<std::int16_t>& order, std::size_t count)
{
    if (order.size() != count)
        return false;
    std::vector<bool> seen(count, false);
    for (const std::int16_t index : order) {
        if (index < 0 || static_cast<std::size_t>(index) >= count || seen[index])
            return false;
        seen[index] = true;
    }
    return true;
}

// The rest of the program relies on these; a file that breaks one is refused.
bool IsConsistent(const CFileContents& contents)
{
    const std::size_t count = contents.entries.size();
    if (count > static_cast<std::size_t>(CQuorDoc::kMaxEntries))
        return false;
    if (contents.nSortMode < 0 || contents.nSortMode > 3)
        return false;
    if (!IsPermutation(contents.order, count) || contents.levels.size() != count)
        return false;
    if (contents.nSortMode == 0) {
        for (std::size_t r = 0; r < count; ++r) {
            if (contents.order[r] != static_cast<std::int16_t>(r))
                return false;
        }
    }
    return true;
}

} // namespace

void CQuorDoc::LoadContents(CArchive& ar)
{
    const std::int16_t version = ar.ReadShort();
    if (ar.Failed())
        return;

    // A file of another version is not read past its version number.
    CFileContents contents;
    if (version == kFileVersion) {
        ar.ReadObjectArray(contents.entries);
        contents.order = ar.ReadWordArray();
        contents.levels = ar.ReadWordArray();
        contents.nMaxLevel = ar.ReadShort();
        contents.listColumns = ar.ReadStringArray();
        contents.bShowTypes = ar.ReadShort();
        contents.nIndentStep = ar.ReadShort();
        contents.entryLayout = ar.ReadStringArray();
        contents.nSpare = ar.ReadShort();
        contents.bShowAbsent = ar.ReadShort();
        contents.nSortMode = ar.ReadShort();
        contents.strSortAttr1 = ar.ReadString();
        contents.strSortAttr2 = ar.ReadString();
        if (ar.Failed())
            return;
    }

    DeleteContents();
    bool bValid = version == kFileVersion && IsConsistent(contents);
    if (bValid) {
        // Take the entries in file order and derive their levels as the
        // insertions did; a file whose levels differ does not match its names.
        for (auto& pEntry : contents.entries) {
            m_entries.push_back(std::move(pEntry));
            m_levels.push_back(0);
            m_nEntries = static_cast<std::int16_t>(m_entries.size());
            ComputeLevel(m_nEntries - 1);
        }
        const std::int16_t nHighest =
            m_levels.empty() ? 0 : *std::max_element(m_levels.begin(), m_levels.end());
        bValid = m_levels == contents.levels && contents.nMaxLevel >= nHighest;
    }
    if (!bValid) {
        DeleteContents();
        if (m_pHost)
            m_pHost->MessageBox(kCantRead, CDocHost::ok);
        FinishLoad();
        return;
    }

    m_order = std::move(contents.order);
    m_nMaxLevel = contents.nMaxLevel;
    m_listColumns = std::move(contents.listColumns);
    m_bShowTypes = contents.bShowTypes;
    m_nIndentStep = contents.nIndentStep;
    m_entryLayout = std::move(contents.entryLayout);
    m_nSpare = contents.nSpare;
    m_bShowAbsent = contents.bShowAbsent;
    m_nSortMode = contents.nSortMode;
    m_strSortAttr1 = std::move(contents.strSortAttr1);
    m_strSortAttr2 = std::move(contents.strSortAttr2);
    FinishLoad();
}

void CQuorDoc::FinishLoad()
{
    DeriveSortTypes();
    RecalcRowWidth();
    RebuildEntryLayout();
    ClearMessages();
    AddMessage(kLoadGreeting);
    if (m_nEntries > 0)
        SetUFNText(GetRowText(0));
    m_nSelected = 0;
    m_hint.m_bRowsChanged = 1;
    UpdateAllViews(0, &m_hint);
}

bool CQuorDoc::SaveDocument(const std::string& path)
{
    CArchive ar;
    Serialize(ar);
    if (ar.Failed() || !ar.SaveToFile(path))
        return false;
    SetPathName(path);
    SetModifiedFlag(false);
    return true;
}

bool CQuorDoc::LoadDocument(const std::string& path)
{
    std::string bytes;
    if (!CAtomicFile::ReadFile(path, bytes))
        return false;
    CArchive ar(std::move(bytes));
    Serialize(ar);
    if (ar.Failed())
        return false;
    SetPathName(path);
    SetModifiedFlag(false);
    return true;
}

// ---------------------------------------------------------- text export

CQuorDoc::TextFileResult CQuorDoc::WriteTextFile(const std::string& path) const
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file)
        return textFileNotCreated;
    for (const std::int16_t index : m_order) {
        const std::string line = FormatColumns(*m_entries[index], "\t") + '\n';
        // Written as text: every line feed, also one inside a value, ends
        // with a carriage return.
        std::string text;
        text.reserve(line.size() + 2);
        for (const char c : line) {
            if (c == '\n')
                text += '\r';
            text += c;
        }
        file.write(text.data(), static_cast<std::streamsize>(text.size()));
    }
    file.close();
    return file.fail() ? textFileWriteFailed : textFileWritten;
}

std::string CQuorDoc::GetTextFileName() const
{
    const std::size_t dot = m_strTitle.find_last_of('.');
    if (dot == std::string::npos)
        return m_strTitle;
    return m_strTitle.substr(0, dot + 1) + "txt";
}
