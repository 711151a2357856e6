#pragma once

// The shop the save tests play: its users, their quotes folder and the helper process
// (quote_write) through which each of them saves.

#include <QByteArrayList>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <linux/magic.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <csignal>
#include <functional>

#include <algorithm>
#include <initializer_list>
#include <tuple>

namespace SaveWorld {

using namespace Qt::StringLiterals;

// Who saves. Run as root, the tests play each with its own ids (setpriv), since root
// would pass every permission check; otherwise the test's own user is the owner and
// the rows that need the others are skipped.
enum class User { Owner, Colleague, Root };

// The ids of the shop's users when the test runs as root: the owner of the earlier
// quote and a colleague, both in the group that shares the quotes folder.
constexpr gid_t staff = 2000;
constexpr uid_t ownerId = 2001;
constexpr uid_t colleagueId = 2002;

inline bool isRoot() { return geteuid() == 0; }

inline uid_t uidOf(User user)
{
    if (!isRoot())
        return getuid();
    return user == User::Owner ? ownerId : user == User::Colleague ? colleagueId : 0;
}

inline gid_t gidOf(User user)
{
    if (!isRoot())
        return getgid();
    return user == User::Owner ? staff : user == User::Colleague ? colleagueId : 0;
}

enum class Folder {
    Owners,         // the owner's, 0755
    OwnersReadOnly, // the owner's, 0555: takes no new file
    Shared,         // root:staff 2770, shared by the group
    Sticky,         // root's, 1777, like /tmp
    Missing,        // the chosen path's folder does not exist
};

inline const QByteArray earlierBytes = "an earlier customer's quote\r\n";

inline QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
}

// Every extended attribute of the file (its ACL among them), names and values.
inline QByteArrayList attributes(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    QByteArray list(4096, '\0');
    const ssize_t size = ::listxattr(name.constData(), list.data(), list.size());
    if (size <= 0)
        return {};
    list.truncate(size - 1);
    QByteArrayList result;
    for (const QByteArray &attribute : list.split('\0')) {
        QByteArray value(4096, '\0');
        const ssize_t length =
            ::getxattr(name.constData(), attribute.constData(), value.data(), value.size());
        result.append(attribute + '=' + value.left(qMax<ssize_t>(length, 0)).toHex());
    }
    std::sort(result.begin(), result.end());
    return result;
}

// An ACL in the kernel's format, for system.posix_acl_access or _default.
struct AclEntry {
    quint16 tag, permissions;
    quint32 id;
};
inline bool setAcl(const QString &path, const char *attribute,
                   std::initializer_list<AclEntry> entries)
{
    QByteArray acl;
    const quint32 version = 2;
    acl.append(reinterpret_cast<const char *>(&version), sizeof version);
    for (const AclEntry &entry : entries) {
        acl.append(reinterpret_cast<const char *>(&entry.tag), 2);
        acl.append(reinterpret_cast<const char *>(&entry.permissions), 2);
        acl.append(reinterpret_cast<const char *>(&entry.id), 4);
    }
    return ::setxattr(QFile::encodeName(path).constData(), attribute, acl.constData(), acl.size(),
                      0) == 0;
}

// Owner rw, the colleague rw, group r, mask rw, others r: what setfacl -m u:COLLEAGUE:rw
// makes of a 0644 file.
inline bool grantColleagueByAcl(const QString &path)
{
    return setAcl(path, "system.posix_acl_access",
                  {{0x01, 6, ~0u},
                   {0x02, 6, uidOf(User::Colleague)},
                   {0x04, 4, ~0u},
                   {0x10, 6, ~0u},
                   {0x20, 4, ~0u}});
}

// A folder whose new files grant the colleague everything: setfacl -d -m u:COLLEAGUE:rwx
// on a 0755 folder.
inline bool giveColleagueByDefaultAcl(const QString &folder)
{
    return setAcl(folder, "system.posix_acl_default",
                  {{0x01, 7, ~0u},
                   {0x02, 7, uidOf(User::Colleague)},
                   {0x04, 5, ~0u},
                   {0x10, 7, ~0u},
                   {0x20, 5, ~0u}});
}

// What the helper said: its exit code and message, and what it printed on its
// standard error (the calls it counted). Killed, it has no exit code.
struct Written {
    int exitCode = -1;
    QString message;
    QString calls;
    bool killed = false;
};

