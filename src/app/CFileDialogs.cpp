/*
 * Each call sets up a dialog on the stack and hands it to RunDialog, which blocks in its modal
 * loop and returns the chosen path.
 */
#include "app/CFileDialogs.h"

#include <QFileDialog>

namespace {

QString RunDialog(QFileDialog& dialog)
{
    dialog.setObjectName(QString::fromLatin1(CFileDialogs::kObjectName));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // Cancelling and accepting with nothing selected look the same to the caller: an empty string.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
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
    // At most one file can be chosen, so RunDialog's first path is the whole selection.
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (!filter.isEmpty())
        dialog.setNameFilter(filter);
    return RunDialog(dialog);
}

QString CFileDialogs::SaveFile(QWidget* parent, const QString& suggestedName, const QString& filter,
                               const QString& defaultSuffix)
{
    QFileDialog dialog(parent, QStringLiteral("Save As"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // Unlike ExistingFile, this also accepts a name that does not exist yet.
    dialog.setFileMode(QFileDialog::AnyFile);
    if (!filter.isEmpty())
        dialog.setNameFilter(filter);
    // With "qor", a typed "people" becomes "people.qor", and the overwrite question is about that
    // completed name.
    if (!defaultSuffix.isEmpty())
        dialog.setDefaultSuffix(defaultSuffix);
    if (!suggestedName.isEmpty())
        dialog.selectFile(suggestedName);
    return RunDialog(dialog);
}
