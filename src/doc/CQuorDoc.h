#pragma once

#include "doc/CDocFileFields.h"
#include "doc/CHint.h"
#include "doc/SortMode.h"
#include "edit/CEditConfig.h"
#include "edit/EditMode.h"
#include "model/CEntry.h"
#include "platform/CCharset.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

class CArchive;
class CDN;
class CDocHost;
class CEditRowList;
class CDocObserver;

// The single document: the entries found (kept in DN order, each with its
// tree level, shown in a display order), the selected row, the message log,
// the attribute table and the two view layouts, the sort settings, the
// values selected in the entry view and the state of an edit in progress.
// Views read the members and change the document only through operations;
// every change reaches them through UpdateAllViews. Texts are display text,
// names and attribute values inside the entries directory text (see CCharset). The members that the
// document file holds come from CDocFileFields.
class CQuorDoc : public CDocFileFields {
public:
    // The entry set is bounded by the 16-bit counts.
    static constexpr int kMaxEntries = 32767;
    // Each level stands on a listed ancestor, so the set goes no deeper.
    static constexpr int kMaxLevel = kMaxEntries - 1;
    // A new document indents by 3 characters a level and no command changes
    // it; a file may hold up to this many.
    static constexpr int kMaxIndentStep = 16;
    // The list column that shows the entry's name.
    static constexpr const char* kDistinguishedName = "Distinguished name";

    CQuorDoc();
    ~CQuorDoc();
    CQuorDoc(const CQuorDoc&) = delete;
    CQuorDoc& operator=(const CQuorDoc&) = delete;

    // The main window; null while there is none (tests, start-up).
    void SetHost(CDocHost* pHost) { m_pHost = pHost; }
    CDocHost* GetHost() const { return m_pHost; }

    // Update notification.
    void AddObserver(CDocObserver* pObserver);
    void RemoveObserver(CDocObserver* pObserver);
    void UpdateAllViews(int lHint, CHint* pHint);

    // Modified flag, path and title of the open document.
    // A change of the flag is told to the host.
    void SetModifiedFlag(bool bModified = true);
    bool IsModified() const { return m_bModified; }
    // The file name of the open document, "Untitled" before the first
    // save or load.
    const std::string& GetTitle() const { return m_strTitle; }
    const std::string& GetPathName() const { return m_strPathName; }
    // Sets the path and takes its file name as the title ("" gives "Untitled").
    void SetPathName(const std::string& path);

    // Life cycle (File New is DeleteContents, clear the modified flag and
    // the document's own initialisation).
    bool OnNewDocument();
    void DeleteContents();

    // Message log.
    void AddMessage(const std::string& text);
    void ReplaceLastMessage(const std::string& text);
    void ClearMessages();
    // The newest line, "" when the log is empty.
    const std::string& GetLastMessage() const;
    // The message pane's selected line (-1: none); the pane redraws it.
    void SelectMessage(int row);

    // Attribute table and layouts, read from attrib.cfg and layout.cfg.
    // A moved or damaged installation shows itself on the terminal rather
    // than as an entry pane with only "Object Class": the report names
    // each of the two files that cannot be read.
    static void ReportUnreadableDataFiles(std::FILE* stream);
    bool ReadAttribCfg();
    bool ReadLayoutCfg();
    void RebuildEntryLayout();
    // name: in, the name to find; out, the directory attribute type.
    bool LookupAttribute(std::string& name, std::string& syntax, std::string& label) const;

    // Sorting.
    void ApplySort(SortMode mode, const std::string& choice1, const std::string& choice2);
    void DeriveSortTypes();
    void PlaceInOrder(int index, const CEntry* pEntry);

    // Document file. Serialize writes or reads by the archive's direction;
    // a read that fails leaves the document as it was and the archive
    // failed (it hides the fields' own Serialize, which it calls). SaveDocument writes the whole file or nothing (the previous
    // file stays); on failure reason says why (the limit of the file that the
    // document breaks, or the system's error text). Both set the path and
    // clear the modified flag on success.
    void Serialize(CArchive& ar);
    bool SaveDocument(const std::string& path, std::string& reason);
    bool SaveDocument(const std::string& path);
    // What an open made of a file; only documentNotRead tests false.
    enum LoadResult {
        // Missing, cut short or with damaged records: the document is as it
        // was, and the caller reports it.
        documentNotRead,
        // Read but refused (another version, parts that contradict each
        // other or go beyond the entry set): "Can't read the document." is
        // shown, the document is empty and untitled, so that a save never
        // writes over the refused file.
        documentRefused,
        documentLoaded,
    };
    LoadResult LoadDocument(const std::string& path);

