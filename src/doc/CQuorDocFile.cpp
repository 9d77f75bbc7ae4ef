/*
 * Loads and saves the document through an archive and writes its text exports. A load reads into a
 * separate CDocFileFields, checks it, moves it into the document and then rebuilds what is derived
 * from it. A read failure leaves the current contents alone, while a file that is read but refused
 * leaves an empty document. The path and the modified flag follow once the outcome is known.
 * Exports go through ReplaceExportFile, which turns the file layer's result into the document's
 * own.
 */
#include "doc/CQuorDoc.h"

#include "doc/CDocHost.h"
#include "platform/CArchive.h"
#include "platform/CAtomicFile.h"

#include <algorithm>

namespace {

const char* const kLoadGreeting = "Message view. Messages from directory will be printed here.";
const char* const kCantRead = "Can't read the document.";

// Equal sizes and no repeats together prove that every entry has exactly one row. For a count of
// 3, the order 2, 0, 1 passes, and 0, 0, 2 fails at the second 0.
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

// Only what the entry set can hold: named entries, levels no deeper than
// its entries can stack, the indentation kept within the row views' reach.
bool IsWithinEntrySetBounds(const CDocFileFields& contents)
{
    if (!std::all_of(contents.m_entries.begin(), contents.m_entries.end(),
                     [](const std::unique_ptr<CEntry>& pEntry) { return CQuorDoc::HasName(*pEntry); }))
        return false;
    return contents.m_nMaxLevel <= CQuorDoc::kMaxLevel && contents.m_nIndentStep >= 0 &&
           contents.m_nIndentStep <= CQuorDoc::kMaxIndentStep;
}

// The rest of the program relies on these; a file that breaks one is refused.
bool IsConsistent(const CDocFileFields& contents)
{
    const std::size_t count = contents.m_entries.size();
    if (count > static_cast<std::size_t>(CQuorDoc::kMaxEntries) || !IsWithinEntrySetBounds(contents))
        return false;
    if (!IsSortMode(static_cast<std::int16_t>(contents.m_nSortMode)))
        return false;
    if (!IsPermutation(contents.m_order, count) || contents.m_levels.size() != count)
        return false;
    // In this mode row r shows entry r, so being a permutation is not enough: 0, 1, 2 is accepted
    // and 1, 0, 2 refused.
    if (contents.m_nSortMode == SortMode::byDN) {
        for (std::size_t r = 0; r < count; ++r) {
            if (contents.m_order[r] != static_cast<std::int16_t>(r))
                return false;
        }
    }
    return true;
}

} // namespace

// ------------------------------------------------------- document file

void CQuorDoc::Serialize(CArchive& ar)
{
    // The result of a load is dropped here; LoadDocument calls LoadContents itself to learn it.
    if (ar.IsStoring())
        CDocFileFields::Serialize(ar);
    else
        LoadContents(ar);
}

bool CQuorDoc::LoadContents(CArchive& ar)
{
    CDocFileFields contents;
    contents.Serialize(ar);
    // Nothing of the document has been touched yet, so a failed read keeps what is open.
    if (ar.Failed())
        return false;

    DeleteContents();
    // The order of the tests matters: TakeContents moves the fields out of contents, so it must
    // come after the checks that read them.
    const bool bTaken = contents.m_nFileVersion == kFileVersion && IsConsistent(contents) && TakeContents(contents);
    if (!bTaken) {
        if (m_pHost)
            m_pHost->MessageBox(kCantRead, CDocHost::ok);
    } else if (CCharset::Mode fileMode = CCharset::GetMode(); CCharset::ModeOfDocumentSchema(ar.GetSchema(), fileMode)) {
        // A file without class headers holds no names and reads the same in both modes.
        ConvertCharset(fileMode, CCharset::GetMode());
    }
    // Runs after the character set conversion, so that the row width and the first row's text come
    // from the converted names. A refused file gets here too, and the views then show the empty
    // document.
    FinishLoad();
    return bTaken;
}

