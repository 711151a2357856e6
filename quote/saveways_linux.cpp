#include "saveways_linux.h"
#include "descriptor_linux.h"
#include "fileidentity_linux.h"
#include "savecopy_linux.h"
#include "savelocks_linux.h"
#include "systemcalls.h"

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace FileSave {

namespace {

namespace sys = SystemCalls;

// Written in place, a file's earlier contents are kept in memory to be put back if the
// save fails; a quote is a few kilobytes, and a larger file is not one.
constexpr off_t largestInPlace = off_t{64} << 20;

// Puts the copy, complete, in the file's place, through an exchange that keeps the
// earlier file under the hidden name until the folder is synced. Where the file
// system has no exchange (NFS, SMB), a hidden second link keeps the earlier file
// instead. In place when neither can be done.
Result putInPlace(int folder, const QByteArray &name, Copy &copy)
{
    const QByteArray hidden = copy.hidden();
    if (sys::renameat2(folder, hidden.constData(), folder, name.constData(), RENAME_EXCHANGE) ==
        0) {
        if (syncFolder(folder)) {
            // The hidden name holds the earlier file now.
            copy.releaseHiddenName();
            sys::unlinkat(folder, hidden.constData(), 0);
            return Outcome::Saved;
        }
        // Back again; the copy's destructor then removes the hidden name, the copy's
        // once more. Should that fail, the name keeps the new quote, whole.
        if (sys::renameat2(folder, hidden.constData(), folder, name.constData(), RENAME_EXCHANGE) ==
            0)
            syncFolder(folder);
        return Outcome::WriteFailed;
    }

    QByteArray kept;
    for (int i = 0; i < attempts && kept.isEmpty(); ++i) {
        kept = hiddenName();
        if (sys::linkat(folder, name.constData(), folder, kept.constData(), 0) != 0) {
            kept.clear();
            if (errno != EEXIST)
                return Result::Then::WritesInPlace;
        }
    }
    if (kept.isEmpty())
        return Result::Then::WritesInPlace;
    const auto removeKept = [&] { sys::unlinkat(folder, kept.constData(), 0); };
    // A sticky folder refuses to rename over another owner's file.
    if (sys::renameat2(folder, hidden.constData(), folder, name.constData(), 0) != 0) {
        removeKept();
        return Result::Then::WritesInPlace;
    }
    copy.releaseHiddenName();
    if (syncFolder(folder)) {
        removeKept();
        return Outcome::Saved;
    }
    if (sys::renameat2(folder, kept.constData(), folder, name.constData(), 0) == 0)
        syncFolder(folder);
    else
        removeKept();
    return Outcome::WriteFailed;
}

} // namespace

Result create(int folder, const QByteArray &name, QByteArrayView content)
{
    // 0666: the umask or the folder's default ACL narrows it, as for any new file.
    Copy file(folder, 0666);
    if (!file.isOpen())
        return Outcome::CannotCreate;
    if (const Outcome written = file.complete(content); written != Outcome::Saved)
        return written;
    // Without RENAME_NOREPLACE (NFS before 4.x, SMB), a second link is as safe.
    if (sys::renameat2(folder, file.hidden().constData(), folder, name.constData(),
                       RENAME_NOREPLACE) == 0) {
        file.releaseHiddenName();
    } else if (errno != EINVAL ||
               sys::linkat(folder, file.hidden().constData(), folder, name.constData(), 0) != 0) {
        return errno == EEXIST ? Result(Result::Then::StartsAgain) : Result(Outcome::CannotCreate);
    }
    if (syncFolder(folder))
        return Outcome::Saved;
    // Not on disk: take the name back, so that no file stands where the user is told
    // none was saved.
    struct stat copied = {};
    struct stat named = {};
    if (sys::fstat(file.get(), &copied) == 0 &&
        sys::fstatat(folder, name.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        isSameFile(copied, named))
        sys::unlinkat(folder, name.constData(), 0);
    return Outcome::WriteFailed;
}

Result replace(int folder, const QByteArray &name, int earlier, const struct stat &was,
               QByteArrayView content)
{
    Copy copy(folder, 0600);
    if (!copy.isOpen() || !takeIdentity(copy.get(), earlier, was))
        return Result::Then::WritesInPlace;
    if (const Outcome written = copy.complete(content); written != Outcome::Saved)
        return written;
    return putInPlace(folder, name, copy);
}

// Room for the larger of the two
// is reserved first, so that a full disk fails before the file is touched and putting
// it back needs no new room; posix_fallocate would instead set the new size at once
// (zeros after the earlier contents) and, where the file system cannot reserve,
// glibc emulates it by writing.
Outcome writeInPlace(int fd, const struct stat &was, QByteArrayView content)
{
    if (was.st_size > largestInPlace)
        return Outcome::CannotCreate;
    const std::optional<QByteArray> earlier = readAll(fd, was.st_size);
    if (!earlier)
        return Outcome::CannotCreate;
    const auto size = static_cast<off_t>(content.size());
    if (!fitsFileSizeLimit(content.size()))
        return Outcome::WriteFailed;
    if (const off_t room = std::max(size, was.st_size);
        room > 0 && sys::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, room) != 0 && errno != EOPNOTSUPP &&
        errno != ENOSYS)
        return Outcome::WriteFailed;

    const auto becomes = [fd](QByteArrayView bytes) {
        return writeAll(fd, bytes) && sys::ftruncate(fd, static_cast<off_t>(bytes.size())) == 0 &&
               sys::fdatasync(fd) == 0 && flushByClosing(fd);
    };
    if (becomes(content))
        return Outcome::Saved;
    // Should putting it back fail as well, the file may hold part of the new quote.
    becomes(*earlier);
    return Outcome::WriteFailed;
}

} // namespace FileSave
