#pragma once

#include <QByteArray>

#include <sys/types.h>

// How saves in one folder keep out of each other's way, and out of other programs':
// the locks on the quote, and the hidden files beside it that a killed save leaves.
namespace FileSave {

// A fresh name for a hidden file beside the quote: a prefix of the program's own and
// [0-9a-z]+, the pattern the sweep below takes for its own.
QByteArray hiddenName();

// Takes both kinds of Linux lock, which do not see each other: flock (flock(1) and
// many tools) and an open-file-description record lock (which conflicts with the
// fcntl locks of office suites and Samba, and is the one NFS honours). False when
// another program holds either; a file system without locking is saved unlocked.
bool lockExclusively(int fd);

// A save killed midway leaves its hidden file beside the quote. The next save in the
// folder removes those of its own name pattern, owned by the saver or by the file's
// owner, that no live save holds: every save keeps its hidden files flock-ed until it
// ends. Nothing here may fail the save.
void removeLeftovers(int folder, uid_t fileOwner);

} // namespace FileSave
