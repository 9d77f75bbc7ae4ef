#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// An attribute type name. Every entry of a document repeats the same few
// types, so the text is kept once for the whole process and each holder
// keeps only a pointer to it; two holders of the same bytes share one text.
class CAttribType {
public:
    CAttribType();
    CAttribType(const std::string& text);
    CAttribType(const char* text);
    // Explicit, so that a comparison with a view never takes this way.
    explicit CAttribType(std::string_view text);
    CAttribType& operator=(const std::string& text);
    CAttribType& operator=(const char* text);

    operator const std::string&() const { return *m_pText; }
    operator std::string_view() const { return *m_pText; }
    const std::string& str() const { return *m_pText; }
    const char* c_str() const { return m_pText->c_str(); }
    std::size_t size() const { return m_pText->size(); }
    bool empty() const { return m_pText->empty(); }
    // The type's values are bytes of a binary syntax (a photo, a
    // certificate, a sound), by its name or OID, case and options ignored;
    // the ";binary" option makes any type binary.
    bool IsBinarySyntax() const;

    // Equal bytes share one text, so the pointers tell equality.
    friend bool operator==(const CAttribType& a, const CAttribType& b) { return a.m_pText == b.m_pText; }
    friend bool operator==(const CAttribType& a, const std::string& b) { return *a.m_pText == b; }
    friend bool operator==(const CAttribType& a, const char* b) { return *a.m_pText == b; }
    friend auto operator<=>(const CAttribType& a, const CAttribType& b)
    {
        return *a.m_pText <=> *b.m_pText;
    }
    friend auto operator<=>(const CAttribType& a, const std::string& b) { return *a.m_pText <=> b; }

private:
    static const std::string* Intern(std::string_view text);

    const std::string* m_pText;
};
