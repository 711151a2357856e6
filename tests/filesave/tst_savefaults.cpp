// Every system call a save makes, failing once: a clean save of each kind is counted
// first, then each occurrence of each call fails in turn with each errno that can
// arise there, is made to seem to succeed without taking, or kills the saver. Whatever
// happens, the answer is the truth: saved means the new quote, whole, with the
// earlier file's identity; an error means the earlier file exactly as it was (or, for
// a new name, none); and nothing is left beside it.

#include "faults.h"
#include "quotecases.h"
#include "saveworld.h"
#include "writerquote.h"

#include <QCryptographicHash>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

using namespace Qt::StringLiterals;
using namespace SaveWorld;
using QuoteCases::savedBytes;
using SystemCalls::Call;

namespace {

// The kinds of save: each reaches a different path through the routine.
enum class Scene {
    NewName,          // created whole under a name not taken
    Replace,          // the owner's quote, with an ACL, replaced by an exchanged copy
    RootReplace,      // root saves over the owner's quote: the copy must take the owner
    InPlace,          // the owner's quote has a second name, so it is written in place
    ColleagueInPlace, // a colleague's save over the owner's quote in the shared folder
    // On a share (a file system in user space): one with links, as sshfs, and a bare
    // one without links or RENAME_NOREPLACE, as smbnetfs and gvfs.
    ShareNewName,
    ShareReplace,
    BareShareNewName,
    BareShareReplace,
};

struct SceneInfo {
    Scene scene;
    const char *name;
    User saver;
    Folder folder;
    bool earlier;
    bool secondName;
    bool onShare = false;
    // What the file system lacks, as faults that hold for the whole save.
    const char *lacks = "";
};

constexpr char bare[] = "linkat:*:EPERM,renameat2:*:EINVAL";

constexpr SceneInfo scenes[] = {
    {Scene::NewName, "new name", User::Owner, Folder::Owners, false, false},
    {Scene::Replace, "replace", User::Owner, Folder::Owners, true, false},
    {Scene::RootReplace, "root replaces", User::Root, Folder::Owners, true, false},
    {Scene::InPlace, "in place", User::Owner, Folder::Owners, true, true},
    {Scene::ColleagueInPlace, "colleague in place", User::Colleague, Folder::Shared, true, false},
    {Scene::ShareNewName, "share, new name", User::Owner, Folder::Owners, false, false, true},
    {Scene::ShareReplace, "share, replace", User::Owner, Folder::Owners, true, false, true},
    {Scene::BareShareNewName, "bare share, new name", User::Owner, Folder::Owners, false, false,
     true, bare},
    {Scene::BareShareReplace, "bare share, replace", User::Owner, Folder::Owners, true, false, true,
     bare},
};

const SceneInfo &infoOf(Scene scene) { return scenes[static_cast<int>(scene)]; }

bool needsRoot(const SceneInfo &info)
{
    return info.saver != User::Owner || info.folder == Folder::Shared;
}

// Why the scene cannot run here, or nothing.
QString whyNot(const SceneInfo &info)
{
    if (needsRoot(info) && !isRoot())
        return u"needs root: to be another user (setpriv)"_s;
    if (info.onShare)
        return LocalShare::get().missing();
    return {};
}

// The faults of a save: what the scene's file system lacks, and `fault`.
QString withLacks(const SceneInfo &info, const QString &fault)
{
    const QString lacks = QString::fromLatin1(info.lacks);
    return lacks.isEmpty() || fault.isEmpty() ? lacks + fault : lacks + u',' + fault;
}

// The errnos each call can give a save on a local or network disk.
std::vector<int> errnosOf(Call call)
{
    switch (call) {
    // A share adds its own: gvfs refuses a read-write open, smbnetfs links and the
    // removal of a file a client holds, sshfs behind a server that refuses setting
    // attributes a change of owner and a truncation.
    case Call::Openat:
        return {EACCES, EIO, ENOSPC, EINTR, EOPNOTSUPP};
    case Call::Fstatfs:
        return {EIO, ENOSYS};
    case Call::Fstat:
    case Call::Fgetxattr:
    case Call::Readlink:
    case Call::Getdents:
        return {EIO};
    case Call::Fstatat:
        return {EIO, EACCES, ENOENT};
    case Call::Flock:
        return {EINTR, EWOULDBLOCK, ENOLCK};
    case Call::Fcntl:
        return {EINTR, EAGAIN, ENOLCK};
    case Call::Fchown:
        return {EPERM, EIO, EACCES};
    case Call::Fchmod:
    case Call::Fremovexattr:
        return {EPERM, EIO};
    case Call::Flistxattr:
        return {EIO, ENOTSUP};
    case Call::Fsetxattr:
        return {EIO, ENOSPC, EPERM};
    case Call::Pread:
        return {EIO, EINTR};
    case Call::Pwrite:
        return {EIO, EINTR, ENOSPC, EDQUOT, EFBIG};
    case Call::Fsync:
    case Call::Fdatasync:
        return {EIO, EINTR, ENOSPC, EDQUOT};
    case Call::Ftruncate:
        return {EIO, EINTR, EPERM, EACCES};
    case Call::Fallocate:
        return {EINTR, ENOSPC, EDQUOT, EOPNOTSUPP, EIO};
    case Call::Linkat:
        return {EIO, EINTR, ENOSPC, EEXIST, EPERM, EOPNOTSUPP};
    case Call::Renameat2:
        return {EIO, EINVAL, EPERM, ENOSPC};
    case Call::Unlinkat:
        return {EIO, EPERM, EBUSY};
    case Call::Dup:
        return {EMFILE};
    case Call::Close:
        return {EIO, EINTR, ENOSPC};
    }
    return {};
}

// A scene's folder and earlier quote, ready for one save.
class Stage {
public:
    explicit Stage(Scene scene)
        : m_info(infoOf(scene))
        , m_quotes(m_info.onShare ? LocalShare::get().served() : QString())
        , m_path(m_quotes.filePath(u"cliente.txt"_s))
    {
        m_ready = m_quotes.isMade() && (!m_info.earlier || prepareEarlier()) &&
                  m_quotes.becomes(m_info.folder);
        m_entriesBefore = entries(m_quotes.path());
        m_earlier = identity();
    }

