#include "model/CRDN.h"

#include "model/ExchangeStrings.h"
#include "platform/CArchive.h"

void CRDN::Serialize(CArchive& ar)
{
    ExchangeStrings(ar, m_types);
    ar.Exchange(m_bGuessed);
    ExchangeStrings(ar, m_values);
    // Every use pairs type j with value j; a record that breaks this is damaged.
    if (!ar.IsStoring() && m_types.size() != m_values.size())
        ar.SetFailed();
}
