#pragma once

#include "filesave.h"

#include <QByteArray>
#include <QByteArrayView>

#include <sys/stat.h>

// The ways the Linux save writes a quote: a new file, a copy exchanged for the earlier
// file, the earlier file written in place, and on a share a copy renamed over it.
namespace FileSave {

class Descriptor;

// What a way of saving came to: the end of the save, with its outcome, or the way it
// goes on.
struct Result {
    enum class Then {
        Ends,
        StartsAgain,   // the file changed under the save
        WritesInPlace, // a copy cannot be what the earlier file was
    };
    Result(Outcome outcome)
        : outcome(outcome)
    {
    }
    Result(Then then)
        : then(then)
    {
    }

    Then then = Then::Ends;
    Outcome outcome = Outcome::CannotCreate;
};

// A file of this name did not exist: creates it, as any new file, whole or not at all.
// It starts again when another writer created it meanwhile.
Result create(int folder, const QByteArray &name, QByteArrayView content, bool onShare);

// Replaces the earlier file, whose locks the caller holds, by a complete copy with its
// identity. In place instead when the copy cannot be what the earlier file was, or the
// folder takes no new file.
Result replace(int folder, const QByteArray &name, int earlier, const struct stat &was,
               QByteArrayView content);

// On a share, where a write cut by a server that is gone could never be put back, the
// earlier file is never written: a complete copy, with what of its owner and mode the
// server lets it keep, takes its name by rename. The earlier file's descriptor, which
// the caller opened for reading and locked, is closed before that rename.
Outcome replaceOnShare(int folder, const QByteArray &name, Descriptor &earlier,
                       const struct stat &was, QByteArrayView content);

// Writes into the earlier file itself, whose locks the caller holds, keeping its earlier
// contents to put back should any step fail. A file above 64 MiB is refused.
Outcome writeInPlace(int fd, const struct stat &was, QByteArrayView content);

} // namespace FileSave
