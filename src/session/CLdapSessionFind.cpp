/*
 * Resolves a name typed by the user, complete or loosely written, to the DN of an entry, which is
 * then fetched or browsed. The text is parsed into components counted from the top of the tree,
 * and ResolveUFN first looks the name up as it stands, then settles what is left one level at a
 * time by searches. Three values move together through the calls: the name, whose leading
 * components are replaced by real ones; the level, which counts those; and the base, the DN they
 * form. An outcome travels as a result code plus a separate abort flag, and callers must test
 * both, as an aborted search leaves the code at success.
 */
#include "session/CLdapSession.h"

#include "doc/CQuorDoc.h"
#include "model/CDN.h"
#include "model/CEntry.h"
#include "model/Charset.h"
#include "platform/StringCompare.h"
#include "session/CSessionHost.h"

#include <algorithm>
#include <memory>
#include <string_view>

namespace {

// A value typed by the user goes into a filter term as data: the characters
// that would end or open a term are escaped; "*" stays a wildcard, and a run
// of them is one, since the library refuses an empty part between two.
std::string EscapeFilterValue(const std::string& value)
{
    std::string escaped;
    escaped.reserve(value.size());
    for (const char ch : value) {
        // The last character written can be "*" only if it came from a typed "*", so "a**b"
        // becomes "a*b", while stars with something between them all stay.
        if (ch == '*' && !escaped.empty() && escaped.back() == '*')
            continue;
        // The escape is a backslash and the character's two hex digits, as LDAP filters require.
        // The backslash itself must be escaped too, or typed text could form an escape of its own;
        // a zero byte would end a C string early.
        switch (ch) {
        case '(':
            escaped += "\\28";
            break;
        case ')':
            escaped += "\\29";
            break;
        case '\\':
            escaped += "\\5c";
            break;
        case '\0':
            escaped += "\\00";
            break;
        default:
            escaped += ch;
        }
    }
    return escaped;
}

// Plain ASCII ranges keep the answer independent of the locale and let no byte above 127 pass as a
// letter.
bool IsLetter(char ch)
{
    return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z');
}

bool IsDigit(char ch)
{
    return ch >= '0' && ch <= '9';
}

bool IsKeyCharacter(char ch)
{
    return IsLetter(ch) || IsDigit(ch) || ch == '-';
}

bool IsKeyText(std::string_view text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), IsKeyCharacter);
}

// Digits separated by single dots.
bool IsNumericOID(std::string_view text)
{
    // True while the last character read was a digit, so a dot is accepted only after a digit and
    // the text must end in one: "2.5.4" passes, while ".5", "2..5", "2." and an empty text fail.
    bool bDigitBefore = false;
    for (const char ch : text) {
        if (IsDigit(ch))
            bDigitBefore = true;
        else if (ch == '.' && bDigitBefore)
            bDigitBefore = false;
        else
            return false;
    }
    return bDigitBefore;
}

// A descriptor (a letter, then letters, digits and hyphens) or a numeric
// OID, then any options, each ";" and letters, digits and hyphens. Only such
// a type leaves a filter term's kind and shape as the program builds them.
bool IsAttributeDescription(std::string_view text)
{
    std::size_t end = text.find(';');
    // Without a ";" the end is npos and the type is the whole text; "cn;lang-de" gives the type
    // "cn" and leaves "lang-de" to the loop.
    const std::string_view type = text.substr(0, end);
    if (type.empty() || !(IsLetter(type[0]) ? IsKeyText(type) : IsNumericOID(type)))
        return false;
    // Each pass checks one option and stops after the one that no ";" follows. An empty option
    // fails, so "cn;" and "cn;;x" are refused.
    while (end != std::string_view::npos) {
        const std::size_t start = end + 1;
        end = text.find(';', start);
        if (!IsKeyText(text.substr(start, end == std::string_view::npos ? end : end - start)))
            return false;
    }
    return true;
}

