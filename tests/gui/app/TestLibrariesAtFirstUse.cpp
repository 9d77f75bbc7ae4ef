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

// Started as the program starts, the window draws its first picture before
// libldap (and the TLS it sets up as it loads), libcrypto or any image format
// plug-in is loaded; libldap is opened once the window is drawn, before the
// first directory command.
class TestLibrariesAtFirstUse : public CMainFrameFixture {
    Q_OBJECT
private slots:
    void theFirstPictureComesBeforeThemAndLibldapBeforeTheFirstFind();
};

namespace {

// What was loaded when the watched widget was first painted.
class CFirstPaintProbe : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !bPainted) {
            bPainted = true;
            bLdap = IsLoaded("libldap");
            bCrypto = IsLoaded("libcrypto");
            bImagePlugin = IsLoaded("libqgif") || IsLoaded("libqico") || IsLoaded("libqjpeg");
        }
        return false;
    }

    bool bPainted = false;
    bool bLdap = true;
    bool bCrypto = true;
    bool bImagePlugin = true;
};

} // namespace

void TestLibrariesAtFirstUse::theFirstPictureComesBeforeThemAndLibldapBeforeTheFirstFind()
{
    UseSampleServer();
    CFirstPaintProbe probe;
    CQuorApp app;
    QVERIFY(app.InitInstance({QStringLiteral("quor")}));
    CMainFrame& frame = *app.GetMainFrame();
    frame.installEventFilter(&probe);
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    QTRY_VERIFY(probe.bPainted);
    QVERIFY(!probe.bLdap);
    QVERIFY(!probe.bCrypto);
    QVERIFY(!probe.bImagePlugin);

    QTRY_VERIFY(IsLoaded("libldap"));
    QVERIFY(!IsLoaded("libcrypto"));
    frame.GetUFNBox()->setText(QStringLiteral("keldorn,tekra,vsk,se"));
    frame.GetBarButton(CommandIds::kFind)->click();
    QCOMPARE(app.GetDocument()->m_nEntries, 1);
}

QTEST_MAIN(TestLibrariesAtFirstUse)
#include "TestLibrariesAtFirstUse.moc"
