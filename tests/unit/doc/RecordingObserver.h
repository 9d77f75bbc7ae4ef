#pragma once

#include "doc/CDocObserver.h"
#include "doc/CHint.h"

#include <vector>

// Records every notification: the hint number, whether a hint object came
// with it, and the hint's rows-changed flag at that moment.
class RecordingObserver : public CDocObserver {
public:
    struct Call {
        int lHint;
        bool bHint;
        int bRowsChanged;
        bool operator==(const Call&) const = default;
    };

    void OnUpdate(int lHint, CHint* pHint) override
    {
        m_calls.push_back({lHint, pHint != nullptr, pHint ? pHint->m_bRowsChanged : -1});
    }

    // The notifications that concern the entry list (not the message log).
    std::vector<Call> ListCalls() const
    {
        std::vector<Call> calls;
        for (const Call& call : m_calls) {
            if (!(call.lHint == -1 && call.bHint))
                calls.push_back(call);
        }
        return calls;
    }

    std::vector<Call> m_calls;
};