// The typed-name parse keeps the blanks before an "=" and after a "+" in the
// type; they are no part of it.
std::string_view WithoutBlanks(std::string_view text)
{
    // A text of blanks alone must return here, since substr would throw for a start of npos. The
    // result is a view into the caller's characters and must not outlive them.
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return std::string_view();
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// A value as the server compares it: without the quotes around it and
// without escapes, in display text for the case-insensitive comparison.
std::string ComparableValue(std::string_view value)
{
    // The size test keeps a lone quote, which is both first and last character, from being taken
    // as a pair.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        value = value.substr(1, value.size() - 2);
    return T61ToAnsi(CDN::DecodeEscapes(std::string(value)));
}

// Every type and value that the component holds is one of the RDN's; a
// component whose type was guessed matches by its value alone, as the
// level searches look in several types.
bool MatchesNamingRDN(const CRDN& component, const CRDN& rdn)
{
    // The order of the pairs does not matter, and the RDN may hold more than was typed: "o=Acme"
    // matches "o=Acme+l=Berlin", but not the other way round.
    for (std::size_t j = 0; j < component.m_values.size(); ++j) {
        const std::string value = ComparableValue(component.m_values[j]);
        bool bFound = false;
        for (std::size_t i = 0; i < rdn.m_values.size() && !bFound; ++i) {
            const bool bType = component.m_bGuessed ||
                               CompareNoCase(WithoutBlanks(component.m_types[j].str()), rdn.m_types[i].str()) == 0;
            bFound = bType && CompareNoCase(value, ComparableValue(rdn.m_values[i])) == 0;
        }
        if (!bFound)
            return false;
    }
    // A component without values would pass the loop untested, so it is refused here.
    return !component.m_values.empty();
}

} // namespace

std::string CLdapSession::TrimTypedName(std::string text)
{
    const std::size_t end = text.find_last_not_of(" ,");
    // Removes trailing blanks and commas in any mix: "Ann, Acme, " becomes "Ann, Acme", and a text
    // of nothing else becomes empty.
    text.erase(end == std::string::npos ? 0 : end + 1);
    return text;
}

// Resolves the typed name, reads the entry's attributes and hands the entry to the document. True
// means that it was added or took the place of one already there.
bool CLdapSession::SearchFor(bool bApprox, const std::string& text)
{
    AddMessage("Searching for: " + text);
    auto entry = std::make_unique<CEntry>();
    entry->m_dn.ParseDisplay(text);
    const bool bResolved = ResolveUFN(entry->m_dn, bApprox);
    // Has to follow the resolving, which replaces typed components, guessed types included, by
    // those of the DN found.
    entry->m_bCommonName = IsCommonNameLeaf(entry->m_dn) ? 1 : 0;
    // Only a name typed without components resolves to none: nothing to read.
    if (!bResolved || !CQuorDoc::HasName(*entry))
        return false;
    AddMessage("Retrieving attributes.");
    if (!RetrieveAttributes(*entry))
        return false;
    ++m_nReceived;
    // Ownership passes to the document here, so the entry must not be used below this line.
    const bool bAdded = m_pDoc->InsertEntry(std::move(entry), true, true);
    if (m_pDoc->WasDropped())
        return false;
    AddMessage(bAdded ? "Added." : "Replaced.");
    return true;
}

// An empty text means the root and needs no resolving; a name that cannot be resolved gives 0.
int CLdapSession::BrowseUnderUFN(bool bApprox, const std::string& text)
{
    AddMessage("Browse under: " + (text.empty() ? std::string("root") : text));
    if (text.empty())
        return BrowseLevel("");
    CDN name;
    name.ParseDisplay(text);
    if (!ResolveUFN(name, bApprox))
        return 0;
    return BrowseUnderDN(name.Format(1));
}

