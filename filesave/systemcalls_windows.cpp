#include "systemcalls_windows.h"

#include <string>

namespace Win32Calls {

namespace {

Hook currentHook = nullptr;

// Makes the call unless the hook fails it, with its error as GetLastError's.
template <typename Result, typename Function>
Result make(Call call, const Arguments &arguments, Result failed, Function function)
{
    const DWORD verdict = currentHook ? currentHook(call, arguments) : makeCall;
    if (verdict == makeCall)
        return function();
    SetLastError(verdict);
    return failed;
}

OVERLAPPED at(std::uint64_t offset)
{
    OVERLAPPED overlapped{};
    overlapped.Offset = static_cast<DWORD>(offset);
    overlapped.OffsetHigh = static_cast<DWORD>(offset >> 32);
    return overlapped;
}

// A read or write of all of size bytes at offset; one that stops short fails with
// shortError.
template <typename Transfer>
bool whole(DWORD size, std::uint64_t offset, DWORD shortError, Transfer transfer)
{
    OVERLAPPED overlapped = at(offset);
    DWORD done = 0;
    if (!transfer(&overlapped, &done))
        return false;
    if (done != size)
        SetLastError(shortError);
    return done == size;
}

} // namespace

void setHook(Hook hook) { currentHook = hook; }

HANDLE createFile(const wchar_t *path, DWORD access, DWORD sharing, DWORD disposition)
{
    return make(Call::CreateFile, {.path = path}, INVALID_HANDLE_VALUE, [&] {
        return CreateFileW(path, access, sharing, nullptr, disposition, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
    });
}

bool getFileInformation(HANDLE file, BY_HANDLE_FILE_INFORMATION *information)
{
    return make(Call::GetFileInformation, {.file = file}, false,
                [&] { return GetFileInformationByHandle(file, information) != 0; });
}

bool lockFile(HANDLE file)
{
    return make(Call::LockFile, {.file = file}, false, [&] {
        OVERLAPPED whole = at(0);
        return LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD,
                          MAXDWORD, &whole) != 0;
    });
}

bool readFile(HANDLE file, void *buffer, DWORD size, std::uint64_t offset)
{
    return make(Call::ReadFile, {.file = file}, false, [&] {
        return whole(size, offset, ERROR_HANDLE_EOF, [&](OVERLAPPED *at, DWORD *done) {
            return ReadFile(file, buffer, size, done, at) != 0;
        });
    });
}

bool writeFile(HANDLE file, const void *buffer, DWORD size, std::uint64_t offset)
{
    return make(Call::WriteFile, {.file = file}, false, [&] {
        return whole(size, offset, ERROR_DISK_FULL, [&](OVERLAPPED *at, DWORD *done) {
            return WriteFile(file, buffer, size, done, at) != 0;
        });
    });
}

bool setEndOfFile(HANDLE file, std::uint64_t size)
{
    return make(Call::SetEndOfFile, {.file = file}, false, [&] {
        FILE_END_OF_FILE_INFO end{};
        end.EndOfFile.QuadPart = static_cast<LONGLONG>(size);
        return SetFileInformationByHandle(file, FileEndOfFileInfo, &end, sizeof end) != 0;
    });
}

bool flushFileBuffers(HANDLE file)
{
    return make(Call::FlushFileBuffers, {.file = file}, false,
                [&] { return FlushFileBuffers(file) != 0; });
}

bool replaceFile(const wchar_t *replaced, const wchar_t *replacement, const wchar_t *backup)
{
    const DWORD verdict =
        currentHook ? currentHook(Call::ReplaceFile, {.path = replacement, .to = replaced})
                    : makeCall;
    if (verdict == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2)
        MoveFileExW(replaced, backup, MOVEFILE_REPLACE_EXISTING);
    if (verdict != makeCall) {
        SetLastError(verdict);
        return false;
    }
    // No flags: a replace that cannot keep the file's ACL and attributes fails rather
    // than drop them.
    return ReplaceFileW(replaced, replacement, backup, 0, nullptr, nullptr) != 0;
}

bool moveFile(const wchar_t *from, const wchar_t *to, DWORD flags)
{
    return make(Call::MoveFile, {.path = from, .to = to, .flags = flags}, false,
                [&] { return MoveFileExW(from, to, flags) != 0; });
}

bool deleteFile(const wchar_t *path)
{
    return make(Call::DeleteFile, {.path = path}, false, [&] { return DeleteFileW(path) != 0; });
}

bool findFiles(const wchar_t *folder, const wchar_t *prefix,
               void (*found)(const wchar_t *name, void *context), void *context)
{
    return make(Call::FindFiles, {.path = folder}, false, [&] {
        const std::wstring pattern = std::wstring(folder) + L'\\' + prefix + L'*';
        WIN32_FIND_DATAW entry;
        const HANDLE search = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &entry,
                                               FindExSearchNameMatch, nullptr, 0);
        if (search == INVALID_HANDLE_VALUE)
            return GetLastError() == ERROR_FILE_NOT_FOUND;
        do
            found(entry.cFileName, context);
        while (FindNextFileW(search, &entry));
        const bool complete = GetLastError() == ERROR_NO_MORE_FILES;
        FindClose(search);
        return complete;
    });
}

} // namespace Win32Calls
