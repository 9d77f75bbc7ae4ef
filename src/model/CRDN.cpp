#include "model/CRDN.h"

#include "platform/CArchive.h"

void CRDN::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteStringArray(m_types);
        ar.WriteWord(static_cast<std::uint16_t>(m_bGuessed));
        ar.WriteStringArray(m_values);
        return;
    }
    m_types = ar.ReadStringArray();
    m_bGuessed = ar.ReadShort();
    m_values = ar.ReadStringArray();
    // Every use pairs type j with value j; a record that breaks this is damaged.
    if (m_types.size() != m_values.size())
        ar.SetFailed();
}