// BuildFilter puts types into the filter unescaped, so a written type with a parenthesis or blank
// inside could change the filter's structure. ResolveUFN therefore calls this before it sends
// anything.
bool CLdapSession::CheckWrittenTypes(const CDN& name)
{
    for (int level = 0; level < name.GetSize(); ++level) {
        const CRDN& rdn = name[level];
        // A guessed type is never put into a filter; ChooseLevelAttributes supplies its own list
        // instead.
        if (rdn.m_bGuessed)
            continue;
        for (std::size_t i = 0; i < rdn.m_types.size(); ++i) {
            const std::string_view type = WithoutBlanks(rdn.m_types[i].str());
            if (IsAttributeDescription(type))
                continue;
            std::string component;
            // Rebuilds the whole component, parts joined by "+", so that the message shows where
            // the bad type stands.
            for (std::size_t j = 0; j < rdn.m_types.size(); ++j)
                component += (j == 0 ? "" : "+") + rdn.m_types[j].str() + "=" + rdn.m_values[j];
            AddMessage("Not searching: '" + T61ToAnsi(std::string(type)) + "' in '" +
                       T61ToAnsi(std::string(WithoutBlanks(component))) + "' is not a valid attribute type.");
            return false;
        }
    }
    return true;
}

// On success the name holds the resolved DN in place of what was typed. On failure it may be
// partly replaced, so callers must not go on with it.
bool CLdapSession::ResolveUFN(CDN& name, bool bApprox)
{
    if (!CheckWrittenTypes(name))
        return false;
    int level = 0;
    std::string base;
    int code = 0;
    bool bAborted = false;
    int count = 0;
    SAliasPath path;
    LookUpDN(name, code, bAborted, count, level, base, path);
    if (code != LDAP_SUCCESS || bAborted)
        return false;
    if (count == 1)
        return true;
    // Nothing of the name is below the root of a tree that starts further
    // down: its top is one of the server's naming contexts.
    if (level == 0 && name.GetSize() > 0 && !m_rootDSE.IsTreeFromRoot()) {
        // This moves level and base past the naming context, so the second lookup can try the rest
        // of the name from there.
        if (!ResolveNamingContext(name, level, base))
            return false;
        LookUpDN(name, code, bAborted, count, level, base, path);
        if (code != LDAP_SUCCESS || bAborted)
            return false;
        if (count == 1)
            return true;
    }

    // The level is both the number of settled components and the index of the next one to search.
    // A name without components skips the loop and returns true, which is why SearchFor checks for
    // a name afterwards.
    while (level < name.GetSize()) {
        if (!ResolveComponent(name, bApprox, level, base, path))
            return false;
    }
    return true;
}

// Settles the component at the given level, widening the search only while nothing is found: the
// exact value directly below the base, then in its subtree, then both again with approximate
// matching if the caller allows it.
bool CLdapSession::ResolveComponent(CDN& name, bool bApprox, int& level, std::string& base, SAliasPath& path)
{
    // GetRDNValue and IsGuessed count levels from one, while the index operator counts from zero,
    // hence the added one.
    const std::string value = name.GetRDNValue(level + 1, 1);
    const std::string valueText = T61ToAnsi(value);
    bool bSubtree = true;
    const std::string list = ChooseLevelAttributes(name, level, value, bSubtree);
    int code = 0;
    bool bAborted = false;
    int count = 0;

    bool bExact = true;
    while (true) {
        AddMessage(std::string(bExact ? "Searching (exact) for: " : "Searching (approx) for: ") + valueText +
                   " under " + (base.empty() ? std::string("root") : base));
        SearchLevel(base, value, LDAP_SCOPE_ONELEVEL, list, bExact, code, bAborted, count, name, level);
        if (code != LDAP_SUCCESS || bAborted)
            return false;
        // Finding nothing may only mean that the base is an alias. If following it moves the base,
        // this search is obsolete, and ResolveUFN's loop starts again from the new level and base.
        if (count == 0 && path.bBaseUnread) {
            bool bFollowed = false;
            if (!FollowUnreadAlias(name, level, base, path, count, bFollowed))
                return false;
            if (bFollowed)
                return true;
        }
        if (count == 0 && bSubtree) {
            SearchLevel(base, value, LDAP_SCOPE_SUBTREE, list, bExact, code, bAborted, count, name, level);
            // A server that refuses subtree searches is treated as having no match, and clearing
            // the flag spares the approximate round the same refusal. SearchLevel logs no error
            // for this code.
            if (code == LDAP_UNWILLING_TO_PERFORM) {
                code = LDAP_SUCCESS;
                count = 0;
                bSubtree = false;
            } else if (code != LDAP_SUCCESS || bAborted) {
                return false;
            }
        }
        if (count == 0 && bApprox && bExact) {
            bExact = false;
            continue;
        }
        break;
    }
    if (count == 0) {
        AddMessage("No match searching for: " + valueText + " in attribute(s): " + list + ".");
        return false;
    }
    // Tries the remaining components as they stand below the new base before searching for the
    // next one. The count is not read afterwards, as ResolveUFN goes by the level.
    if (level < name.GetSize()) {
        LookUpDN(name, code, bAborted, count, level, base, path);
        if (code != LDAP_SUCCESS || bAborted)
            return false;
    }
    return true;
}

