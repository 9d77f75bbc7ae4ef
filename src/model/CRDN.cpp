#include "model/CRDN.h"

#include "model/ExchangeStrings.h"
#include "platform/CArchive.h"

CRDN::CRDN(const CRDN& other)
    : CObject(other), m_types(other.m_types), m_bGuessed(other.m_bGuessed), m_values(other.m_values)
{
}

CRDN& CRDN::operator=(const CRDN& other)
{
    m_types = other.m_types;
    m_bGuessed = other.m_bGuessed;
    m_values = other.m_values;
    return *this;
}

void CRDN::Serialize(CArchive& ar)
{
    ExchangeStrings(ar, m_types);
    ar.Exchange(m_bGuessed);
    ExchangeStrings(ar, m_values);
    // Every use pairs type j with value j; a record that breaks this is damaged.
    if (!ar.IsStoring() && m_types.size() != m_values.size())
        ar.SetFailed();
}
