#pragma once

#include <cstdint>

#include <windows.h>

// The calls through which the Windows save reaches the file system, and nothing else
// does. Tests see every call through a hook, in the manner of SQLite's I/O fault
// injection, and may fail any one of them; the program never sets it.
namespace Win32Calls {

enum class Call {
    CreateFile,
    GetFileInformation,
    LockFile,
    ReadFile,
    WriteFile,
    SetEndOfFile,
    FlushFileBuffers,
    ReplaceFile,
    MoveFile,
    DeleteFile,
    FindFiles,
};
constexpr int callCount = static_cast<int>(Call::FindFiles) + 1;

// Asked before each call: `makeCall` lets it happen, any other value fails it with that
// error code. ReplaceFile failed with ERROR_UNABLE_TO_MOVE_REPLACEMENT_2 first moves
// the replaced file to the backup name, as Windows leaves it when it fails so.
constexpr DWORD makeCall = MAXDWORD;
// What the call acts on: a handle's file, or a path; a move or a replace gives the
// file at `path` the name `to`, a move with its flags.
struct Arguments {
    HANDLE file = INVALID_HANDLE_VALUE;
    const wchar_t *path = nullptr;
    const wchar_t *to = nullptr;
    DWORD flags = 0;
};
using Hook = DWORD (*)(Call call, const Arguments &arguments);
void setHook(Hook hook);

HANDLE createFile(const wchar_t *path, DWORD access, DWORD sharing, DWORD disposition);
bool getFileInformation(HANDLE file, BY_HANDLE_FILE_INFORMATION *information);
// The whole file, exclusively, or a failure at once where another handle holds a lock.
bool lockFile(HANDLE file);
// Reads or writes all of size bytes at offset, or fails.
bool readFile(HANDLE file, void *buffer, DWORD size, std::uint64_t offset);
bool writeFile(HANDLE file, const void *buffer, DWORD size, std::uint64_t offset);
bool setEndOfFile(HANDLE file, std::uint64_t size);
bool flushFileBuffers(HANDLE file);
bool replaceFile(const wchar_t *replaced, const wchar_t *replacement, const wchar_t *backup);
bool moveFile(const wchar_t *from, const wchar_t *to, DWORD flags);
bool deleteFile(const wchar_t *path);
// The names in folder that begin with prefix, or false.
bool findFiles(const wchar_t *folder, const wchar_t *prefix,
               void (*found)(const wchar_t *name, void *context), void *context);

} // namespace Win32Calls
