#pragma once

#include <string>
#include <string.h>

// A password in memory: its bytes are overwritten when it is wiped or goes,
// so that no freed block keeps it. It is filled once, into room made
// beforehand, so that no growth leaves a copy behind.
class CSecret {
public:
    CSecret() = default;
    ~CSecret() { Wipe(); }
    CSecret(const CSecret&) = delete;
    CSecret& operator=(const CSecret&) = delete;

    const std::string& Get() const { return m_strText; }
    // The text to fill in place, sized by the caller.
    std::string& Text() { return m_strText; }
    void Wipe()
    {
        ::explicit_bzero(m_strText.data(), m_strText.size());
        m_strText.clear();
    }

private:
    std::string m_strText;
};
