#pragma once

#include "FuzzCheck.h"

#include "doc/CQuorDoc.h"
#include "platform/CArchive.h"
#include "platform/CCharset.h"

#include <string>

// The bytes a save of the document writes; empty when the save fails.
inline std::string SavedDocument(CQuorDoc& doc)
{
    CArchive ar(CCharset::DocumentSchema());
    doc.Serialize(ar);
    return ar.Failed() ? std::string() : ar.GetBytes();
}

// A document saved as saved, with nEntries entries, loads again whole and
// saves back identical.
inline void RequireLoadsBackIdentical(const std::string& saved, int nEntries)
{
    CQuorDoc again;
    again.OnNewDocument();
    CArchive ar(saved);
    again.Serialize(ar);
    FuzzRequire(!ar.Failed() && again.m_nEntries == nEntries, "a saved document loads again whole");
    FuzzRequire(SavedDocument(again) == saved, "a saved document loads back identical");
}