    // The document's texts, written in the from mode, as the to mode holds
    // them (a file of the other mode, or the mode changed while it is open):
    // names and values, layouts, sort choices and the log. The entries are
    // put back in name order under the new comparison; the display order and
    // the selected entry stay. The views redraw completely.
    void ConvertCharset(CCharset::Mode from, CCharset::Mode to);

    // Text export: the list rows, tab-separated, CR LF line ends. The file
    // is replaced all at once, so a failed write leaves the previous one.
    // The caller shows "Can not open the file." when it cannot be created
    // and reports a failed write on its own.
    enum TextFileResult { textFileWritten, textFileNotCreated, textFileWriteFailed };
    TextFileResult WriteTextFile(const std::string& path) const;
    // The name the save dialog suggests: the title with its extension
    // replaced by "txt".
    std::string GetTextFileName() const;

    // LDIF export: every entry in DN order with every value it holds, as
    // UTF-8, for other directory tools. The file is replaced all at once,
    // so a failed write leaves the previous one; the results are reported
    // as the text export's.
    std::string FormatLdif() const;
    TextFileResult WriteLdifFile(const std::string& path) const;
    // The title with its extension replaced by "ldif".
    std::string GetLdifFileName() const;

    // Entry set. InsertEntry takes ownership; true when the entry was
    // added, false when it replaced the stored entry with the same name, or
    // when it was dropped (WasDropped tells so): an entry without a name
    // (it would count as the ancestor of every entry), or any entry while
    // the set is full (then the log gets one line until it is next cleared).
    bool InsertEntry(std::unique_ptr<CEntry> pEntry, bool bNotify, bool bSetModified);
    // The entry's name has at least one RDN, as every entry of the set.
    static bool HasName(const CEntry& entry);
    bool IsFull() const { return m_nEntries >= kMaxEntries; }
    bool WasDropped() const { return m_bLastInsertDropped; }
    void RemoveSelectedEntry(bool bUser);
    void ClearDocument();
    CEntry* GetSelectedEntry() const;
    CEntry* GetEntry(int index) const { return m_entries[index].get(); }
    void SelectRow(int row);
    // After insertions that told no view: selects row and tells the views
    // that it and every row after it changed.
    void NotifyRowsChanged(int row);
    void MoveSelection(bool bNext);
    // Type-ahead: selects the next row whose key starts with the typed
    // character (one character, display text), case ignored.
    bool FindByFirstChar(const std::string& typed);
    int RowOfEntry(int index) const;
    // The index of the entry of the name, -1 when the set holds none.
    int FindEntry(const CDN& name) const;
    void ComputeLevel(int index);
    // Every entry's level from the names in entry order, as the insertions
    // gave them; the entry count follows the entries.
    void DeriveLevels();

    // Texts and measures of the list rows (in characters).
    std::string FormatListRow(const CEntry* pEntry) const;
    std::string GetRowText(int row) const;
    // The row's name as the UFN box takes it (CEntry::FormatUFN), with the
    // types as "Show attribute names" says, or as bTypes says.
    std::string GetRowDN(int row) const;
    std::string GetRowDN(int row, bool bTypes) const;
    int GetRowIndent(int row) const;
    int GetRowWidth() const;
    void RecalcRowWidth();

    // Values selected in the entry view.
    void ClearSelectedValues();
    void AddSelectedValue(const std::string& name, const std::string& label, int n);
    bool IsValueSelected(const std::string& name, int n) const;
    bool HasSelectedValues() const { return !m_selNames.empty(); }
    bool GetSingleSelectedValue(std::string& name, std::string& label) const;
    // The selected values' texts, one a line; a binary value as its size
    // ("(binary, N bytes)").
    std::string GetSelectedValuesText() const;
    // The one selected value's type and bytes as the entry holds them;
    // false unless exactly one value is selected.
    bool GetSingleSelectedValueBytes(std::string& name, std::string& bytes) const;

    // The program connected to the attribute type in the settings file's
    // section kApplications: its path and the parameter text (possibly "");
    // false when none is.
    static constexpr const char* kApplications = "Applications";
    bool LookupApplication(const std::string& type, std::string& application, std::string& parameter) const;

