#pragma once

#include "FakeDocHost.h"
#include "RecordingObserver.h"
#include "ScopedConfigDir.h"
#include "../model/TestEntries.h"

#include "doc/CQuorDoc.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// A new document over small configuration files, with a recording view
// and a fake main window; the records start empty after File New.
class DocFixture : public ::testing::Test {
protected:
    static constexpr const char* kAttrib =
        "objectClass ObjectClass Object class\n"
        "commonName,cn CaseIgnoreString Name\n"
        "surname,sn CaseIgnoreString Surname\n"
        "telephoneNumber TelephoneNumber Telephone\n"
        "mail IA5String E-mail\n"
        "postalAddress PostalAddress Address\n";
    static constexpr const char* kLayout = "commonName,cn\nblank\ntelephoneNumber\n";

    void SetUp() override
    {
        m_config.Write("attrib.cfg", kAttrib);
        m_config.Write("layout.cfg", kLayout);
        m_doc = std::make_unique<CQuorDoc>();
        m_doc->SetHost(&m_host);
        m_doc->AddObserver(&m_observer);
        m_doc->OnNewDocument();
        Forget();
    }

    void Forget()
    {
        m_observer.m_calls.clear();
        m_host = FakeDocHost();
    }

    // Inserts the names in the given order, notifying like a Find.
    void Insert(const std::vector<std::string>& dns)
    {
        for (const std::string& dn : dns)
            m_doc->InsertEntry(MakeEntry(dn), true, true);
    }

    std::vector<std::string> RowDNs() const
    {
        std::vector<std::string> rows;
        for (int row = 0; row < m_doc->m_nEntries; ++row)
            rows.push_back(m_doc->GetRowDN(row, true));
        return rows;
    }

    std::vector<std::string> EntryDNs() const
    {
        std::vector<std::string> dns;
        for (const auto& entry : m_doc->m_entries)
            dns.push_back(entry->FormatDN(true, ","));
        return dns;
    }

    // The levels of the entries in DN order.
    std::vector<int> Levels() const { return {m_doc->m_levels.begin(), m_doc->m_levels.end()}; }

    ScopedConfigDir m_config;
    FakeDocHost m_host;
    RecordingObserver m_observer;
    std::unique_ptr<CQuorDoc> m_doc;
};
