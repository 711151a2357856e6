// Writes the shared quote cases' expected files into a folder, for the display tests
// written in shell, so that each expectation is typed once, in quotecases.h; and the
// window's accessible controls (accessiblecontrols.h), a line "ROLE<TAB>NAME" each.
//   quote_fixtures FOLDER

#include "accessiblecontrols.h"
#include "quotecases.h"

#include <QDir>
#include <QFile>

int main(int argc, char *argv[])
{
    if (argc != 2)
        return 2;
    const QString folder = QFile::decodeName(argv[1]);
    if (!QDir().mkpath(folder))
        return 1;
    const std::pair<const char *, const QByteArray &> cases[] = {
        {"start_up.txt", QuoteCases::StartUp::fileBytes},
        {"worked_case.txt", QuoteCases::WorkedCase::fileBytes},
        {"worked_case_ascii.txt", QuoteCases::WorkedCase::asciiFileBytes},
    };
    for (const auto &[name, bytes] : cases) {
        QFile file(folder + u'/' + QLatin1String(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush())
            return 1;
    }
    QByteArray table;
    for (const AccessibleControls::Control &control : AccessibleControls::all())
        table += QByteArray(AccessibleControls::roleName(control.role)) + '\t' +
                 control.name.toUtf8() + '\n';
    QFile controls(folder + QStringLiteral("/accessible_controls.tsv"));
    return controls.open(QIODevice::WriteOnly) && controls.write(table) == table.size() &&
                   controls.flush()
               ? 0
               : 1;
}
