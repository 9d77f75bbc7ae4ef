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
    // The "Create New Entry" dialog answers with m_strChosenType (cancels
    // when it is empty), the "RDN" dialog with m_strNamingValue.
    bool ChooseEntryType(const std::string& parent, const std::vector<std::string>& types,
                         std::string& chosen) override
    {
        m_typeQuestions.push_back(parent);
        m_offeredTypes = types;
        chosen = m_strChosenType;
        return !chosen.empty();
    }
    bool AskNamingValue(const std::string& heading, const std::string& label, std::string& value) override
    {
        m_namingQuestions.push_back(heading + "|" + label);
        value = m_strNamingValue;
        return !value.empty();
    }

    std::vector<std::string> m_ufnTexts;
    int m_nBeeps = 0;
    std::vector<std::string> m_messageBoxes;
    int m_nInitialUFN = 0;
    std::string m_strChosenType;
    std::string m_strNamingValue;
    std::vector<std::string> m_typeQuestions;
    std::vector<std::string> m_offeredTypes;
    std::vector<std::string> m_namingQuestions;
};
