#pragma once

#include <QByteArrayView>
#include <QString>

// Saving new contents over a file so that it stays the file it was (the same file
// where it has other names; on Linux its owner, group, mode and extended attributes,
// on Windows its ACL, attributes and creation time) and so that the answer is always
// the truth:
// - Saved: the file of that name holds the new contents, whole, with the earlier
//   file's identity as above and its link count, and it has been synced (on Linux its
//   folder too).
// - any other outcome: the file of that name is the earlier one exactly as it was or,
//   for a new name, there is none; nothing is left beside it. The exceptions, where
//   putting the earlier file back fails as well, are WriteFailed: a save written into
//   the file itself may leave it holding part of the new contents; on Windows, one
//   whose replace moved the earlier file aside leaves it beside, under a hidden name.
// On Linux a kill cannot cut a save that replaces the file (the earlier file or the
// new one stands, whole), but can cut one written in place; the hidden copy a killed
// save leaves beside the quote is removed by the next save in that folder.
// On a Linux share (SMB, NFS, SFTP, and FUSE, through which gvfs, sshfs and smbnetfs
// mount them), where a server that is gone could never be given the earlier contents
// back, nothing is written in place: a complete copy takes the quote's name by rename,
// keeping the owner and mode where the server lets it, and not its other names (they
// keep the earlier contents) nor its extended attributes. Where the share has no
// links, the earlier quote is moved aside first, and a save cut between its two
// renames leaves it there, whole, under a hidden name beginning ".~talve-". A hidden
// file on a share is removed only once an hour old, since no lock proves to one client
// that another's save is over. On Windows,
// whose replace takes steps, a kill within it may leave the earlier file beside the
// quote under a hidden backup name, which the next save of that quote removes only
// once the quote's name holds a file again.
namespace FileSave {

enum class Outcome {
    Saved,
    CannotCreate, // the file or its folder refused us, or another program holds it
    WriteFailed,  // the new contents could not be written whole (full disk, quota,
                  // file size limit, an input/output error)
};

// Replaces the file through a complete copy exchanged for it where the copy keeps
// the file's identity, else (never on a Linux share) writes into the file itself,
// after taking its locks (and, on Linux, reserving room). A file written in place is
// refused above 64 MiB; on Linux also one that cannot be read, and a symbolic link is
// written through to its target. On Windows a read-only file, a device's name (CON,
// NUL, COM1.txt ...) and a name ending in a dot or a space are refused.
Outcome save(const QString &path, QByteArrayView content);

} // namespace FileSave
