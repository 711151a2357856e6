#include "savefiledialog.h"

#include <QDir>
#include <QWidget>

#include <vector>

#include <windows.h>
// After windows.h, which it needs.
#include <commdlg.h>

// Windows' own dialog, asked for directly: through Qt it would come with Qt's history
// kept under HKEY_CURRENT_USER\Software\QtProject. What Windows itself remembers of
// the dialog (its last folders) is kept for every program alike.
namespace SaveFileDialog {

std::optional<QString> ask(QWidget *parent, const QString &title, const QString &folder,
                           const QString &proposed)
{
    // Room for a long path, which the save reaches through the \\?\ form.
    std::vector<wchar_t> file(32768, L'\0');
    QDir::toNativeSeparators(proposed.left(int(file.size()) - 1)).toWCharArray(file.data());
    const std::wstring initialFolder = QDir::toNativeSeparators(folder).toStdWString();
    const std::wstring caption = title.toStdWString();

    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = parent ? reinterpret_cast<HWND>(parent->window()->winId()) : nullptr;
    dialog.lpstrFile = file.data();
    dialog.nMaxFile = static_cast<DWORD>(file.size());
    dialog.lpstrInitialDir = proposed.isEmpty() ? initialFolder.c_str() : nullptr;
    dialog.lpstrTitle = caption.c_str();
    dialog.lpstrDefExt = L"txt";
    // No question before saving over a file, and the program's working folder stays.
    dialog.Flags = OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    if (!GetSaveFileNameW(&dialog))
        return std::nullopt; // cancelled, or the dialog could not show
    return QDir::fromNativeSeparators(QString::fromWCharArray(file.data()));
}

} // namespace SaveFileDialog
