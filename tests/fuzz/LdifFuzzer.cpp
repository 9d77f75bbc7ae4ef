// Any text as an LDIF file to import. The properties: reading never crashes
// or hangs; a refused file keeps no record and says where and what is
// wrong; a file that is taken holds records of one family only (entries or
// changes), each with what its request needs.
#include "FuzzCheck.h"

#include "doc/CLdifReader.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    CLdifReader reader;
    if (!reader.Read(text)) {
        FuzzRequire(reader.GetRecords().empty(), "a refused file keeps no record");
        FuzzRequire(!reader.GetError().empty(), "a refused file has a reason");
        const auto lines = static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
        FuzzRequire(reader.GetErrorLine() >= 0 && reader.GetErrorLine() <= lines, "the fault's line is in the file");
        return 0;
    }
    const auto& records = reader.GetRecords();
    FuzzRequire(!records.empty(), "a file taken holds a record");
    const bool bContent = records.front().kind == CLdifReader::kindContent;
    int lastLine = 0;
    for (const CLdifReader::SRecord& record : records) {
        FuzzRequire((record.kind == CLdifReader::kindContent) == bContent, "entries and changes do not mix");
        FuzzRequire(record.nLine > lastLine, "the records follow the file's order");
        lastLine = record.nLine;
        switch (record.kind) {
        case CLdifReader::kindContent:
        case CLdifReader::kindAdd:
            FuzzRequire(!record.attributes.empty(), "an entry to add has attributes");
            for (const auto& attribute : record.attributes)
                FuzzRequire(!attribute.strType.empty() && !attribute.values.empty(), "each attribute has values");
            break;
        case CLdifReader::kindModify:
            FuzzRequire(!record.modifications.empty(), "a modify changes something");
            for (const auto& modification : record.modifications)
                FuzzRequire(modification.op != CLdifReader::modAdd || !modification.attribute.values.empty(),
                            "an add has values");
            break;
        case CLdifReader::kindRename:
            FuzzRequire(!record.strNewRDN.empty(), "a rename has its new RDN");
            break;
        case CLdifReader::kindDelete:
            FuzzRequire(record.attributes.empty() && record.modifications.empty(), "a delete carries nothing");
            break;
        }
    }
    return 0;
}
