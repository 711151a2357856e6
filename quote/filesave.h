#pragma once

#include <QByteArrayView>
#include <QString>

// Saving new contents over a file so that it stays the file it was (its inode where
// it has other names, its owner, group, mode and extended attributes) and so that no
// failure the saver can foresee loses what it held before.
namespace FileSave {

enum class Outcome {
    Saved,
    CannotCreate, // the file or its folder refused us, or another program holds it
    WriteFailed,  // no room for the new contents (full disk, quota, file size limit)
};

// Replaces the file through a complete copy renamed over it where the copy keeps the
// file's identity, else writes into the file itself, after reserving room and taking
// its locks. A symbolic link is written through to its target.
Outcome save(const QString &path, QByteArrayView content);

} // namespace FileSave
