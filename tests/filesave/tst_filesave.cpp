/*
 * Checks what saving a quote does to the file system: the bytes at the path, the file's owner,
 * group, mode, links and extended attributes, and the names in its folder. A table row describes a
 * starting state, a saver and an expected result; save() builds that state, takes snapshots, has
 * the quote written through writeAs() and compares. Files are made before the folder takes its
 * final kind, and the snapshots come last before the write. Two further tests write twice within
 * this process and race two writer processes over one file. Rows that need another user or a mount
 * are skipped without root.
 */
#include "quotecases.h"
#include "saveworld.h"
#include "writerquote.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <array>
#include <cstring>

using namespace Qt::StringLiterals;
using QuoteCases::savedBytes;
using namespace SaveWorld;

namespace {

// File, HardLink and SymLink share one branch in save(), which makes a regular file with
// writeEarlier(). The other values leave no earlier bytes to compare afterwards.
enum class Earlier {
    None,
    File,
    HardLink, // the file, with a second name
    SymLink,  // the chosen path is a symbolic link to the file
    Fifo,
    Folder, // a folder stands at the chosen path
};

// Flock is taken with flock() and Record with fcntl(). On a local Linux file system the two kinds
// do not see each other, so a save must notice each by itself and both have their own rows.
enum class Lock { None, Flock, Record };

// Saved means exit code 0 and an empty message. The other two mean exit code 1 with a message of
// their own, and the earlier file's bytes untouched.
enum class Result { Saved, CannotCreate, StreamError };

// The defaults give the plainest row, the owner saving over a 0644 file, so a row names just what
// differs. Designated initializers must follow the order of declaration, so moving a field here
// can stop rows from compiling.
struct SaveCase {
    Folder folder = Folder::Owners;
    Earlier earlier = Earlier::File;
    QString name = u"cliente.txt"_s;
    mode_t mode = 0644;      // of the earlier file
    bool acl = false;        // the earlier file grants the colleague writing by an ACL
    bool defaultAcl = false; // the folder gives its new files an ACL of its own
    User saver = User::Owner;
    int articles = 1;
    QString fileSizeLimit{}; // in bytes, for prlimit
    bool fullDisk = false;   // the folder is a full tmpfs
    Lock lock = Lock::None;  // held by another process on the earlier file
    Result result = Result::Saved;
};

// Gives true if the command started, ended within 30 seconds without crashing and returned 0. The
// list must not be empty, as its first item is the program. No shell is involved, so a folder name
// with spaces needs no quoting.
bool run(const QStringList &command)
{
    QProcess process;
    process.start(command.first(), command.mid(1));
    return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

// A tmpfs of 64 KiB mounted on a folder, unmounted when the test ends however it ends.
class FullDisk {
public:
    bool mount(const QString &folder)
    {
        if (!run({u"mount"_s, u"-t"_s, u"tmpfs"_s, u"-o"_s, u"size=64k"_s, u"tmpfs"_s, folder}))
            return false;
        // Set once the mount has succeeded: the destructor takes a non-empty name as the sign that
        // there is something to unmount.
        m_folder = folder;
        return true;
    }
    // Fills what room is left with a file of root's.
    bool fill() const
    {
        QFile filler(m_folder + u"/relleno"_s);
        if (!filler.open(QIODevice::WriteOnly))
            return false;
        const QByteArray block(4096, 'x');
        // QFile buffers, so write() alone could succeed with no room left; the flush brings the
        // failure out at the block that caused it. 64 KiB holds at most 16 blocks of 4096 bytes,
        // so the loop ends soon.
        while (filler.write(block) == block.size() && filler.flush()) {
        }
        return true;
    }
    ~FullDisk()
    {
        if (!m_folder.isEmpty())
            run({u"umount"_s, m_folder});
    }

private:
    QString m_folder;
};

} // namespace

Q_DECLARE_METATYPE(SaveCase)

class TestFileSave : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void save_data();
    void save();
    void saveTwiceInProcess();
    void concurrentWriters_data();
    void concurrentWriters();
};

