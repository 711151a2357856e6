// Saves a quote to the path given, in a process of its own, for the save tests that
// need another user, a file size limit or a second writer at the same time.
//   quote_write PATH [ARTICLE_LINES]
// Prints the error message and exits 1 when the save fails.

#include "filesizesignal.h"
#include "writerquote.h"

#include <QCoreApplication>

#include <csignal>
#include <cstdio>

int main(int argc, char *argv[])
{
    // Whatever the test runner left ignored, the process starts as the program does.
    std::signal(SIGXFSZ, SIG_DFL);
    ignoreFileSizeSignal();

    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2)
        return 2;
    try {
        writerQuote(args.size() > 2 ? args[2].toInt() : 1).write(args[1]);
    } catch (const TQuoteFileError &error) {
        std::fputs(error.what(), stdout);
        return 1;
    }
    return 0;
}
