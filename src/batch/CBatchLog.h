#pragma once

#include "doc/CDocObserver.h"

#include <cstddef>
#include <cstdio>

class CQuorDoc;

// The document's message log written to a stream as the message pane shows
// it, line by line as UTF-8. A line is written once, in its final form:
// the newest line may still be replaced (the running "Added N entries."
// count, the "Waiting for results." dots), so it waits until the next line
// comes or Flush is called. Observes the document from construction on.
class CBatchLog : public CDocObserver {
public:
    CBatchLog(CQuorDoc& doc, std::FILE* stream);
    ~CBatchLog() override;
    CBatchLog(const CBatchLog&) = delete;
    CBatchLog& operator=(const CBatchLog&) = delete;

    // Hint -1: the log changed.
    void OnUpdate(int lHint, CHint* pHint) override;
    // Writes every line not yet written, the newest too: at the end of the
    // run, or before something else goes to the same stream. The newest
    // line is taken as final then.
    void Flush();

private:
    // Writes the lines before end that are not yet written.
    void WriteUpTo(std::size_t end);

    CQuorDoc& m_doc;
    std::FILE* m_stream;
    // The lines of the log from the start written so far.
    std::size_t m_nWritten = 0;
};
