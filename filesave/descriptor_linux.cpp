/*
 * Owns descriptors and does whole-file transfers on them. The type closes what it holds, while the
 * free functions borrow plain descriptors and leave them open. Transfers pass explicit offsets, so
 * they neither use nor move the file position, and failures come back as false or an empty
 * optional.
 */
#include "descriptor_linux.h"
#include "systemcalls_linux.h"

#include <cerrno>

#include <linux/magic.h>
#include <sys/resource.h>
#include <sys/statfs.h>

namespace FileSave {

namespace sys = SystemCalls;

Descriptor::~Descriptor() { close(); }

void Descriptor::close()
{
    if (m_fd >= 0)
        sys::close(m_fd);
    // Forgetting the number keeps the destructor, or a second call, from closing a descriptor
    // since reused elsewhere.
    m_fd = -1;
}

bool writeAll(int fd, QByteArrayView content)
{
    off_t offset = 0;
    // A call may write less than asked: if 4 of 10 bytes go, the next writes 6 at offset 4.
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
        // Zero means the file ended before size bytes, so a shortened file yields nothing rather
        // than zero padding.
        if (read <= 0)
            return std::nullopt;
        offset += read;
    }
    return bytes;
}

bool flushByClosing(int fd)
{
    const int duplicate = sys::dup(fd);
    return duplicate >= 0 && sys::close(duplicate) == 0;
}

bool fitsFileSizeLimit(qsizetype size)
{
    rlimit limit{};
    // An unreadable limit counts as no limit.
    return getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY ||
           static_cast<rlim_t>(size) <= limit.rlim_cur;
}

bool syncFolder(int folder) { return sys::fsync(folder) == 0 || errno == EINVAL; }

bool isSameFile(const struct stat &a, const struct stat &b)
{
    // Inode numbers are unique only within one device.
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

std::optional<bool> isOnShare(int folder)
{
    struct statfs st = {};
    if (sys::fstatfs(folder, &st) != 0)
        return std::nullopt;
    switch (static_cast<unsigned long>(st.f_type)) {
    case NFS_SUPER_MAGIC:
    case SMB_SUPER_MAGIC:
    case CIFS_SUPER_MAGIC:
    case SMB2_SUPER_MAGIC:
    case FUSE_SUPER_MAGIC: // gvfs, sshfs, smbnetfs; a local one (ntfs-3g) is saved alike
    case V9FS_MAGIC:
    case CEPH_SUPER_MAGIC:
    case AFS_SUPER_MAGIC:
    case AFS_FS_MAGIC:
    case CODA_SUPER_MAGIC:
        return true;
    default:
        return false;
    }
}

} // namespace FileSave
