// Takes the pictures of the program for its documentation: starts the sample
// directory, runs Quor's main window offscreen against it and saves
//   screenshot.png   the window after a Find of keldorn,tekra,vsk,se
//   edit-form.png    the window with the Modify form of Smith, John
//   listview.png, entryview.png, messageview.png
//                    the three panes after a Browse below tekra,vsk,se
// into the folder given as the argument.
//
//     QT_QPA_PLATFORM=offscreen quor_screenshots docs
#include "app/CMainFrame.h"
#include "app/CQuorApp.h"
#include "app/CommandIds.h"
#include "doc/CQuorDoc.h"
#include "panes/CEntryView.h"
#include "panes/CListView.h"
#include "panes/CMessageView.h"
#include "support/CSampleDirectory.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>

namespace {

bool WriteFile(const QString& path, const QString& text)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(text.toUtf8()) >= 0;
}

// The shipped configuration files with a site's default.cfg beside them,
// and a profile that names the sample directory's port and the window's
// placement.
bool PrepareSettings(const QString& dir, int port)
{
    const QString config = dir + QStringLiteral("/config");
    if (!QDir().mkpath(config))
        return false;
    const QDir data(QStringLiteral(QUOR_SOURCE_DIR "/data"));
    for (const QString& name : data.entryList(QDir::Files)) {
        if (!QFile::copy(data.filePath(name), config + QLatin1Char('/') + name))
            return false;
    }
    qputenv("QUOR_CONFIG_DIR", config.toLocal8Bit());
    qputenv("QUOR_INI", (dir + QStringLiteral("/QUOR.INI")).toLocal8Bit());
    return WriteFile(config + QStringLiteral("/default.cfg"),
                     QStringLiteral("server=127.0.0.1\ninitUFN=keldorn,tekra,vsk,se\n")) &&
           WriteFile(dir + QStringLiteral("/QUOR.INI"),
                     QStringLiteral("[Configuration]\nport=%1\n[Window size]\nRect=0000 0000 0800 0600\n").arg(port));
}

// Lets the window lay out and paint what the last command changed.
void Settle()
{
    for (int i = 0; i < 10; ++i) {
        QCoreApplication::processEvents();
        QThread::msleep(20);
    }
}

bool Save(QWidget* widget, const QString& folder, const char* name)
{
    Settle();
    const QString path = folder + QLatin1Char('/') + QLatin1String(name);
    if (!widget->grab().save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("wrote %s\n", qPrintable(path));
    return true;
}

void Press(CMainFrame& frame, int id)
{
    frame.GetBarButton(id)->click();
}

}  // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const QString folder = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "cannot make the folder %s\n", qPrintable(folder));
        return 1;
    }
    CSampleDirectory server;
    if (!server.IsRunning()) {
        std::fprintf(stderr, "the sample directory did not start:\n%s\n", server.ErrorText().c_str());
        return 1;
    }
    QTemporaryDir settings;
    if (!settings.isValid() || !PrepareSettings(settings.path(), server.Port())) {
        std::fprintf(stderr, "cannot write the settings\n");
        return 1;
    }

    CQuorApp quor;
    if (!quor.InitInstance(QApplication::arguments().mid(0, 1)))
        return 1;
    CMainFrame& frame = *quor.GetMainFrame();
    CQuorDoc& doc = *quor.GetDocument();
    Settle();

    // The initial UFN is in the box: Find it.
    Press(frame, CommandIds::kFind);
    bool bSaved = Save(&frame, folder, "screenshot.png");

    // The Modify form, bound as the sample's administrator.
    frame.GetSession().Unbind();
    frame.m_strBindUser = server.BindDN();
    frame.m_strPassword = server.Password();
    frame.m_bBoundAsUser = 1;
    frame.GetUFNBox()->setText(QStringLiteral("smith,sales,acme,gb"));
    Press(frame, CommandIds::kFind);
    frame.GetAction(CommandIds::kModify)->trigger();
    bSaved = Save(&frame, folder, "edit-form.png") && bSaved;
    frame.GetAction(CommandIds::kCancel)->trigger();

    // The panes after a Browse.
    frame.GetUFNBox()->setText(QStringLiteral("tekra,vsk,se"));
    Press(frame, CommandIds::kBrowse);
    bSaved = Save(frame.GetListView(), folder, "listview.png") && bSaved;
    bSaved = Save(frame.GetEntryView(), folder, "entryview.png") && bSaved;
    bSaved = Save(frame.GetMessageView(), folder, "messageview.png") && bSaved;

    // Nothing to save at the end.
    doc.SetModifiedFlag(false);
    return bSaved ? 0 : 1;
}
