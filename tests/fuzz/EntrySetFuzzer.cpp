// The entry set fed any sequence of insertions (names as a server writes
// them), removals, selections, sorts and clears. Whatever it holds then
// saves and loads back identical, its entries stand in name order, each
// found by its name, and its levels are those its names give.
#include "CFuzzConfigDir.h"
#include "DocumentRoundTrip.h"
#include "FuzzCheck.h"

#include "doc/CQuorDoc.h"
#include "model/CDN.h"
#include "model/CEntry.h"
#include "platform/CCharset.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

// The pools are small so that random names often meet: an insertion then hits a name already held,
// or one above or below it. "cn" and "CN" give the same type in two spellings.
const char* const kRDNTypes[] = {"c", "o", "ou", "cn", "l", "CN"};
// These stand in a name as they are, so commas inside a value are already quoted or escaped; the
// last value is empty.
const char* const kValues[] = {"SE", "Acme", "a", "A", "b", "\xC3\xA4", "x y", "\"q,r\"", "Smith\\, John", ""};
const char* const kAttributeTypes[] = {"cn", "sn", "mail", "objectClass", "telephoneNumber", "postalAddress"};
const char* const kSortChoices[] = {"", "Name", "Surname", "Distinguished name", "commonName,cn", "mail"};

// Free bytes go through EscapeValue because a raw comma or plus sign among them would split the
// name into other components.
std::string PickValue(FuzzedDataProvider& input)
{
    if (input.ConsumeBool())
        return input.PickValueInArray(kValues);
    return CDN::EscapeValue(input.ConsumeRandomLengthString(8));
}

// Two levels may give "ou=a+cn=b,c=SE". With no levels the name is empty, which is why the size is
// tested before the component at size - 1 is read. An attribute may have no values, and a type may
// occur twice.
std::unique_ptr<CEntry> MakeEntry(FuzzedDataProvider& input)
{
    auto entry = std::make_unique<CEntry>();
    const int levels = input.ConsumeIntegralInRange(0, 4);
    std::string dn;
    for (int e = 0; e < levels; ++e) {
        if (e > 0)
            dn += ',';
        dn += std::string(input.PickValueInArray(kRDNTypes)) + "=" + PickValue(input);
        if (input.ConsumeIntegralInRange(0, 7) == 0)
            dn += std::string("+") + input.PickValueInArray(kRDNTypes) + "=" + PickValue(input);
    }
    entry->m_dn.Parse(dn);
    const int size = entry->m_dn.GetSize();
    entry->m_bCommonName = size > 0 && entry->m_dn[size - 1].m_types[0] == "cn";
    const int attributes = input.ConsumeIntegralInRange(0, 3);
    for (int a = 0; a < attributes; ++a) {
        CAttribValues attribute;
        attribute.m_strType = input.PickValueInArray(kAttributeTypes);
        const int values = input.ConsumeIntegralInRange(0, 3);
        for (int v = 0; v < values; ++v)
            attribute.m_values.push_back(input.ConsumeRandomLengthString(12));
        entry->m_attributes.push_back(std::move(attribute));
    }
    entry->m_time = input.ConsumeIntegral<std::int32_t>();
    return entry;
}

// Four of the ten numbers insert, and a clear needs a second draw of one in eight, about one step
// in eighty, so that the set can grow between clears.
void Apply(CQuorDoc& doc, FuzzedDataProvider& input)
{
    switch (input.ConsumeIntegralInRange(0, 9)) {
    case 0:
    case 1:
    case 2:
    case 3:
        doc.InsertEntry(MakeEntry(input), input.ConsumeBool(), true);
        break;
    case 4:
        // An empty document would make the range 0 to -1, on which the data provider aborts.
        if (doc.m_nEntries > 0)
            doc.SelectRow(input.ConsumeIntegralInRange(0, doc.m_nEntries - 1));
        break;
    case 5:
        doc.RemoveSelectedEntry(input.ConsumeBool());
        break;
    case 6:
        doc.MoveSelection(input.ConsumeBool());
        break;
    case 7:
        doc.ApplySort(input.PickValueInArray(kSortModes), input.PickValueInArray(kSortChoices),
                      input.PickValueInArray(kSortChoices));
        break;
    case 8:
        doc.FindByFirstChar(input.ConsumeBytesAsString(1));
        break;
    case 9:
        if (input.ConsumeIntegralInRange(0, 7) == 0)
            doc.ClearDocument();
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    CFuzzConfigDir::UseShippedFiles();
    CCharset::SetMode(CCharset::utf8);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    CQuorDoc doc;
    doc.OnNewDocument();
    // Every step draws at least one byte for its choice, so the loop ends. A step that runs out of
    // input midway still completes, on the provider's lowest or empty values.
    while (input.remaining_bytes() > 0)
        Apply(doc, input);
    for (int row = 0; row < doc.m_nEntries; ++row)
        doc.GetRowText(row);
    for (int index = 0; index < doc.m_nEntries; ++index) {
        // The comparison is strict, so two entries of equal name fail here too.
        FuzzRequire(index == 0 || doc.GetEntry(index - 1)->CompareByDN(*doc.GetEntry(index)) < 0,
                    "the entries stand in name order");
        FuzzRequire(doc.FindEntry(doc.GetEntry(index)->m_dn) == index, "an entry is found by its name");
    }

    // The copy must be taken before DeriveLevels overwrites the levels in place; it holds what the
    // single steps left behind, to compare with a full derivation.
    const std::vector<std::int16_t> levels(doc.m_levels.begin(), doc.m_levels.end());
    doc.DeriveLevels();
    FuzzRequire(std::vector<std::int16_t>(doc.m_levels.begin(), doc.m_levels.end()) == levels,
                "the levels are those the names give");

    const std::string saved = SavedDocument(doc);
    // SavedDocument returns an empty text for a failed save, so this must hold before the text is
    // loaded back.
    FuzzRequire(!saved.empty(), "the entry set saves");
    RequireLoadsBackIdentical(saved, doc.m_nEntries);
    return 0;
}
