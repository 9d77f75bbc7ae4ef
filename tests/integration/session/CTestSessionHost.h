#pragma once

#include "session/CSessionHost.h"

#include <functional>
#include <string>
#include <vector>

// The window side of a session under test: counts the polls, runs a test's
// action at each one and answers the Multiple matches choice from a script.
class CTestSessionHost : public CSessionHost {
public:
    void PumpMessage() override
    {
        ++m_nPolls;
        if (m_onPoll)
            m_onPoll(m_nPolls);
    }

    int ChooseMatch(const std::string& text, const std::vector<std::string>& displayTexts) override
    {
        ++m_nChoices;
        m_strChoiceText = text;
        m_choiceTexts = displayTexts;
        return m_nAnswer;
    }

    // Called with the running poll count before every poll.
    std::function<void(int)> m_onPoll;
    int m_nPolls = 0;
    // The position the user picks, -1 for Cancel.
    int m_nAnswer = 0;
    int m_nChoices = 0;
    std::string m_strChoiceText;
    std::vector<std::string> m_choiceTexts;
};