    bool isReady() const { return m_ready; }
    // The path the saver is given: on a share, through it.
    QString path() const
    {
        return m_info.onShare ? LocalShare::get().throughShare(m_path) : m_path;
    }
    const SceneInfo &info() const { return m_info; }
    // The quote's path on the disk itself, where the results are read.
    const QString &serverPath() const { return m_path; }

    Written save(const QString &fault = {}) const
    {
        const QString faults = withLacks(m_info, fault);
        return writeAs(m_info.saver, path(), 1, {}, faults);
    }

    // On a share, the sweep takes only what is old.
    void ageLeftovers() const
    {
        if (m_info.onShare)
            ageHiddenFiles(m_quotes.path());
    }

    // What a user can tell of the file: its bytes and identity, and its folder's names.
    struct Identity {
        QByteArray bytes;
        ino_t inode = 0;
        uid_t uid = 0;
        gid_t gid = 0;
        mode_t mode = 0;
        nlink_t links = 0;
        QByteArrayList attributes;
        QByteArray secondName;

        // Who the file belongs to and what it is, to compare in one line; its link
        // count left out where a hidden second name may stand beside it.
        QString ownership(bool withLinks = true) const
        {
            return u"%1:%2 %3, %4 links, attributes %5"_s.arg(uid)
                .arg(gid)
                .arg(uint(mode), 4, 8, QChar(u'0'))
                .arg(withLinks ? QString::number(links) : u"some"_s)
                .arg(QString::fromLatin1(attributes.join(' ')));
        }
    };