// False means an abort or an error; whether the alias led anywhere is told by bFollowed alone.
bool CLdapSession::FollowUnreadAlias(CDN& name, int& level, std::string& base, SAliasPath& path, int& count,
                                     bool& bFollowed)
{
    // Cleared before the check, so that the approximate round does not ask about the same base
    // again.
    path.bBaseUnread = false;
    bFollowed = false;
    bool bAborted = false;
    const bool bAlias = IsAliasEntry(base, bAborted);
    if (bAborted)
        return false;
    if (!bAlias)
        return true;
    // LookUpDN may overwrite the base, so a copy is kept to tell afterwards whether it moved.
    const std::string alias = base;
    int code = LDAP_SUCCESS;
    LookUpDN(name, code, bAborted, count, level, base, path, true);
    // An alias without a usable target leaves the base as it was, for the
    // wider searches below it.
    bFollowed = base != alias;
    return code == LDAP_SUCCESS && !bAborted;
}

// Replaces the top of the typed name by the naming context it matches, asking the user if several
// fit equally well. Without a match the message lists the contexts that the server does have.
bool CLdapSession::ResolveNamingContext(CDN& name, int& level, std::string& base)
{
    const std::vector<std::string>& contexts = m_rootDSE.GetNamingContexts();
    const std::vector<std::string> matches = MatchNamingContexts(name, contexts);
    const std::string nameText = T61ToAnsi(name.FormatUFN(false));
    if (matches.empty()) {
        std::string list;
        for (const std::string& context : contexts)
            list += (list.empty() ? "" : "; ") + T61ToAnsi(context);
        AddMessage("No naming context of the server matches: " + nameText + " (the server's naming contexts: " +
                   list + ").");
        return false;
    }
    std::string context = matches.front();
    if (matches.size() > 1) {
        AddMessage("Found " + std::to_string(matches.size()) + " naming contexts that match.");
        if (!ChooseAmongMatches(matches, name.FormatUFN(false), context))
            return false;
    }
    AddMessage("Naming context: " + T61ToAnsi(context));
    CDN top;
    top.Parse(context);
    // The level becomes the context's number of components: "dc=example,dc=org" gives 2, and the
    // name's top two components are replaced.
    level = top.GetSize();
    name.ReplaceLeading(level, context);
    base = context;
    return true;
}

