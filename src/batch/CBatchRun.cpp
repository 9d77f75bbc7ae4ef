/*
 * Carries one request from its settings to an exit status, with two streams in place of a window.
 * Run reads the settings, checks the request and reads the password first, so that a fault there
 * ends the run before a session exists. It then connects, runs the command and unbinds, and a run
 * that is done has its entries written as LDIF. The session and the document call back into this
 * same object as their host. m_pLog and m_pSignals point to locals of Run and are set just while
 * those live, so the callbacks test them before use.
 */
#include "batch/CBatchRun.h"

#include "batch/BatchExit.h"
#include "batch/CBatchLog.h"
#include "batch/CBatchRequest.h"
#include "batch/CCancelSignals.h"
#include "batch/CPasswordFile.h"
#include "batch/CSecret.h"
#include "doc/CQuorDoc.h"
#include "platform/CCharset.h"
#include "platform/CProfile.h"
#include "session/CConnectionList.h"
#include "session/CLdapFilter.h"
#include "session/CLdapSession.h"
#include "session/CLdapUrl.h"
#include "session/CSessionSettings.h"

#include <cerrno>
#include <cstring>

CBatchRun::CBatchRun(std::FILE* out, std::FILE* err)
    : m_out(out)
    , m_err(err)
{
}

// Defined here because the header only declares the document and session classes, and unique_ptr
// needs the whole types to delete them.
CBatchRun::~CBatchRun() = default;

// The order of the tests is the rank of the outcomes. A command that finished while a signal came
// in (bDone and bCancelled both true) gives batchNotDone, and several matches outrank bDone.
int CBatchRun::ExitStatusOf(const SOutcome& outcome)
{
    if (outcome.bCancelled)
        return batchNotDone;
    if (outcome.bSeveralMatches)
        return batchSeveralMatches;
    return outcome.bDone ? batchDone : batchNotDone;
}

int CBatchRun::Run(const CBatchRequest& request)
{
    // The window's start: the data files, the character set, then the
    // document, which reads its attribute labels in that set.
    CQuorDoc::ReportUnreadableDataFiles(m_err);
    // These settings stay in force when the request names no connection.
    CSessionSettings settings = CSessionSettings::Read(CProfile());
    if (std::string problem; !request.m_strConnection.empty()
                             && !CSessionSettings::Read(CProfile(), request.m_strConnection, settings, problem)) {
        Report(problem);
        return batchUsage;
    }
    // This has to come before CheckRequest, which converts the request's text to the display set.
    CCharset::SetMode(settings.m_nCharset);
    std::string text;
    CLdapUrl url;
    if (!CheckRequest(request, settings, text, url))
        return batchUsage;
    // Stays empty unless a bind name is given; OpenAndBind then binds without a name.
    CSecret password;
    if (!request.m_strBindDN.empty()) {
        std::string reason;
        if (!CPasswordFile::Read(request.m_strPasswordFile, password, reason)) {
            Report(reason);
            return batchUsage;
        }
    }

    m_pDoc = std::make_unique<CQuorDoc>();
    m_pDoc->SetHost(this);
    m_pDoc->OnNewDocument();
    // As a command of the window starts: the greeting goes.
    m_pDoc->ClearMessages();
    // From here to the last Flush, Report and ChooseMatch flush this log before they write, which
    // keeps the error stream in order.
    CBatchLog log(*m_pDoc, m_err);
    m_pLog = &log;
    m_pSession = std::make_unique<CLdapSession>(*this, *m_pDoc);
    m_pSession->SetMaxIncoming(settings.m_nMaxIncoming);
    m_pSession->SetPageSize(settings.m_nPageSize);
    m_pSession->SetReferralOptions(settings.m_referrals);
    m_pSession->SetConnectTimeout(settings.m_nConnectTimeout);
    m_pSession->SetReadAll(settings.m_bShowAllAttributes, settings.m_bShowOperational);

    SOutcome outcome;
    {
        // The signals are held back for this block alone. After it Ctrl+C has its former effect
        // again, also while the entries are written.
        CCancelSignals signals;
        m_pSignals = &signals;
        if (OpenAndBind(request, settings, url, password))
            outcome.bDone = RunCommand(request, settings, text, url);
        // Runs after a failed bind or command too, so each way through the block ends the session.
        m_pSession->Unbind();
        // Asked after Unbind, so a signal that no poll saw, even one that came during the unbind,
        // still counts as a cancel.
        outcome.bCancelled = signals.IsRaised();
        m_pSignals = nullptr;
    }
    outcome.bSeveralMatches = m_bSeveralMatches;
    log.Flush();
    m_pLog = nullptr;

    const int status = ExitStatusOf(outcome);
    // The output stream gets entries only from a run that is done: after a cancel or several
    // matches it stays empty. A failed write turns batchDone into batchNotDone.
    if (status == batchDone && !WriteEntries())
        return batchNotDone;
    return status;
}

