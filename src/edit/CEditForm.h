#pragma once

#include "edit/CEditRowList.h"
#include "edit/EditMode.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class CEntry;

// What the edit form holds besides its widgets: the rows, their line counts
// and modified marks, and the operations that turn the rows' texts into the
// changes Update sends. Texts are display text with CR LF between lines, as
// the form's boxes hold them; what goes to the directory is directory text.
class CEditForm {
public:
    // Lines of a postal address value in the directory's form.
    static constexpr const char* kPostalSeparator = "$";

    CEditForm(EditMode mode, const CEntry& selected);

    // The header line: "New Entry: ", "Modify Entry: " or "Modify RDN: " and
    // the entry's name as values only, from the entry up to the root.
    std::string Header() const;

    // The text that row shows first and the lines it needs (at least 1):
    // the entry's values (Modify, New), the template default (New from a
    // template; bModified set when it is not empty), or the RDN's value
    // (Modify RDN).
    std::string InitialText(int row, bool bFromTemplate, const std::string& templateDefault, int& lines,
                            bool& bModified) const;
    // A postal address ("street $ town") as lines; count: the lines.
    static std::string PostalToLines(const std::string& value, const std::string& separator, int& count);

    // "" when every mandatory row has text; otherwise the message naming
    // them ("You must fill in: " and their labels) and firstRow the first.
    std::string CheckMandatoryRows(const std::vector<std::string>& texts, int& firstRow) const;

    // One attribute of the row's type with the box's lines as values; a
    // postal row's lines joined by " $ ", a blank line between addresses; a
    // row of a binary syntax (CAttribType::IsBinarySyntax) holds the bytes
    // of its one value, none when empty.
    void RowToAttribute(int row, const std::string& text, CEntry& addList) const;
    // Modify and New: the values to delete and to add, from the rows marked
    // modified; bChanged when either list is not empty. A changed binary
    // attribute is deleted whole (no values) and its new values added.
    void BuildChanges(const std::vector<std::string>& texts, CEntry& deleteList, CEntry& addList,
                      bool& bChanged) const;
    // Modify RDN: the new RDN ("cn=Beta", pairs joined by " + ", values
    // escaped as names need them) and the entry's new DN in request form.
    void BuildNewRDN(const std::vector<std::string>& texts, std::string& newRDN, std::string& newDN,
                     bool& bChanged) const;
    // A new password leaves the lists, so that it never travels as a
    // value: the value of a password row in addList is taken out into
    // password (and its attribute's deletions too, the server replaces the
    // password). False when addList sets no password.
    bool TakePassword(CEntry& deleteList, CEntry& addList, std::string& password) const;

    // A row of bytes rather than text (Modify and New): its type is of a
    // binary syntax, or the entry holds a binary value of it. Its box shows
    // the values' sizes; a file's bytes replace them, or they are cleared.
    bool IsBinaryRow(int row) const;
    // Replaces the binary row's values by one value (bytes), or by none
    // (empty), and marks the row modified.
    void SetBinaryValue(int row, std::string bytes);
    // The binary row's text as BuildChanges takes it: the one value's
    // bytes, "" when cleared (the entry's first value until replaced).
    std::string BinaryRowBytes(int row) const;
    // "(binary, N bytes)" for each of its values, ", " between; "" for none.
    std::string BinaryRowText(int row) const;

    // The row has the Password syntax.
    bool IsPasswordRow(int row) const;
    // A row of the type has the Password syntax.
    bool IsPasswordAttribute(const std::string& type) const;

    EditMode m_nMode;
    const CEntry& m_selected;
    CEditRowList m_rows;
    std::vector<int> m_lineCounts;
    std::vector<std::uint8_t> m_modified;

private:
    // The binary row's values: the entry's until SetBinaryValue.
    std::vector<std::string> BinaryValues(int row) const;

    // The binary rows' values set by SetBinaryValue, by row.
    std::map<int, std::vector<std::string>> m_binaryValues;
};
