// default.cfg as any text: the keys the program asks for are found the same
// in the file and in its text, and a value found is one line's.
#include "CFuzzConfigDir.h"
#include "FuzzCheck.h"

#include "platform/CConfigDir.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const CFuzzConfigDir dir;
    const std::string text(reinterpret_cast<const char*>(data), size);
    dir.Write("default.cfg", text);
    for (const char* key : {"server", "initUFN", "charset", "port", "SERVER"}) {
        std::string scanned = "unset";
        const bool bScanned = CConfigDir::ScanDefaultConfig(text, key, scanned);
        std::string read = "unset";
        const bool bRead = CConfigDir::ReadDefaultConfig(key, read);
        FuzzRequire(bScanned == bRead && scanned == read, "the file and its text give the same value");
        FuzzRequire(bScanned || scanned == "unset", "a missing key leaves the value unchanged");
        // Only the carriage return just before a line feed belongs to the
        // line end; others are the value's own.
        const bool bOwnReturn = scanned.empty() || scanned.back() != '\r' ||
                                text.find(scanned + "\r\n") != std::string::npos ||
                                (text.size() >= scanned.size() && text.ends_with(scanned));
        FuzzRequire(scanned.find('\n') == std::string::npos && bOwnReturn,
                    "a value is one line's, without its line end");
    }
    return 0;
}