bool CBatchRun::CheckRequest(const CBatchRequest& request, const CSessionSettings& settings, std::string& text,
                             CLdapUrl& url)
{
    const bool bName = request.m_nCommand == CBatchRequest::find || request.m_nCommand == CBatchRequest::browse;
    text = CCharset::Utf8ToDisplay(request.m_strText);
    if (bName)
        text = CLdapSession::TrimTypedName(text);
    // Only find insists on a name; an empty one passes here for browse.
    if (request.m_nCommand == CBatchRequest::find && text.empty()) {
        Report("there is no name to find; an example: quor --find keldorn,tekra,vsk,se");
        return false;
    }
    // A filter or a URL that is wrong is refused before anything is sent.
    std::string filter;
    CLdapFilter::SFault fault;
    if (request.m_nCommand == CBatchRequest::search && !CLdapFilter::Parse(text, filter, fault)) {
        Report(CCharset::DisplayToUtf8(CLdapFilter::FaultText(text, fault)));
        return false;
    }
    std::string urlFault;
    if (request.m_nCommand == CBatchRequest::url && !CLdapUrl::Parse(request.m_strText, url, urlFault)) {
        Report(CCharset::DisplayToUtf8(urlFault));
        return false;
    }
    // url is filled for the url command alone, so the other commands need a server in the
    // settings. A URL without a host needs one too.
    if (url.m_strHost.empty() && settings.m_strServer.empty()) {
        const std::string section = request.m_strConnection.empty()
                                        ? std::string(CSessionSettings::kSection)
                                        : CConnectionList(CProfile()).SectionToRead(request.m_strConnection);
        Report("no server is set: name one with server= in the " + section + " section of " + CProfile().GetPath() +
               " (or in default.cfg)");
        return false;
    }
    return true;
}

bool CBatchRun::OpenAndBind(const CBatchRequest& request, const CSessionSettings& settings, const CLdapUrl& url,
                            CSecret& password)
{
    const bool bNamed = !request.m_strBindDN.empty();
    // A URL that names a server is a connection of its own, on the
    // protocol's port unless it names one; without a host it goes to the
    // settings' server.
    const bool bUrlServer = !url.m_strHost.empty();
    // Only a URL may alter the security of the settings.
    const CConnectionSecurity security =
        request.m_nCommand == CBatchRequest::url ? url.SecurityFor(settings.m_security) : settings.m_security;
    // The bind name is display text, as the window's Bind As gives it.
    const bool bBound = m_pSession->OpenAndBind(bUrlServer ? url.ServerText() : settings.m_strServer,
                                                bUrlServer ? 0 : settings.m_nPort, bNamed,
                                                bNamed ? CCharset::Utf8ToDisplay(request.m_strBindDN) : std::string(),
                                                password.Get(), settings.m_nSizeLimit, settings.m_nTimeLimit,
                                                security);
    // Wiped whether the bind worked or not; nothing later in the run needs it.
    password.Wipe();
    return bBound;
}

