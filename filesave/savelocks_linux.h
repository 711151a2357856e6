#pragma once

#include <QByteArray>

#include <ctime>

#include <sys/types.h>

// How saves in one folder keep out of each other's way, and out of other programs':
// the locks on the quote, and the hidden files beside it that a killed save leaves.
namespace FileSave {

// A fresh name for a hidden file beside the quote: a prefix of the program's own and
// [0-9a-z]+, the pattern the sweep below takes for its own.
QByteArray hiddenName();

// A second name for the quote's file, hidden beside it; empty when the file system has
// no links or refuses.
QByteArray linkHidden(int folder, const QByteArray &name);

// A fresh name for the earlier quote `name` moved aside on a share. A save cut between
// its two renames leaves the earlier quote only there, so the sweep takes such a name
// only while a file of the quote's name stands beside it again.
QByteArray asideName(const QByteArray &name);

// Takes both kinds of Linux lock, which do not see each other: flock (flock(1) and
// many tools) and an open-file-description record lock (which conflicts with the
// fcntl locks of office suites and Samba, and is the one NFS honours). False when
// another program holds either; a file system without locking is saved unlocked.
// Through a descriptor open only for reading, the record lock is a read lock, which
// still conflicts with another program's write lock.
bool lockExclusively(int fd, bool writable);

// A save killed midway leaves its hidden file beside the quote. The next save in the
// folder removes those of its own name pattern, owned by the saver or by the file's
// owner, that no live save holds: every save keeps its hidden files flock-ed until it
// ends. Nothing here may fail the save.
void removeLeftovers(int folder, uid_t fileOwner);

// On a share, a lock taken through one client is no proof to another, so a hidden
// file is taken for a leftover by its age: last written an hour or more before `now`,
// the modification time of a file this save has just written there, which the
// server's clock set as it set the others'. A save stalled for an hour may lose its
// copy and fail. An earlier quote moved aside goes only once its quote stands again.
void removeLeftoversOnShare(int folder, uid_t fileOwner, const struct timespec &now);

} // namespace FileSave
