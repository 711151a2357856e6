#include "fileidentity_linux.h"
#include "systemcalls_linux.h"

#include <QByteArray>
#include <QList>

#include <cerrno>

namespace FileSave {

namespace {

namespace sys = SystemCalls;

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

} // namespace

bool takeIdentity(int copy, int earlier, const struct stat &was)
{
    if (sys::fchown(copy, was.st_uid, was.st_gid) != 0 || !copyExtendedAttributes(earlier, copy) ||
        sys::fchmod(copy, was.st_mode & 07777) != 0)
        return false;
    struct stat now = {};
    return sys::fstat(copy, &now) == 0 && now.st_uid == was.st_uid && now.st_gid == was.st_gid &&
           (now.st_mode & 07777) == (was.st_mode & 07777);
}

void keepOwnerAndMode(int copy, const struct stat &was)
{
    // Refused, each leaves what the server gave the new file; the quote is saved alike.
    sys::fchown(copy, was.st_uid, was.st_gid);
    sys::fchmod(copy, was.st_mode & 07777);
}

} // namespace FileSave