bool CBatchRun::RunCommand(const CBatchRequest& request, const CSessionSettings& settings, const std::string& text,
                           const CLdapUrl& url)
{
    if (!m_pSession->SetAttributeList(m_pDoc->m_attrNames))
        return false;
    const bool bApprox = settings.m_bUseApprox != 0;
    // Entries received by the commands that list. Three entries without an error count as done;
    // none at all does not, even without an error, and the run then ends with batchNotDone.
    int received = 0;
    switch (request.m_nCommand) {
    case CBatchRequest::find:
        // Find has no count to judge: the session's own answer says whether it is done.
        return m_pSession->SearchFor(bApprox, text);
    case CBatchRequest::browse:
        received = m_pSession->BrowseUnderUFN(bApprox, text);
        break;
    case CBatchRequest::search:
        received = m_pSession->SearchByFilter(CCharset::Utf8ToDisplay(request.m_strBase), request.m_nScope, text, false);
        break;
    case CBatchRequest::url:
        received = m_pSession->SearchURL(url);
        break;
    }
    // A limit that cut the list short still shows what came; any other
    // error does not count as done.
    return received > 0 && !m_pSession->HasFailed();
}

bool CBatchRun::WriteEntries()
{
    const std::string ldif = m_pDoc->FormatLdif();
    // The flush is part of the test because stdio buffers: a full disk may show only when the
    // buffer goes out, after fwrite has taken every byte.
    if (std::fwrite(ldif.data(), 1, ldif.size(), m_out) == ldif.size() && std::fflush(m_out) == 0)
        return true;
    Report(std::string("can't write the entries to the standard output: ") + std::strerror(errno));
    return false;
}

void CBatchRun::Report(const std::string& text)
{
    if (m_pLog)
        m_pLog->Flush();
    std::fprintf(m_err, "quor: %s\n", text.c_str());
}

// ---------------------------------------------------------------- CSessionHost

void CBatchRun::PumpMessage()
{
    // IsRaised stays true once a signal has come, so each later call cancels again until the wait
    // ends. The session exists whenever m_pSignals is set.
    if (m_pSignals && m_pSignals->IsRaised())
        m_pSession->Cancel();
}

int CBatchRun::ChooseMatch(const std::string&, const std::vector<std::string>& displayTexts)
{
    // Run reads this flag after the command; it is how the several matches reach the exit status.
    m_bSeveralMatches = true;
    // After the log's "Found N matches.", one name a line, each of them a
    // name that --find takes.
    if (m_pLog)
        m_pLog->Flush();
    for (const std::string& name : displayTexts)
        std::fprintf(m_err, "  %s\n", CCharset::DisplayToUtf8(name).c_str());
    // No index of the list, so no match is picked.
    return -1;
}

// ---------------------------------------------------------------- CDocHost

void CBatchRun::SetUFNText(const std::string&) {}

void CBatchRun::Beep() {}

CDocHost::Answer CBatchRun::MessageBox(const std::string& text, Buttons buttons)
{
    std::string line = CCharset::DisplayToUtf8(text);
    // Erasing the carriage return leaves pos on the line feed, and the search goes on from there.
    // Report ends the line itself, so line feeds at the end go too: "Failed.\r\n" becomes
    // "Failed.\n" and then "Failed.".
    for (std::size_t pos = 0; (pos = line.find("\r\n", pos)) != std::string::npos;)
        line.erase(pos, 1);
    while (!line.empty() && line.back() == '\n')
        line.pop_back();
    Report(line);
    // A question is never agreed to: whatever offers more than OK is answered with Cancel.
    return buttons == ok ? answerOk : answerCancel;
}

void CBatchRun::ShowInitialUFN() {}

// False says that nothing was chosen; the caller's string stays as it was. AskNamingValue declines
// in the same way.
bool CBatchRun::ChooseEntryType(const std::string&, const std::vector<std::string>&, std::string&)
{
    return false;
}

bool CBatchRun::AskNamingValue(const std::string&, const std::string&, std::string&)
{
    return false;
}
