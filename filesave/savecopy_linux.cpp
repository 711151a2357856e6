#include "savecopy_linux.h"
#include "descriptor_linux.h"
#include "savelocks_linux.h"
#include "systemcalls_linux.h"

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/file.h>

namespace FileSave {

namespace sys = SystemCalls;

Copy::Copy(int folder, mode_t mode)
    : m_folder(folder)
{
    m_fd = sys::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    if (m_fd < 0 &&
        (errno == EOPNOTSUPP || errno == EISDIR || errno == ENOENT || errno == EINVAL)) {
        for (int i = 0; i < attempts && m_fd < 0; ++i) {
            m_hidden = hiddenName();
            m_fd = sys::openat(folder, m_hidden.constData(),
                               O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, mode);
            if (m_fd < 0 && errno != EEXIST)
                break;
        }
        if (m_fd < 0)
            m_hidden.clear();
    }
    // Held until the save ends, so that no other save takes the copy for a leftover.
    if (m_fd >= 0)
        sys::flock(m_fd, LOCK_EX | LOCK_NB);
}

Copy::~Copy()
{
    // Closed first: a file server refuses to remove a file that a client holds open.
    close();
    if (!m_hidden.isEmpty())
        sys::unlinkat(m_folder, m_hidden.constData(), 0);
}

void Copy::close()
{
    if (m_fd >= 0)
        sys::close(m_fd);
    m_fd = -1;
}

Outcome Copy::complete(QByteArrayView content)
{
    if (!fitsFileSizeLimit(content.size()) || !writeAll(m_fd, content) || sys::fsync(m_fd) != 0)
        return Outcome::WriteFailed;
    if (m_hidden.isEmpty() && !nameHidden())
        return Outcome::CannotCreate;
    if (!flushByClosing(m_fd))
        return Outcome::WriteFailed;
    return Outcome::Saved;
}

// Names the unnamed file. Through /proc, as AT_EMPTY_PATH needs a privilege on most
// kernels.
bool Copy::nameHidden()
{
    char self[32];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", m_fd);
    for (int i = 0; i < attempts; ++i) {
        const QByteArray name = hiddenName();
        if (sys::linkat(AT_FDCWD, self, m_folder, name.constData(), AT_SYMLINK_FOLLOW) == 0 ||
            (errno == ENOENT &&
             sys::linkat(m_fd, "", m_folder, name.constData(), AT_EMPTY_PATH) == 0)) {
            m_hidden = name;
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    return false;
}

} // namespace FileSave
