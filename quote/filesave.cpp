#include "filesave.h"

#include <QtGlobal>

#ifdef Q_OS_LINUX

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QRandomGenerator>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <optional>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace FileSave {

namespace {

// Saves that find the file changed under them start again this often, then give up.
constexpr int attempts = 8;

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
            ::close(m_fd);
    }

    int get() const { return m_fd; }
    bool isOpen() const { return m_fd >= 0; }

    // A write-back file system may report a failed write only here.
    bool close()
    {
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0;
    }

private:
    int m_fd;
};

bool writeAll(int fd, QByteArrayView content)
{
    const char *data = content.data();
    qsizetype left = content.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, static_cast<size_t>(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        left -= written;
    }
    return true;
}

// Past the size limit a write stops short, midway through the file.
bool fitsFileSizeLimit(qsizetype size)
{
    rlimit limit{};
    return getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY ||
           static_cast<rlim_t>(size) <= limit.rlim_cur;
}

// The rename is durable only once the folder is on disk too; some file systems
// cannot sync a folder at all.
bool syncFolder(int folder) { return ::fsync(folder) == 0 || errno == EINVAL; }

bool isSameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Takes both kinds of Linux lock, which do not see each other: flock (flock(1) and
// many tools) and an open-file-description record lock (which conflicts with the
// fcntl locks of office suites and Samba, and is the one NFS honours). False when
// another program holds either; a file system without locking is saved unlocked.
bool lockExclusively(int fd)
{
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK)
        return false;
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    return ::fcntl(fd, F_OFD_SETLK, &whole) == 0 || (errno != EAGAIN && errno != EACCES);
}

// Makes the extended attributes of `to` (the access ACL among them) those of `from`,
// including dropping what `to` inherited from its folder. False when any would be lost.
bool copyExtendedAttributes(int from, int to)
{
    const auto names = [](int fd) -> std::optional<QByteArray> {
        ssize_t size = ::flistxattr(fd, nullptr, 0);
        if (size < 0)
            return errno == ENOTSUP ? std::optional(QByteArray()) : std::nullopt;
        QByteArray list(size, '\0');
        size = ::flistxattr(fd, list.data(), static_cast<size_t>(list.size()));
        if (size < 0)
            return std::nullopt;
        list.truncate(size);
        return list;
    };
    const std::optional<QByteArray> kept = names(from);
    const std::optional<QByteArray> inherited = names(to);
    if (!kept || !inherited)
        return false;
    const QList<QByteArray> keptNames = kept->split('\0');
    for (const QByteArray &name : inherited->split('\0')) {
        if (!name.isEmpty() && !keptNames.contains(name) &&
            ::fremovexattr(to, name.constData()) != 0)
            return false;
    }
    for (const QByteArray &name : keptNames) {
        if (name.isEmpty())
            continue;
        const ssize_t size = ::fgetxattr(from, name.constData(), nullptr, 0);
        if (size < 0)
            return false;
        QByteArray value(size, '\0');
        const ssize_t read =
            ::fgetxattr(from, name.constData(), value.data(), static_cast<size_t>(size));
        if (read < 0 ||
            ::fsetxattr(to, name.constData(), value.constData(), static_cast<size_t>(read), 0) != 0)
            return false;
    }
    return true;
}

// Gives the copy the earlier file's owner, group, mode and extended attributes, and
// says whether they really took: only fstat tells, since a root-squashed or vfat
// mount refuses or ignores a change of owner.
bool takeIdentity(int copy, int earlier, const struct stat &was)
{
    if (::fchown(copy, was.st_uid, was.st_gid) != 0 || !copyExtendedAttributes(earlier, copy) ||
        ::fchmod(copy, was.st_mode & 07777) != 0)
        return false;
    struct stat now {};
    return ::fstat(copy, &now) == 0 && now.st_uid == was.st_uid && now.st_gid == was.st_gid &&
           (now.st_mode & 07777) == (was.st_mode & 07777);
}

