#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

#include <sys/stat.h>
#include <sys/types.h>

// A file descriptor, and the whole-file reads, writes and syncs the Linux save makes
// through it, each through the system-call seam.
namespace FileSave {

// Saves that find the file changed under them start again this often, then give up;
// so often is a fresh hidden name tried.
constexpr int attempts = 8;

class Descriptor {
public:
    explicit Descriptor(int fd = -1)
        : m_fd(fd)
    {
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    ~Descriptor();

    int get() const { return m_fd; }
    bool isOpen() const { return m_fd >= 0; }
    void close();

private:
    int m_fd;
};

// All of content at offset 0, or false.
bool writeAll(int fd, QByteArrayView content);
// The first size bytes, or nothing.
std::optional<QByteArray> readAll(int fd, off_t size);
// A write-back file system (NFS, SMB) may report a failed write only when a descriptor
// of the file is closed; closing a duplicate learns it and keeps the file open.
bool flushByClosing(int fd);
// Past the size limit a write stops short, midway through the file.
bool fitsFileSizeLimit(qsizetype size);
// A name is durable only once its folder is on disk too; some file systems cannot
// sync a folder at all.
bool syncFolder(int folder);
bool isSameFile(const struct stat &a, const struct stat &b);

// Whether the folder lies on a file server (SMB, NFS, SFTP and the like, FUSE among
// them, through which a desktop mounts them), where a write cut by a server that is
// gone cannot be put back; nothing when the folder cannot tell.
std::optional<bool> isOnShare(int folder);

} // namespace FileSave
