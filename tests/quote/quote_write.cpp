// Writes a small quote file to the path given, as the user running it, for the write
// tests that need another user or a file size limit than the test's own process.
//   quote_write PATH [FILE_SIZE_LIMIT]
// Prints the error message and exits 1 when the write fails.

#include "quotefile.h"

#include <QCoreApplication>

#include <csignal>
#include <cstdio>
#include <sys/resource.h>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2)
        return 2;
    if (args.size() > 2) {
        // Past the limit a write fails with EFBIG instead of killing the process.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlim_t limit = args[2].toULongLong();
        const rlimit fileSize{limit, limit};
        if (setrlimit(RLIMIT_FSIZE, &fileSize) != 0)
            return 2;
    }
    try {
        TQuoteFile({QStringLiteral("Procesador Pentium II 333 Mhz")}, {},
                   QStringLiteral("U$S 470.00"))
            .write(args[1]);
    } catch (const TQuoteFileError &error) {
        std::fputs(error.what(), stdout);
        return 1;
    }
    return 0;
}
