#pragma once

#include <QByteArrayView>
#include <QString>

// Saving new contents over a file so that it stays the file it was (its inode where
// it has other names, its owner, group, mode and extended attributes) and so that the
// answer is always the truth:
// - Saved: the file of that name holds the new contents, whole, with the earlier
//   file's owner, group, mode, link count and extended attributes, and it and its
//   folder have been synced.
// - any other outcome: the file of that name is the earlier one exactly as it was or,
//   for a new name, there is none; nothing is left beside it. One exception: when a
//   save written into the file itself fails and putting the earlier contents back
//   fails as well, the outcome is WriteFailed and the file may hold part of the new
//   contents.
// A kill cannot cut a save that replaces the file (the earlier file or the new one
// stands, whole), but can cut one written in place; the hidden file a killed save
// leaves beside the quote is removed by the next save in that folder.
namespace FileSave {

enum class Outcome {
    Saved,
    CannotCreate, // the file or its folder refused us, or another program holds it
    WriteFailed,  // the new contents could not be written whole (full disk, quota,
                  // file size limit, an input/output error)
};

// Replaces the file through a complete copy exchanged for it where the copy keeps
// the file's identity, else writes into the file itself, after reserving room and
// taking its locks. A symbolic link is written through to its target. On Linux, a
// file written in place is refused above 64 MiB, as is one that cannot be read.
Outcome save(const QString &path, QByteArrayView content);

} // namespace FileSave
