#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Reads an LDIF file (RFC 2849) into the records an import sends: either
// content records, each an entry to add, or change records (add, delete,
// modify, modrdn/moddn); the two kinds never mix in one file. Names and
// values are the file's bytes (UTF-8 text, or the bytes of a base64 value).
// A file that is wrong anywhere is refused as a whole, with the line and
// what is wrong, so that an import sends nothing of a damaged file.
// Values are never taken from URLs ("name:< file:..."), and controls are
// refused: an import does what the lines say and nothing that a control
// would make the server do besides.
class CLdifReader {
public:
    enum EKind { kindContent, kindAdd, kindDelete, kindModify, kindRename };
    enum EModOp { modAdd, modDelete, modReplace };

    // One attribute of an entry to add, or one change of a modify record
    // (delete with no values removes the attribute).
    struct SAttribute {
        std::string strType;
        std::vector<std::string> values;
        bool bBase64 = false; // some value was written in base64
    };
    struct SModification {
        EModOp op = modAdd;
        SAttribute attribute;
    };
    struct SRecord {
        int nLine = 0; // the line of its "dn:"
        std::string strDN;
        EKind kind = kindContent;
        std::vector<SAttribute> attributes;       // content and add
        std::vector<SModification> modifications; // modify
        std::string strNewRDN;                    // rename
        bool bDeleteOldRDN = false;
        bool bNewSuperior = false;
        std::string strNewSuperior;
    };

    // Reads text; false, with no records, when any line is wrong.
    bool Read(std::string_view text);
    // Reads the file at path (at most kMaxFileBytes); false, with the
    // reason, when it cannot be read (error line 0) or any line is wrong.
    static constexpr std::size_t kMaxFileBytes = 256u * 1024 * 1024;
    bool ReadFile(const std::string& path);
    const std::vector<SRecord>& GetRecords() const { return m_records; }
    // Where and what the first fault is, after Read returned false.
    int GetErrorLine() const { return m_nErrorLine; }
    const std::string& GetError() const { return m_strError; }
    // "line N: what is wrong" ("what is wrong" alone for line 0), for the log.
    std::string FormatError() const;

private:
    struct SLine;
    bool Fail(int line, std::string text);
    bool ReadRecord(const std::vector<SLine>& lines, std::size_t first, std::size_t end);

    std::vector<SRecord> m_records;
    int m_nErrorLine = 0;
    std::string m_strError;
};
