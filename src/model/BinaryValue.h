#pragma once

#include "model/CAttribType.h"
#include "platform/CCharset.h"

#include <string>

// The value is bytes, never text: its type is of a binary syntax, or the
// bytes are no text in the directory's character set as they came (a zero
// byte among them, or what the set cannot decode). Such a value is kept and
// sent byte for byte and never passes through a character-set conversion.
bool IsBinaryValue(const CAttribType& type, const std::string& value);
// The same for bytes that came in the character set mode (a document of
// the other set, a set changed while a document is open).
bool IsBinaryValue(const CAttribType& type, const std::string& value, CCharset::Mode mode);

// What a text in place of the value says: "(binary, N bytes)".
std::string BinaryValueText(const std::string& value);
