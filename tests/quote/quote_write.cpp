// Saves a quote to the path given, in a process of its own, for the save tests that
// need another user, a file size limit, a second writer at the same time or a fault.
//   quote_write PATH [ARTICLE_LINES [FAULT]]
// FAULT is "count", to print on standard error how often the save made each call
// ("openat 3" and so on, one a line), or CALL:N:WHAT, to make the Nth call CALL do
// WHAT instead: fail with an errno (EIO), seem to succeed without taking ("pretend"),
// or kill the process ("kill").
// Prints the error message and exits 1 when the save fails.

#include "faults.h"
#include "filesizesignal.h"
#include "writerquote.h"

#include <QCoreApplication>

#include <array>
#include <csignal>
#include <cstdio>

namespace {

std::array<int, SystemCalls::callCount> made{};
SystemCalls::Call faultyCall{};
int faultyOccurrence = 0;
int faultVerdict = SystemCalls::makeCall;
bool killAtFault = false;

int countAndFault(SystemCalls::Call call)
{
    const int occurrence = ++made[static_cast<std::size_t>(call)];
    if (call != faultyCall || occurrence != faultyOccurrence)
        return SystemCalls::makeCall;
    if (killAtFault)
        std::raise(SIGKILL);
    return faultVerdict;
}

// False when the fault cannot be read.
bool setFault(const QString &fault)
{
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
