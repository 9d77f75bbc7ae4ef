// A program for the tests that start programs: it writes its arguments,
// each followed by a NUL byte, to the file that QUOR_WRITEARGS_FILE names.
// The file is written aside and renamed, so it appears complete.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

int main(int argc, char* argv[])
{
    const char* target = std::getenv("QUOR_WRITEARGS_FILE");
    if (!target)
        return 2;
    const std::string partial = std::string(target) + ".partial";
    {
        std::ofstream out(partial, std::ios::binary);
        for (int i = 1; i < argc; ++i)
            out << argv[i] << '\0';
        if (!out.flush())
            return 1;
    }
    return std::rename(partial.c_str(), target) == 0 ? 0 : 1;
}
