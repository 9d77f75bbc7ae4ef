#pragma once

#include <string>
#include <vector>

// What the session needs of the window while a request runs.
class CSessionHost {
public:
    virtual ~CSessionHost() = default;
    // Takes and dispatches pending window events once; called once per poll.
    virtual void PumpMessage() = 0;
    // The Multiple matches choice; the text and the list of names are display text.
    // Returns the chosen position, or -1 when the user cancelled.
    virtual int ChooseMatch(const std::string& text, const std::vector<std::string>& displayTexts) = 0;
};
