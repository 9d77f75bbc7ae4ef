#pragma once

#include <QStringList>

#include <memory>

class CMainFrame;
class CQuorDoc;

// The application object: starts the program (the document, the main
// window, an empty document, the file named on the command line, the
// initial UFN, the LDAP URL named on the command line) and owns the
// document and the window for the whole run. The toolkit's QApplication is
// created beside it, so tests can start the whole shell in their own.
class CQuorApp {
public:
    CQuorApp();
    ~CQuorApp();
    CQuorApp(const CQuorApp&) = delete;
    CQuorApp& operator=(const CQuorApp&) = delete;

    // arguments: the program's command line, the program name first; the
    // rest names a document file to open, as a path or a file:// URL.
    // startUrl: an LDAP URL whose request runs once the window is up.
    bool InitInstance(const QStringList& arguments, const QString& startUrl = QString());

    CMainFrame* GetMainFrame() const { return m_pMainFrame.get(); }
    CQuorDoc* GetDocument() const { return m_pDoc.get(); }

private:
    // The path of a document argument: a file:// URL's local file, else
    // the argument itself.
    static QString DocumentPath(const QString& argument);

    // The window is destroyed before the document it shows.
    std::unique_ptr<CQuorDoc> m_pDoc;
    std::unique_ptr<CMainFrame> m_pMainFrame;
};
