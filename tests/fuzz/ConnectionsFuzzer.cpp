// QUOR.INI as any text, read as the list of connections: every name it gives
// is one the program would take, no two are the same to either comparison
// of the settings file, and a switch to one of them makes it current with
// its keys in Configuration.
#include "CFuzzConfigDir.h"
#include "FuzzCheck.h"

#include "platform/CProfile.h"
#include "platform/UnicodeText.h"
#include "platform/Win1252.h"
#include "session/CConnectionList.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const CFuzzConfigDir dir;
    const std::string text(reinterpret_cast<const char*>(data), size);
    dir.Write("QUOR.INI", text);
    const CProfile profile(dir.PathOf("QUOR.INI"));
    CConnectionList list(profile);
    const std::vector<std::string> names = list.GetNames();
    FuzzRequire(!names.empty(), "there is a connection");
    for (std::size_t i = 0; i < names.size(); ++i) {
        FuzzRequire(CConnectionList::NameProblem(names[i]).empty(), "each name is one the program takes");
        FuzzRequire(list.Find(names[i]) == static_cast<int>(i), "each name finds its own connection");
        for (std::size_t j = 0; j < i; ++j)
            FuzzRequire(CompareNoCaseUnicode(names[i], names[j]) != 0 && CompareNoCaseWin1252(names[i], names[j]) != 0,
                        "no two names are the same");
    }
    FuzzRequire(list.Find(list.GetCurrent()) >= 0, "the current connection is in the list");

    // A switch, chosen by the text, so that the inputs try each connection.
    std::size_t n = 0;
    for (const char ch : text)
        n += static_cast<unsigned char>(ch);
    const std::string chosen = names[n % names.size()];
    const std::string section = list.SectionToRead(chosen);
    std::vector<std::string> keys;
    for (const char* key : CConnectionList::Keys())
        keys.push_back(profile.GetProfileString(section, key, "\n"));
    std::string problem;
    if (!list.Switch(chosen, problem))
        return 0;
    const CConnectionList reread(profile);
    FuzzRequire(reread.GetNames() == names, "a switch keeps the list");
    FuzzRequire(reread.GetCurrent() == chosen, "the connection switched to is current");
    for (std::size_t i = 0; i < keys.size(); ++i)
        FuzzRequire(profile.GetProfileString("Configuration", CConnectionList::Keys()[i], "\n") == keys[i],
                    "Configuration holds the keys of the connection switched to");
    return 0;
}
