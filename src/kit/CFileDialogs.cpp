/*
 * Runs the open and save dialogs and hands back the chosen path. The public calls set title and
 * mode, Prepare adds the start folder and filters, and RunDialog shows the dialog and remembers
 * the folder of an accepted file. That folder is kept in the profile, where StartFolder looks for
 * it at the next call.
 */
#include "kit/CFileDialogs.h"

#include "platform/CProfile.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace {

const char* const kConfiguration = "Configuration";
const char* const kLastFolderKey = "lastFolder";

// The folder of the document open in parent's window, else the one the
// user last chose a file in; empty when neither is there (a folder removed
// since counts as none).
QString StartFolder(const QWidget* parent)
{
    for (const QWidget* widget = parent; widget; widget = widget->parentWidget()) {
        if (widget->windowFilePath().isEmpty())
            continue;
        const QString folder = QFileInfo(widget->windowFilePath()).absolutePath();
        if (QDir(folder).exists())
            return folder;
        // Only the nearest widget with a path counts: when its folder is gone, the remembered
        // folder is tried, not a window further up.
        break;
    }
    const QString last =
        QString::fromStdString(CProfile().GetProfileString(kConfiguration, kLastFolderKey, ""));
    return !last.isEmpty() && QDir(last).exists() ? last : QString();
}

// The given filters, then every file.
QStringList NameFilters(const QString& filter)
{
    // Splitting an empty text would give one empty filter, hence the separate case.
    QStringList filters = filter.isEmpty() ? QStringList() : filter.split(QStringLiteral(";;"));
    filters << QString::fromLatin1(CFileDialogs::kAllFiles);
    return filters;
}

void Prepare(QFileDialog& dialog, QWidget* parent, const QString& filter)
{
    dialog.setObjectName(QString::fromLatin1(CFileDialogs::kObjectName));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (const QString folder = StartFolder(parent); !folder.isEmpty())
        dialog.setDirectory(folder);
    dialog.setNameFilters(NameFilters(filter));
}

QString RunDialog(QFileDialog& dialog)
{
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    const QString chosen = dialog.selectedFiles().constFirst();
    // Written only after a choice, so a cancelled dialog leaves the remembered folder alone.
    CProfile().WriteProfileString(kConfiguration, kLastFolderKey, QFileInfo(chosen).absolutePath().toStdString());
    return chosen;
}

}  // namespace

QString CFileDialogs::OpenFile(QWidget* parent, const QString& filter)
{
    return OpenFile(parent, QStringLiteral("Open"), filter);
}

QString CFileDialogs::OpenFile(QWidget* parent, const QString& title, const QString& filter)
{
    QFileDialog dialog(parent, title);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    Prepare(dialog, parent, filter);
    return RunDialog(dialog);
}

QString CFileDialogs::SaveFile(QWidget* parent, const QString& suggestedName, const QString& filter,
                               const QString& defaultSuffix)
{
    QFileDialog dialog(parent, QStringLiteral("Save As"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    Prepare(dialog, parent, filter);
    // With the suffix "qor", a typed "plan" comes back as "plan.qor".
    if (!defaultSuffix.isEmpty())
        dialog.setDefaultSuffix(defaultSuffix);
    // Prepare has set the directory by now, so a bare name is selected in that folder.
    if (!suggestedName.isEmpty())
        dialog.selectFile(suggestedName);
    return RunDialog(dialog);
}
