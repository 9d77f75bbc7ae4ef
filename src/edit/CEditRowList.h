#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The rows of an edit form as the editing definitions choose them: row i is
// element i of each list.
class CEditRowList {
public:
    void Clear();
    void Add(const std::string& name, const std::string& label, const std::string& syntax, bool bMandatory);
    int GetSize() const { return static_cast<int>(m_names.size()); }

    std::vector<std::string> m_names;
    std::vector<std::string> m_labels;
    std::vector<std::string> m_syntaxes;
    std::vector<std::uint8_t> m_mandatory;
};