    Identity identity() const
    {
        struct stat st = {};
        if (::stat(QFile::encodeName(m_path).constData(), &st) != 0)
            return {};
        return {savedBytes(m_path),
                st.st_ino,
                st.st_uid,
                st.st_gid,
                static_cast<mode_t>(st.st_mode & 07777),
                st.st_nlink,
                attributes(m_path),
                m_info.secondName ? savedBytes(secondName()) : QByteArray()};
    }

    const Identity &earlier() const { return m_earlier; }

    // The folder's names after a save: the earlier ones, and the quote's if it is new.
    QStringList entriesAfter(bool saved) const
    {
        QStringList after = m_entriesBefore;
        if (saved && !m_info.earlier) {
            after.append(u"cliente.txt"_s);
            after.sort();
        }
        return after;
    }
    QStringList entriesNow() const { return entries(m_quotes.path()); }

private:
    QString secondName() const { return m_quotes.filePath(u"copia.txt"_s); }

    bool prepareEarlier() const
    {
        const mode_t mode = m_info.folder == Folder::Shared ? 0660 : 0640;
        if (!QuotesFolder::writeEarlier(m_path, mode))
            return false;
        if (m_info.scene == Scene::Replace && !grantColleagueByAcl(m_path))
            return false;
        return !m_info.secondName || ::link(QFile::encodeName(m_path).constData(),
                                            QFile::encodeName(secondName()).constData()) == 0;
    }

    SceneInfo m_info;
    QuotesFolder m_quotes;
    QString m_path;
    bool m_ready = false;
    QStringList m_entriesBefore;
    Identity m_earlier;
};

// How often a clean save of the scene makes each call, as the helper counted them.
QHash<Call, int> cleanCalls(Scene scene, QString *error)
{
    const Stage stage(scene);
    if (!stage.isReady()) {
        *error = u"the scene could not be set up"_s;
        return {};
    }
    const Written written = stage.save(u"count"_s);
    if (written.exitCode != 0) {
        *error = u"a clean save failed: "_s + written.message;
        return {};
    }
    QHash<Call, int> counts;
    for (const QString &line : written.calls.split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList parts = line.split(u' ');
        if (const std::optional<Call> call = Faults::callNamed(parts.value(0).toLatin1()))
            counts[*call] = parts.value(1).toInt();
    }
    return counts;
}

QString quoteBytesSaved() { return QString::fromLatin1(writerQuote(1).bytes().toHex()); }

} // namespace

class TestSaveFaults : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void fault_data();
    void fault();
    void kill_data();
    void kill();
    void durable_data();
    void durable();
    void onlyThroughTheSeam_data();
    void onlyThroughTheSeam();
    void leftoversOnlyOurs();
    void leftoversOnShare();
    void cleanupTestCase();
};

void TestSaveFaults::initTestCase()
{
    umask(022);
    qInfo("running as %s",
          isRoot() ? "root, the shop's users through setpriv" : "an ordinary user");
}

// For each scene that can run here, one row per occurrence of each call and per
// `whats` of it; a scene that cannot run here gives one row that says why.
static void addRows(const std::function<QStringList(Scene, Call)> &whatsOf)
{
    QTest::addColumn<Scene>("scene");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("skip");
    QTest::addColumn<QString>("failure");
    for (const SceneInfo &info : scenes) {
        if (const QString why = whyNot(info); !why.isEmpty()) {
            QTest::newRow(info.name) << info.scene << QString() << why << QString();
            continue;
        }
        QString error;
        const QHash<Call, int> counts = cleanCalls(info.scene, &error);
        if (!error.isEmpty()) {
            QTest::newRow(info.name) << info.scene << QString() << QString() << error;
            continue;
        }
        for (const Faults::CallName &call : Faults::calls) {
            for (int occurrence = 1; occurrence <= counts.value(call.call); ++occurrence) {
                for (const QString &what : whatsOf(info.scene, call.call)) {
                    const QString fault =
                        u"%1:%2:%3"_s.arg(QString::fromLatin1(call.name)).arg(occurrence).arg(what);
                    QTest::newRow(qPrintable(QString::fromLatin1(info.name) + u' ' + fault))
                        << info.scene << fault << QString() << QString();
                }
            }
        }
    }
}

