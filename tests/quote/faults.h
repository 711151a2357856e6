/*
 * Ties each interposed call to two spellings and converts errno values to and from their names.
 * One table serves both directions: lookup by enum value indexes it, lookup by text scans it.
 * quote_write parses its CALL:N:WHAT argument through the two text lookups and prints its counts
 * under the table's names.
 */
#pragma once

// The faults the save tests inject through the save's system calls, named for rows
// and for quote_write's command line.

#include "systemcalls.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cerrno>
#include <cstring>
#include <optional>

namespace Faults {

using SystemCalls::Call;

struct CallName {
    Call call;
    const char *name;    // the seam's
    const char *syscall; // the system call strace shows for it
};

// Rows must stand in the order of the Call enumerators, because entry() uses the enumerator's
// value as the index.
inline constexpr std::array<CallName, SystemCalls::callCount> calls{{
    {Call::Openat, "openat", "openat"},
    {Call::Fstat, "fstat", "newfstatat"},
    {Call::Fstatat, "fstatat", "newfstatat"},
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

inline const CallName &entry(Call call) { return calls[static_cast<std::size_t>(call)]; }

// Matches the seam's name, not the system call's: "fcntl" gives Call::Fcntl, although Call::Dup
// also shows as fcntl in strace.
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
    // Starting at 1 keeps out 0, which quote_write uses as the verdict for "pretend". Numbers
    // without a name yield null and are passed over; "EIO" stops at 5.
    for (int error = 1; error < 200; ++error) {
        const char *known = strerrorname_np(error);
        if (known && name == known)
            return error;
    }
    return std::nullopt;
}

} // namespace Faults
