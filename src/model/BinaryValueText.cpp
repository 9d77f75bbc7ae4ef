/*
 * Puts a byte count into words, with the singular for 1 alone.
 */
#include "model/BinaryValueText.h"

std::string FormatBinaryValue(std::size_t size)
{
    return "(binary, " + std::to_string(size) + (size == 1 ? " byte)" : " bytes)");
}
