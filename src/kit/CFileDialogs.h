#pragma once

#include <QString>

class QWidget;

// The program's file open and save dialogs. They are the toolkit's own
// (not the desktop's native) dialogs, so they look the same everywhere and
// tests can answer them. An empty result means the user cancelled. A dialog
// starts in the folder of the document that parent's window shows (its
// window file path), else in the folder of the file chosen last in any of
// them ("lastFolder" of the settings' "Configuration" section, so it is
// kept from one run to the next). Every dialog offers all files as well.
class CFileDialogs {
public:
    static constexpr const char* kObjectName = "QuorFileDialog";
    static constexpr const char* kAllFiles = "All files (*)";

    // filter: for example "Quor Files (*.qor)", several separated by ";;";
    // empty for none.
    static QString OpenFile(QWidget* parent, const QString& filter);
    // The same under a title of its own.
    static QString OpenFile(QWidget* parent, const QString& title, const QString& filter);
    // Asks before an existing file is overwritten. defaultSuffix is added
    // when the typed name has none.
    static QString SaveFile(QWidget* parent, const QString& suggestedName, const QString& filter,
                            const QString& defaultSuffix);
};
