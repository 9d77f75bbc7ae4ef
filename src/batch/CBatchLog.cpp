/*
 * Follows a document's message log as an observer and copies its lines to a stream, holding the
 * newest back until another line or Flush settles it.
 */
#include "batch/CBatchLog.h"

#include "doc/CQuorDoc.h"
#include "platform/CCharset.h"

// Lines logged before this point count as written.
CBatchLog::CBatchLog(CQuorDoc& doc, std::FILE* stream)
    : m_doc(doc)
    , m_stream(stream)
    , m_nWritten(doc.m_messages.size())
{
    m_doc.AddObserver(this);
}

CBatchLog::~CBatchLog()
{
    m_doc.RemoveObserver(this);
}

void CBatchLog::OnUpdate(int lHint, CHint*)
{
    if (lHint != -1)
        return;
    const std::size_t count = m_doc.m_messages.size();
    // A cleared log starts again; what was written stays written.
    if (count < m_nWritten)
        m_nWritten = 0;
    // With three lines logged, the first two go out and the third waits.
    if (count > 0)
        WriteUpTo(count - 1);
}

void CBatchLog::Flush()
{
    WriteUpTo(m_doc.m_messages.size());
    std::fflush(m_stream);
}

void CBatchLog::WriteUpTo(std::size_t end)
{
    for (; m_nWritten < end; ++m_nWritten) {
        const std::string line = CCharset::DisplayToUtf8(m_doc.m_messages[m_nWritten]) + '\n';
        std::fwrite(line.data(), 1, line.size(), m_stream);
    }
}