    // Edit state: 0 none, 1 Modify, 2 Modify RDN, 3 New.
    using enum EditMode;
    bool IsEditing() const { return m_nEditMode != editNone; }
    bool IsModify() const { return m_nEditMode == editModify; }
    bool IsModifyRDN() const { return m_nEditMode == editModifyRDN; }
    bool IsNew() const { return m_nEditMode == editNew; }
    void EndEdit() { m_nEditMode = editNone; }
    // Modify the selected entry: its entry type is the one its object
    // classes match ("" for none).
    void BeginModify();
    void BeginModifyRDN();
    // New below parent (shown as parentText): the type asked for (or the
    // last one, when repeating), the naming value asked for; the new
    // entry's skeleton becomes the selected entry. False when the user
    // cancelled or no type can be created.
    bool BeginNew(bool bRepeat, const std::string& parentText, const CDN& parent);
    // The rows of the current edit's form: the RDN's pairs (Modify RDN),
    // the entry type's template, or the editable attributes of the
    // selected entry's object classes.
    void BuildEditRows(CEditRowList& rows);
    const std::string& GetTemplateDefault(int row) const { return m_editConfig.GetTemplateDefault(row); }

    std::int16_t m_nSelected = 0;
    std::int16_t m_nEntries = 0;
    std::int16_t m_nRowWidth = 0;
    std::int16_t m_nLabelWidth = 0;
    CHint m_hint;
    std::vector<std::string> m_messages;
    std::int16_t m_nSelectedMessage = -1;
    std::int16_t m_nMessageWidth = 0;
    std::vector<std::string> m_attrNames;
    std::vector<std::string> m_attrLabels;
    std::vector<std::string> m_attrSyntaxes;
    std::vector<std::string> m_entryLabels;
    std::vector<std::string> m_entrySyntaxes;
    std::string m_strEntryType;
    std::int16_t m_bFromTemplate = 0;
    std::int16_t m_nLastInsert = 0;
    std::string m_strSortType1;
    std::string m_strSortType2;
    std::vector<std::string> m_selNames;
    std::vector<std::string> m_selLabels;
    std::vector<std::int16_t> m_selIndices;
    std::int16_t m_nEditMode = editNone;
    std::string m_strLastEntryType;
    CEditConfig m_editConfig;

private:
    // A count or width as the 16-bit members hold it.
    static std::int16_t ToShort(std::size_t value);
    // The directory attribute type of a name field such as "surname,sn".
    static std::string TypeOfName(const std::string& name);
    // The title with the part after its last "." replaced by extension.
    std::string TitleWithExtension(const std::string& extension) const;
    // An export's file replaced all at once, so a failed write leaves the
    // previous one as it was.
    static TextFileResult ReplaceExportFile(const std::string& path, const std::string& text);

    // The edit's entry type's naming attribute and label; false, after
    // telling the user, when the type has none in the attribute table.
    bool GetNamingAttribute(std::string& name, std::string& label);
    // The skeleton of a new entry: its name below parent and its object
    // classes and naming value.
    std::unique_ptr<CEntry> BuildNewEntry(const CDN& parent, const std::string& name, const std::string& value) const;

    void SetUFNText(const std::string& text);
    void Beep();
    void NoteMessageWidth(const std::string& text);
    // The list columns of one entry, and the DN's RDNs, joined by separator.
    std::string FormatColumns(const CEntry& entry, const std::string& separator) const;
    // At least the length of FormatListRow (entry), from the stored lengths
    // alone: showing a name decodes its escapes and the display text is
    // never longer than the directory text, so neither lengthens a row.
    std::size_t ListRowLengthBound(const CEntry& entry) const;
    // The widest row's width takes in the entry's row.
    void WidenRowWidth(const CEntry& entry);
    std::string SortKey(const CEntry& entry) const;
    int CompareForSort(const CEntry& a, const CEntry& b) const;
    // True when the file's contents were taken.
    bool LoadContents(CArchive& ar);
    // Takes the fields of a consistent file and derives the levels as the
    // insertions did; false, with the fields as they were and no entries,
    // when the file's levels do not match its names.
    bool TakeContents(CDocFileFields& contents);
    void FinishLoad();
    // The texts of every entry, layout, sort choice and log line converted.
    void ConvertTexts(CCharset::Mode from, CCharset::Mode to);
    // Sorts the entries by name again and derives their levels; the display
    // order keeps its rows (in DN order it stays the identity).
    void RestoreNameOrder();

    CDocHost* m_pHost = nullptr;
    std::vector<CDocObserver*> m_observers;
    bool m_bModified = false;
    std::string m_strPathName;
    std::string m_strTitle = "Untitled";
    // The last insertion dropped its entry.
    bool m_bLastInsertDropped = false;
    // The full line is in the log since it was last cleared.
    bool m_bFullReported = false;
};