// What the shop's other users run and read: copies of the helper and of the leak
// checker's suppressions, in a folder they may enter wherever the checkout lies (a
// home such as root's is 0700), and the environment that names the copy.
class HandedOver {
public:
    static const HandedOver &get()
    {
        static const HandedOver handedOver;
        return handedOver;
    }
    QString writer;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();

private:
    HandedOver()
    {
        QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                QFile::ReadOther | QFile::ExeOther);
        writer = m_dir.filePath(u"quote_write"_s);
        QFile::copy(QStringLiteral(QUOTE_WRITE), writer);
        // The suppressions' path is quoted there (a checkout's path may hold spaces); a
        // later setting of the same flag wins.
        const QString options = environment.value(u"LSAN_OPTIONS"_s);
        static const QRegularExpression quoted(u"suppressions=\"([^\"]*)\""_s);
        const QRegularExpressionMatch suppressions = quoted.match(options);
        if (!suppressions.hasMatch())
            return;
        const QString copy = m_dir.filePath(u"lsan.supp"_s);
        QFile::copy(suppressions.captured(1), copy);
        environment.insert(u"LSAN_OPTIONS"_s, options + u":suppressions=\""_s + copy + u'"');
    }
    QTemporaryDir m_dir;
};

// The helper, saving `articles` article lines to `path` as `user`; `fault` is passed on
// to it (see quote_write.cpp).
inline QProcess *startWriter(User user, const QString &path, int articles,
                             const QString &sizeLimit = {}, const QString &fault = {})
{
    const bool other = isRoot() && user != User::Root;
    QStringList args{other ? HandedOver::get().writer : QStringLiteral(QUOTE_WRITE), path,
                     QString::number(articles)};
    if (!fault.isEmpty())
        args.append(fault);
    if (other) {
        args = QStringList{u"setpriv"_s, u"--reuid=%1"_s.arg(uidOf(user)),
                           u"--regid=%1"_s.arg(gidOf(user)), u"--groups=%1"_s.arg(staff), u"--"_s} +
               args;
    }
    if (!sizeLimit.isEmpty())
        args = QStringList{u"prlimit"_s, u"--fsize=%1"_s.arg(sizeLimit), u"--"_s} + args;
    auto *process = new QProcess;
    if (other)
        process->setProcessEnvironment(HandedOver::get().environment);
    process->start(args.takeFirst(), args);
    return process;
}

inline Written finish(QProcess *process)
{
    Written written;
    if (!process->waitForFinished(30000)) {
        written.message = u"did not end: "_s + process->errorString();
    } else if (process->exitStatus() == QProcess::NormalExit) {
        written = {process->exitCode(), QString::fromUtf8(process->readAllStandardOutput()),
                   QString::fromUtf8(process->readAllStandardError())};
    } else {
        written.killed = true;
        written.message = u"killed: "_s + process->errorString();
    }
    delete process;
    return written;
}

inline Written writeAs(User user, const QString &path, int articles, const QString &sizeLimit = {},
                       const QString &fault = {})
{
    return finish(startWriter(user, path, articles, sizeLimit, fault));
}

// The folder "quotes" in a temporary folder that the other users may enter. Made
// writable again when the test ends however it ends, so that it can be removed.
class QuotesFolder {
public:
    // In the system's temporary folder, or in `parent`.
    explicit QuotesFolder(const QString &parent = {})
        : m_dir(parent.isEmpty() ? QTemporaryDir() : QTemporaryDir(parent + u"/XXXXXX"_s))
        , m_path(m_dir.filePath(u"quotes"_s))
        , m_name(QFile::encodeName(m_path))
    {
        m_made = QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner |
                                                         QFile::ExeOwner | QFile::ReadOther |
                                                         QFile::ExeOther) &&
                 QDir().mkdir(m_path);
    }
    ~QuotesFolder() { ::chmod(m_name.constData(), 0755); }

    bool isMade() const { return m_made; }
    const QString &path() const { return m_path; }
    QString filePath(const QString &name) const { return m_path + u'/' + name; }

    // Gives the folder the owner, group and mode of its kind.
    bool becomes(Folder kind) const
    {
        const auto [uid, gid, mode] = [&]() -> std::tuple<uid_t, gid_t, mode_t> {
            switch (kind) {
            case Folder::Shared:
                return {0, staff, 02770};
            case Folder::Sticky:
                return {0, 0, 01777};
            case Folder::OwnersReadOnly:
                return {uidOf(User::Owner), gidOf(User::Owner), 0555};
            default:
                return {uidOf(User::Owner), gidOf(User::Owner), 0755};
            }
        }();
        return ::chown(m_name.constData(), uid, gid) == 0 && ::chmod(m_name.constData(), mode) == 0;
    }

    // The owner's earlier quote.
    static bool writeEarlier(const QString &path, mode_t mode)
    {
        QFile earlier(path);
        const QByteArray name = QFile::encodeName(path);
        return earlier.open(QIODevice::WriteOnly) &&
               earlier.write(earlierBytes) == earlierBytes.size() && earlier.flush() &&
               ::chown(name.constData(), uidOf(User::Owner), gidOf(User::Owner)) == 0 &&
               ::chmod(name.constData(), mode) == 0;
    }

private:
    QTemporaryDir m_dir;
    QString m_path;
    QByteArray m_name;
    bool m_made = false;
};

