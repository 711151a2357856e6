#include "filesave.h"

#include "systemcalls_windows.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

using namespace Qt::StringLiterals;

namespace FileSave {

namespace {

using namespace Win32Calls;

// A file written in place keeps its earlier bytes in memory, to put them back.
constexpr std::uint64_t inPlaceLimit = 64 * 1024 * 1024;
// The copies a save makes beside the quote: the prefix and [0-9a-z]+. The earlier
// file's backup name is the prefix, a dash and a digest of the quote's name: a kill
// or a failure within a replace can leave the earlier quote there alone, so only a
// later save of that quote, once its name holds a file again, removes it.
constexpr wchar_t hiddenPrefix[] = L".~talve";

class Handle {
public:
    explicit Handle(HANDLE handle)
        : m_handle(handle)
    {
    }
    ~Handle() { close(); }
    Handle(const Handle &) = delete;
    Handle &operator=(const Handle &) = delete;

    bool valid() const { return m_handle != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return m_handle; }
    // Its data is flushed before; closing has nothing left to report.
    void close()
    {
        if (valid())
            CloseHandle(m_handle);
        m_handle = INVALID_HANDLE_VALUE;
    }

private:
    HANDLE m_handle;
};

// A last component that Windows would take for a device (CON, CON.txt, "con .txt") or
// strip of its final dots and spaces, writing another file than the one named.
bool reservedName(const QString &name)
{
    if (name.isEmpty() || name.endsWith(u'.') || name.endsWith(u' '))
        return true;
    const QString base = name.section(u'.', 0, 0).trimmed().toUpper();
    if (base == u"CON"_s || base == u"PRN"_s || base == u"AUX"_s || base == u"NUL"_s)
        return true;
    return base.size() == 4 && (base.startsWith(u"COM"_s) || base.startsWith(u"LPT"_s)) &&
           base.at(3) >= u'1' && base.at(3) <= u'9';
}

// The \\?\ form: past 260 characters, and each name exactly as given.
std::wstring fullPath(const QString &absolute)
{
    QString native = QDir::toNativeSeparators(absolute);
    if (native.endsWith(u'\\'))
        native.chop(1); // a drive's root
    native =
        native.startsWith(u"\\\\"_s) ? u"\\\\?\\UNC\\"_s + native.mid(2) : u"\\\\?\\"_s + native;
    return native.toStdWString();
}

bool isHiddenName(const std::wstring &name)
{
    const std::wstring prefix = hiddenPrefix;
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0)
        return false;
    for (std::size_t i = prefix.size(); i < name.size(); ++i) {
        const wchar_t c = name[i];
        if (!((c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'z')))
            return false;
    }
    return true;
}

std::wstring hiddenName(const std::wstring &folder)
{
    return folder + L'\\' + hiddenPrefix +
           QString::number(QRandomGenerator::system()->generate64(), 36).toStdWString();
}

// Names are alike whatever their case, as Windows compares them.
std::wstring backupName(const std::wstring &folder, const QString &name)
{
    const QByteArray digest =
        QCryptographicHash::hash(name.toLower().toUtf8(), QCryptographicHash::Sha1)
            .toHex()
            .left(16);
    return folder + L'\\' + hiddenPrefix + L'-' + QString::fromLatin1(digest).toStdWString();
}

// What a killed save left in the folder. A live save holds its copy open without
// sharing, so Windows keeps it from being deleted.
void removeLeftovers(const std::wstring &folder)
{
    findFiles(
        folder.c_str(), hiddenPrefix,
        [](const wchar_t *name, void *context) {
            if (isHiddenName(name))
                deleteFile((*static_cast<const std::wstring *>(context) + L'\\' + name).c_str());
        },
        const_cast<std::wstring *>(&folder));
}

bool writeAll(HANDLE file, QByteArrayView content)
{
    return writeFile(file, content.data(), static_cast<DWORD>(content.size()), 0);
}

// The new contents in a new file beside the quote, flushed and closed, at copy.
Outcome writeCopy(const std::wstring &folder, QByteArrayView content, std::wstring &copy)
{
    copy = hiddenName(folder);
    Handle file(createFile(copy.c_str(), GENERIC_WRITE, 0, CREATE_NEW));
    if (!file.valid())
        return Outcome::CannotCreate;
    if (writeAll(file.get(), content) && flushFileBuffers(file.get()))
        return Outcome::Saved;
    file.close();
    deleteFile(copy.c_str());
    return Outcome::WriteFailed;
}

Outcome saveNew(const std::wstring &folder, const std::wstring &target, QByteArrayView content)
{
    std::wstring copy;
    if (const Outcome written = writeCopy(folder, content, copy); written != Outcome::Saved)
        return written;
    // A move that replaces nothing: a file another program made meanwhile stays.
    if (moveFile(copy.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH))
        return Outcome::Saved;
    deleteFile(copy.c_str());
    return Outcome::CannotCreate;
}

// Replaces the file with a copy, keeping its ACL, attributes and creation time; nullopt
// where Windows refused and nothing changed, for the save to write in place.
std::optional<Outcome> replace(const std::wstring &folder, const std::wstring &target,
                               const std::wstring &backup, QByteArrayView content)
{
    std::wstring copy;
    if (const Outcome written = writeCopy(folder, content, copy); written != Outcome::Saved)
        return written;
    if (replaceFile(target.c_str(), copy.c_str(), backup.c_str())) {
        deleteFile(backup.c_str()); // the earlier file; gone once its last handle closes
        return Outcome::Saved;
    }
    const DWORD error = GetLastError();
    if (error == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2) {
        // The earlier file went to the backup name and the copy did not take its place.
        const bool putBack = moveFile(backup.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH);
        deleteFile(copy.c_str());
        return putBack ? Outcome::CannotCreate : Outcome::WriteFailed;
    }
    deleteFile(copy.c_str());
    return std::nullopt;
}

// Into the file itself, whose every other writer its lock keeps out; the earlier bytes
// go back on any failure.
Outcome writeInPlace(HANDLE file, std::uint64_t earlierSize, QByteArrayView content)
{
    if (earlierSize > inPlaceLimit || !lockFile(file))
        return Outcome::CannotCreate;
    std::vector<char> earlier(earlierSize);
    if (earlierSize && !readFile(file, earlier.data(), static_cast<DWORD>(earlierSize), 0))
        return Outcome::CannotCreate;
    if (writeAll(file, content) && setEndOfFile(file, content.size()) && flushFileBuffers(file))
        return Outcome::Saved;
    if (writeAll(file, QByteArrayView(earlier.data(), earlier.size())))
        setEndOfFile(file, earlierSize) && flushFileBuffers(file);
    return Outcome::WriteFailed;
}

} // namespace

