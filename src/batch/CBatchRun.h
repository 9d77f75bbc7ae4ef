#pragma once

#include "doc/CDocHost.h"
#include "doc/CLdifReader.h"
#include "session/CSessionHost.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

class CBatchLog;
class CBatchRequest;
class CCancelSignals;
class CLdapSession;
class CLdapUrl;
class CQuorDoc;
class CSecret;
class CSessionSettings;

// A Find, a Browse, a search or an import without a window: the document and the session of the
// window's start, the settings it reads, and in place of the window the
// two streams. The log lines go to the error stream as the message pane
// shows them, the entries found to the output stream as LDIF; nothing
// waits for input, and no secret is written.
class CBatchRun : public CSessionHost, public CDocHost {
public:
    CBatchRun(std::FILE* out, std::FILE* err);
    ~CBatchRun() override;
    CBatchRun(const CBatchRun&) = delete;
    CBatchRun& operator=(const CBatchRun&) = delete;

    // Runs the request to its end; the exit status (BatchExit).
    int Run(const CBatchRequest& request);

    // What a run came to.
    struct SOutcome {
        // Find reached its entry; Browse received at least one entry.
        bool bDone = false;
        // A name matched several entries at one of its levels.
        bool bSeveralMatches = false;
        // SIGINT or SIGTERM cancelled the wait.
        bool bCancelled = false;
    };
    static int ExitStatusOf(const SOutcome& outcome);

    // CSessionHost: no window to pump; a signal cancels the wait. The
    // choice among several matches names them and cancels.
    void PumpMessage() override;
    int ChooseMatch(const std::string& text, const std::vector<std::string>& displayTexts) override;
    // CDocHost: no UFN box and no bell; a message box is a line of the
    // error stream, answered as OK alone or as Cancel.
    void SetUFNText(const std::string& text) override;
    void Beep() override;
    Answer MessageBox(const std::string& text, Buttons buttons) override;
    void ShowInitialUFN() override;
    bool ChooseEntryType(const std::string& parent, const std::vector<std::string>& types,
                         std::string& chosen) override;
    bool AskNamingValue(const std::string& heading, const std::string& label, std::string& value) override;

private:
    // "quor: text" on the error stream, after the log lines so far.
    void Report(const std::string& text);
    // The request's name, filter or URL, and a server to ask, checked
    // before anything is sent: text is the request's text in the display
    // set, url the URL read. False once the fault is reported.
    bool CheckRequest(const CBatchRequest& request, const CSessionSettings& settings, std::string& text,
                      CLdapUrl& url);
    // The request's command on an open connection (text: its name or
    // filter as display text; url: that of --url); true when it was done.
    bool RunCommand(const CBatchRequest& request, const CSessionSettings& settings, const std::string& text,
                    const CLdapUrl& url);
    // Connects and binds as the request says (to the server of its URL, if
    // that names one); the password is wiped after.
    bool OpenAndBind(const CBatchRequest& request, const CSessionSettings& settings, const CLdapUrl& url,
                     CSecret& password);
    // The document's entries as LDIF on the output stream; false, once
    // reported, when they could not be written.
    bool WriteEntries();

    std::FILE* m_out;
    std::FILE* m_err;
    // The session goes before the document it writes to.
    std::unique_ptr<CQuorDoc> m_pDoc;
    std::unique_ptr<CLdapSession> m_pSession;
    // While the run waits for the directory.
    CBatchLog* m_pLog = nullptr;
    CCancelSignals* m_pSignals = nullptr;
    bool m_bSeveralMatches = false;
    // The records of --import, read before the run connects.
    CLdifReader m_ldif;
};
