#pragma once

#include "platform/CCharset.h"

#include <QString>

#include <string>

// The program's display texts where they meet the toolkit's strings:
// widgets, the clipboard and painted text.
inline QString DisplayToQString(const std::string& text)
{
    return QString::fromStdString(CCharset::DisplayToUtf8(text));
}

inline std::string QStringToDisplay(const QString& text)
{
    return CCharset::Utf8ToDisplay(text.toStdString());
}
