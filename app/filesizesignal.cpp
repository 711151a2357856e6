/*
 * Makes writes beyond the file-size limit fail with an error instead of ending the process.
 */
#include "filesizesignal.h"

#include <csignal>

void ignoreFileSizeSignal()
{
#ifdef SIGXFSZ
    std::signal(SIGXFSZ, SIG_IGN);
#endif
}
