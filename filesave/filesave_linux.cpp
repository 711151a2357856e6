#include "descriptor_linux.h"
#include "filesave.h"
#include "savelocks_linux.h"
#include "saveways_linux.h"
#include "systemcalls_linux.h"

#include <QByteArray>
#include <QFile>

#include <cerrno>
#include <climits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// The Linux save: it finds the file the path names, and takes one of the ways of
// saving (saveways_linux.h) after the earlier file's locks.
namespace FileSave {

namespace {

namespace sys = SystemCalls;

// One try, which may find the file changed under it and start again.
Result saveOnce(int folder, bool onShare, const QByteArray &name, QByteArrayView content)
{
    struct stat was = {};
    if (sys::fstatat(folder, name.constData(), &was, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno != ENOENT)
            return Outcome::CannotCreate;
        if (!onShare)
            removeLeftovers(folder, geteuid());
        return create(folder, name, content, onShare);
    }
    // A folder, FIFO, socket or device is not a quote, and opening some has effects.
    if (!S_ISREG(was.st_mode))
        return Outcome::CannotCreate;
    // Never O_CREAT: in a sticky folder, fs.protected_regular refuses it for another
    // owner's file that we may write. O_NONBLOCK: a FIFO must not hang the save.
    // Read as well, to put the earlier contents back if a save in place fails; a file
    // we may write but not read can still be replaced. On a share it is only read (and
    // gvfs refuses a read-write open).
    constexpr int flags = O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    bool readable = true;
    bool writable = !onShare;
    int fd = sys::openat(folder, name.constData(), (onShare ? O_RDONLY : O_RDWR) | flags);
    if (fd < 0 && errno == EACCES && !onShare) {
        readable = false;
        fd = sys::openat(folder, name.constData(), O_WRONLY | flags);
    }
    Descriptor earlier(fd);
    if (!earlier.isOpen())
        return errno == ENOENT ? Result(Result::Then::StartsAgain) : Result(Outcome::CannotCreate);
    if (sys::fstat(earlier.get(), &was) != 0 || !S_ISREG(was.st_mode) ||
        !lockExclusively(earlier.get(), writable))
        return Outcome::CannotCreate;
    // The name may have been given to another file between the open and the lock.
    struct stat named = {};
    if (sys::fstatat(folder, name.constData(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
        !isSameFile(named, was))
        return Result::Then::StartsAgain;
    // Other names of the quote keep the earlier contents there.
    if (onShare)
        return replaceOnShare(folder, name, earlier, was, content);
    removeLeftovers(folder, was.st_uid);

    if (was.st_nlink == 1) {
        if (const Result replaced = replace(folder, name, earlier.get(), was, content);
            replaced.then != Result::Then::WritesInPlace)
            return replaced;
    }
    if (!readable)
        return Outcome::CannotCreate;
    return writeInPlace(earlier.get(), was, content);
}

// The path with every symbolic link of its last component followed, as editors do,
// so that the link stays and its target gets the new contents.
QByteArray followLinks(QByteArray path)
{
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st = {};
        if (sys::fstatat(AT_FDCWD, path.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISLNK(st.st_mode))
            break;
        QByteArray target(PATH_MAX, '\0');
        const ssize_t size = sys::readlink(path.constData(), target.data(), target.size());
        if (size <= 0 || size == target.size())
            break;
        target.truncate(size);
        const qsizetype slash = path.lastIndexOf('/');
        path = target.startsWith('/') || slash < 0 ? target : path.left(slash + 1) + target;
    }
    return path;
}

} // namespace

Outcome save(const QString &path, QByteArrayView content)
{
    const QByteArray target = followLinks(QFile::encodeName(path));
    const qsizetype slash = target.lastIndexOf('/');
    const QByteArray folderPath = slash < 0 ? QByteArray(".") : target.left(qMax(slash, 1));
    const QByteArray name = target.mid(slash + 1);
    if (name.isEmpty())
        return Outcome::CannotCreate;
    const Descriptor folder(
        sys::openat(AT_FDCWD, folderPath.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // Unknown, the folder's file system may not be written in place, nor safely asked.
    const std::optional<bool> onShare = folder.isOpen() ? isOnShare(folder.get()) : std::nullopt;
    if (!onShare)
        return Outcome::CannotCreate;
    for (int i = 0; i < attempts; ++i) {
        if (const Result result = saveOnce(folder.get(), *onShare, name, content);
            result.then == Result::Then::Ends)
            return result.outcome;
    }
    return Outcome::CannotCreate;
}

} // namespace FileSave
