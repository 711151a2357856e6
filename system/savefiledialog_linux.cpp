/*
 * Sets up Qt's file dialog, blocks until it closes and returns the path without touching the file.
 */
#include "savefiledialog.h"

#include <QFileDialog>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace SaveFileDialog {

std::optional<QString> ask(QWidget *parent, const QString &title, const QString &folder,
                           const QString &proposed)
{
    QFileDialog dialog(parent, title);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(u"txt"_s);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setWindowModality(Qt::ApplicationModal);
    if (proposed.isEmpty()) {
        dialog.setDirectory(folder);
    } else {
        // For /home/a/q.txt this opens /home/a, and selectFile() then proposes q.txt.
        dialog.setDirectory(QFileInfo(proposed).absolutePath());
        dialog.selectFile(proposed);
    }
    // An empty selection counts as a cancel, since constFirst() below needs a non-empty list.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

} // namespace SaveFileDialog
