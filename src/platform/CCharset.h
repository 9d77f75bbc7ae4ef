#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The directory character set, and everything that depends on it. With
// T.61 (X.500 gateways) the directory's names and values are T.61 strings
// and the display text is Windows-1252; with UTF-8 (every LDAP version 3
// server, the default) both are UTF-8. Display text is what the panes, the
// log, the dialogs and the text export show; it meets the window's Unicode
// strings only through DisplayToUtf8 and Utf8ToDisplay. This class alone
// looks at the mode: every other place calls these operations.
class CCharset {
public:
    enum Mode { t61, utf8 };

    static Mode GetMode();
    static void SetMode(Mode mode);
    // The settings file's names of the modes ("T.61", "UTF-8"); false, with
    // mode unchanged, for a name that is neither (case ignored).
    static const char* NameOf(Mode mode);
    static bool ModeOfName(const std::string& name, Mode& mode);

    // The schema number of the document files written in the current mode
    // (T.61: 1, UTF-8: 2), and the mode of a file's schema number; false for
    // a number that names no mode.
    static std::uint16_t DocumentSchema();
    static bool ModeOfDocumentSchema(std::uint16_t schema, Mode& mode);

    // Directory text to display text and back.
    static std::string DirectoryToDisplay(const std::string& text);
    static std::string DisplayToDirectory(const std::string& text);
    // Display text to UTF-8 and back; a character the display text cannot
    // hold becomes "?".
    static std::string DisplayToUtf8(std::string_view text);
    static std::string Utf8ToDisplay(std::string_view text);
    // Directory text as UTF-8, for files meant for other directory tools.
    static std::string DirectoryToUtf8(const std::string& text);
    // The bytes are text in the directory's character set (T.61: every
    // character in the conversion tables; UTF-8: well-formed; no zero byte),
    // and not, say, a photo that a conversion would spoil.
    static bool IsDirectoryText(std::string_view text);
    // The same in the given mode: for bytes that came in the other one.
    static bool IsDirectoryText(std::string_view text, Mode mode);
    // Text written in one mode, as the other holds it (documents of the
    // other mode, a mode changed while a document is open). A character
    // that the target cannot hold becomes "?", and only then.
    static std::string ConvertDirectoryText(const std::string& text, Mode from, Mode to);
    static std::string ConvertDisplayText(const std::string& text, Mode from, Mode to);

    // The two orders of display text: the collating one tells letter case
    // apart and compares identical texts alone equal; the other ignores case.
    static int CompareCollate(std::string_view a, std::string_view b);
    static int CompareNoCase(std::string_view a, std::string_view b);
    // The collating order of two directory texts' display texts, without
    // building them where the display text is the directory text.
    static int CompareDirectoryCollate(std::string_view a, std::string_view b);
    // The display text begins with the typed character, case ignored (the
    // list's type-ahead).
    static bool StartsWithNoCase(const std::string& text, const std::string& typed);
};
