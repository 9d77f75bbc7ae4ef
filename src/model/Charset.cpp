/*
 * Passes both directions on to CCharset. The two-argument forms finish the result before assigning
 * it, which lets source and destination be the same string.
 */
#include "model/Charset.h"

#include "platform/CCharset.h"

std::string AnsiToT61(const std::string& source)
{
    return CCharset::DisplayToDirectory(source);
}

std::string T61ToAnsi(const std::string& source)
{
    return CCharset::DirectoryToDisplay(source);
}

void AnsiToT61(const std::string& source, std::string& destination)
{
    destination = AnsiToT61(source);
}

void T61ToAnsi(const std::string& source, std::string& destination)
{
    destination = T61ToAnsi(source);
}
