// attrib.cfg as any text: the attribute table read from it serves a
// document's lookups, layouts and rows.
#include "CFuzzConfigDir.h"
#include "ConfigDocument.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const CFuzzConfigDir dir;
    static const bool bLayoutWritten = [] {
        dir.Write("layout.cfg", "commonName,cn\nblank\nsurname,sn\ntelephoneNumber\nmail\n");
        return true;
    }();
    static_cast<void>(bLayoutWritten);
    dir.Write("attrib.cfg", std::string(reinterpret_cast<const char*>(data), size));
    ShowDocumentOverConfig();
    return 0;
}
