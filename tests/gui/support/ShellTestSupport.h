#pragma once

#include "app/CMainFrame.h"
#include "doc/CQuorDoc.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QStringList>
#include <QtTest>

#include <algorithm>
#include <string>

// The document and its main window, as the application object makes them.
template <class TFrame>
struct CShellOf {
    CShellOf()
        : frame(doc)
    {
        doc.SetHost(&frame);
        doc.OnNewDocument();
        frame.ActivateFrame();
        frame.ShowInitialUFN();
    }
    ~CShellOf() { doc.SetHost(nullptr); }

    CQuorDoc doc;
    TFrame frame;
};
using CShell = CShellOf<CMainFrame>;

// A copy of the shipped configuration files in the folder config below
// dir, which QUOR_CONFIG_DIR then names (tests may write default.cfg there);
// QUOR_INI names dir's QUOR.INI.
inline void UseShippedConfig(const QString& dir, QString& configDir)
{
    configDir = dir + QStringLiteral("/config");
    QVERIFY(QDir().mkpath(configDir));
    const QDir data(QStringLiteral(QUOR_SOURCE_DIR "/data"));
    for (const QString& name : data.entryList(QDir::Files))
        QVERIFY(QFile::copy(data.filePath(name), configDir + QLatin1Char('/') + name));
    qputenv("QUOR_CONFIG_DIR", configDir.toLocal8Bit());
    qputenv("QUOR_INI", (dir + QStringLiteral("/QUOR.INI")).toLocal8Bit());
}

inline bool HasMessage(const CQuorDoc& doc, const std::string& line)
{
    return std::find(doc.m_messages.begin(), doc.m_messages.end(), line) != doc.m_messages.end();
}

inline QString Messages(const CQuorDoc& doc)
{
    QStringList lines;
    for (const std::string& line : doc.m_messages)
        lines << QString::fromStdString(line);
    return lines.join(QLatin1Char('\n'));
}

inline void Click(CMainFrame& frame, int id)
{
    QPushButton* button = frame.GetBarButton(id);
    QVERIFY(button && button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
}

inline void Run(CMainFrame& frame, int id)
{
    QAction* action = frame.GetAction(id);
    QVERIFY(action && action->isEnabled());
    action->trigger();
}

