/*
 * Counts the holders of each RDN and merges equal ones through one process-wide table. Share swaps
 * a pointer's RDN for the listed equal one or lists its own, and Mutable copies before a change.
 * Counts move atomically outside the table's mutex, so an RDN can reach zero while still listed;
 * Share and Release both allow for that.
 */
#include "model/CRDNPtr.h"

#include <cstddef>
#include <functional>
#include <mutex>
#include <unordered_set>

namespace {

struct ContentHash {
    std::size_t operator()(const CRDN* rdn) const
    {
        std::size_t hash = std::hash<int>()(rdn->m_bGuessed);
        for (const CAttribType& type : rdn->m_types)
            hash = hash * 31 + std::hash<std::string>()(type);
        for (const std::string& value : rdn->m_values)
            hash = hash * 31 + std::hash<std::string>()(value);
        return hash;
    }
};

struct ContentEqual {
    bool operator()(const CRDN* a, const CRDN* b) const
    {
        return a->m_bGuessed == b->m_bGuessed && a->m_types == b->m_types && a->m_values == b->m_values;
    }
};

// The process's shared RDNs, each listed until its last pointer lets go.
// Never destroyed, so that names held by static objects can still let go
// of theirs at exit.
struct SharedTable {
    std::mutex mutex;
    std::unordered_set<CRDN*, ContentHash, ContentEqual> rdns;
};

SharedTable& Table()
{
    static SharedTable& table = *new SharedTable;
    return table;
}

} // namespace

bool CRDNPtr::AddRefUnlessDying(CRDN& rdn)
{
    // A failed exchange reloads refs, so zero is tested again on each turn. A plain increment
    // could revive an RDN that Release is about to delete.
    std::uint32_t refs = rdn.m_nRefs.load(std::memory_order_relaxed);
    while (refs != 0) {
        if (rdn.m_nRefs.compare_exchange_weak(refs, refs + 1, std::memory_order_acq_rel))
            return true;
    }
    return false;
}

CRDNPtr::CRDNPtr(std::unique_ptr<CRDN> rdn) : m_pRDN(rdn.release())
{
    m_pRDN->m_nRefs = 1;
}

CRDNPtr::CRDNPtr(const CRDNPtr& other) : m_pRDN(other.m_pRDN)
{
    if (m_pRDN != nullptr)
        m_pRDN->m_nRefs.fetch_add(1, std::memory_order_relaxed);
}

CRDNPtr& CRDNPtr::operator=(const CRDNPtr& other)
{
    // The copy takes its reference before the old RDN is let go, so assigning a pointer to itself
    // cannot delete what it holds.
    CRDNPtr copy(other);
    return *this = std::move(copy);
}

CRDNPtr& CRDNPtr::operator=(CRDNPtr&& other) noexcept
{
    if (this != &other) {
        Release();
        m_pRDN = other.m_pRDN;
        other.m_pRDN = nullptr;
    }
    return *this;
}

CRDN& CRDNPtr::Mutable()
{
    // A listed RDN is copied even when this is its only holder, since changing it in place would
    // leave it filed under the hash of its old content. The copy starts unlisted.
    if (m_pRDN->m_nRefs.load(std::memory_order_acquire) != 1 || m_pRDN->m_bInterned) {
        CRDNPtr own(std::make_unique<CRDN>(*m_pRDN));
        *this = std::move(own);
    }
    return *m_pRDN;
}

void CRDNPtr::Share()
{
    if (m_pRDN->m_bInterned)
        return;
    SharedTable& table = Table();
    const std::lock_guard<std::mutex> lock(table.mutex);
    const auto found = table.rdns.find(m_pRDN);
    if (found != table.rdns.end()) {
        CRDN* const listed = *found;
        if (AddRefUnlessDying(*listed)) {
            // Not listed, so letting go of it needs no lock.
            Release();
            m_pRDN = listed;
            return;
        }
        // The listed one is being destroyed: this one takes its place.
        table.rdns.erase(found);
    }
    table.rdns.insert(m_pRDN);
    m_pRDN->m_bInterned = true;
}

void CRDNPtr::Release()
{
    if (m_pRDN == nullptr || m_pRDN->m_nRefs.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    if (m_pRDN->m_bInterned) {
        SharedTable& table = Table();
        const std::lock_guard<std::mutex> lock(table.mutex);
        const auto found = table.rdns.find(m_pRDN);
        // The lookup goes by content, so it may find an equal RDN that Share listed in this one's
        // place; that one must stay.
        if (found != table.rdns.end() && *found == m_pRDN)
            table.rdns.erase(found);
    }
    delete m_pRDN;
    m_pRDN = nullptr;
}