// Keeps the contexts that match with the most components, all of them on a tie. For "Ann, Sales,
// Acme" both "o=Acme" and "ou=Sales,o=Acme" match, and the second displaces the first.
std::vector<std::string> CLdapSession::MatchNamingContexts(const CDN& name, const std::vector<std::string>& contexts)
{
    std::vector<std::string> best;
    int bestLength = 0;
    for (const std::string& context : contexts) {
        CDN top;
        top.Parse(context);
        const int length = top.GetSize();
        // An empty context would match every name, one longer than the name cannot match, and one
        // shorter than the best so far cannot win.
        if (length == 0 || length > name.GetSize() || length < bestLength)
            continue;
        bool bMatches = true;
        for (int e = 0; e < length && bMatches; ++e)
            bMatches = MatchesNamingRDN(name[e], top[e]);
        if (!bMatches)
            continue;
        if (length > bestLength)
            best.clear();
        bestLength = length;
        best.push_back(context);
    }
    return best;
}

std::string CLdapSession::ChooseLevelAttributes(const CDN& name, int level, const std::string& value,
                                                bool& bSubtree)
{
    bSubtree = true;
    // A written type is searched alone, and in the subtree only below the first level, so that no
    // search covers the whole tree from the root.
    if (!name.IsGuessed(level + 1)) {
        bSubtree = level > 0;
        return std::string(WithoutBlanks(name[level].m_types[0].str()));
    }
    // For a guessed type the list follows the depth. At the top, "DE" is looked up in "o,co,l,c"
    // but "Acme" only in "o,co,l", since a country code has two letters. Further down, the last
    // component may also be a person, so "sn" joins the list.
    std::string list;
    const bool bLast = level == name.GetSize() - 1;
    if (level == 0) {
        list = value.size() == 2 ? "o,co,l,c" : "o,co,l";
        bSubtree = false;
    } else if (level == 1) {
        list = name.HasTypeInLevels(1, "o") ? "ou,l,st,cn" : "o,l,st,cn";
        if (bLast)
            list += ",sn";
    } else {
        list = bLast ? "cn,sn,ou,l" : "ou,l,cn";
        if (!name.HasTypeInLevels(level, "o"))
            list += ",o";
    }
    return list;
}

// Runs one search and, once a single match is settled, advances base, level and name together.
// With no match, all three stay as they were.
void CLdapSession::SearchLevel(std::string& base, const std::string& value, int scope, const std::string& list,
                               bool bExact, int& code, bool& bAborted, int& count, CDN& name, int& level)
{
    code = LDAP_SUCCESS;
    bAborted = false;
    count = 0;
    const std::string filter = BuildFilter(list, bExact, value);
    // With dereferencing off, an alias is returned as an entry of its own under its own DN, not as
    // its target.
    SetDeref(LDAP_DEREF_NEVER);
    std::vector<std::string> found;
    const CSearchRun run = RunSearch(base, scope, filter, m_objectclassList, [this, &found](LDAPMessage* e) {
        TakeNamedDN(e, found);
        return true;
    });
    if (run.bAborted) {
        AddMessage("Search aborted.");
        bAborted = true;
        return;
    }
    code = run.code;
    std::string partial;
    if (code != LDAP_SUCCESS) {
        // This code is left to ResolveComponent, which goes on without the subtree search.
        if (code != LDAP_UNWILLING_TO_PERFORM)
            ReportError();
        partial = LimitName(code, static_cast<int>(found.size()));
        if (code != LDAP_SIZELIMIT_EXCEEDED && partial.empty())
            return;
        // The entries that did arrive are still offered.
        ReportLimit(code, static_cast<int>(found.size()), "matches");
        code = LDAP_SUCCESS;
    }

    count = static_cast<int>(found.size());
    if (count == 1) {
        base = found.front();
        AddMessage("Found: " + base);
    } else if (count > 1) {
        AddMessage("Found " + std::to_string(count) + " matches.");
        // The base goes in as the place searched, for the text shown to the user, and comes back
        // as the chosen DN. A cancelled choice counts as an abort, so no wider search follows.
        if (ChooseAmongMatches(found, value, base, partial))
            count = 1;
        else
            bAborted = true;
    }
    if (count == 1) {
        ++level;
        name.ReplaceLeading(level, base);
    }
}

