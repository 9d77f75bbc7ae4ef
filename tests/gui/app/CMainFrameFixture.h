#pragma once

#include "gui/support/ShellTestSupport.h"
#include "panes/CEntryView.h"
#include "platform/CProfile.h"

#include <QObject>
#include <QString>
#include <QTemporaryDir>

#include <string>

// What the main window's test programs share: a scratch folder for the
// settings file and a copy of the shipped configuration (every test starts
// with neither settings nor default.cfg), the shared sample directory
// running, and the helpers that write the settings and run a Find.
class CMainFrameFixture : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

protected:
    // The entry pane's first drawn value of the attribute type, or null.
    static const CEntryView::CValueSpot* FirstSpotOf(const CEntryView& view, const std::string& type);

    void WriteIni(const QString& text);
    void WriteDefaultCfg(const char* text);
    QString IniPath() const { return m_dir.filePath(QStringLiteral("QUOR.INI")); }
    std::string Ini(const char* section, const char* key) const
    {
        return CProfile(IniPath().toStdString()).GetProfileString(section, key, "<absent>");
    }
    // The settings of a run against the shared sample directory.
    void UseSampleServer(const QString& extra = QString());
    void Find(CShell& shell, const QString& text);

    QTemporaryDir m_dir;
    QString m_configDir;
};
