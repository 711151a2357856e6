// Saves a quote to the path given, in a process of its own, for the save tests that
// need another user, a file size limit, a second writer at the same time or a fault.
//   quote_write PATH [ARTICLE_LINES [FAULT]]
// FAULT is "count", to print on standard error how often the save made each call
// ("openat 3" and so on, one a line), or CALL:N:WHAT, to make the Nth call CALL do
// WHAT instead: fail with an errno (EIO), seem to succeed without taking ("pretend"),
// or kill the process ("kill"). With "+steps" after either, it also prints, in order,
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
SystemCalls::Call faultyCall{};
int faultyOccurrence = 0;
int faultVerdict = SystemCalls::makeCall;
bool killAtFault = false;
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
    if (call != faultyCall || occurrence != faultyOccurrence) {
        if (printSteps)
            printStep(call, arguments);
        return SystemCalls::makeCall;
    }
    if (killAtFault)
        std::raise(SIGKILL);
    return faultVerdict;
}

// False when the fault cannot be read.
bool setFault(QString fault)
{
    if (fault.endsWith(QLatin1String("+steps"))) {
        printSteps = true;
        fault.chop(6);
    }
    if (fault == QLatin1String("count"))
        return true;
    const QList<QByteArray> parts = fault.toLatin1().split(':');
    if (parts.size() != 3)
        return false;
    const std::optional<SystemCalls::Call> call = Faults::callNamed(parts[0]);
    faultyOccurrence = parts[1].toInt();
    if (parts[2] == "kill") {
        killAtFault = true;
    } else if (parts[2] == "pretend") {
        faultVerdict = 0;
    } else if (const std::optional<int> error = Faults::errnoNamed(parts[2])) {
        faultVerdict = *error;
    } else {
        return false;
    }
    if (!call || faultyOccurrence < 1)
        return false;
    faultyCall = *call;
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
        if (!setFault(args[3]))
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
