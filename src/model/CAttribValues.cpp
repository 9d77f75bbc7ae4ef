/*
 * Loads and stores one attribute's type and values in a fixed order, compares two value lists, and
 * removes a value by its text.
 */
#include "model/CAttribValues.h"

#include "model/ExchangeStrings.h"
#include "platform/CArchive.h"
#include "platform/StringCompare.h"

#include <algorithm>

void CAttribValues::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
        ar.WriteString(m_strType);
    else
        m_strType = CAttribType(ar.ReadView());
    ExchangeStrings(ar, m_values);
}

int CAttribValues::CompareValues(const CAttribValues& other) const
{
    const std::size_t count = std::min(m_values.size(), other.m_values.size());
    for (std::size_t i = 0; i < count; ++i) {
        const int result = CompareCollate(m_values[i], other.m_values[i]);
        if (result != 0)
            return result;
    }
    // Every shared position is equal, so the shorter list sorts first: {a} comes before {a, b}.
    if (m_values.size() == other.m_values.size())
        return 0;
    return m_values.size() < other.m_values.size() ? -1 : 1;
}

bool CAttribValues::RemoveValue(const std::string& text)
{
    for (auto it = m_values.begin(); it != m_values.end(); ++it) {
        if (CompareNoCase(*it, text) == 0) {
            // Only the first match goes; the erase invalidates the iterator, so the loop must end
            // here.
            m_values.erase(it);
            return true;
        }
    }
    return false;
}
