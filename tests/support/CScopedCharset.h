#pragma once

#include "platform/CCharset.h"

// The directory character set for one test's lifetime; the one before
// comes back afterwards. Tests of behaviour that depends on text name the
// mode they are about with it.
class CScopedCharset {
public:
    explicit CScopedCharset(CCharset::Mode mode) : m_previous(CCharset::GetMode()) { CCharset::SetMode(mode); }
    ~CScopedCharset() { CCharset::SetMode(m_previous); }
    CScopedCharset(const CScopedCharset&) = delete;
    CScopedCharset& operator=(const CScopedCharset&) = delete;

private:
    CCharset::Mode m_previous;
};
