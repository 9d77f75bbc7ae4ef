// QUOR.INI as any text: every key the program reads is read, and a key the
// program writes reads back as written while every other key stays as it was;
// removed again, it reads as absent, and a removed section takes its keys
// alone with it.
#include "CFuzzConfigDir.h"
#include "FuzzCheck.h"

#include "platform/CProfile.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

struct SKey {
    const char* section;
    const char* key;
    const char* written;
};

const SKey kKeys[] = {
    {"Configuration", "server", "ldap.example.org"},
    {"Configuration", "port", "389"},
    {"Configuration", "keepConnection", "1"},
    {"Configuration", "initUFN", "Acme, SE"},
    {"Configuration", "sizeLimit", "40000"},
    {"Configuration", "timeLimit", "30"},
    {"Configuration", "useApprox", "0"},
    {"Configuration", "user", "cn=Ann Berg, o=Acme, c=SE"},
    {"Configuration", "charset", "UTF-8"},
    {"Window size", "Rect", "4 5 544 475"},
    {"Window size", "Icon", "0"},
    {"Window size", "Max", "1"},
    {"Window size", "Tool", "1"},
    {"Window size", "Status", "1"},
    {"Applications", "mail", "/usr/bin/mailer"},
};

std::vector<std::string> ReadAll(const CProfile& profile)
{
    std::vector<std::string> values;
    for (const SKey& k : kKeys) {
        values.push_back(profile.GetProfileString(k.section, k.key, "<none>"));
        values.push_back(std::to_string(profile.GetProfileInt(k.section, k.key, -7)));
    }
    return values;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const CFuzzConfigDir dir;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const CProfile reader(dir.PathOf("QUOR.INI"));
    dir.Write("QUOR.INI", text);
    const std::vector<std::string> before = ReadAll(reader);
    // One key written, chosen by the text, so that the inputs try them all.
    std::size_t n = 0;
    for (const char ch : text)
        n += static_cast<unsigned char>(ch);
    n %= std::size(kKeys);
    CProfile writer(dir.PathOf("QUOR.INI"));
    if (!writer.WriteProfileString(kKeys[n].section, kKeys[n].key, kKeys[n].written))
        return 0;
    std::vector<std::string> after = ReadAll(reader);
    FuzzRequire(after[2 * n] == kKeys[n].written, "a written key reads back as written");
    after[2 * n] = before[2 * n];
    after[2 * n + 1] = before[2 * n + 1];
    FuzzRequire(after == before, "a write changes no other key");

    FuzzRequire(writer.RemoveProfileKey(kKeys[n].section, kKeys[n].key), "a key of a written file can be removed");
    after = ReadAll(reader);
    FuzzRequire(after[2 * n] == "<none>", "a removed key reads as absent");
    after[2 * n] = before[2 * n];
    after[2 * n + 1] = before[2 * n + 1];
    FuzzRequire(after == before, "removing a key changes no other key");

    FuzzRequire(writer.RemoveProfileSection(kKeys[n].section), "a section of a written file can be removed");
    after = ReadAll(reader);
    for (std::size_t i = 0; i < std::size(kKeys); ++i) {
        if (std::string(kKeys[i].section) == kKeys[n].section)
            FuzzRequire(after[2 * i] == "<none>", "the keys of a removed section read as absent");
        else
            FuzzRequire(after[2 * i] == before[2 * i], "removing a section keeps the others' keys");
    }
    return 0;
}
