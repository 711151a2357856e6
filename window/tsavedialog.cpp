#include "tsavedialog.h"

#include "savefiledialog.h"

#include <QDir>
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
    // Never the folder a dialog remembers from other programs: a bare name typed before
    // the first save goes to the working folder, later ones beside the last.
    return SaveFileDialog::ask(parent, u"TALVE -- Guardar Cliente y opciones elegidas"_s,
                               QDir::currentPath(), m_fileName);
}

QString TSaveDialog::withDefaultExtension(const QString &path)
{
    if (QFileInfo(path).fileName().contains(u'.'))
        return path;
    return path + u".txt"_s;
}

void TSaveDialog::queueAnswer(Answer answer) { s_queuedAnswers.push_back(std::move(answer)); }
