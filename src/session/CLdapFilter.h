#pragma once

#include <cstddef>
#include <string>

// A search filter as the user writes it (RFC 4515), checked before anything
// is sent, so that a typing mistake is shown where it is rather than as the
// library's bare "Bad search filter".
class CLdapFilter {
public:
    // Where a filter is wrong: the byte offset into the text given, and what
    // is wrong there (a short sentence, e.g. "a ')' is missing").
    struct SFault {
        std::size_t nOffset = 0;
        std::string strReason;
    };
    // Filters nest at most this deep.
    static constexpr int kMaxDepth = 64;

    // Checks text (display text, as typed) as an RFC 4515 filter. A bare
    // item without its parentheses ("cn=Kel*") is taken as ldapsearch takes
    // it. filter: the text to send (blanks around it and between the
    // filters of a set dropped, parenthesized; values as written). False
    // with fault, nothing else changed.
    static bool Parse(const std::string& text, std::string& filter, SFault& fault);
    // "The filter is wrong at character N: REASON." (N counts characters of
    // the current character set from 1, so a UTF-8 "ö" is one character.)
    static std::string FaultText(const std::string& text, const SFault& fault);
};
