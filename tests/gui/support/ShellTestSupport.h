#pragma once

#include "app/CMainFrame.h"
#include "doc/CQuorDoc.h"

#include <QAction>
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