bool CQuorDoc::TakeContents(CDocFileFields& contents)
{
    // Assigning through the base reference exchanges just the fields that a file stores; the other
    // members of the document stay as they are.
    CDocFileFields& fields = *this;
    CDocFileFields previous = std::move(fields);
    fields = std::move(contents);

    // Derive the levels in file order as the insertions did; a file whose
    // levels differ does not match its names.
    const CBlockArray<std::int16_t> fileLevels = std::move(m_levels);
    const std::int16_t nFileMaxLevel = m_nMaxLevel;
    DeriveLevels();
    // An empty document has no largest element to dereference, so its highest level counts as 0.
    const std::int16_t nHighest = m_levels.empty() ? 0 : *std::max_element(m_levels.begin(), m_levels.end());
    // The levels must match exactly, but the file's maximum may be above the highest one in use:
    // with a highest level of 3, a stored 4 is accepted and kept, and a stored 2 is refused.
    if (m_levels == fileLevels && nFileMaxLevel >= nHighest) {
        m_nMaxLevel = nFileMaxLevel;
        return true;
    }
    fields = std::move(previous);
    DeleteContents();
    return false;
}

void CQuorDoc::FinishLoad()
{
    DeriveSortTypes();
    RecalcRowWidth();
    RebuildEntryLayout();
    ClearMessages();
    AddMessage(kLoadGreeting);
    // GetRowText indexes the row order without a check, so an empty document must not ask for row
    // 0.
    if (m_nEntries > 0)
        SetUFNText(GetRowText(0));
    m_nSelected = 0;
    m_hint.m_bRowsChanged = 1;
    UpdateAllViews(0, &m_hint);
}

bool CQuorDoc::SaveDocument(const std::string& path, std::string& reason)
{
    // The path and the modified flag change only after the file is stored; a failed save leaves
    // both as they were.
    if (!CArchive::StoreToFile(path, CCharset::DocumentSchema(), [this](CArchive& ar) { Serialize(ar); }, reason))
        return false;
    SetPathName(path);
    SetModifiedFlag(false);
    return true;
}

bool CQuorDoc::SaveDocument(const std::string& path)
{
    std::string reason;
    return SaveDocument(path, reason);
}

CQuorDoc::LoadResult CQuorDoc::LoadDocument(const std::string& path)
{
    std::string bytes;
    if (!CAtomicFile::ReadFile(path, bytes))
        return documentNotRead;
    CArchive ar(std::move(bytes));
    const bool bTaken = LoadContents(ar);
    // LoadContents returns false for a failed read as well as for a refused file, and the archive
    // tells them apart. After a failed read the path and the flag stay; after a refusal the path
    // is cleared, since the document no longer holds that file's contents.
    if (ar.Failed())
        return documentNotRead;
    SetPathName(bTaken ? path : std::string());
    SetModifiedFlag(false);
    return bTaken ? documentLoaded : documentRefused;
}

// ---------------------------------------------------------- text export

CQuorDoc::TextFileResult CQuorDoc::WriteTextFile(const std::string& path) const
{
    std::string text;
    // Lines go out in the order of the rows on display, not in entry order.
    for (const std::int16_t index : m_order) {
        const std::string line = FormatColumns(*m_entries[index], "\t") + '\n';
        // Written as text: every line feed, also one inside a value, ends
        // with a carriage return.
        for (const char c : line) {
            if (c == '\n')
                text += '\r';
            text += c;
        }
    }
    return ReplaceExportFile(path, text);
}

CQuorDoc::TextFileResult CQuorDoc::ReplaceExportFile(const std::string& path, const std::string& text)
{
    switch (CAtomicFile::Replace(path, text)) {
    case CAtomicFile::replaced:
        return textFileWritten;
    case CAtomicFile::notCreated:
        return textFileNotCreated;
    case CAtomicFile::notWritten:
        break;
    }
    return textFileWriteFailed;
}

std::string CQuorDoc::GetTextFileName() const
{
    return TitleWithExtension("txt");
}

// Just the part after the last dot is replaced: "list.old.dat" with "txt" gives "list.old.txt". A
// title without a dot comes back unchanged, with no extension added.
std::string CQuorDoc::TitleWithExtension(const std::string& extension) const
{
    const std::size_t dot = m_strTitle.find_last_of('.');
    if (dot == std::string::npos)
        return m_strTitle;
    return m_strTitle.substr(0, dot + 1) + extension;
}
