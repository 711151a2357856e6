/*
 * Draws names for hidden files, locks a file against other programs and sweeps up what killed
 * saves left. Names and sweep share one pattern, so a change to hiddenName() must keep to what
 * isHiddenName() accepts. The sweep takes a flock it can get at once as the sign that no save is
 * alive behind a file.
 */
#include "savelocks_linux.h"
#include "descriptor_linux.h"
#include "systemcalls.h"

#include <QList>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace FileSave {

namespace {

namespace sys = SystemCalls;

constexpr char hiddenPrefix[] = ".~talve";

// Something must follow the prefix: ".~talve1z" passes, ".~talve" and ".~talve-1" do not.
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

} // namespace

QByteArray hiddenName()
{
    // Base 36 gives digits and small letters only, at most seven of them for 32 bits.
    return hiddenPrefix + QByteArray::number(QRandomGenerator::global()->generate(), 36);
}

bool lockExclusively(int fd)
{
    // Only EWOULDBLOCK means that another holds the lock; other errors go on to the record lock.
    if (sys::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK)
        return false;
    // Start and length stay 0, which covers the file to its end however it grows.
    struct flock whole = {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    return sys::fcntl(fd, F_OFD_SETLK, &whole) == 0 || (errno != EAGAIN && errno != EACCES);
}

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
    // Deleting starts only after the listing is read to its end, so it cannot disturb the reading.
    for (const QByteArray &name : std::as_const(found)) {
        struct stat named = {};
        if (sys::fstatat(folder, name.constData(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(named.st_mode) || (named.st_uid != geteuid() && named.st_uid != fileOwner))
            continue;
        // O_NONBLOCK keeps the open from hanging on a FIFO that took the name since the check; the
        // comparison below then catches such a swap.
        const Descriptor file(sys::openat(
            folder, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        struct stat opened = {};
        if (file.isOpen() && sys::fstat(file.get(), &opened) == 0 && isSameFile(opened, named) &&
            sys::flock(file.get(), LOCK_EX | LOCK_NB) == 0)
            sys::unlinkat(folder, name.constData(), 0);
    }
}

} // namespace FileSave
