#pragma once

class CHint;

// A view of the document. The document calls OnUpdate on every observer
// when it changes: hint -1 with a CHint is the message log only; a row
// number with a CHint is that list row (or every row from it on when
// m_bRowsChanged is set); no hint object means redraw everything.
class CDocObserver {
public:
    virtual ~CDocObserver() = default;
    virtual void OnUpdate(int lHint, CHint* pHint) = 0;
};
