#pragma once

#include "doc/CDocHost.h"

#include <string>
#include <vector>

// Stands in for the main window: records what the document asks of it.
class FakeDocHost : public CDocHost {
public:
    void SetUFNText(const std::string& text) override { m_ufnTexts.push_back(text); }
    void Beep() override { ++m_nBeeps; }
    Answer MessageBox(const std::string& text, Buttons) override
    {
        m_messageBoxes.push_back(text);
        return answerOk;
    }
    void ShowInitialUFN() override { ++m_nInitialUFN; }

    std::vector<std::string> m_ufnTexts;
    int m_nBeeps = 0;
    std::vector<std::string> m_messageBoxes;
    int m_nInitialUFN = 0;
};
