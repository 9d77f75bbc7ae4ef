#pragma once

#include <QString>

class QWidget;

// The program's file open and save dialogs. They are the toolkit's own
// (not the desktop's native) dialogs, so they look the same everywhere and
// tests can answer them. An empty result means the user cancelled.
class CFileDialogs {
public:
    static constexpr const char* kObjectName = "QuorFileDialog";

    // filter: for example "Quor Files (*.qor)"; empty for none.
    static QString OpenFile(QWidget* parent, const QString& filter);
    // The same under a title of its own.
    static QString OpenFile(QWidget* parent, const QString& title, const QString& filter);
    // Asks before an existing file is overwritten. defaultSuffix is added
    // when the typed name has none.
    static QString SaveFile(QWidget* parent, const QString& suggestedName, const QString& filter,
                            const QString& defaultSuffix);
};
