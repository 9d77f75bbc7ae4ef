#pragma once

#include "platform/Win1252.h"

#include <QString>

#include <string>

// The program's Windows-1252 texts where they meet the toolkit's strings:
// widgets, the clipboard and painted text.
inline QString Win1252ToQString(const std::string& text)
{
    return QString::fromStdString(Win1252ToUtf8(text));
}

inline std::string QStringToWin1252(const QString& text)
{
    return Utf8ToWin1252(text.toStdString());
}
