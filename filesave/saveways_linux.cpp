#include "saveways_linux.h"
#include "descriptor_linux.h"
#include "fileidentity_linux.h"
#include "savecopy_linux.h"
#include "savelocks_linux.h"
#include "systemcalls_linux.h"

#include <algorithm>
#include <cerrno>
#include <optional>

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

    const QByteArray kept = linkHidden(folder, name);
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

// On a share, the copy takes the name by a rename over the earlier file, which keeps a
// hidden second name until the folder is synced. Where the share has no links (SMB
// through libsmbclient, gvfs), a rename over a file is a removal and then a rename, so
// the earlier file is moved aside instead, under a name the sweep takes only once the
// quote's name holds a file again: should the server go between the two renames, the
// earlier quote is left there, whole.
Outcome putInPlaceOnShare(int folder, const QByteArray &name, Copy &copy)
{
    // Samba refuses to rename a file that a client holds open.
    copy.close();
    QByteArray kept = linkHidden(folder, name);
    const bool linked = !kept.isEmpty();
    if (!linked) {
        kept = asideName(name);
        if (sys::renameat2(folder, name.constData(), folder, kept.constData(), 0) != 0)
            return Outcome::CannotCreate;
    }
    // The earlier file under its name again, or only its hidden second name gone.
    const auto putBack = [&] {
        return linked ? sys::unlinkat(folder, kept.constData(), 0) == 0
                      : sys::renameat2(folder, kept.constData(), folder, name.constData(), 0) == 0;
    };
    if (sys::renameat2(folder, copy.hidden().constData(), folder, name.constData(), 0) != 0)
        return putBack() ? Outcome::CannotCreate : Outcome::WriteFailed;
    copy.releaseHiddenName();
    if (syncFolder(folder)) {
        sys::unlinkat(folder, kept.constData(), 0);
        return Outcome::Saved;
    }
    if (sys::renameat2(folder, kept.constData(), folder, name.constData(), 0) == 0)
        syncFolder(folder);
    else if (linked)
        sys::unlinkat(folder, kept.constData(), 0);
    return Outcome::WriteFailed;
}

// A file system with neither RENAME_NOREPLACE nor links (smbnetfs, gvfs): the name is
// taken first by an empty file of the save's own, created exclusively (which SMB and
// SFTP servers do in one step), and the complete copy, closed, is then renamed over
// it. Another client's save of that name meanwhile finds a file there and replaces it,
// as it would any quote; a reader in that moment finds an empty file; a save cut
// between the two steps leaves the empty file, which it removes unless the server is
// gone.
Result claimAndRename(int folder, const QByteArray &name, Copy &copy)
{
    Descriptor claim(sys::openat(folder, name.constData(),
                                 O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (!claim.isOpen())
        return errno == EEXIST ? Result(Result::Then::StartsAgain) : Result(Outcome::CannotCreate);
    struct stat claimed = {};
    const bool known = sys::fstat(claim.get(), &claimed) == 0;
    // Both closed before the rename: libfuse hides an open target under a name of its
    // own first, and Samba refuses to rename an open source.
    claim.close();
    copy.close();
    if (sys::renameat2(folder, copy.hidden().constData(), folder, name.constData(), 0) == 0) {
        copy.releaseHiddenName();
        return Outcome::Saved;
    }
    struct stat named = {};
    if (known && sys::fstatat(folder, name.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        isSameFile(named, claimed) && named.st_size == 0)
        sys::unlinkat(folder, name.constData(), 0);
    return Outcome::CannotCreate;
}

} // namespace

Result create(int folder, const QByteArray &name, QByteArrayView content, bool onShare)
{
    // 0666: the umask or the folder's default ACL narrows it, as for any new file.
    Copy file(folder, 0666);
    if (!file.isOpen())
        return Outcome::CannotCreate;
    if (const Outcome written = file.complete(content); written != Outcome::Saved)
        return written;
    struct stat copied = {};
    if (sys::fstat(file.get(), &copied) != 0)
        return Outcome::WriteFailed;
    if (onShare)
        removeLeftoversOnShare(folder, geteuid(), copied.st_mtim);
    // Without RENAME_NOREPLACE (NFS before 4.x, SMB), a second link is as safe.
    if (sys::renameat2(folder, file.hidden().constData(), folder, name.constData(),
                       RENAME_NOREPLACE) == 0) {
        file.releaseHiddenName();
    } else if (errno != EINVAL) {
        return errno == EEXIST ? Result(Result::Then::StartsAgain) : Result(Outcome::CannotCreate);
    } else if (sys::linkat(folder, file.hidden().constData(), folder, name.constData(), 0) != 0) {
        if (errno == EEXIST)
            return Result::Then::StartsAgain;
        if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS)
            return Outcome::CannotCreate;
        if (const Result claimed = claimAndRename(folder, name, file);
            claimed.then != Result::Then::Ends || claimed.outcome != Outcome::Saved)
            return claimed;
    }
    if (syncFolder(folder))
        return Outcome::Saved;
    // Not on disk: take the name back, so that no file stands where the user is told
    // none was saved.
    struct stat named = {};
    if (sys::fstatat(folder, name.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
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

Outcome replaceOnShare(int folder, const QByteArray &name, Descriptor &earlier,
                       const struct stat &was, QByteArrayView content)
{
    // Made with the earlier file's mode: a server may refuse a later change.
    Copy copy(folder, was.st_mode & 0777);
    if (!copy.isOpen())
        return Outcome::CannotCreate;
    keepOwnerAndMode(copy.get(), was);
    if (const Outcome written = copy.complete(content); written != Outcome::Saved)
        return written;
    struct stat copied = {};
    if (sys::fstat(copy.get(), &copied) != 0)
        return Outcome::WriteFailed;
    removeLeftoversOnShare(folder, was.st_uid, copied.st_mtim);
    // libfuse hides a file still open under a name of its own before a rename over it,
    // which makes the rename two steps on the server.
    earlier.close();
    return putInPlaceOnShare(folder, name, copy);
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
