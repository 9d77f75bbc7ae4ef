/*
 * Keeps the document's state around its entries: the reset to a new document, the message log, the
 * path and modified flag, and the notices to views and main window. Changed log lines go out
 * through UpdateAllViews with hint -1, apart from the row updates. Calls to the main window are
 * skipped while no host is set. OnNewDocument empties the contents first, then resets settings and
 * log, and asks for the full redraw after that.
 */
#include "doc/CQuorDoc.h"

#include "doc/CDocHost.h"
#include "doc/CDocObserver.h"

#include <algorithm>

namespace {

const char* const kNewGreeting = "Message view. Messages from the directory will be printed here.";
const char* const kDefaultSortAttr = "surname,sn";

} // namespace

CQuorDoc::CQuorDoc()
{
    m_listColumns.push_back(kDistinguishedName);
    m_strSortAttr1 = kDefaultSortAttr;
    m_strSortAttr2 = kDefaultSortAttr;
    DeriveSortTypes();
    // Without a readable table the three arrays still get one matching row.
    if (!ReadAttribCfg()) {
        m_attrNames.push_back("objectClass");
        m_attrLabels.push_back("Object Class");
        m_attrSyntaxes.push_back("ObjectClass");
    }
}

CQuorDoc::~CQuorDoc() = default;

std::int16_t CQuorDoc::ToShort(std::size_t value)
{
    // Clamps instead of wrapping: 40000 gives 32767, where a bare cast would give -25536.
    return static_cast<std::int16_t>(std::min<std::size_t>(value, 32767));
}

std::string CQuorDoc::TypeOfName(const std::string& name)
{
    // Splits at the first comma: "surname,sn" gives "sn", and a name without one is returned
    // whole.
    const std::size_t comma = name.find(',');
    return comma == std::string::npos ? name : name.substr(comma + 1);
}

void CQuorDoc::SetPathName(const std::string& path)
{
    m_strPathName = path;
    const std::size_t slash = path.find_last_of('/');
    m_strTitle = slash == std::string::npos ? path : path.substr(slash + 1);
    // A path ending in "/" leaves no file name either, so it too is untitled.
    if (m_strTitle.empty())
        m_strTitle = "Untitled";
}

// ---------------------------------------------------------------- views

void CQuorDoc::AddObserver(CDocObserver* pObserver)
{
    // A second registration is ignored, so one update never reaches an observer twice.
    if (pObserver && std::find(m_observers.begin(), m_observers.end(), pObserver) == m_observers.end())
        m_observers.push_back(pObserver);
}

void CQuorDoc::RemoveObserver(CDocObserver* pObserver)
{
    std::erase(m_observers, pObserver);
}

void CQuorDoc::UpdateAllViews(int lHint, CHint* pHint)
{
    // An observer may remove itself or another one while it is told.
    const std::vector<CDocObserver*> observers = m_observers;
    // Walks the copy but checks the live list, so an observer removed midway is not called and one
    // added midway waits for the next update.
    for (CDocObserver* pObserver : observers) {
        if (std::find(m_observers.begin(), m_observers.end(), pObserver) != m_observers.end())
            pObserver->OnUpdate(lHint, pHint);
    }
}

void CQuorDoc::SetUFNText(const std::string& text)
{
    if (m_pHost)
        m_pHost->SetUFNText(text);
}

void CQuorDoc::Beep()
{
    if (m_pHost)
        m_pHost->Beep();
}

// ------------------------------------------------------------ life cycle

void CQuorDoc::DeleteContents()
{
    m_entries.clear();
    m_levels.clear();
    m_order.clear();
    m_nSelected = 0;
    m_nEntries = 0;
    m_nRowWidth = 0;
    m_nMaxLevel = 0;
    ClearSelectedValues();
}

void CQuorDoc::SetModifiedFlag(bool bModified)
{
    if (m_bModified == bModified)
        return;
    m_bModified = bModified;
    if (m_pHost)
        m_pHost->ModifiedChanged(bModified);
}

bool CQuorDoc::OnNewDocument()
{
    DeleteContents();
    SetPathName("");
    SetModifiedFlag(false);

    m_entryLayout.clear();
    m_nSpare = 1;
    m_bShowAbsent = 0;
    if (!ReadLayoutCfg())
        m_entryLayout.push_back("objectClass");
    RebuildEntryLayout();

    m_nRowWidth = 10;
    m_nLastInsert = 0;
    m_nSortMode = SortMode::byDN;
    m_strSortAttr1 = kDefaultSortAttr;
    m_strSortAttr2 = kDefaultSortAttr;
    ClearMessages();
    AddMessage(kNewGreeting);

    m_hint.m_bRowsChanged = 1;
    UpdateAllViews(0, &m_hint);
    UpdateAllViews(0, nullptr);

    if (m_pHost)
        m_pHost->ShowInitialUFN();
    return true;
}

// ---------------------------------------------------------- message log

void CQuorDoc::NoteMessageWidth(const std::string& text)
{
    const std::int16_t width = ToShort(text.size());
    // The width only grows: replacing a 90-character last line by a shorter one keeps 90 until
    // ClearMessages.
    if (width >= m_nMessageWidth)
        m_nMessageWidth = width;
}

void CQuorDoc::AddMessage(const std::string& text)
{
    m_messages.push_back(text);
    NoteMessageWidth(text);
    UpdateAllViews(-1, &m_hint);
}

void CQuorDoc::ReplaceLastMessage(const std::string& text)
{
    if (m_messages.empty())
        m_messages.push_back(text);
    else
        m_messages.back() = text;
    NoteMessageWidth(text);
    UpdateAllViews(-1, &m_hint);
}

void CQuorDoc::ClearMessages()
{
    // Lets the next entry dropped by a full set be logged again.
    m_bFullReported = false;
    m_messages.clear();
    m_nMessageWidth = 0;
    m_nSelectedMessage = -1;
    UpdateAllViews(-1, &m_hint);
}

const std::string& CQuorDoc::GetLastMessage() const
{
    // Static, because the caller gets a reference that must outlive this call.
    static const std::string kNone;
    return m_messages.empty() ? kNone : m_messages.back();
}

void CQuorDoc::SelectMessage(int row)
{
    m_nSelectedMessage = static_cast<std::int16_t>(row);
}
