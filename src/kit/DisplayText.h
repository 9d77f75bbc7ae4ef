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

// text for a label or a menu item that shows each "&" as it is, rather than
// taking it for the mark of an access key.
inline QString WithAmpersandsShown(QString text)
{
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}