// The row's scene can run here and its clean save could be counted.
#define FETCH_ROW()                                                                                \
    QFETCH(Scene, scene);                                                                          \
    QFETCH(QString, fault);                                                                        \
    QFETCH(QString, skip);                                                                         \
    QFETCH(QString, failure);                                                                      \
    if (!skip.isEmpty())                                                                           \
        QSKIP(qPrintable(skip));                                                                   \
    if (!failure.isEmpty())                                                                        \
        QFAIL(qPrintable(failure));

void TestSaveFaults::fault_data()
{
    addRows([](Scene, Call call) {
        QStringList whats;
        for (const int error : errnosOf(call))
            whats.append(Faults::errnoName(error));
        // A change of owner that a root-squashed or vfat mount ignores.
        if (call == Call::Fchown)
            whats.append(u"pretend"_s);
        return whats;
    });
}

void TestSaveFaults::fault()
{
    FETCH_ROW()

    const Stage stage(scene);
    QVERIFY(stage.isReady());
    const Written written = stage.save(fault);
    QVERIFY2(!written.killed && (written.exitCode == 0 || written.exitCode == 1),
             qPrintable(written.message));

    const Stage::Identity now = stage.identity();
    const Stage::Identity &earlier = stage.earlier();
    // An interrupted call is made again, but close, which has let the descriptor go;
    // a change of owner that did not take sends the save in place.
    if ((fault.endsWith(u":EINTR"_s) && !fault.startsWith(u"close:"_s)) ||
        fault.endsWith(u":pretend"_s))
        QCOMPARE(written.message, QString());

    // A share that refuses the earlier owner or mode leaves what the server gave.
    const bool identityRefused =
        stage.info().onShare && (fault.startsWith(u"fchown:"_s) || fault.startsWith(u"fchmod:"_s));
    if (written.exitCode == 0) {
        QCOMPARE(QString::fromLatin1(now.bytes.toHex()), quoteBytesSaved());
        if (stage.info().earlier) {
            if (!identityRefused)
                QCOMPARE(now.ownership(), earlier.ownership());
            if (stage.info().secondName)
                QCOMPARE(now.secondName, now.bytes);
        } else {
            QCOMPARE(now.uid, uidOf(stage.info().saver));
            // A hidden second name that could not be removed goes with the next save.
            if (!fault.startsWith(u"unlinkat:"_s))
                QCOMPARE(now.links, nlink_t(1));
        }
    } else {
        QVERIFY2(written.message == u"Stream write error"_s ||
                     written.message == u"Cannot create file "_s + stage.path(),
                 qPrintable(written.message));
        QCOMPARE(now.bytes, earlier.bytes);
        QCOMPARE(now.inode, earlier.inode);
        QCOMPARE(now.ownership(), earlier.ownership());
        QCOMPARE(now.secondName, earlier.secondName);
    }

    // A removal that failed may leave a hidden file; the next save takes it away (on a
    // share, once it is old).
    if (fault.startsWith(u"unlinkat:"_s)) {
        stage.ageLeftovers();
        QCOMPARE(stage.save().message, QString());
        QCOMPARE(stage.entriesNow(), stage.entriesAfter(true));
        return;
    }
    QCOMPARE(stage.entriesNow(), stage.entriesAfter(written.exitCode == 0));
}

void TestSaveFaults::kill_data()
{
    // No save written in place can be atomic: a kill may cut it.
    addRows([](Scene scene, Call) {
        return scene == Scene::InPlace || scene == Scene::ColleagueInPlace ? QStringList()
                                                                           : QStringList{u"kill"_s};
    });
}

