#include "runningmark.h"

#include <algorithm>
#include <string>

#include <windows.h>

void markRunning()
{
    std::wstring path(32768, L'\0');
    const DWORD size = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
    if (size == 0 || size == path.size())
        return;
    path.resize(size);
    if (path.starts_with(L"\\\\?\\"))
        path.erase(0, 4);
    std::wstring folder = path.substr(0, path.rfind(L'\\'));
    CharUpperBuffW(folder.data(), DWORD(folder.size()));
    std::replace(folder.begin(), folder.end(), L'\\', L'/');
    // Never closed: Windows lets it go with the process. A folder whose name is too long
    // for a mutex's goes unmarked, and the installer then finds the program's file busy.
    CreateMutexW(nullptr, FALSE, (L"Global\\TALVE " + folder).c_str());
}
