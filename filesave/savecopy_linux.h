#pragma once

#include "filesave.h"

#include <QByteArray>
#include <QByteArrayView>

#include <sys/types.h>

namespace FileSave {

// The new contents, in the folder of the file they are for. They get a hidden name
// only once complete and synced, and the file's own name only after that; the
// hidden name goes when the copy does, unless the copy took the file's name.
class Copy {
public:
    // Unnamed where the file system allows, else under a short hidden name, so that
    // a file whose name is as long as the file system takes is saved like any other.
    Copy(int folder, mode_t mode);
    Copy(const Copy &) = delete;
    Copy &operator=(const Copy &) = delete;
    ~Copy();

    bool isOpen() const { return m_fd >= 0; }
    int get() const { return m_fd; }
    const QByteArray &hidden() const { return m_hidden; }

    // Writes the contents, syncs them, names the copy and learns any error a close
    // would report. Saved: the copy is whole on disk under its hidden name.
    Outcome complete(QByteArrayView content);

    // Once complete: a file server refuses to rename a file that a client holds open.
    void close();

    // The hidden name now stands for another file (the earlier one, after an
    // exchange) or for none; it is no longer the copy's to remove.
    void releaseHiddenName() { m_hidden.clear(); }

private:
    bool nameHidden();

    int m_folder;
    int m_fd = -1;
    QByteArray m_hidden; // empty while the copy has no name of its own
};

} // namespace FileSave