void TestFileSave::initTestCase()
{
    // Files the helper creates get 0644, whatever umask the caller has.
    umask(022);
    // With this setting on, the kernel can refuse an O_CREAT open of another user's file in a
    // sticky folder, which bears on the sticky-folder row. It is logged to help explain a result
    // that differs between machines.
    QFile setting(u"/proc/sys/fs/protected_regular"_s);
    qInfo("fs.protected_regular = %s; running as %s",
          setting.open(QIODevice::ReadOnly) ? setting.readAll().trimmed().constData() : "unknown",
          isRoot() ? "root, other users through setpriv" : "an ordinary user");
}

void TestFileSave::save_data()
{
    QTest::addColumn<SaveCase>("row");

    // Identity kept: a save gives the quote new contents and nothing else.
    QTest::newRow("new file") << SaveCase{.earlier = Earlier::None};
    QTest::newRow("earlier file replaced") << SaveCase{.mode = 0640};
    QTest::newRow("group-shared file of a colleague")
        << SaveCase{.folder = Folder::Shared, .mode = 0660, .saver = User::Colleague};
    QTest::newRow("new file in a group-shared folder")
        << SaveCase{.folder = Folder::Shared, .earlier = Earlier::None, .saver = User::Colleague};
    QTest::newRow("root over another owner's file") << SaveCase{.mode = 0640, .saver = User::Root};
    QTest::newRow("hard link") << SaveCase{.earlier = Earlier::HardLink};
    QTest::newRow("symbolic link") << SaveCase{.earlier = Earlier::SymLink, .mode = 0600};
    QTest::newRow("file with an ACL") << SaveCase{.acl = true};
    // The folder's default ACL is for new files: a replaced quote keeps its own.
    QTest::newRow("file replaced in a folder with a default ACL") << SaveCase{.defaultAcl = true};
    QTest::newRow("colleague's save in a shared folder with a default ACL") << SaveCase{
        .folder = Folder::Shared, .mode = 0660, .defaultAcl = true, .saver = User::Colleague};
    QTest::newRow("new file in a folder with a default ACL")
        << SaveCase{.earlier = Earlier::None, .defaultAcl = true};
    QTest::newRow("sticky folder, another owner's writable file")
        << SaveCase{.folder = Folder::Sticky, .mode = 0666, .saver = User::Colleague};
    // 251 letters and 4 for the extension make 255 bytes, the longest name Linux file systems
    // usually take. A helper file named by adding to the quote's name would not fit.
    QTest::newRow("255-byte name, saved again") << SaveCase{.name = QString(251, u'n') + u".txt"_s};
    QTest::newRow("in place: folder takes no new file")
        << SaveCase{.folder = Folder::OwnersReadOnly, .articles = 300};

    // Refused: nothing changes.
    QTest::newRow("missing folder") << SaveCase{
        .folder = Folder::Missing, .earlier = Earlier::None, .result = Result::CannotCreate};
    QTest::newRow("folder at the path")
        << SaveCase{.earlier = Earlier::Folder, .result = Result::CannotCreate};
    // A plain blocking open of a FIFO for writing waits for a reader. This row wants a refusal
    // instead, and save() checks that the FIFO is still there.
    QTest::newRow("FIFO at the path")
        << SaveCase{.earlier = Earlier::Fifo, .result = Result::CannotCreate};
    QTest::newRow("300-byte name") << SaveCase{.earlier = Earlier::None,
                                               .name = QString(296, u'n') + u".txt"_s,
                                               .result = Result::CannotCreate};
    QTest::newRow("read-only folder, new file") << SaveCase{
        .folder = Folder::OwnersReadOnly, .earlier = Earlier::None, .result = Result::CannotCreate};
    // Renaming a new file over this one would need rights on the folder alone, so the refusal has
    // to come from looking at the file's own mode.
    QTest::newRow("read-only file") << SaveCase{.mode = 0444, .result = Result::CannotCreate};
    QTest::newRow("replacing, flock held")
        << SaveCase{.lock = Lock::Flock, .result = Result::CannotCreate};
    QTest::newRow("replacing, record lock held")
        << SaveCase{.lock = Lock::Record, .result = Result::CannotCreate};
    QTest::newRow("in place, flock held") << SaveCase{
        .folder = Folder::OwnersReadOnly, .lock = Lock::Flock, .result = Result::CannotCreate};
    QTest::newRow("in place, record lock held") << SaveCase{
        .folder = Folder::OwnersReadOnly, .lock = Lock::Record, .result = Result::CannotCreate};

    // No room: the earlier quote survives whole.
    QTest::newRow("size limit, new file") << SaveCase{
        .earlier = Earlier::None, .fileSizeLimit = u"64"_s, .result = Result::StreamError};
    // 64 bytes must stay below the size of a one-article quote, or the write would fit and the row
    // would no longer test a failure.
    QTest::newRow("size limit, replacing")
        << SaveCase{.fileSizeLimit = u"64"_s, .result = Result::StreamError};
    QTest::newRow("size limit, in place") << SaveCase{
        .folder = Folder::OwnersReadOnly, .fileSizeLimit = u"64"_s, .result = Result::StreamError};
    QTest::newRow("full disk, replacing, larger quote")
        << SaveCase{.articles = 300, .fullDisk = true, .result = Result::StreamError};
    QTest::newRow("full disk, in place, larger quote") << SaveCase{.folder = Folder::OwnersReadOnly,
                                                                   .articles = 300,
                                                                   .fullDisk = true,
                                                                   .result = Result::StreamError};
}