// A save killed at any call leaves the earlier quote or the new one, whole, and the
// next save leaves nothing beside the quote. On a bare share, killed between moving
// the earlier quote aside and renaming the copy, it leaves the earlier quote whole
// under its aside name, which stays until the quote's name holds a file again.
void TestSaveFaults::kill()
{
    FETCH_ROW()

    const Stage stage(scene);
    QVERIFY(stage.isReady());
    const Written written = stage.save(fault);
    QVERIFY2(written.killed, qPrintable(written.message));

    const Stage::Identity now = stage.identity();
    const Stage::Identity &earlier = stage.earlier();
    const QString newBytes = quoteBytesSaved();
    const QString bytes = QString::fromLatin1(now.bytes.toHex());
    const QStringList aside = stage.entriesNow().filter(QRegularExpression(u"^\\.~talve-"_s));
    if (!aside.isEmpty()) {
        // Moved aside: the earlier quote whole there, and the new one or none at the name.
        QVERIFY(*stage.info().lacks && stage.info().earlier);
        QCOMPARE(aside.size(), 1);
        QCOMPARE(savedBytes(QFileInfo(stage.serverPath()).path() + u'/' + aside.first()),
                 earlier.bytes);
        QVERIFY2(now.inode == 0 || bytes == newBytes, qPrintable(bytes));
    } else {
        QVERIFY2(bytes == newBytes || now.bytes == earlier.bytes, qPrintable(bytes));
        // On a share, the earlier quote may have its hidden second name still.
        if (stage.info().earlier)
            QCOMPARE(now.ownership(!stage.info().onShare),
                     earlier.ownership(!stage.info().onShare));
    }

    // The second save finds the quote's name taken again, should the first not.
    for (int i = 0; i < 2; ++i) {
        stage.ageLeftovers();
        const Written next = stage.save();
        QCOMPARE(next.message, QString());
    }
    QCOMPARE(stage.entriesNow().join(u' '), stage.entriesAfter(true).join(u' '));
}

// How each kind of save must reach the disk, written down here rather than read off a
// clean save: a save through a copy syncs the copy before the call that gives it the
// quote's name, and the folder after; a save written in place syncs the file after its
// last write to it, whether the new quote went in or the earlier one was put back.
enum class Way { Copy, InPlace };

void TestSaveFaults::durable_data()
{
    QTest::addColumn<Scene>("scene");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<Way>("way");
    const auto row = [](const char *name, Scene scene, const QString &fault, Way way) {
        QTest::newRow(name) << scene << fault << way;
    };
    row("new name", Scene::NewName, u"count"_s, Way::Copy);
    row("replace", Scene::Replace, u"count"_s, Way::Copy);
    row("root replaces", Scene::RootReplace, u"count"_s, Way::Copy);
    row("in place", Scene::InPlace, u"count"_s, Way::InPlace);
    row("colleague in place", Scene::ColleagueInPlace, u"count"_s, Way::InPlace);
    // The sync of the new quote fails: the earlier one is written back, and synced.
    row("in place, put back", Scene::InPlace, u"fdatasync:1:EIO"_s, Way::InPlace);
    row("colleague in place, put back", Scene::ColleagueInPlace, u"fdatasync:1:EIO"_s,
        Way::InPlace);
    // Never in place on a share, even where the copy cannot keep the owner.
    row("share, new name", Scene::ShareNewName, u"count"_s, Way::Copy);
    row("share, replace", Scene::ShareReplace, u"count"_s, Way::Copy);
    row("share, replace, owner refused", Scene::ShareReplace, u"fchown:1:EPERM"_s, Way::Copy);
    row("bare share, new name", Scene::BareShareNewName, u"count"_s, Way::Copy);
    row("bare share, replace", Scene::BareShareReplace, u"count"_s, Way::Copy);
}

