// Saves a quote to the path given, in a process of its own, for the save tests that
// need another user, a file size limit, a second writer at the same time or a fault.
//   quote_write PATH [ARTICLE_LINES [FAULT]]
// FAULT is "count", to print on standard error how often the save made each call
// ("openat 3" and so on, one a line), or CALL:N:WHAT, to make the Nth call CALL do
// WHAT instead: fail with an errno (EIO), seem to succeed without taking ("pretend"),
// or kill the process ("kill"). CALL:*:ERRNO fails every such call, as a file system
// that lacks what it does; renameat2:*:ERRNO only those with flags. Faults joined by
// commas all hold; N counts every call of its kind, failed or not. With "+steps" at
// the end, it also prints, in order,
// the steps that make a save durable as each call was let through: "step write INODE",
// "step sync INODE" (a file) or "step sync-folder INODE", and "step name INODE NAME" (a
// linkat or renameat2 that gives the file INODE that name). Finding the inodes takes
// calls of its own, which a trace of the save would see.
// Prints the error message and exits 1 when the save fails.

#include "faults.h"
#include "filesizesignal.h"
#include "writerquote.h"

#include <QCoreApplication>

#include <fcntl.h>
#include <sys/stat.h>

#include <array>
#include <csignal>
#include <cstdio>

namespace {

std::array<int, SystemCalls::callCount> made{};

// One fault: the Nth call of its kind, or every one (occurrence 0).
struct Fault {
    SystemCalls::Call call{};
    int occurrence = 0;
    int verdict = SystemCalls::makeCall;
    bool kill = false;
};
QList<Fault> faults;
bool printSteps = false;

// The inode a call's arguments name: the descriptor's, or for a linkat or renameat2
// the file it gives a new name (by descriptor, by /proc/self/fd path, or by name).
ino_t inodeOf(SystemCalls::Call call, const SystemCalls::Arguments &arguments, bool *folder)
{
    using SystemCalls::Call;
    const bool byName =
        (call == Call::Linkat && !(arguments.flags & AT_EMPTY_PATH)) || call == Call::Renameat2;
    struct stat st = {};
    const int status =
        byName ? ::fstatat(arguments.fd, arguments.name, &st,
                           (arguments.flags & AT_SYMLINK_FOLLOW) ? 0 : AT_SYMLINK_NOFOLLOW)
               : ::fstat(arguments.fd, &st);
    *folder = status == 0 && S_ISDIR(st.st_mode);
    return status == 0 ? st.st_ino : 0;
}

void printStep(SystemCalls::Call call, const SystemCalls::Arguments &arguments)
{
    using SystemCalls::Call;
    bool folder = false;
    switch (call) {
    case Call::Pwrite:
    case Call::Ftruncate:
    case Call::Fallocate:
        std::fprintf(stderr, "step write %lu\n", ulong(inodeOf(call, arguments, &folder)));
        break;
    case Call::Fsync:
    case Call::Fdatasync: {
        const ino_t inode = inodeOf(call, arguments, &folder);
        std::fprintf(stderr, "step %s %lu\n", folder ? "sync-folder" : "sync", ulong(inode));
        break;
    }
    case Call::Linkat:
    case Call::Renameat2:
        std::fprintf(stderr, "step name %lu %s\n", ulong(inodeOf(call, arguments, &folder)),
                     arguments.toName);
        break;
    default:
        break;
    }
}

int countAndFault(SystemCalls::Call call, const SystemCalls::Arguments &arguments)
{
    const int occurrence = ++made[static_cast<std::size_t>(call)];
    // This very call's fault before a standing one.
    for (const Fault &fault : std::as_const(faults)) {
        if (fault.call == call && fault.occurrence == occurrence) {
            if (fault.kill)
                std::raise(SIGKILL);
            return fault.verdict;
        }
    }
    for (const Fault &fault : std::as_const(faults)) {
        if (fault.call == call && fault.occurrence == 0 &&
            (call != SystemCalls::Call::Renameat2 || arguments.flags))
            return fault.verdict;
    }
    if (printSteps)
        printStep(call, arguments);
    return SystemCalls::makeCall;
}

// False when a fault cannot be read.
bool setFaults(QString text)
{
    if (text.endsWith(QLatin1String("+steps"))) {
        printSteps = true;
        text.chop(6);
    }
    for (const QString &one : text.split(u',')) {
        if (one == QLatin1String("count"))
            continue;
        const QList<QByteArray> parts = one.toLatin1().split(':');
        if (parts.size() != 3)
            return false;
        const std::optional<SystemCalls::Call> call = Faults::callNamed(parts[0]);
        Fault fault;
        fault.occurrence = parts[1] == "*" ? 0 : parts[1].toInt();
        if (parts[2] == "kill") {
            fault.kill = true;
        } else if (parts[2] == "pretend") {
            fault.verdict = 0;
        } else if (const std::optional<int> error = Faults::errnoNamed(parts[2])) {
            fault.verdict = *error;
        } else {
            return false;
        }
        if (!call || (fault.occurrence < 1 && parts[1] != "*") ||
            (fault.occurrence == 0 && (fault.kill || fault.verdict == 0)))
            return false;
        fault.call = *call;
        faults.append(fault);
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    // Whatever the test runner left ignored, the process starts as the program does.
    std::signal(SIGXFSZ, SIG_DFL);
    ignoreFileSizeSignal();

    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2)
        return 2;
    if (args.size() > 3) {
        if (!setFaults(args[3]))
            return 2;
        SystemCalls::setHook(countAndFault);
    }
    int status = 0;
    try {
        writerQuote(args.size() > 2 ? args[2].toInt() : 1).write(args[1]);
    } catch (const TQuoteFileError &error) {
        std::fputs(error.what(), stdout);
        status = 1;
    }
    if (args.size() > 3) {
        for (const Faults::CallName &known : Faults::calls)
            std::fprintf(stderr, "%s %d\n", known.name, made[static_cast<std::size_t>(known.call)]);
    }
    return status;
}