// A program the test starts and keeps, which ends with the test however the test
// ends: the kernel sends it `signal` when the test's thread goes (SIGTERM lets a file
// system in user space unmount itself). In a session of its own, so that a server
// that signals its process group on leaving (smbd) signals only its own. What it says
// goes to `log`, or to the test's error output.
inline QProcess *
startTied(const QString &program, const QStringList &arguments, int signal = SIGKILL,
          const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment(),
          const QString &log = {})
{
    auto *process = new QProcess;
    process->setProcessEnvironment(environment);
    process->setStandardOutputFile(log.isEmpty() ? QProcess::nullDevice() : log, QIODevice::Append);
    if (log.isEmpty())
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    else
        process->setStandardErrorFile(log, QIODevice::Append);
    process->setChildProcessModifier([signal] {
        ::setsid();
        ::prctl(PR_SET_PDEATHSIG, signal);
    });
    process->start(program, arguments);
    return process;
}

// Waits up to 10 s for `ready`, while `process` runs.
inline bool waitUntil(const std::function<bool()> &ready, const QProcess *process = nullptr)
{
    for (int i = 0; i < 1000; ++i) {
        if (ready())
            return true;
        if (process && process->state() == QProcess::NotRunning)
            return false;
        QThread::msleep(10);
    }
    return ready();
}

inline bool isFuseMount(const QString &folder)
{
    struct statfs st = {};
    return ::statfs(QFile::encodeName(folder).constData(), &st) == 0 &&
           st.f_type == FUSE_SUPER_MAGIC;
}

// Ends a file system in user space that the test mounted on `folder` and its program;
// lazily where it is busy, and whether its program still answers or not.
inline void unmountFuse(const QString &folder, QProcess *process)
{
    if (QProcess::execute(u"fusermount3"_s, {u"-u"_s, u"-q"_s, folder}) != 0)
        QProcess::execute(u"fusermount3"_s, {u"-u"_s, u"-z"_s, u"-q"_s, folder});
    if (process && !process->waitForFinished(5000)) {
        process->kill();
        process->waitForFinished(5000);
    }
    delete process;
}

// A folder on a file system in user space, as a share mounted through gvfs, sshfs or
// smbnetfs is, but served from a local folder (bindfs): the save takes its way for
// shares there, and the test reads every result in the local folder, the "server's"
// own disk. Mounted once, for the whole test; unmount() when it ends.
class LocalShare {
public:
    static LocalShare &get()
    {
        static LocalShare share;
        return share;
    }
    // Why the share is not there, or nothing.
    const QString &missing() const { return m_missing; }
    QString served() const { return m_served.path(); }
    // The path through the share of a path in the served folder.
    QString throughShare(const QString &servedPath) const
    {
        return m_mountPoint.path() + servedPath.mid(m_served.path().size());
    }
    void unmount()
    {
        unmountFuse(m_mountPoint.path(), m_bindfs);
        m_bindfs = nullptr;
        QDir().rmdir(m_mountPoint.path());
    }
    ~LocalShare() { unmount(); }

private:
    LocalShare()
    {
        QFile::setPermissions(m_served.path(), QFile::ReadOwner | QFile::WriteOwner |
                                                   QFile::ExeOwner | QFile::ReadOther |
                                                   QFile::ExeOther);
        // Never removed while something may be mounted on it.
        m_mountPoint.setAutoRemove(false);
        // Every attribute asked of the "server" afresh, as the tests change files there.
        m_bindfs = startTied(u"bindfs"_s,
                             {u"-f"_s, u"-o"_s, u"attr_timeout=0,entry_timeout=0"_s,
                              m_served.path(), m_mountPoint.path()},
                             SIGTERM);
        if (!waitUntil([&] { return isFuseMount(m_mountPoint.path()); }, m_bindfs))
            m_missing = u"bindfs, which serves the share, could not mount it: %1"_s.arg(
                m_bindfs->state() == QProcess::NotRunning && m_bindfs->exitCode() == 0
                    ? m_bindfs->errorString()
                    : u"is FUSE there (/dev/fuse, fusermount3)?"_s);
    }
    QTemporaryDir m_served;
    QTemporaryDir m_mountPoint;
    QProcess *m_bindfs = nullptr;
    QString m_missing;
};

// Sets back the modification time of the save's hidden files in the folder by two
// hours, as leftovers of a save long gone; a share's sweep takes only those.
inline void ageHiddenFiles(const QString &folder)
{
    const QDateTime then = QDateTime::currentDateTime().addSecs(-2 * 60 * 60);
    for (const QString &name : entries(folder)) {
        if (!name.startsWith(u".~talve"_s))
            continue;
        QFile file(folder + u'/' + name);
        if (file.open(QIODevice::ReadWrite))
            file.setFileTime(then, QFileDevice::FileModificationTime);
    }
}

} // namespace SaveWorld
