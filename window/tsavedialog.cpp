#include "tsavedialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

using namespace Qt::StringLiterals;

std::deque<TSaveDialog::Answer> TSaveDialog::s_queuedAnswers;

std::optional<QString> TSaveDialog::execute(QWidget *parent)
{
    std::optional<QString> chosen;
    if (s_queuedAnswers.empty()) {
        chosen = ask(parent);
    } else {
        const Answer answer = std::move(s_queuedAnswers.front());
        s_queuedAnswers.pop_front();
        chosen = answer(m_fileName);
    }
    if (!chosen)
        return std::nullopt;
    // A native dialog may not apply the default extension itself.
    m_fileName = withDefaultExtension(*chosen);
    return m_fileName;
}

std::optional<QString> TSaveDialog::ask(QWidget *parent) const
{
    QFileDialog dialog(parent, u"TALVE -- Guardar Cliente y opciones elegidas"_s);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(u"txt"_s);
    // Saving again under the same name replaces the quote without a question.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setWindowModality(Qt::ApplicationModal);
    // Never the folder Qt's dialog remembers from other programs: a bare name typed
    // before the first save goes to the working folder, later ones beside the last.
    if (m_fileName.isEmpty()) {
        dialog.setDirectory(QDir::currentPath());
    } else {
        dialog.setDirectory(QFileInfo(m_fileName).absolutePath());
        dialog.selectFile(m_fileName);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

QString TSaveDialog::withDefaultExtension(const QString &path)
{
    if (QFileInfo(path).fileName().contains(u'.'))
        return path;
    return path + u".txt"_s;
}

void TSaveDialog::queueAnswer(Answer answer) { s_queuedAnswers.push_back(std::move(answer)); }
