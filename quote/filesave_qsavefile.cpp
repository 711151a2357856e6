#include "filesave.h"

#include <QFileInfo>
#include <QSaveFile>

namespace FileSave {

Outcome save(const QString &path, QByteArrayView content)
{
    // QSaveFile would write beside a folder of that name and then fail to replace it.
    if (QFileInfo(path).isDir())
        return Outcome::CannotCreate;
    QSaveFile file(path);
    // A folder that takes no new file may still hold a writable file of that name.
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly))
        return Outcome::CannotCreate;
    // A short final write (disk full, size limit) shows only in flush(): Qt 6.4's
    // commit() would ignore it and put a truncated file in place.
    if (file.write(content.data(), content.size()) != content.size() || !file.flush())
        return Outcome::WriteFailed;
    if (!file.commit()) {
        // The new file takes its name only now, so a name the file system refuses
        // shows here.
        return file.error() == QFileDevice::RenameError ? Outcome::CannotCreate
                                                        : Outcome::WriteFailed;
    }
    return Outcome::Saved;
}

} // namespace FileSave
