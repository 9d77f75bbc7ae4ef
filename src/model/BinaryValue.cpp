/*
 * Decides whether a value must be handled as bytes, by its type first and then by its content, and
 * words the text shown in its place.
 */
#include "model/BinaryValue.h"

bool IsBinaryValue(const CAttribType& type, const std::string& value)
{
    return IsBinaryValue(type, value, CCharset::GetMode());
}

bool IsBinaryValue(const CAttribType& type, const std::string& value, CCharset::Mode mode)
{
    // A binary type settles it without a look at the bytes.
    return type.IsBinarySyntax() || !CCharset::IsDirectoryText(value, mode);
}

std::string BinaryValueText(const std::string& value)
{
    return "(binary, " + std::to_string(value.size()) + (value.size() == 1 ? " byte)" : " bytes)");
}
