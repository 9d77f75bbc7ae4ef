#pragma once

#include <string>
#include <vector>

// What the document needs of its main window. Texts are display text.
class CDocHost {
public:
    enum Buttons { ok, okCancel };
    enum Answer { answerOk, answerCancel };

    virtual ~CDocHost() = default;
    // Puts text into the UFN box.
    virtual void SetUFNText(const std::string& text) = 0;
    virtual void Beep() = 0;
    // A message box with the caption "Quor".
    virtual Answer MessageBox(const std::string& text, Buttons buttons) = 0;
    // Refills the UFN box with the configured initial UFN and focuses it.
    virtual void ShowInitialUFN() = 0;
    // The "Create New Entry" dialog: the type of an entry to create below
    // parent; false when the user cancelled.
    virtual bool ChooseEntryType(const std::string& parent, const std::vector<std::string>& types,
                                 std::string& chosen) = 0;
    // The "RDN" dialog: the naming value of the new entry, never empty;
    // false when the user cancelled.
    virtual bool AskNamingValue(const std::string& heading, const std::string& label, std::string& value) = 0;
    // The document's modified flag changed (the window's title shows it).
    virtual void ModifiedChanged([[maybe_unused]] bool bModified) {}
};