// The new contents, in the folder of the file they are for, named only when complete.
class TemporaryFile {
public:
    // Unnamed where the file system allows, else under a short hidden name, so that
    // a file whose name is as long as the file system takes is saved like any other.
    TemporaryFile(int folder, mode_t mode)
        : m_folder(folder)
    {
        m_fd = ::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
        if (m_fd >= 0 ||
            (errno != EOPNOTSUPP && errno != EISDIR && errno != ENOENT && errno != EINVAL))
            return;
        for (int i = 0; i < attempts && m_fd < 0; ++i) {
            m_name = hiddenName();
            m_fd = ::openat(folder, m_name.constData(),
                            O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, mode);
            if (m_fd < 0 && errno != EEXIST)
                break;
        }
        if (m_fd < 0)
            m_name.clear();
    }
    TemporaryFile(const TemporaryFile &) = delete;
    TemporaryFile &operator=(const TemporaryFile &) = delete;
    ~TemporaryFile()
    {
        if (!m_name.isEmpty())
            ::unlinkat(m_folder, m_name.constData(), 0);
        if (m_fd >= 0)
            ::close(m_fd);
    }

    bool isOpen() const { return m_fd >= 0; }
    int get() const { return m_fd; }

    // Puts the complete file in place under `name`, replacing what is there or, with
    // replace false, failing with EEXIST when the name was taken meanwhile.
    bool publish(const QByteArray &name, bool replace)
    {
        if (m_name.isEmpty()) {
            if (!replace)
                return link(name);
            bool linked = false;
            for (int i = 0; i < attempts && !linked; ++i) {
                m_name = hiddenName();
                linked = link(m_name);
                if (!linked && errno != EEXIST)
                    break;
            }
            if (!linked) {
                m_name.clear();
                return false;
            }
        }
        int renamed = ::renameat2(m_folder, m_name.constData(), m_folder, name.constData(),
                                  replace ? 0 : RENAME_NOREPLACE);
        if (renamed != 0 && !replace && errno == EINVAL)
            renamed = ::renameat(m_folder, m_name.constData(), m_folder, name.constData());
        if (renamed != 0)
            return false;
        m_name.clear();
        return true;
    }

    bool close()
    {
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0;
    }

private:
    static QByteArray hiddenName()
    {
        return ".~talve" + QByteArray::number(QRandomGenerator::global()->generate(), 36);
    }

    // Names the unnamed file. Through /proc, as AT_EMPTY_PATH needs a privilege on
    // most kernels.
    bool link(const QByteArray &name) const
    {
        char self[32];
        std::snprintf(self, sizeof self, "/proc/self/fd/%d", m_fd);
        if (::linkat(AT_FDCWD, self, m_folder, name.constData(), AT_SYMLINK_FOLLOW) == 0)
            return true;
        return errno == ENOENT &&
               ::linkat(m_fd, "", m_folder, name.constData(), AT_EMPTY_PATH) == 0;
    }

    int m_folder;
    int m_fd = -1;
    QByteArray m_name; // empty while the file has no name of its own
};

// A file of this name did not exist: creates it, as any new file, whole or not at all.
// Nothing when another writer created it meanwhile.
std::optional<Outcome> create(int folder, const QByteArray &name, QByteArrayView content)
{
    // 0666: the umask or the folder's default ACL narrows it, as for any new file.
    TemporaryFile file(folder, 0666);
    if (!file.isOpen())
        return Outcome::CannotCreate;
    if (!fitsFileSizeLimit(content.size()) || !writeAll(file.get(), content) ||
        ::fsync(file.get()) != 0)
        return Outcome::WriteFailed;
    if (!file.publish(name, false))
        return errno == EEXIST ? std::nullopt : std::optional(Outcome::CannotCreate);
    if (!file.close() || !syncFolder(folder))
        return Outcome::WriteFailed;
    return Outcome::Saved;
}

// Puts a complete copy in place of the earlier file, whose locks the caller holds.
// Nothing when the copy cannot be what the earlier file was, or the folder takes no
// new file: the caller then writes in place.
std::optional<Outcome> replace(int folder, const QByteArray &name, int earlier,
                               const struct stat &was, QByteArrayView content)
{
    TemporaryFile copy(folder, 0600);
    if (!copy.isOpen() || !takeIdentity(copy.get(), earlier, was))
        return std::nullopt;
    if (!fitsFileSizeLimit(content.size()) || !writeAll(copy.get(), content) ||
        ::fsync(copy.get()) != 0)
        return Outcome::WriteFailed;
    // A sticky folder refuses to rename over another owner's file.
    if (!copy.publish(name, true))
        return std::nullopt;
    if (!copy.close() || !syncFolder(folder))
        return Outcome::WriteFailed;
    return Outcome::Saved;
}

