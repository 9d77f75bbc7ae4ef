#include "app/CMainFrame.h"
#include "app/CQuorApp.h"
#include "app/CommandIds.h"
#include "doc/CQuorDoc.h"
#include "gui/app/CMainFrameFixture.h"

#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <link.h>

#include <cstring>

namespace {

// Whether the process has mapped a library whose file name starts so.
bool IsLoaded(const char* prefix)
{
    struct SSearch {
        const char* prefix;
        bool bFound = false;
    } search{prefix};
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* data) {
            auto& s = *static_cast<SSearch*>(data);
            const char* slash = std::strrchr(info->dlpi_name, '/');
            const char* name = slash ? slash + 1 : info->dlpi_name;
            s.bFound = s.bFound || std::strncmp(name, s.prefix, std::strlen(s.prefix)) == 0;
            return 0;
        },
        &search);
    return search.bFound;
}

} // namespace

// The window shows, started as the program starts it, before libldap (and
// the TLS it sets up as it loads), libcrypto and any image format plug-in
// are loaded; the first directory command opens libldap.
class TestLibrariesAtFirstUse : public CMainFrameFixture {
    Q_OBJECT
private slots:
    void theWindowShowsWithoutThemAndAFindOpensLibldap();
};

void TestLibrariesAtFirstUse::theWindowShowsWithoutThemAndAFindOpensLibldap()
{
    UseSampleServer();
    CQuorApp app;
    QVERIFY(app.InitInstance({QStringLiteral("quor")}));
    CMainFrame& frame = *app.GetMainFrame();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    QCoreApplication::processEvents();
    QVERIFY(!IsLoaded("libldap"));
    QVERIFY(!IsLoaded("libcrypto"));
    for (const char* plugin : {"libqgif", "libqico", "libqjpeg"})
        QVERIFY2(!IsLoaded(plugin), plugin);

    frame.GetUFNBox()->setText(QStringLiteral("keldorn,tekra,vsk,se"));
    frame.GetBarButton(CommandIds::kFind)->click();
    QCOMPARE(app.GetDocument()->m_nEntries, 1);
    QVERIFY(IsLoaded("libldap"));
}

QTEST_MAIN(TestLibrariesAtFirstUse)
#include "TestLibrariesAtFirstUse.moc"
