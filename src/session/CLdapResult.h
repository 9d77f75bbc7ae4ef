#pragma once

#include <ldap.h>

#include <utility>

// Owns one result message of the directory library (a chain of search
// entries, or one response) and frees it with ldap_msgfree.
class CLdapResult {
public:
    CLdapResult() = default;
    ~CLdapResult() { Reset(); }
    CLdapResult(const CLdapResult&) = delete;
    CLdapResult& operator=(const CLdapResult&) = delete;
    CLdapResult(CLdapResult&& other) noexcept : m_pMessage(std::exchange(other.m_pMessage, nullptr)) {}
    CLdapResult& operator=(CLdapResult&& other) noexcept
    {
        if (this != &other) {
            Reset();
            m_pMessage = std::exchange(other.m_pMessage, nullptr);
        }
        return *this;
    }

    LDAPMessage* Get() const { return m_pMessage; }
    // Where a library call puts the message it hands back; the message held
    // until then is freed first.
    LDAPMessage** Out()
    {
        Reset();
        return &m_pMessage;
    }
    void Reset()
    {
        if (m_pMessage)
            ldap_msgfree(m_pMessage);
        m_pMessage = nullptr;
    }

private:
    LDAPMessage* m_pMessage = nullptr;
};
