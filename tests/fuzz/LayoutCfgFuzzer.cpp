// layout.cfg as any text, over the shipped attribute table: the entry
// layout read from it serves a document's rows.
#include "CFuzzConfigDir.h"
#include "ConfigDocument.h"

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const CFuzzConfigDir dir;
    static const bool bAttribWritten = [] {
        std::ifstream shipped(QUOR_SOURCE_DIR "/data/attrib.cfg", std::ios::binary);
        std::ostringstream text;
        text << shipped.rdbuf();
        dir.Write("attrib.cfg", text.str());
        return true;
    }();
    static_cast<void>(bAttribWritten);
    dir.Write("layout.cfg", std::string(reinterpret_cast<const char*>(data), size));
    ShowDocumentOverConfig();
    return 0;
}
