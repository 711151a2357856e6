#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/types.h>

// The calls through which the Linux save reaches the file system, and nothing else
// does. Each is retried while a signal interrupts it, but close, which on Linux has
// let the descriptor go either way.
//
// Tests see every call through a hook, in the manner of SQLite's I/O fault injection,
// and may fail any one of them; the program never sets it.
namespace SystemCalls {

enum class Call {
    Openat,
    Fstat,
    Fstatat,
    Fstatfs,
    Readlink,
    Getdents,
    Flock,
    Fcntl,
    Fchown,
    Fchmod,
    Flistxattr,
    Fgetxattr,
    Fsetxattr,
    Fremovexattr,
    Pread,
    Pwrite,
    Fsync,
    Fdatasync,
    Ftruncate,
    Fallocate,
    Linkat,
    Renameat2,
    Unlinkat,
    Dup,
    Close,
};
constexpr int callCount = static_cast<int>(Call::Close) + 1;

// What a call acts on, for a hook to tell the file, its copy and the folder apart:
// the descriptor (for the calls that take a folder and a name, the folder, or the
// source's), the name within it, and for linkat and renameat2 the destination too.
struct Arguments {
    int fd = -1;
    const char *name = nullptr;
    int toFolder = -1;
    const char *toName = nullptr;
    unsigned flags = 0;
};

// Asked before each call: `makeCall` lets it happen, 0 makes it seem to succeed without
// taking effect, any other value fails it with that errno. A failed close still closes.
constexpr int makeCall = -1;
using Hook = int (*)(Call call, const Arguments &arguments);
void setHook(Hook hook);

int openat(int folder, const char *name, int flags, mode_t mode = 0);
int fstat(int fd, struct stat *st);
int fstatat(int folder, const char *name, struct stat *st, int flags);
int fstatfs(int fd, struct statfs *st);
ssize_t readlink(const char *path, char *target, size_t size);
ssize_t getdents(int folder, void *buffer, size_t size);
int flock(int fd, int operation);
int fcntl(int fd, int command, struct ::flock *lock);
int fchown(int fd, uid_t uid, gid_t gid);
int fchmod(int fd, mode_t mode);
ssize_t flistxattr(int fd, char *list, size_t size);
ssize_t fgetxattr(int fd, const char *name, void *value, size_t size);
int fsetxattr(int fd, const char *name, const void *value, size_t size, int flags);
int fremovexattr(int fd, const char *name);
ssize_t pread(int fd, void *buffer, size_t size, off_t offset);
ssize_t pwrite(int fd, const void *buffer, size_t size, off_t offset);
int fsync(int fd);
int fdatasync(int fd);
int ftruncate(int fd, off_t size);
int fallocate(int fd, int mode, off_t offset, off_t size);
int linkat(int fromFolder, const char *from, int toFolder, const char *to, int flags);
int renameat2(int fromFolder, const char *from, int toFolder, const char *to, unsigned flags);
int unlinkat(int folder, const char *name, int flags);
int dup(int fd);
int close(int fd);

} // namespace SystemCalls
