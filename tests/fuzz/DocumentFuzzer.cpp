// The document loader fed any bytes as a document file. A file it takes
// shows every row, and what it then holds saves and loads back identical.
#include "CFuzzConfigDir.h"
#include "DocumentRoundTrip.h"

#include "doc/CQuorDoc.h"
#include "platform/CArchive.h"
#include "platform/CCharset.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

void LoadInMode(const std::string& bytes, CCharset::Mode mode)
{
    CCharset::SetMode(mode);
    CQuorDoc doc;
    doc.OnNewDocument();
    CArchive in(bytes);
    doc.Serialize(in);
    if (in.Failed())
        return;
    for (int row = 0; row < doc.m_nEntries; ++row) {
        doc.GetRowText(row);
        doc.GetRowIndent(row);
        doc.GetRowDN(row, true);
    }
    doc.GetRowWidth();

    const std::string saved = SavedDocument(doc);
    if (!saved.empty())
        RequireLoadsBackIdentical(saved, doc.m_nEntries);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    CFuzzConfigDir::UseShippedFiles();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    LoadInMode(bytes, CCharset::utf8);
    LoadInMode(bytes, CCharset::t61);
    return 0;
}