Outcome save(const QString &path, QByteArrayView content)
{
    const QFileInfo info(path);
    if (reservedName(info.fileName()) || content.size() > MAXDWORD)
        return Outcome::CannotCreate;
    const std::wstring target = fullPath(info.absoluteFilePath());
    const std::wstring folder = fullPath(info.absolutePath());
    removeLeftovers(folder);
    // The earlier file, held until the save ends: others may read it, none may write it.
    Handle earlier(createFile(target.c_str(), GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_DELETE, OPEN_EXISTING));
    if (!earlier.valid()) {
        return GetLastError() == ERROR_FILE_NOT_FOUND ? saveNew(folder, target, content)
                                                      : Outcome::CannotCreate;
    }
    BY_HANDLE_FILE_INFORMATION file;
    // A read-only file is refused, as Windows refuses to open one for writing (Wine
    // lets root open it).
    if (!getFileInformation(earlier.get(), &file) ||
        (file.dwFileAttributes & FILE_ATTRIBUTE_READONLY))
        return Outcome::CannotCreate;
    // The name holds the quote: an earlier save's backup of it is spent.
    const std::wstring backup = backupName(folder, info.fileName());
    deleteFile(backup.c_str());
    // A file with other names stays one file with them only if written in place.
    if (file.nNumberOfLinks == 1) {
        if (const std::optional<Outcome> replaced = replace(folder, target, backup, content))
            return *replaced;
    }
    return writeInPlace(earlier.get(),
                        (std::uint64_t(file.nFileSizeHigh) << 32) | file.nFileSizeLow, content);
}

} // namespace FileSave
