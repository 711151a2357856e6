#pragma once

#include <QString>

#include <optional>

class QWidget;

// The system's dialog that asks where to save a file, modal for the whole program:
// Qt's own, or Windows' where Qt's would keep its history in the registry.
namespace SaveFileDialog {

// Opens in folder, or in proposed's folder proposing its name when proposed (a whole
// path) is not empty. A name typed without an extension gets ".txt"; saving over a
// file asks nothing. Returns the path chosen, or nullopt for a cancel.
std::optional<QString> ask(QWidget *parent, const QString &title, const QString &folder,
                           const QString &proposed);

} // namespace SaveFileDialog