// Writes into the earlier file itself, whose locks the caller holds. Room for the
// new contents is reserved first, so that a full disk fails before the earlier
// contents are touched; posix_fallocate would instead set the new size at once
// (zeros after the earlier contents) and, where the file system cannot reserve,
// glibc emulates it by writing.
Outcome writeInPlace(int fd, QByteArrayView content)
{
    const auto size = static_cast<off_t>(content.size());
    if (!fitsFileSizeLimit(content.size()))
        return Outcome::WriteFailed;
    if (size > 0) {
        int reserved;
        do
            reserved = ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, size);
        while (reserved != 0 && errno == EINTR);
        if (reserved != 0 && errno != EOPNOTSUPP && errno != ENOSYS)
            return Outcome::WriteFailed;
    }
    if (!writeAll(fd, content) || ::ftruncate(fd, size) != 0 || ::fdatasync(fd) != 0)
        return Outcome::WriteFailed;
    return Outcome::Saved;
}

// One try; nothing when the file changed under it and the save should start again.
std::optional<Outcome> saveOnce(int folder, const QByteArray &name, QByteArrayView content)
{
    struct stat was {};
    if (::fstatat(folder, name.constData(), &was, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? create(folder, name, content)
                               : std::optional(Outcome::CannotCreate);
    // A folder, FIFO, socket or device is not a quote, and opening some has effects.
    if (!S_ISREG(was.st_mode))
        return Outcome::CannotCreate;
    // Never O_CREAT: in a sticky folder, fs.protected_regular refuses it for another
    // owner's file that we may write. O_NONBLOCK: a FIFO must not hang the save.
    Descriptor earlier(
        ::openat(folder, name.constData(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!earlier.isOpen())
        return errno == ENOENT ? std::nullopt : std::optional(Outcome::CannotCreate);
    if (::fstat(earlier.get(), &was) != 0 || !S_ISREG(was.st_mode) ||
        !lockExclusively(earlier.get()))
        return Outcome::CannotCreate;
    // The name may have been given to another file between the open and the lock.
    struct stat named {};
    if (::fstatat(folder, name.constData(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
        !isSameFile(named, was))
        return std::nullopt;

    if (was.st_nlink == 1) {
        if (const std::optional<Outcome> replaced =
                replace(folder, name, earlier.get(), was, content))
            return replaced;
    }
    const Outcome written = writeInPlace(earlier.get(), content);
    if (!earlier.close())
        return Outcome::WriteFailed;
    return written;
}

// The path with every symbolic link of its last component followed, as editors do,
// so that the link stays and its target gets the new contents.
QByteArray followLinks(QByteArray path)
{
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(path.constData(), &st) != 0 || !S_ISLNK(st.st_mode))
            break;
        QByteArray target(PATH_MAX, '\0');
        const ssize_t size = ::readlink(path.constData(), target.data(), target.size());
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
    const Descriptor folder(::open(folderPath.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.isOpen())
        return Outcome::CannotCreate;
    for (int i = 0; i < attempts; ++i) {
        if (const std::optional<Outcome> outcome = saveOnce(folder.get(), name, content))
            return *outcome;
    }
    return Outcome::CannotCreate;
}

} // namespace FileSave

#else

#include <QFileInfo>
#include <QSaveFile>

namespace FileSave {

Outcome save(const QString &path, QByteArrayView content)
{
    // QSaveFile would write beside a folder of that name and then fail to replace it.
    if (QFileInfo(path).isDir())
        return Outcome::CannotCreate;
    QSaveFile file(path);
    // A folder that takes no new file may still hold a writable file of that name.
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly))
        return Outcome::CannotCreate;
    // A short final write (disk full, size limit) shows only in flush(): Qt 6.4's
    // commit() would ignore it and put a truncated file in place.
    if (file.write(content.data(), content.size()) != content.size() || !file.flush())
        return Outcome::WriteFailed;
    if (!file.commit()) {
        // The new file takes its name only now, so a name the file system refuses
        // shows here.
        return file.error() == QFileDevice::RenameError ? Outcome::CannotCreate
                                                        : Outcome::WriteFailed;
    }
    return Outcome::Saved;
}

} // namespace FileSave

#endif
