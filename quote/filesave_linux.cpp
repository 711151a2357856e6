#include "filesave.h"
#include "systemcalls.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <optional>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace FileSave {

namespace {

namespace sys = SystemCalls;

// Saves that find the file changed under them start again this often, then give up.
constexpr int attempts = 8;

// Written in place, a file's earlier contents are kept in memory to be put back if the
// save fails; a quote is a few kilobytes, and a larger file is not one.
constexpr off_t largestInPlace = off_t{64} << 20;

constexpr char hiddenPrefix[] = ".~talve";

class Descriptor {
public:
    explicit Descriptor(int fd = -1)
        : m_fd(fd)
    {
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    ~Descriptor()
    {
        if (m_fd >= 0)
            sys::close(m_fd);
    }

    int get() const { return m_fd; }
    bool isOpen() const { return m_fd >= 0; }

private:
    int m_fd;
};

// A write-back file system (NFS, SMB) may report a failed write only when a descriptor
// of the file is closed; closing a duplicate learns it and keeps the file open.
bool flushByClosing(int fd)
{
    const int duplicate = sys::dup(fd);
    return duplicate >= 0 && sys::close(duplicate) == 0;
}

bool writeAll(int fd, QByteArrayView content)
{
    off_t offset = 0;
    while (offset < content.size()) {
        const ssize_t written = sys::pwrite(fd, content.data() + offset,
                                            static_cast<size_t>(content.size() - offset), offset);
        if (written <= 0)
            return false;
        offset += written;
    }
    return true;
}

std::optional<QByteArray> readAll(int fd, off_t size)
{
    QByteArray bytes(static_cast<qsizetype>(size), '\0');
    off_t offset = 0;
    while (offset < size) {
        const ssize_t read =
            sys::pread(fd, bytes.data() + offset, static_cast<size_t>(size - offset), offset);
        if (read <= 0)
            return std::nullopt;
        offset += read;
    }
    return bytes;
}

// Past the size limit a write stops short, midway through the file.
bool fitsFileSizeLimit(qsizetype size)
{
    rlimit limit{};
    return getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY ||
           static_cast<rlim_t>(size) <= limit.rlim_cur;
}

// A name is durable only once its folder is on disk too; some file systems cannot
// sync a folder at all.
bool syncFolder(int folder) { return sys::fsync(folder) == 0 || errno == EINVAL; }

bool isSameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

QByteArray hiddenName()
{
    return hiddenPrefix + QByteArray::number(QRandomGenerator::global()->generate(), 36);
}

bool isHiddenName(const char *name)
{
    constexpr std::size_t prefix = sizeof hiddenPrefix - 1;
    if (std::strncmp(name, hiddenPrefix, prefix) != 0 || name[prefix] == '\0')
        return false;
    for (const char *c = name + prefix; *c; ++c) {
        if (!((*c >= '0' && *c <= '9') || (*c >= 'a' && *c <= 'z')))
            return false;
    }
    return true;
}

// Takes both kinds of Linux lock, which do not see each other: flock (flock(1) and
// many tools) and an open-file-description record lock (which conflicts with the
// fcntl locks of office suites and Samba, and is the one NFS honours). False when
// another program holds either; a file system without locking is saved unlocked.
bool lockExclusively(int fd)
{
    if (sys::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK)
        return false;
    struct flock whole = {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    return sys::fcntl(fd, F_OFD_SETLK, &whole) == 0 || (errno != EAGAIN && errno != EACCES);
}

// A save killed midway leaves its hidden file beside the quote. The next save in the
// folder removes those of its own name pattern, owned by the saver or by the file's
// owner, that no live save holds: every save keeps its hidden files flock-ed until it
// ends. Nothing here may fail the save.
void removeLeftovers(int folder, uid_t fileOwner)
{
    // A descriptor of its own, whose reading starts at the folder's first entry.
    const Descriptor listing(sys::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!listing.isOpen())
        return;
    alignas(dirent64) char buffer[8192];
    QList<QByteArray> found;
    for (;;) {
        const ssize_t size = sys::getdents(listing.get(), buffer, sizeof buffer);
        if (size < 0)
            return;
        if (size == 0)
            break;
        for (ssize_t at = 0; at < size;) {
            const auto *entry = reinterpret_cast<const dirent64 *>(buffer + at);
            if (isHiddenName(entry->d_name))
                found.append(entry->d_name);
            at += entry->d_reclen;
        }
    }
    for (const QByteArray &name : std::as_const(found)) {
        struct stat named = {};
        if (sys::fstatat(folder, name.constData(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(named.st_mode) || (named.st_uid != geteuid() && named.st_uid != fileOwner))
            continue;
        const Descriptor file(sys::openat(
            folder, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        struct stat opened = {};
        if (file.isOpen() && sys::fstat(file.get(), &opened) == 0 && isSameFile(opened, named) &&
            sys::flock(file.get(), LOCK_EX | LOCK_NB) == 0)
            sys::unlinkat(folder, name.constData(), 0);
    }
}

// The names of a file's extended attributes; none where the file system has none.
struct AttributeNames {
    bool read = false;
    bool supported = true;
    QList<QByteArray> names;
};

AttributeNames attributeNames(int fd)
{
    AttributeNames result;
    ssize_t size = sys::flistxattr(fd, nullptr, 0);
    if (size < 0) {
        result.read = errno == ENOTSUP;
        result.supported = false;
        return result;
    }
    QByteArray list(size, '\0');
    size = sys::flistxattr(fd, list.data(), static_cast<size_t>(list.size()));
    if (size < 0)
        return result;
    list.truncate(size);
    for (const QByteArray &name : list.split('\0')) {
        if (!name.isEmpty())
            result.names.append(name);
    }
    result.read = true;
    return result;
}

// Makes the extended attributes of `to` (the access ACL among them) those of `from`,
// including dropping what `to` inherited from its folder. False when any would be
// lost, or the two files, in one folder, disagree on whether there are any.
bool copyExtendedAttributes(int from, int to)
{
    const AttributeNames kept = attributeNames(from);
    const AttributeNames inherited = attributeNames(to);
    if (!kept.read || !inherited.read || kept.supported != inherited.supported)
        return false;
    for (const QByteArray &name : inherited.names) {
        if (!kept.names.contains(name) && sys::fremovexattr(to, name.constData()) != 0)
            return false;
    }
    for (const QByteArray &name : kept.names) {
        const ssize_t size = sys::fgetxattr(from, name.constData(), nullptr, 0);
        if (size < 0)
            return false;
        QByteArray value(size, '\0');
        const ssize_t read =
            sys::fgetxattr(from, name.constData(), value.data(), static_cast<size_t>(size));
        if (read < 0 || sys::fsetxattr(to, name.constData(), value.constData(),
                                       static_cast<size_t>(read), 0) != 0)
            return false;
    }
    return true;
}

// Gives the copy the earlier file's owner, group, mode and extended attributes, and
// says whether they really took: only fstat tells, since a root-squashed or vfat
// mount refuses or ignores a change of owner.
bool takeIdentity(int copy, int earlier, const struct stat &was)
{
    if (sys::fchown(copy, was.st_uid, was.st_gid) != 0 || !copyExtendedAttributes(earlier, copy) ||
        sys::fchmod(copy, was.st_mode & 07777) != 0)
        return false;
    struct stat now = {};
    return sys::fstat(copy, &now) == 0 && now.st_uid == was.st_uid && now.st_gid == was.st_gid &&
           (now.st_mode & 07777) == (was.st_mode & 07777);
}

// The new contents, in the folder of the file they are for. They get a hidden name
// only once complete and synced, and the file's own name only after that; the
// hidden name goes when the copy does, unless the copy took the file's name.
class Copy {
public:
    // Unnamed where the file system allows, else under a short hidden name, so that
    // a file whose name is as long as the file system takes is saved like any other.
    Copy(int folder, mode_t mode)
        : m_folder(folder)
    {
        m_fd = sys::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
        if (m_fd < 0 &&
            (errno == EOPNOTSUPP || errno == EISDIR || errno == ENOENT || errno == EINVAL)) {
            for (int i = 0; i < attempts && m_fd < 0; ++i) {
                m_hidden = hiddenName();
                m_fd = sys::openat(folder, m_hidden.constData(),
                                   O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, mode);
                if (m_fd < 0 && errno != EEXIST)
                    break;
            }
            if (m_fd < 0)
                m_hidden.clear();
        }
        // Held until the save ends, so that no other save takes the copy for a leftover.
        if (m_fd >= 0)
            sys::flock(m_fd, LOCK_EX | LOCK_NB);
    }
    Copy(const Copy &) = delete;
    Copy &operator=(const Copy &) = delete;
    ~Copy()
    {
        if (!m_hidden.isEmpty())
            sys::unlinkat(m_folder, m_hidden.constData(), 0);
        if (m_fd >= 0)
            sys::close(m_fd);
    }

    bool isOpen() const { return m_fd >= 0; }
    int get() const { return m_fd; }
    const QByteArray &hidden() const { return m_hidden; }

    // Writes the contents, syncs them, names the copy and learns any error a close
    // would report: after this the copy is whole on disk under its hidden name.
    std::optional<Outcome> complete(QByteArrayView content)
    {
        if (!fitsFileSizeLimit(content.size()) || !writeAll(m_fd, content) || sys::fsync(m_fd) != 0)
            return Outcome::WriteFailed;
        if (m_hidden.isEmpty() && !nameHidden())
            return Outcome::CannotCreate;
        if (!flushByClosing(m_fd))
            return Outcome::WriteFailed;
        return std::nullopt;
    }

    // The hidden name now stands for another file (the earlier one, after an
    // exchange) or for none; it is no longer the copy's to remove.
    void releaseHiddenName() { m_hidden.clear(); }

private:
    // Names the unnamed file. Through /proc, as AT_EMPTY_PATH needs a privilege on
    // most kernels.
    bool nameHidden()
    {
        char self[32];
        std::snprintf(self, sizeof self, "/proc/self/fd/%d", m_fd);
        for (int i = 0; i < attempts; ++i) {
            const QByteArray name = hiddenName();
            if (sys::linkat(AT_FDCWD, self, m_folder, name.constData(), AT_SYMLINK_FOLLOW) == 0 ||
                (errno == ENOENT &&
                 sys::linkat(m_fd, "", m_folder, name.constData(), AT_EMPTY_PATH) == 0)) {
                m_hidden = name;
                return true;
            }
            if (errno != EEXIST)
                return false;
        }
        return false;
    }

    int m_folder;
    int m_fd = -1;
    QByteArray m_hidden; // empty while the copy has no name of its own
};

// A file of this name did not exist: creates it, as any new file, whole or not at all.
// Nothing when another writer created it meanwhile.
std::optional<Outcome> create(int folder, const QByteArray &name, QByteArrayView content)
{
    // 0666: the umask or the folder's default ACL narrows it, as for any new file.
    Copy file(folder, 0666);
    if (!file.isOpen())
        return Outcome::CannotCreate;
    if (const std::optional<Outcome> failed = file.complete(content))
        return failed;
    // Without RENAME_NOREPLACE (NFS before 4.x, SMB), a second link is as safe.
    if (sys::renameat2(folder, file.hidden().constData(), folder, name.constData(),
                       RENAME_NOREPLACE) == 0) {
        file.releaseHiddenName();
    } else if (errno != EINVAL ||
               sys::linkat(folder, file.hidden().constData(), folder, name.constData(), 0) != 0) {
        return errno == EEXIST ? std::nullopt : std::optional(Outcome::CannotCreate);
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

// Puts the copy, complete, in the file's place, through an exchange that keeps the
// earlier file under the hidden name until the folder is synced. Where the file
// system has no exchange (NFS, SMB), a hidden second link keeps the earlier file
// instead. Nothing when neither can be done: the caller then writes in place.
std::optional<Outcome> putInPlace(int folder, const QByteArray &name, Copy &copy)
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
                return std::nullopt;
        }
    }
    if (kept.isEmpty())
        return std::nullopt;
    const auto removeKept = [&] { sys::unlinkat(folder, kept.constData(), 0); };
    // A sticky folder refuses to rename over another owner's file.
    if (sys::renameat2(folder, hidden.constData(), folder, name.constData(), 0) != 0) {
        removeKept();
        return std::nullopt;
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

// Replaces the earlier file, whose locks the caller holds, by a complete copy with its
// identity. Nothing when the copy cannot be what the earlier file was, or the folder
// takes no new file: the caller then writes in place.
std::optional<Outcome> replace(int folder, const QByteArray &name, int earlier,
                               const struct stat &was, QByteArrayView content)
{
    Copy copy(folder, 0600);
    if (!copy.isOpen() || !takeIdentity(copy.get(), earlier, was))
        return std::nullopt;
    if (const std::optional<Outcome> failed = copy.complete(content))
        return failed;
    return putInPlace(folder, name, copy);
}

// Writes into the earlier file itself, whose locks the caller holds, keeping its
// earlier contents to put back should any step fail. Room for the larger of the two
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

// One try; nothing when the file changed under it and the save should start again.
std::optional<Outcome> saveOnce(int folder, const QByteArray &name, QByteArrayView content)
{
    struct stat was = {};
    if (sys::fstatat(folder, name.constData(), &was, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno != ENOENT)
            return Outcome::CannotCreate;
        removeLeftovers(folder, geteuid());
        return create(folder, name, content);
    }
    // A folder, FIFO, socket or device is not a quote, and opening some has effects.
    if (!S_ISREG(was.st_mode))
        return Outcome::CannotCreate;
    // Never O_CREAT: in a sticky folder, fs.protected_regular refuses it for another
    // owner's file that we may write. O_NONBLOCK: a FIFO must not hang the save.
    // Read as well, to put the earlier contents back if a save in place fails; a file
    // we may write but not read can still be replaced.
    constexpr int flags = O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    bool readable = true;
    int fd = sys::openat(folder, name.constData(), O_RDWR | flags);
    if (fd < 0 && errno == EACCES) {
        readable = false;
        fd = sys::openat(folder, name.constData(), O_WRONLY | flags);
    }
    const Descriptor earlier(fd);
    if (!earlier.isOpen())
        return errno == ENOENT ? std::nullopt : std::optional(Outcome::CannotCreate);
    if (sys::fstat(earlier.get(), &was) != 0 || !S_ISREG(was.st_mode) ||
        !lockExclusively(earlier.get()))
        return Outcome::CannotCreate;
    // The name may have been given to another file between the open and the lock.
    struct stat named = {};
    if (sys::fstatat(folder, name.constData(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
        !isSameFile(named, was))
        return std::nullopt;
    removeLeftovers(folder, was.st_uid);

    if (was.st_nlink == 1) {
        if (const std::optional<Outcome> replaced =
                replace(folder, name, earlier.get(), was, content))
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
    if (!folder.isOpen())
        return Outcome::CannotCreate;
    for (int i = 0; i < attempts; ++i) {
        if (const std::optional<Outcome> outcome = saveOnce(folder.get(), name, content))
            return *outcome;
    }
    return Outcome::CannotCreate;
}

} // namespace FileSave
