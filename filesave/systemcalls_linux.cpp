#include "systemcalls_linux.h"

#include <cerrno>
#include <cstdio>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace SystemCalls {

namespace {

Hook currentHook = nullptr;

// Makes the call as the hook says, again while a signal interrupts it.
template <typename Function>
auto make(Call call, const Arguments &arguments, Function function) -> decltype(function())
{
    using Result = decltype(function());
    for (;;) {
        const int verdict = currentHook ? currentHook(call, arguments) : makeCall;
        Result result = 0;
        if (verdict == makeCall) {
            result = function();
        } else if (verdict != 0) {
            errno = verdict;
            result = -1;
        }
        if (result != -1 || errno != EINTR)
            return result;
    }
}

} // namespace

void setHook(Hook hook) { currentHook = hook; }

int openat(int folder, const char *name, int flags, mode_t mode)
{
    return make(Call::Openat, {.fd = folder, .name = name, .flags = unsigned(flags)},
                [&] { return ::openat(folder, name, flags, mode); });
}

int fstat(int fd, struct stat *st)
{
    return make(Call::Fstat, {.fd = fd}, [&] { return ::fstat(fd, st); });
}

int fstatat(int folder, const char *name, struct stat *st, int flags)
{
    return make(Call::Fstatat, {.fd = folder, .name = name, .flags = unsigned(flags)},
                [&] { return ::fstatat(folder, name, st, flags); });
}

int fstatfs(int fd, struct statfs *st)
{
    return make(Call::Fstatfs, {.fd = fd}, [&] { return ::fstatfs(fd, st); });
}

ssize_t readlink(const char *path, char *target, size_t size)
{
    return make(Call::Readlink, {.name = path}, [&] { return ::readlink(path, target, size); });
}

ssize_t getdents(int folder, void *buffer, size_t size)
{
    return make(Call::Getdents, {.fd = folder}, [&] { return ::getdents64(folder, buffer, size); });
}

int flock(int fd, int operation)
{
    return make(Call::Flock, {.fd = fd, .flags = unsigned(operation)},
                [&] { return ::flock(fd, operation); });
}

int fcntl(int fd, int command, struct ::flock *lock)
{
    return make(Call::Fcntl, {.fd = fd, .flags = unsigned(command)},
                [&] { return ::fcntl(fd, command, lock); });
}

int fchown(int fd, uid_t uid, gid_t gid)
{
    return make(Call::Fchown, {.fd = fd}, [&] { return ::fchown(fd, uid, gid); });
}

int fchmod(int fd, mode_t mode)
{
    return make(Call::Fchmod, {.fd = fd}, [&] { return ::fchmod(fd, mode); });
}

ssize_t flistxattr(int fd, char *list, size_t size)
{
    return make(Call::Flistxattr, {.fd = fd}, [&] { return ::flistxattr(fd, list, size); });
}

ssize_t fgetxattr(int fd, const char *name, void *value, size_t size)
{
    return make(Call::Fgetxattr, {.fd = fd, .name = name},
                [&] { return ::fgetxattr(fd, name, value, size); });
}

int fsetxattr(int fd, const char *name, const void *value, size_t size, int flags)
{
    return make(Call::Fsetxattr, {.fd = fd, .name = name, .flags = unsigned(flags)},
                [&] { return ::fsetxattr(fd, name, value, size, flags); });
}

int fremovexattr(int fd, const char *name)
{
    return make(Call::Fremovexattr, {.fd = fd, .name = name},
                [&] { return ::fremovexattr(fd, name); });
}

ssize_t pread(int fd, void *buffer, size_t size, off_t offset)
{
    return make(Call::Pread, {.fd = fd}, [&] { return ::pread(fd, buffer, size, offset); });
}

ssize_t pwrite(int fd, const void *buffer, size_t size, off_t offset)
{
    return make(Call::Pwrite, {.fd = fd}, [&] { return ::pwrite(fd, buffer, size, offset); });
}

int fsync(int fd)
{
    return make(Call::Fsync, {.fd = fd}, [&] { return ::fsync(fd); });
}

int fdatasync(int fd)
{
    return make(Call::Fdatasync, {.fd = fd}, [&] { return ::fdatasync(fd); });
}

int ftruncate(int fd, off_t size)
{
    return make(Call::Ftruncate, {.fd = fd}, [&] { return ::ftruncate(fd, size); });
}

int fallocate(int fd, int mode, off_t offset, off_t size)
{
    return make(Call::Fallocate, {.fd = fd, .flags = unsigned(mode)},
                [&] { return ::fallocate(fd, mode, offset, size); });
}

int linkat(int fromFolder, const char *from, int toFolder, const char *to, int flags)
{
    return make(Call::Linkat, {fromFolder, from, toFolder, to, unsigned(flags)},
                [&] { return ::linkat(fromFolder, from, toFolder, to, flags); });
}

int renameat2(int fromFolder, const char *from, int toFolder, const char *to, unsigned flags)
{
    return make(Call::Renameat2, {fromFolder, from, toFolder, to, flags},
                [&] { return ::renameat2(fromFolder, from, toFolder, to, flags); });
}

int unlinkat(int folder, const char *name, int flags)
{
    return make(Call::Unlinkat, {.fd = folder, .name = name, .flags = unsigned(flags)},
                [&] { return ::unlinkat(folder, name, flags); });
}

int dup(int fd)
{
    return make(Call::Dup, {.fd = fd}, [&] { return ::fcntl(fd, F_DUPFD_CLOEXEC, 0); });
}

int close(int fd)
{
    const int verdict = currentHook ? currentHook(Call::Close, {.fd = fd}) : makeCall;
    const int closed = ::close(fd);
    if (verdict == makeCall)
        return closed;
    if (verdict == 0)
        return 0;
    errno = verdict;
    return -1;
}

} // namespace SystemCalls
