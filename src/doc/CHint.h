#pragma once

#include <cstdint>

// The hint object of the update notification.
class CHint {
public:
    // 1: rows were inserted, removed or reordered, so the list redraws from
    // the hinted row to its end; 0: only the hinted row changed.
    std::int16_t m_bRowsChanged = 0;
};
