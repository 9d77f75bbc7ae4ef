/*
 * Sets up the files a main window test starts from and drives a search through the window's own
 * controls. Qt Test runs initTestCase once, before init and the writers use its folder, and init
 * before each test, so a test writes its settings itself.
 */
#include "gui/app/CMainFrameFixture.h"

#include "app/CommandIds.h"
#include "support/CSampleDirectory.h"

#include <QFile>
#include <QLineEdit>
#include <QtTest>

using namespace CommandIds;

// The view keeps ownership: the pointer is good only as long as the view holds that spot.
const CEntryView::CValueSpot* CMainFrameFixture::FirstSpotOf(const CEntryView& view, const std::string& type)
{
    for (const auto& spot : view.GetValueSpots())
        if (spot->m_strType == type)
            return spot.get();
    return nullptr;
}

void CMainFrameFixture::initTestCase()
{
    QVERIFY(m_dir.isValid());
    UseShippedConfig(m_dir.path(), m_configDir);
    const CSampleDirectory& dir = CSampleDirectory::Shared();
    QVERIFY2(dir.IsRunning(), dir.ErrorText().c_str());
}

void CMainFrameFixture::init()
{
    // Removing a file that does not exist just returns false, so the first test passes here too.
    QFile::remove(IniPath());
    QFile::remove(m_configDir + QStringLiteral("/default.cfg"));
}

void CMainFrameFixture::WriteIni(const QString& text)
{
    QFile file(IniPath());
    // A failed check leaves only this helper; the calling test runs on.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.toUtf8());
}

void CMainFrameFixture::WriteDefaultCfg(const char* text)
{
    QFile file(m_configDir + QStringLiteral("/default.cfg"));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

void CMainFrameFixture::UseSampleServer(const QString& extra)
{
    const CSampleDirectory& dir = CSampleDirectory::Shared();
    // The extra text follows the port line, so bare key=value lines in it belong to
    // [Configuration].
    WriteIni(QStringLiteral("[Configuration]\nserver=127.0.0.1\nport=%1\n%2").arg(dir.Port()).arg(extra));
}

void CMainFrameFixture::Find(CShell& shell, const QString& text)
{
    shell.frame.GetUFNBox()->setText(text);
    Click(shell.frame, kFind);
}
