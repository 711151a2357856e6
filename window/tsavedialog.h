#pragma once

#include <QString>

#include <deque>
#include <functional>
#include <optional>

class QWidget;

// The "Grabar" dialog: asks for the quote file's path, and keeps the path chosen
// last to propose it at the next save of the run. A name typed without an extension
// gets ".txt".
class TSaveDialog {
public:
    // The user's answer to a dialog that proposes a path: the chosen path, or nullopt
    // for a cancel.
    using Answer = std::function<std::optional<QString>(const QString &proposed)>;

    // The path chosen, or nullopt when the user cancelled; the kept path changes only
    // with a choice.
    std::optional<QString> execute(QWidget *parent);

    // For tests, which cannot drive a modal file dialog in-process: the next
    // execute() takes its answer from here instead of showing the dialog.
    static void queueAnswer(Answer answer);

private:
    std::optional<QString> ask(QWidget *parent) const;
    // "cliente" becomes "cliente.txt"; a name with any extension, even a bare
    // trailing point, stays as typed.
    static QString withDefaultExtension(const QString &path);

    QString m_fileName;
    static std::deque<Answer> s_queuedAnswers;
};