void TestSaveFaults::durable()
{
    QFETCH(Scene, scene);
    QFETCH(QString, fault);
    QFETCH(Way, way);
    if (const QString why = whyNot(infoOf(scene)); !why.isEmpty())
        QSKIP(qPrintable(why));
    const Stage stage(scene);
    QVERIFY(stage.isReady());
    const Written written = stage.save(fault + u"+steps"_s);
    QCOMPARE(written.exitCode, fault.endsWith(u":EIO"_s) ? 1 : 0);
    const ino_t file = stage.identity().inode;
    QVERIFY(file != 0);

    // The steps as quote_write printed them: "write INODE", "sync INODE" ...
    QList<QStringList> steps;
    for (const QString &line : written.calls.split(u'\n', Qt::SkipEmptyParts)) {
        if (line.startsWith(u"step "_s))
            steps.append(line.mid(5).split(u' '));
    }
    const QString inode = QString::number(file);
    const auto lastIndex = [&](const QString &kind, const QString &of, qsizetype before) {
        for (qsizetype i = before - 1; i >= 0; --i) {
            if (steps[i].value(0) == kind && (of.isEmpty() || steps[i].value(1) == of))
                return i;
        }
        return qsizetype(-1);
    };
    const qsizetype end = steps.size();
    const qsizetype lastWrite = lastIndex(u"write"_s, inode, end);
    QVERIFY2(lastWrite >= 0, "no write to the quote");

    qsizetype named = -1;
    for (qsizetype i = 0; i < end; ++i) {
        if (steps[i].value(0) == u"name"_s && steps[i].value(2) == u"cliente.txt"_s)
            named = i;
    }
    if (way == Way::Copy) {
        QVERIFY2(named >= 0, "the copy was never given the quote's name");
        QCOMPARE(steps[named].value(1), inode);
        QVERIFY2(lastIndex(u"sync"_s, inode, named) > lastWrite,
                 "the copy was not synced after its last write and before it took the name");
        QVERIFY2(lastIndex(u"sync-folder"_s, {}, end) > named,
                 "the folder was not synced after the copy took the quote's name");
    } else {
        QCOMPARE(named, qsizetype(-1));
        QVERIFY2(lastIndex(u"sync"_s, inode, end) > lastWrite,
                 "the quote was not synced after its last write");
    }
}

void TestSaveFaults::onlyThroughTheSeam_data()
{
    QTest::addColumn<Scene>("scene");
    // Not where the file system's lacks are played: those calls never reach it.
    for (const SceneInfo &info : scenes) {
        if (!needsRoot(info) && !*info.lacks)
            QTest::newRow(info.name) << info.scene;
    }
}

// The table above fails every call the seam sees; a call the save made around it
// would escape the table. strace shows every call that names the quotes folder or a
// file in it, which must be the seam's, one for one.
void TestSaveFaults::onlyThroughTheSeam()
{
    QFETCH(Scene, scene);
    if (const QString why = whyNot(infoOf(scene)); !why.isEmpty())
        QSKIP(qPrintable(why));
    const Stage stage(scene);
    QVERIFY(stage.isReady());
    const QTemporaryDir dir;
    const QString log = dir.filePath(u"strace.log"_s);

    QProcess strace;
    // LeakSanitizer cannot stop the world under a tracer.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"ASAN_OPTIONS"_s,
                       environment.value(u"ASAN_OPTIONS"_s) + u":detect_leaks=0"_s);
    strace.setProcessEnvironment(environment);
    strace.start(u"strace"_s, {u"-f"_s, u"-y"_s, u"-qq"_s, u"-o"_s, log,
                               QStringLiteral(QUOTE_WRITE), stage.path(), u"1"_s, u"count"_s});
    QVERIFY2(strace.waitForFinished(30000), qPrintable(strace.errorString()));
    QCOMPARE(strace.exitCode(), 0);

    QHash<QString, int> seam;
    for (const QString &line :
         QString::fromUtf8(strace.readAllStandardError()).split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList parts = line.split(u' ');
        if (const std::optional<Call> call = Faults::callNamed(parts.value(0).toLatin1()))
            seam[QString::fromLatin1(Faults::entry(*call).syscall)] += parts.value(1).toInt();
    }
    seam.removeIf([](const auto &count) { return count.value() == 0; });

    QFile traced(log);
    QVERIFY(traced.open(QIODevice::ReadOnly));
    const QString folder = QFileInfo(stage.path()).path();
    static const QRegularExpression call(u"^\\d+\\s+(\\w+)\\("_s);
    QHash<QString, int> seen;
    for (const QString &line : QString::fromUtf8(traced.readAll()).split(u'\n')) {
        const QRegularExpressionMatch match = call.match(line);
        if (match.hasMatch() && match.captured(1) != u"execve"_s && line.contains(folder))
            ++seen[Faults::syscallOf(match.captured(1))];
    }
    QCOMPARE(seen, seam);
}

