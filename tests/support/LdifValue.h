#pragma once

#include "support/TempDir.h"

#include <string>
#include <vector>

// Reading values back from LDIF that other tools or the program wrote, for
// tests that compare bytes: folded lines joined, base64 decoded.

// The lines of an LDIF file with the folded ones joined.
inline std::vector<std::string> UnfoldedLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(pos, end - pos);
        if (!line.empty() && line.front() == ' ' && !lines.empty())
            lines.back() += line.substr(1);
        else
            lines.push_back(line);
        pos = end + 1;
    }
    return lines;
}

inline std::string DecodeBase64(const std::string& text)
{
    static const std::string kDigits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string bytes;
    unsigned int group = 0;
    int bits = 0;
    for (const char c : text) {
        const std::size_t digit = kDigits.find(c);
        if (digit == std::string::npos)
            continue;
        group = (group << 6) | static_cast<unsigned int>(digit);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            bytes += static_cast<char>((group >> bits) & 0xFF);
        }
    }
    return bytes;
}

// The bytes of the base64 line "type:: ..." in the record of dn, in a file
// of other tools' LDIF.
inline std::string ValueInLdif(const std::string& ldif, const std::string& dn, const std::string& type)
{
    bool bInRecord = false;
    for (const std::string& line : UnfoldedLines(ldif)) {
        if (line.rfind("dn: ", 0) == 0)
            bInRecord = line == "dn: " + dn;
        else if (bInRecord && line.rfind(type + ":: ", 0) == 0)
            return DecodeBase64(line.substr(type.size() + 3));
    }
    return std::string();
}

// sample/sample.ldif with sample/binary.ldif after it, written as
// data.ldif in dir for a directory of its own; returns the path of
// sample/binary.ldif, whose base64 values are the bytes the server holds.
inline std::string SampleWithBinaryPeople(const TempDir& dir)
{
    const std::string sample = std::string(QUOR_SOURCE_DIR) + "/sample/";
    TempDir::Write(dir / "data.ldif", TempDir::Read(sample + "sample.ldif") + "\n" + TempDir::Read(sample + "binary.ldif"));
    return sample + "binary.ldif";
}
