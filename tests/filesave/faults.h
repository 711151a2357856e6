#pragma once

// The faults the save tests inject through the save's system calls, named for rows
// and for quote_write's command line.

#include "systemcalls_linux.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <cerrno>
#include <cstring>
#include <optional>

namespace Faults {

using SystemCalls::Call;

struct CallName {
    Call call;
    const char *name;    // the seam's
    const char *syscall; // the system call strace shows for it, or its family
};

inline constexpr std::array<CallName, SystemCalls::callCount> calls{{
    {Call::Openat, "openat", "openat"},
    {Call::Fstat, "fstat", "fstatat"},
    {Call::Fstatat, "fstatat", "fstatat"},
    {Call::Fstatfs, "fstatfs", "fstatfs"},
    {Call::Readlink, "readlink", "readlink"},
    {Call::Getdents, "getdents", "getdents64"},
    {Call::Flock, "flock", "flock"},
    {Call::Fcntl, "fcntl", "fcntl"},
    {Call::Fchown, "fchown", "fchown"},
    {Call::Fchmod, "fchmod", "fchmod"},
    {Call::Flistxattr, "flistxattr", "flistxattr"},
    {Call::Fgetxattr, "fgetxattr", "fgetxattr"},
    {Call::Fsetxattr, "fsetxattr", "fsetxattr"},
    {Call::Fremovexattr, "fremovexattr", "fremovexattr"},
    {Call::Pread, "pread", "pread64"},
    {Call::Pwrite, "pwrite", "pwrite64"},
    {Call::Fsync, "fsync", "fsync"},
    {Call::Fdatasync, "fdatasync", "fdatasync"},
    {Call::Ftruncate, "ftruncate", "ftruncate"},
    {Call::Fallocate, "fallocate", "fallocate"},
    {Call::Linkat, "linkat", "linkat"},
    {Call::Renameat2, "renameat2", "renameat2"},
    {Call::Unlinkat, "unlinkat", "unlinkat"},
    {Call::Dup, "dup", "fcntl"},
    {Call::Close, "close", "close"},
}};

// The name strace shows for a system call, with the stat family as one: glibc makes
// fstat() and fstatat() with whichever call of it suits the release (2.36 makes
// newfstatat for both, 2.41 fstat for fstat()), and any of them does the seam's work;
// and renameat2() without flags is renameat.
inline QString syscallOf(const QString &traced)
{
    using namespace Qt::StringLiterals;
    static const QStringList statFamily{u"fstat"_s, u"newfstatat"_s, u"fstatat64"_s, u"statx"_s};
    if (traced == u"renameat"_s)
        return u"renameat2"_s;
    return statFamily.contains(traced) ? u"fstatat"_s : traced;
}

inline const CallName &entry(Call call) { return calls[static_cast<std::size_t>(call)]; }

inline std::optional<Call> callNamed(const QByteArray &name)
{
    for (const CallName &known : calls) {
        if (name == known.name)
            return known.call;
    }
    return std::nullopt;
}

// "EIO" for EIO; strerrorname_np is glibc's.
inline QString errnoName(int error) { return QString::fromLatin1(strerrorname_np(error)); }

inline std::optional<int> errnoNamed(const QByteArray &name)
{
    for (int error = 1; error < 200; ++error) {
        const char *known = strerrorname_np(error);
        if (known && name == known)
            return error;
    }
    return std::nullopt;
}

} // namespace Faults
