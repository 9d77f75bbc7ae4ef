// Writes the seed inputs that are made rather than kept: saved documents
// for the document loader, encoded result entries for the entry reader and
// the shipped attrib.cfg and layout.cfg, into <directory>/<target>.
#include "CFuzzConfigDir.h"

#include "doc/CQuorDoc.h"
#include "model/CEntry.h"
#include "platform/CArchive.h"
#include "platform/CCharset.h"

#include <lber.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// One entry with a single attribute; the pointers refer to string literals, which outlive every
// use.
struct SSeedEntry {
    const char* dn;
    const char* type;
    std::vector<const char*> values;
};

// The names cover an escaped comma, a component of two types, a quoted value and, in the last one,
// a parent that has no entry of its own.
const SSeedEntry kEntries[] = {
    {"c=SE", "objectClass", {"country"}},
    {"o=Acme,c=SE", "objectClass", {"organization"}},
    {"ou=Sales,o=Acme,c=SE", "telephoneNumber", {"+46 8 123", "+46 8 456"}},
    {"cn=Ann Berg,ou=Sales,o=Acme,c=SE", "mail", {"ann@acme.se"}},
    {"cn=Smith\\, John+sn=Smith,ou=Sales,o=Acme,c=SE", "postalAddress", {"Box 1 $ Stockholm"}},
    {"cn=\"Say, Hi\",o=Acme,c=SE", "cn", {"Say, Hi"}},
    {"l=North,c=GB", "description", {"J\xC3\xBCrgen"}},
};

void WriteFile(const std::filesystem::path& path, const std::string& bytes)
{
    // Binary mode keeps the bytes untranslated, and the temporary stream closes at the end of the
    // statement, so the file is complete on return.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::unique_ptr<CEntry> MakeEntry(const SSeedEntry& seed, int time)
{
    auto entry = std::make_unique<CEntry>();
    entry->m_dn.Parse(seed.dn);
    // The name must have at least one component, as every seed has; an empty one would index -1.
    entry->m_bCommonName = entry->m_dn[entry->m_dn.GetSize() - 1].m_types[0] == "cn";
    CAttribValues attribute;
    attribute.m_strType = seed.type;
    for (const char* value : seed.values)
        attribute.m_values.push_back(value);
    entry->m_attributes.push_back(std::move(attribute));
    entry->m_time = time;
    return entry;
}

std::string Saved(CQuorDoc& doc)
{
    // The schema is asked for at each save, after the caller has set the character set.
    CArchive ar(CCharset::DocumentSchema());
    doc.Serialize(ar);
    return ar.GetBytes();
}

void WriteDocuments(const std::filesystem::path& dir)
{
    // Each mode gives four files from one document. The steps build on each other, so their order
    // decides what each file holds: the last one has the entries, the selected row and the message
    // together.
    for (const CCharset::Mode mode : {CCharset::utf8, CCharset::t61}) {
        CCharset::SetMode(mode);
        const std::string name = CCharset::NameOf(mode);
        CQuorDoc doc;
        doc.OnNewDocument();
        WriteFile(dir / ("empty-" + name + ".qor"), Saved(doc));
        int time = 1000;
        // Each entry gets a time of its own, falling from 1000 to 994 in table order.
        for (const SSeedEntry& seed : kEntries)
            doc.InsertEntry(MakeEntry(seed, time--), true, true);
        WriteFile(dir / ("by-name-" + name + ".qor"), Saved(doc));
        doc.ApplySort(SortMode::byOrganisation, "Name", "Surname");
        WriteFile(dir / ("by-organisation-" + name + ".qor"), Saved(doc));
        doc.ApplySort(SortMode::asRetrieved, "", "");
        doc.SelectRow(2);
        doc.AddMessage("Found: cn=Ann Berg,ou=Sales,o=Acme,c=SE");
        WriteFile(dir / ("as-retrieved-" + name + ".qor"), Saved(doc));
    }
    // The mode is shared by the whole program and would otherwise stay at T.61 after the loop.
    CCharset::SetMode(CCharset::utf8);
}

struct CBerFree {
    // The 1 frees the element's buffer along with it, as the element owns what it encoded.
    void operator()(BerElement* ber) const { ber_free(ber, 1); }
};
struct CBervalFree {
    void operator()(berval* value) const { ber_bvfree(value); }
};

// The body of a search result entry: the name and the attribute list.
void WriteResultEntries(const std::filesystem::path& dir)
{
    int n = 0;
    for (const SSeedEntry& seed : kEntries) {
        const std::unique_ptr<BerElement, CBerFree> ber(ber_alloc_t(LBER_USE_DER));
        // Braces open and close a sequence, brackets a set. The three calls together write the
        // name, then a list of two attributes: the seed's own and objectClass with "top". For the
        // first two seeds the type objectClass therefore occurs twice. Nothing encloses the whole,
        // since the entry reader's target adds the message around the body itself.
        ber_printf(ber.get(), "s{{s[", seed.dn, seed.type);
        for (const char* value : seed.values)
            ber_printf(ber.get(), "s", value);
        ber_printf(ber.get(), "]}{s[s]}}", "objectClass", "top");
        berval* raw = nullptr;
        if (ber_flatten(ber.get(), &raw) == 0) {
            const std::unique_ptr<berval, CBervalFree> flat(raw);
            // The number rises only when an entry was encoded, so the file names run without gaps
            // from entry-1.ber.
            WriteFile(dir / ("entry-" + std::to_string(++n) + ".ber"), std::string(flat->bv_val, flat->bv_len));
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <directory>\n", argv[0]);
        return 2;
    }
    CFuzzConfigDir::UseShippedFiles();
    const std::filesystem::path root(argv[1]);
    std::filesystem::create_directories(root / "document");
    std::filesystem::create_directories(root / "ldapentry");
    WriteDocuments(root / "document");
    WriteResultEntries(root / "ldapentry");
    // Each pair is a target's directory and its file. Overwriting lets the program run again over
    // the same directory, where the copy would otherwise fail on the existing file.
    for (const auto& [target, name] : {std::pair{"attribcfg", "attrib.cfg"}, std::pair{"layoutcfg", "layout.cfg"}}) {
        std::filesystem::create_directories(root / target);
        std::filesystem::copy_file(std::string(QUOR_SOURCE_DIR "/data/") + name, root / target / name,
                                   std::filesystem::copy_options::overwrite_existing);
    }
    return 0;
}
