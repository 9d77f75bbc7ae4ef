#pragma once

#include <string>
#include <vector>

class CProfile;

// The filters the Search dialog ran last, newest first: each once, at most
// kKept of them, as display text. The settings file keeps them in a section
// of their own, Filter1 the newest, in UTF-8 whatever the directory's
// character set: the list is the same for every server.
class CRecentFilters {
public:
    static constexpr int kKept = 10;
    static constexpr const char* kSection = "Recent Filters";

    // A key left empty or naming a filter again is passed over.
    static CRecentFilters Read(const CProfile& profile);
    // Every key is written, the unused ones empty, so that none is left from
    // a longer list.
    bool Write(CProfile& profile) const;
    // The filter becomes the newest; its earlier place and the oldest beyond
    // kKept go.
    void Add(const std::string& filter);

    const std::vector<std::string>& GetFilters() const { return m_filters; }

private:
    std::vector<std::string> m_filters;
};