void TestFileSave::save()
{
    QFETCH(SaveCase, row);

    // Worked out from the row, so a new row needs no flag of its own. The "hard link" row has the
    // owner, his folder and no full disk, which gives false, and it runs as an ordinary user.
    const bool needsRoot = row.saver != User::Owner || row.folder == Folder::Shared ||
                           row.folder == Folder::Sticky || row.fullDisk;
    if (needsRoot && !isRoot())
        QSKIP("needs root: to be another user (setpriv) or to mount a full tmpfs");

    const QuotesFolder quotes;
    QVERIFY(quotes.isMade());
    const QString &folder = quotes.path();
    // Declared after quotes and so destroyed before it: the tmpfs is unmounted before the folder
    // under it is given up, also when a check or a skip returns early.
    FullDisk disk;
    if (row.fullDisk && !disk.mount(folder))
        QSKIP("this machine does not let the test mount a tmpfs");

    const QString file = folder + u'/' + row.name;
    const QByteArray fileName = QFile::encodeName(file);
    // path is what the writer is told, file is where the earlier or new quote lies. They differ
    // for a missing folder and for a symbolic link, where path becomes enlace.txt and file stays
    // its target.
    QString path = row.folder == Folder::Missing ? folder + u"/missing/"_s + row.name : file;
    if (row.earlier == Earlier::SymLink) {
        path = folder + u"/enlace.txt"_s;
        // The link holds the bare name, so it is resolved within the folder. Its target need not
        // exist yet; the switch below makes it.
        QVERIFY(QFile::link(row.name, path));
    }
    switch (row.earlier) {
    case Earlier::None:
        break;
    case Earlier::Folder:
        QVERIFY(QDir().mkdir(file));
        break;
    case Earlier::Fifo:
        QCOMPARE(::mkfifo(fileName.constData(), 0666), 0);
        break;
    case Earlier::File:
    case Earlier::HardLink:
    case Earlier::SymLink:
        QVERIFY(QuotesFolder::writeEarlier(file, row.mode));
        if (row.acl)
            QVERIFY2(grantColleagueByAcl(file), std::strerror(errno));
        if (row.earlier == Earlier::HardLink)
            QCOMPARE(::link(fileName.constData(),
                            QFile::encodeName(folder + u"/copia.txt"_s).constData()),
                     0);
        break;
    }
    // After the earlier file, which needs room on the same tmpfs. Filling first would leave no
    // space to write it.
    if (row.fullDisk)
        QVERIFY(disk.fill());

    // Comes after the files are made, because a read-only folder would take no new names.
    QVERIFY(quotes.becomes(row.folder));
    // The default ACL is set after the earlier file exists, so that file does not inherit it.
    // ENOTSUP means the file system has no ACLs and skips the row; another error fails it.
    if (row.defaultAcl && !giveColleagueByDefaultAcl(folder)) {
        QVERIFY2(errno == ENOTSUP, std::strerror(errno));
        QSKIP("the file system of the temporary folder has no ACLs");
    }

    std::optional<QFile> locked;
    // The lock lasts while this file stays open, and the reset() after the save frees it. A record
    // lock also goes as soon as this process closes any descriptor of the same file, so take care
    // with what is opened between here and the save.
    if (row.lock != Lock::None) {
        locked.emplace(file);
        QVERIFY(locked->open(QIODevice::ReadWrite));
        // The start and length stay 0. A length of 0 means up to the end of the file however far
        // it grows, so the whole file is locked.
        struct flock whole = {};
        whole.l_type = F_WRLCK;
        whole.l_whence = SEEK_SET;
        QCOMPARE(row.lock == Lock::Flock ? ::flock(locked->handle(), LOCK_EX)
                                         : ::fcntl(locked->handle(), F_SETLK, &whole),
                 0);
    }

    struct stat before = {};
    // False when nothing is there, and for a FIFO or a folder, so the checks on bytes, owner and
    // mode below run just for a regular file.
    const bool earlierFile = ::stat(fileName.constData(), &before) == 0 && S_ISREG(before.st_mode);
    const QByteArrayList attributesBefore = earlierFile ? attributes(file) : QByteArrayList();
    const QStringList entriesBefore = entries(folder);

    const Written written = writeAs(row.saver, path, row.articles, row.fileSizeLimit);
    locked.reset();

    const QByteArray quote = writerQuote(row.articles).bytes();
    switch (row.result) {
    case Result::Saved:
        QCOMPARE(written.message, QString());
        QCOMPARE(written.exitCode, 0);
        QCOMPARE(savedBytes(path), quote);
        break;
    case Result::CannotCreate:
        QCOMPARE(written.message, u"Cannot create file "_s + path);
        QCOMPARE(written.exitCode, 1);
        break;
    case Result::StreamError:
        QCOMPARE(written.message, u"Stream write error"_s);
        QCOMPARE(written.exitCode, 1);
        break;
    }
    if (earlierFile && row.result != Result::Saved)
        QCOMPARE(savedBytes(file), earlierBytes);

    // Nothing left behind, nothing gone.
    QStringList entriesAfter = entriesBefore;
    // A save that made a new file is the one case that adds a name. The list is sorted again
    // because QCOMPARE looks at the order too.
    if (row.earlier == Earlier::None && row.result == Result::Saved)
        entriesAfter = (entriesAfter << row.name), entriesAfter.sort();
    QCOMPARE(entries(folder), entriesAfter);

    struct stat after = {};
    if (row.earlier == Earlier::Fifo)
        QVERIFY(::stat(fileName.constData(), &after) == 0 && S_ISFIFO(after.st_mode));
    if (row.earlier == Earlier::SymLink)
        QVERIFY(QFileInfo(path).isSymLink());
    if (row.earlier == Earlier::HardLink)
        QCOMPARE(savedBytes(folder + u"/copia.txt"_s), quote);
    if (row.result == Result::Saved) {
        QCOMPARE(::stat(fileName.constData(), &after), 0);
        if (earlierFile) {
            QCOMPARE(after.st_uid, before.st_uid);
            QCOMPARE(after.st_gid, before.st_gid);
            // The mask keeps the permission, setuid, setgid and sticky bits and drops the file
            // type.
            QCOMPARE(after.st_mode & 07777, before.st_mode & 07777);
            // With copia.txt the count is 2. A new file renamed over the quote's name would have
            // 1, and copia.txt would keep the old bytes.
            QCOMPARE(after.st_nlink, before.st_nlink);
            QCOMPARE(attributes(file), attributesBefore);
        } else {
            QCOMPARE(after.st_uid, uidOf(row.saver));
            QCOMPARE(after.st_gid, row.folder == Folder::Shared ? staff : gidOf(row.saver));
            QCOMPARE(after.st_nlink, nlink_t(1));
            // As any program's new file: the mode and ACL that open(O_CREAT, 0666) gets.
            const QString reference = folder + u"/referencia.txt"_s;
            // Made after the folder's names were compared, so it does not upset that check.
            // Without a default ACL the mode is 0666 less the umask 022, which is 0644. Owner and
            // group are not compared with it, since the test's own user creates it and not the
            // saver.
            const int made = ::open(QFile::encodeName(reference).constData(),
                                    O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
            QVERIFY(made >= 0);
            struct stat any = {};
            QCOMPARE(::fstat(made, &any), 0);
            ::close(made);
            QCOMPARE(after.st_mode & 07777, any.st_mode & 07777);
            QCOMPARE(attributes(file), attributes(reference));
            QVERIFY(QFile::remove(reference));
            // Without this, two empty lists would compare equal and the row would pass with no ACL
            // given at all.
            if (row.defaultAcl)
                QVERIFY(!attributes(file).isEmpty());
        }
    } else if (earlierFile) {
        QCOMPARE(::stat(fileName.constData(), &after), 0);
        // A failed save must leave the very same file, not a copy with equal bytes. After a
        // successful one the inode is not compared, as a replacing save may bring a new one.
        QCOMPARE(after.st_ino, before.st_ino);
        QCOMPARE(after.st_mode & 07777, before.st_mode & 07777);
        QCOMPARE(attributes(file), attributesBefore);
    }
    if (row.acl)
        QVERIFY(!attributesBefore.isEmpty());
}

// Calls write() directly, with no child process between. Comparing the whole file with bytes()
// would show any rest of the first quote left behind the second, and the last check shows any
// helper file left over.
void TestFileSave::saveTwiceInProcess()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"cliente.txt"_s);
    const TQuoteFile first({u"Microsoft IntelliMouse"_s}, QuoteCases::WorkedCase::customer,
                           u"U$S  120.00"_s);
    const TQuoteFile second({}, {}, {});

    first.write(path);
    QCOMPARE(savedBytes(path), first.bytes());
    second.write(path);
    QCOMPARE(savedBytes(path), second.bytes());
    QCOMPARE(entries(dir.path()), QStringList{u"cliente.txt"_s});
}

