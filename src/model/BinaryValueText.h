#pragma once

#include <cstddef>
#include <string>

// What stands for a binary value where text is shown or copied:
// "(binary, N bytes)". Its bytes never go out as text.
std::string FormatBinaryValue(std::size_t size);
