#pragma once

#include "support/CSampleDirectory.h"
#include "CTestSessionHost.h"
#include "doc/CDocObserver.h"
#include "doc/CHint.h"
#include "doc/CQuorDoc.h"
#include "session/CLdapSession.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

// A session with its own document and host, as the main frame holds them.
// The document's log starts empty, as after a command has cleared it.
class CSessionFixture : public ::testing::Test, public CDocObserver {
protected:
    CSessionFixture() : m_session(m_host, m_doc)
    {
        m_doc.OnNewDocument();
        m_doc.ClearMessages();
        m_doc.AddObserver(this);
    }

    ~CSessionFixture() override
    {
        m_session.Unbind();
        m_doc.RemoveObserver(this);
    }

    // Every list notification: hint number and rows-changed flag (-1 when
    // there was no hint object). Message log notifications are left out.
    void OnUpdate(int lHint, CHint* pHint) override
    {
        if (lHint != -1 || !pHint)
            m_listUpdates.emplace_back(lHint, pHint ? pHint->m_bRowsChanged : -1);
    }

    static std::vector<std::string> AttributeTable()
    {
        return {"objectClass", "commonName,cn", "surname,sn", "givenName", "title", "uid", "telephoneNumber",
                "mail", "description", "postalAddress", "l", "ou", "o", "c"};
    }

    bool Open(const std::string& host, int port, bool bNamed = false, const std::string& who = std::string(),
              const std::string& password = std::string(), int sizeLimit = 0,
              const CConnectionSecurity& security = CConnectionSecurity())
    {
        return m_session.OpenAndBind(host, port, bNamed, who, password, sizeLimit, 0, security) &&
               m_session.SetAttributeList(AttributeTable());
    }

    bool Open(const CSampleDirectory& dir, int sizeLimit = 0)
    {
        return Open(dir.Host(), dir.Port(), false, std::string(), std::string(), sizeLimit);
    }

    bool OpenAsAdmin(const CSampleDirectory& dir)
    {
        return Open(dir.Host(), dir.Port(), true, dir.BindDN(), dir.Password());
    }

    std::vector<std::string> EntryDNs() const
    {
        std::vector<std::string> dns;
        for (const auto& entry : m_doc.m_entries)
            dns.push_back(entry->m_dn.Format(1));
        return dns;
    }

    CTestSessionHost m_host;
    CQuorDoc m_doc;
    CLdapSession m_session;
    std::vector<std::pair<int, int>> m_listUpdates;
};