bool CLdapSession::ChooseAmongMatches(const std::vector<std::string>& dns, const std::string& value,
                                      std::string& base, const std::string& partial)
{
    std::vector<std::string> texts;
    // The display texts keep the order of the DNs, so the index chosen in the list also picks the
    // DN.
    for (const std::string& dn : dns)
        texts.push_back(T61ToAnsi(FriendlyDN(dn)));
    const std::string text = "Searing for: " + T61ToAnsi(value) + "\r\n\r\nUnder: " +
                             (base.empty() ? std::string("root") : T61ToAnsi(base)) + "\r\n\r\n" + "Found " +
                             std::to_string(dns.size()) + " matches. Please select one or cancel." +
                             (partial.empty() ? std::string() : "\r\n\r\nThe list is partial: " + partial + " stopped the rest.");
    const int chosen = m_host.ChooseMatch(text, texts);
    // Any index outside the list counts as a cancel and leaves the base untouched.
    if (chosen < 0 || chosen >= static_cast<int>(dns.size())) {
        AddMessage("Search aborted.");
        return false;
    }
    base = dns[chosen];
    AddMessage("Selected: " + T61ToAnsi(base));
    return true;
}

// Joins one term per attribute with "or": the list "o,co,l" and the value "Acme" give
// "(|(o=Acme)(co=Acme)(l=Acme))", with "~=" for "=" when the match is approximate.
std::string CLdapSession::BuildFilter(const std::string& list, bool bExact, const std::string& value)
{
    if (list.empty())
        return "objectClass=*";
    std::string v = value;
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"')
        v = v.substr(1, v.size() - 2);
    // Surrounding quotes have to be off by now, or they would be searched for as part of the
    // value.
    v = EscapeFilterValue(v);
    std::string filter = "(|";
    std::size_t start = 0;
    // The start lies one past the end after the last attribute, which ends the loop; a list
    // without a comma gives one term.
    while (start <= list.size()) {
        std::size_t comma = list.find(',', start);
        if (comma == std::string::npos)
            comma = list.size();
        filter += '(';
        filter.append(list, start, comma - start);
        filter += bExact ? "=" : "~=";
        filter += v;
        filter += ')';
        start = comma + 1;
    }
    return filter + ")";
}

// Shortens a DN for the selection list: "cn=Ann Lee,ou=Sales,o=Acme" becomes "Ann Lee,Sales,Acme".
// The first type is dropped whatever it is, later ones only if they are "c", "o", "ou" or "cn", so
// "l=Berlin" further on stays whole.
std::string CLdapSession::FriendlyDN(const std::string& dn)
{
    const std::size_t first = dn.find('=');
    if (first == std::string::npos)
        return std::string();
    std::string text;
    std::size_t typeStart = 0;
    bool bInQuotes = false;
    for (std::size_t i = first + 1; i < dn.size(); ++i) {
        const char ch = dn[i];
        if (ch == '\\' && i + 1 < dn.size()) {
            // An escaped character is part of the value, never a separator;
            // outside quotes it is shown as the person wrote it.
            if (bInQuotes) {
                text.append(dn, i, 2);
                ++i;
            } else {
                // DecodeEscape returns the number of characters it used; one is taken off because
                // the loop adds one itself.
                i += CDN::DecodeEscape(dn, i, text) - 1;
            }
            continue;
        }
        if (ch == '"') {
            bInQuotes = !bInQuotes;
            text += ch;
            continue;
        }
        if (ch == '=' && !bInQuotes) {
            // What was written since the last blank or separator is the type. Cutting the text
            // back to that point removes it, and the "=" is not copied either.
            const std::string type = text.substr(typeStart);
            if (type == "c" || type == "o" || type == "ou" || type == "cn")
                text.resize(typeStart);
            else
                text += ch;
            continue;
        }
        text += (ch == ';' && !bInQuotes) ? ',' : ch;
        if (ch == ' ' || ch == ',' || ch == ';')
            typeStart = text.size();
    }
    return text;
}
