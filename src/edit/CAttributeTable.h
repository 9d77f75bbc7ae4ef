#pragma once

#include <string>
#include <vector>

// The document's attribute table (attrib.cfg) as the editing files name
// attributes through it: a token denotes the first row whose name entry,
// before or after its first comma (or whole, without one), equals the token
// ignoring case.
class CAttributeTable {
public:
    CAttributeTable(const std::vector<std::string>& names, const std::vector<std::string>& labels,
                    const std::vector<std::string>& syntaxes);

    // False when token denotes no row; else the row's directory name (the
    // part after the comma), label and syntax word.
    bool Lookup(const std::string& token, std::string& name, std::string& label, std::string& syntax) const;

private:
    const std::vector<std::string>& m_names;
    const std::vector<std::string>& m_labels;
    const std::vector<std::string>& m_syntaxes;
};