// A save removes the hidden files that killed saves left, and nothing else: not a file
// of another name, not one a live save holds, not one of a third user.
void TestSaveFaults::leftoversOnlyOurs()
{
    const Stage stage(Scene::Replace);
    QVERIFY(stage.isReady());
    const QString folder = QFileInfo(stage.path()).path();
    const auto make = [&](const QString &name, User owner) {
        QFile file(folder + u'/' + name);
        return file.open(QIODevice::WriteOnly) && file.write("x") == 1 &&
               ::chown(QFile::encodeName(file.fileName()).constData(), uidOf(owner),
                       gidOf(owner)) == 0;
    };
    const QStringList kept{u".~talve"_s, u".~talveAB1"_s, u".~talve-1"_s, u"~talve1"_s,
                           u".~talvelive"_s};
    for (const QString &name : kept)
        QVERIFY(make(name, User::Owner));
    QFile live(folder + u"/.~talvelive"_s);
    QVERIFY(live.open(QIODevice::ReadOnly));
    QCOMPARE(::flock(live.handle(), LOCK_EX), 0);
    QVERIFY(make(u".~talve1k2"_s, User::Owner));
    QStringList expected = kept;
    if (isRoot()) {
        QVERIFY(make(u".~talve3z"_s, User::Colleague));
        expected.append(u".~talve3z"_s);
    }
    expected.append(u"cliente.txt"_s);
    expected.sort();

    QCOMPARE(stage.save().message, QString());
    QCOMPARE(stage.entriesNow(), expected);
}

// On a share no lock proves a hidden file dead, since another client's save does not
// see it: a save removes only the hidden files last written an hour ago or more, and an
// earlier quote moved aside only once its quote stands again.
void TestSaveFaults::leftoversOnShare()
{
    const SceneInfo &info = infoOf(Scene::ShareReplace);
    if (const QString why = whyNot(info); !why.isEmpty())
        QSKIP(qPrintable(why));
    const Stage stage(Scene::ShareReplace);
    QVERIFY(stage.isReady());
    const QString folder = QFileInfo(stage.serverPath()).path();
    const auto make = [&](const QString &name) {
        QFile file(folder + u'/' + name);
        return file.open(QIODevice::WriteOnly) && file.write("x") == 1 &&
               ::chown(QFile::encodeName(file.fileName()).constData(), uidOf(User::Owner),
                       gidOf(User::Owner)) == 0;
    };
    const QString tag = QString::fromLatin1(
        QCryptographicHash::hash("cliente.txt", QCryptographicHash::Sha256).toHex().left(12));
    const QString otherTag = QString::fromLatin1(
        QCryptographicHash::hash("otro.txt", QCryptographicHash::Sha256).toHex().left(12));
    // Old: a killed save's copy, and an earlier quote of cliente.txt moved aside.
    QVERIFY(make(u".~talve1old"_s));
    QVERIFY(make(u".~talve-%1-1a"_s.arg(tag)));
    // The earlier quote of otro.txt, which no longer stands: its only copy.
    QVERIFY(make(u".~talve-%1-2b"_s.arg(otherTag)));
    ageHiddenFiles(folder);
    // Another client's save in progress.
    QVERIFY(make(u".~talve1new"_s));

    QCOMPARE(stage.save().message, QString());
    QStringList expected{u".~talve-%1-2b"_s.arg(otherTag), u".~talve1new"_s, u"cliente.txt"_s};
    expected.sort();
    QCOMPARE(stage.entriesNow(), expected);
}

void TestSaveFaults::cleanupTestCase() { LocalShare::get().unmount(); }

QTEST_GUILESS_MAIN(TestSaveFaults)
#include "tst_savefaults.moc"
