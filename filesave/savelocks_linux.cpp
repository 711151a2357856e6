#include "savelocks_linux.h"
#include "descriptor_linux.h"
#include "systemcalls_linux.h"

#include <QCryptographicHash>
#include <QList>
#include <QRandomGenerator>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace FileSave {

namespace {

namespace sys = SystemCalls;

constexpr char hiddenPrefix[] = ".~talve";
constexpr std::size_t prefixSize = sizeof hiddenPrefix - 1;
// An earlier quote moved aside: ".~talve-TAG-RANDOM".
constexpr char asidePrefix[] = ".~talve-";

bool isBase36(QByteArrayView text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z');
    });
}

bool isHiddenName(QByteArrayView name)
{
    return name.startsWith(hiddenPrefix) && isBase36(name.sliced(prefixSize));
}

// The quote's name, shortened to a tag that an aside name can carry whatever the
// name's length, so that the sweep can tell whether the quote still stands.
QByteArray tagOf(QByteArrayView name)
{
    return QCryptographicHash::hash(name, QCryptographicHash::Sha256).toHex().left(12);
}

// The tag of an aside name, or nothing for another name.
std::optional<QByteArray> asideTag(QByteArrayView name)
{
    if (!name.startsWith(asidePrefix))
        return std::nullopt;
    const QByteArrayView rest = name.sliced(sizeof asidePrefix - 1);
    const qsizetype dash = rest.indexOf('-');
    if (dash != 12 || !isBase36(rest.first(dash)) || !isBase36(rest.sliced(dash + 1)))
        return std::nullopt;
    return rest.first(dash).toByteArray();
}

QByteArray randomPart() { return QByteArray::number(QRandomGenerator::global()->generate(), 36); }

// Every name in the folder; empty when it cannot be read.
QList<QByteArray> namesIn(int folder)
{
    QList<QByteArray> names;
    // A descriptor of its own, whose reading starts at the folder's first entry.
    const Descriptor listing(sys::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!listing.isOpen())
        return {};
    alignas(dirent64) char buffer[8192];
    for (;;) {
        const ssize_t size = sys::getdents(listing.get(), buffer, sizeof buffer);
        if (size < 0)
            return {};
        if (size == 0)
            return names;
        for (ssize_t at = 0; at < size;) {
            const auto *entry = reinterpret_cast<const dirent64 *>(buffer + at);
            names.append(entry->d_name);
            at += entry->d_reclen;
        }
    }
}

// How a name of the folder stands, when it is a regular file of the saver or of the
// quote's owner.
std::optional<struct stat> ownRegularFile(int folder, const QByteArray &name, uid_t fileOwner)
{
    struct stat named = {};
    if (sys::fstatat(folder, name.constData(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(named.st_mode) || (named.st_uid != geteuid() && named.st_uid != fileOwner))
        return std::nullopt;
    return named;
}

} // namespace

QByteArray hiddenName() { return hiddenPrefix + randomPart(); }

QByteArray linkHidden(int folder, const QByteArray &name)
{
    for (int i = 0; i < attempts; ++i) {
        const QByteArray kept = hiddenName();
        if (sys::linkat(folder, name.constData(), folder, kept.constData(), 0) == 0)
            return kept;
        if (errno != EEXIST)
            break;
    }
    return {};
}

QByteArray asideName(const QByteArray &name)
{
    return asidePrefix + tagOf(name) + '-' + randomPart();
}

bool lockExclusively(int fd, bool writable)
{
    if (sys::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK)
        return false;
    struct flock whole = {};
    whole.l_type = writable ? F_WRLCK : F_RDLCK;
    whole.l_whence = SEEK_SET;
    return sys::fcntl(fd, F_OFD_SETLK, &whole) == 0 || (errno != EAGAIN && errno != EACCES);
}

void removeLeftovers(int folder, uid_t fileOwner)
{
    for (const QByteArray &name : namesIn(folder)) {
        if (!isHiddenName(name))
            continue;
        const std::optional<struct stat> named = ownRegularFile(folder, name, fileOwner);
        if (!named)
            continue;
        const Descriptor file(sys::openat(
            folder, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        struct stat opened = {};
        if (file.isOpen() && sys::fstat(file.get(), &opened) == 0 && isSameFile(opened, *named) &&
            sys::flock(file.get(), LOCK_EX | LOCK_NB) == 0)
            sys::unlinkat(folder, name.constData(), 0);
    }
}

void removeLeftoversOnShare(int folder, uid_t fileOwner, const struct timespec &now)
{
    constexpr time_t hour = 60 * 60;
    const QList<QByteArray> names = namesIn(folder);
    QList<QByteArray> old;
    QList<std::pair<QByteArray, QByteArray>> asides; // name, tag
    for (const QByteArray &name : names) {
        const std::optional<QByteArray> tag = asideTag(name);
        if (!tag && !isHiddenName(name))
            continue;
        // Never opened: a server refuses to remove a file that a client holds open.
        const std::optional<struct stat> named = ownRegularFile(folder, name, fileOwner);
        if (!named || named->st_mtim.tv_sec > now.tv_sec - hour)
            continue;
        if (tag)
            asides.append({name, *tag});
        else
            old.append(name);
    }
    if (!asides.isEmpty()) {
        QSet<QByteArray> standing;
        for (const QByteArray &name : names) {
            if (!isHiddenName(name) && !asideTag(name))
                standing.insert(tagOf(name));
        }
        for (const auto &[name, tag] : std::as_const(asides)) {
            if (standing.contains(tag))
                old.append(name);
        }
    }
    for (const QByteArray &name : std::as_const(old))
        sys::unlinkat(folder, name.constData(), 0);
}

} // namespace FileSave
