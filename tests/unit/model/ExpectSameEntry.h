/*
 * Compares two entries field by field, so that a failure points at the part that differs rather
 * than at the whole entry.
 */
#pragma once

#include "model/CEntry.h"

#include <gtest/gtest.h>

// Every stored part of an entry read back equals the one written.
inline void ExpectSameEntry(const CEntry& read, const CEntry& written)
{
    EXPECT_EQ(read.m_time, written.m_time);
    EXPECT_EQ(read.m_bCommonName, written.m_bCommonName);
    // The sizes are asserted because the loops index both sides by the size of read; a mismatch
    // leaves this helper, but the calling test goes on.
    ASSERT_EQ(read.m_dn.GetSize(), written.m_dn.GetSize());
    for (int e = 0; e < read.m_dn.GetSize(); ++e) {
        EXPECT_EQ(read.m_dn[e].m_types, written.m_dn[e].m_types);
        EXPECT_EQ(read.m_dn[e].m_values, written.m_dn[e].m_values);
        EXPECT_EQ(read.m_dn[e].m_bGuessed, written.m_dn[e].m_bGuessed);
    }
    ASSERT_EQ(read.m_attributes.size(), written.m_attributes.size());
    for (std::size_t i = 0; i < read.m_attributes.size(); ++i) {
        EXPECT_EQ(read.m_attributes[i].m_strType, written.m_attributes[i].m_strType);
        EXPECT_EQ(read.m_attributes[i].m_values, written.m_attributes[i].m_values);
    }
}