void TestFileSave::concurrentWriters_data()
{
    QTest::addColumn<Folder>("folder");
    QTest::addColumn<User>("second");

    QTest::newRow("two replacing writers") << Folder::Owners << User::Owner;
    QTest::newRow("two in-place writers") << Folder::OwnersReadOnly << User::Owner;
    QTest::newRow("replacing against in-place") << Folder::Shared << User::Colleague;
}

// Two saves of the same file at once, many times over: each either reports success or
// "Cannot create file", and the file is always one whole quote that was reported saved.
void TestFileSave::concurrentWriters()
{
    QFETCH(Folder, folder);
    QFETCH(User, second);
    if (second != User::Owner && !isRoot())
        QSKIP("needs root: to be the colleague (setpriv)");

    const QuotesFolder quotes;
    QVERIFY(quotes.isMade());
    const QString path = quotes.filePath(u"cliente.txt"_s);
    QVERIFY(QuotesFolder::writeEarlier(path, 0660));
    QVERIFY(quotes.becomes(folder));

    // Different sizes, so that a mix of the two shows either way round.
    const std::array<int, 2> articles{1, 300};
    const std::array<QByteArray, 2> quote{writerQuote(articles[0]).bytes(),
                                          writerQuote(articles[1]).bytes()};
    const QStringList expectedEntries = entries(quotes.path());
    int bothSaved = 0;
    for (int round = 0; round < 150; ++round) {
        // Both writers are started before either is waited for; finishing the first before
        // starting the other would leave nothing to race. The file one round leaves is the one the
        // next round saves over.
        QProcess *first = startWriter(User::Owner, path, articles[0], {});
        QProcess *other = startWriter(second, path, articles[1], {});
        const std::array<Written, 2> written{finish(first), finish(other)};
        const QByteArray saved = savedBytes(path);
        // When both report success either quote may be the last one written. When neither does,
        // this stays false and the round fails, so at least one writer has to succeed in each
        // round.
        bool savedIsReported = false;
        for (std::size_t i = 0; i < 2; ++i) {
            if (written[i].exitCode == 0)
                savedIsReported = savedIsReported || saved == quote[i];
            else
                QCOMPARE(written[i].message, u"Cannot create file "_s + path);
        }
        QVERIFY2(savedIsReported, qPrintable(u"round %1: %2 bytes"_s.arg(round).arg(saved.size())));
        bothSaved += written[0].exitCode == 0 && written[1].exitCode == 0;
        QCOMPARE(entries(quotes.path()), expectedEntries);
    }
    // Reported and not checked, because how often both succeed depends on timing.
    qInfo("both writers reported success in %d of 150 rounds", bothSaved);
}

QTEST_GUILESS_MAIN(TestFileSave)
#include "tst_filesave.moc"
