/*
 * Keeps a short list of search filters, newest first, and moves it between memory and the profile,
 * converting between display text and UTF-8 on the way.
 */
#include "dialogs/CRecentFilters.h"

#include "platform/CCharset.h"
#include "platform/CProfile.h"

#include <algorithm>

namespace {

std::string KeyOf(int index)
{
    return "Filter" + std::to_string(index + 1);
}

}  // namespace

CRecentFilters CRecentFilters::Read(const CProfile& profile)
{
    CRecentFilters recent;
    for (int i = 0; i < kKept; ++i) {
        const std::string filter = CCharset::Utf8ToDisplay(profile.GetProfileString(kSection, KeyOf(i), ""));
        // Of two equal filters the one with the lower key number stays, which is the newer.
        if (!filter.empty() && std::find(recent.m_filters.begin(), recent.m_filters.end(), filter) ==
                                   recent.m_filters.end())
            recent.m_filters.push_back(filter);
    }
    return recent;
}

bool CRecentFilters::Write(CProfile& profile) const
{
    bool bWritten = true;
    for (int i = 0; i < kKept; ++i) {
        const std::size_t index = static_cast<std::size_t>(i);
        const std::string filter = index < m_filters.size() ? CCharset::DisplayToUtf8(m_filters[index]) : std::string();
        // The write stands before bWritten in the condition, so that one failed key does not stop
        // the later ones from being written.
        bWritten = profile.WriteProfileString(kSection, KeyOf(i), filter) && bWritten;
    }
    return bWritten;
}

void CRecentFilters::Add(const std::string& filter)
{
    std::erase(m_filters, filter);
    m_filters.insert(m_filters.begin(), filter);
    if (m_filters.size() > static_cast<std::size_t>(kKept))
        m_filters.resize(kKept);
}
