// The save on the shop's file server, through each client a Linux desktop mounts a share
// with (shareworld.h), every result read on the server's own disk. The promise is the
// local disk's: no box means the new quote whole on the server; a box means the
// earlier quote byte for byte there (for a new name, no file); two saves are never both
// told "saved" over no quote; no hidden file stays once a later save has run.

#include "quotecases.h"
#include "shareworld.h"
#include "writerquote.h"

#include <QRegularExpression>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <utime.h>

#include <array>
#include <optional>

using namespace Qt::StringLiterals;
using namespace SaveWorld;
using namespace ShareWorld;
using QuoteCases::savedBytes;

namespace {

enum class Case {
    NewQuote,
    Replace,
    ReadOnlyNew,
    ReadOnlyReplace,
    OldLeftovers,  // a killed save's copy, an hour old, and another PC's fresh one
    OpenElsewhere, // the quote open, and locked, in another PC's editor
    ServerKilled,  // during the write, at `when` of the copy
    ShareYanked,   // the client pulled out during the write
};

// A quote large enough that the write takes long enough to cut it: 600,000 lines, 16 MB.
constexpr int largeQuote = 600000;

struct Served {
    QByteArray bytes;
    ino_t inode = 0;
    qint64 modified = 0;
    mode_t mode = 0;
};

std::optional<Served> servedFile(const QString &path)
{
    struct stat st = {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    return Served{savedBytes(path), st.st_ino, st.st_mtim.tv_sec * 1000000000 + st.st_mtim.tv_nsec,
                  mode_t(st.st_mode & 07777)};
}

bool writeServed(const QString &path, const QByteArray &bytes, mode_t mode = 0640)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush() &&
           ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

// The hidden files beside the quote on the server.
QStringList hiddenOnServer(const QString &folder)
{
    return entries(folder).filter(QRegularExpression(u"^\\.~talve"_s));
}

QString describe(const Written &written)
{
    return written.exitCode == 0 ? u"saved"_s : u"a box: "_s + written.message;
}

} // namespace

class TestShares : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void save_data();
    void save();
    void twoAtOnce_data();
    void twoAtOnce();
    void cleanup();
    void cleanupTestCase();

private:
    // Waits until the save's hidden copy on the server holds `fraction` of `size`.
    bool copyReaches(double fraction, qsizetype size, QProcess *writer) const;

    World m_world;
    QString m_missing;
};

void TestShares::initTestCase()
{
    umask(022);
    m_missing = m_world.start();
    if (!m_missing.isEmpty())
        qInfo("no shares here: %s", qPrintable(m_missing));
}

void TestShares::save_data()
{
    QTest::addColumn<Client>("client");
    QTest::addColumn<Case>("kind");
    QTest::addColumn<double>("when");
    for (const ClientInfo &info : clients) {
        const auto row = [&](const char *name, Case kind, double when = 0) {
            QTest::addRow("%s: %s", info.name, name) << info.client << kind << when;
        };
        row("new quote", Case::NewQuote);
        row("replace", Case::Replace);
        row("read-only share, new quote", Case::ReadOnlyNew);
        row("read-only share, replace", Case::ReadOnlyReplace);
        row("old leftovers go, another PC's fresh copy stays", Case::OldLeftovers);
        row("quote open in another PC's editor", Case::OpenElsewhere);
        row("server killed at 5 % of the copy", Case::ServerKilled, 0.05);
        row("server killed at 50 % of the copy", Case::ServerKilled, 0.5);
        row("share yanked at 40 % of the copy", Case::ShareYanked, 0.4);
    }
}

void TestShares::twoAtOnce_data()
{
    QTest::addColumn<Client>("client");
    QTest::addColumn<bool>("twoPcs");
    for (const ClientInfo &info : clients) {
        QTest::addRow("%s: through one mount", info.name) << info.client << false;
        QTest::addRow("%s: from two PCs", info.name) << info.client << true;
    }
}

// Two saves of one quote at once, eight times over: neither is told "saved" unless the
// server then holds its quote, whole, or the other's; a save that failed leaves the
// quote as it stood, and nothing new beside it but, on a bare share, the earlier quote
// it had moved aside, whole.
void TestShares::twoAtOnce()
{
    QFETCH(Client, client);
    QFETCH(bool, twoPcs);
    if (!m_missing.isEmpty())
        QSKIP(qPrintable(m_missing));

    m_world.clearServed();
    const QString servedFolder = m_world.served();
    const QString served = servedFolder + u"/cliente.txt"_s;
    QByteArray standing = writerQuote(2).bytes();
    QVERIFY(writeServed(served, standing));
    QString why;
    const Pc *pc = m_world.mount(client, &why);
    QVERIFY2(pc, qPrintable(why));
    const Pc *other = twoPcs ? m_world.mount(client, &why) : pc;
    QVERIFY2(other, qPrintable(why));
    const std::array<QString, 2> paths{pc->quotes + u"/cliente.txt"_s,
                                       other->quotes + u"/cliente.txt"_s};

    // Different sizes, so that a mix of the two shows either way round.
    const std::array<int, 2> articles{1, 300};
    const std::array<QByteArray, 2> quote{writerQuote(articles[0]).bytes(),
                                          writerQuote(articles[1]).bytes()};
    QStringList asides;
    int bothSaved = 0;
    for (int round = 0; round < 8; ++round) {
        QProcess *first = startWriter(User::Root, paths[0], articles[0]);
        QProcess *second = startWriter(User::Root, paths[1], articles[1]);
        const std::array<Written, 2> written{finish(first), finish(second)};
        const QByteArray now = savedBytes(served);
        QStringList said;
        bool savedIsReported = false;
        for (std::size_t i = 0; i < 2; ++i) {
            said << describe(written[i]);
            if (written[i].exitCode == 0)
                savedIsReported = savedIsReported || now == quote[i];
            else
                QVERIFY2(!written[i].message.isEmpty() && !written[i].killed,
                         qPrintable(written[i].message));
        }
        const bool both = written[0].exitCode == 0 && written[1].exitCode == 0;
        const bool none = written[0].exitCode != 0 && written[1].exitCode != 0;
        QVERIFY2(none ? now == standing : savedIsReported,
                 qPrintable(u"round %1: %2; the server holds %3 bytes"_s.arg(round)
                                .arg(said.join(u", "_s))
                                .arg(now.size())));
        for (const QString &hidden : hiddenOnServer(servedFolder)) {
            if (asides.contains(hidden))
                continue;
            asides.append(hidden);
            QVERIFY2(hidden.startsWith(u".~talve-"_s) && !both,
                     qPrintable(u"round %1 left %2"_s.arg(round).arg(hidden)));
            QCOMPARE(savedBytes(servedFolder + u'/' + hidden), standing);
        }
        standing = now;
        bothSaved += both;
    }
    qInfo("both saves reported success in %d of 8 rounds", bothSaved);
}

bool TestShares::copyReaches(double fraction, qsizetype size, QProcess *writer) const
{
    const QString folder = m_world.served();
    return waitUntil(
        [&] {
            for (const QString &name : hiddenOnServer(folder)) {
                if (QFileInfo(folder + u'/' + name).size() >= qint64(fraction * double(size)))
                    return true;
            }
            return false;
        },
        writer);
}

void TestShares::save()
{
    QFETCH(Client, client);
    QFETCH(Case, kind);
    QFETCH(double, when);
    if (!m_missing.isEmpty())
        QSKIP(qPrintable(m_missing));

    m_world.clearServed();
    const bool readOnly = kind == Case::ReadOnlyNew || kind == Case::ReadOnlyReplace;
    const QString servedFolder = readOnly ? m_world.servedReadOnly() : m_world.served();
    const QString served = servedFolder + u"/cliente.txt"_s;
    const QByteArray earlier = writerQuote(2).bytes();
    const bool hasEarlier = kind != Case::NewQuote && kind != Case::ReadOnlyNew;
    if (hasEarlier)
        QVERIFY(writeServed(served, earlier));
    if (kind == Case::OldLeftovers) {
        const qint64 hourAndMore = QDateTime::currentSecsSinceEpoch() - 2 * 60 * 60;
        const utimbuf old{hourAndMore, hourAndMore};
        QVERIFY(writeServed(servedFolder + u"/.~talve1old"_s, "x"));
        QCOMPARE(::utime(QFile::encodeName(servedFolder + u"/.~talve1old"_s).constData(), &old), 0);
        QVERIFY(writeServed(servedFolder + u"/.~talve1new"_s, "x"));
    }
    const std::optional<Served> before = servedFile(served);

    QString why;
    Pc *pc = m_world.mount(client, &why);
    QVERIFY2(pc, qPrintable(why));
    const QString path = (readOnly ? pc->readOnly : pc->quotes) + u"/cliente.txt"_s;

    std::optional<QFile> editor;
    if (kind == Case::OpenElsewhere) {
        Pc *other = m_world.mount(client, &why);
        QVERIFY2(other, qPrintable(why));
        // As an office suite holds a document: open for writing, locked whole; only
        // for reading where the client opens nothing else (gvfs 1.50).
        editor.emplace(other->quotes + u"/cliente.txt"_s);
        QVERIFY(editor->open(QIODevice::ReadWrite) || editor->open(QIODevice::ReadOnly));
        struct flock whole = {};
        whole.l_type = F_WRLCK;
        whole.l_whence = SEEK_SET;
        ::fcntl(editor->handle(), F_SETLK, &whole);
    }

    const bool cut = kind == Case::ServerKilled || kind == Case::ShareYanked;
    const int articles = cut ? largeQuote : 3;
    const QByteArray quote = writerQuote(articles).bytes();
    QProcess *writer = startWriter(User::Root, path, articles);
    QString moment;
    if (cut) {
        const bool reached = copyReaches(when, quote.size(), writer);
        if (kind == Case::ServerKilled)
            m_world.killServer(client);
        else
            m_world.yank(*pc);
        moment = reached ? u"cut at %1 % of the copy or later"_s.arg(int(when * 100))
                         : u"the save was over before the cut"_s;
    }
    const Written written = finish(writer);
    editor.reset();
    if (cut) {
        QVERIFY2(m_world.restartServer(client).isEmpty(), "the server did not start again");
        qInfo("%s: %s", qPrintable(moment), qPrintable(describe(written)));
    }
    if (kind == Case::OpenElsewhere)
        qInfo("with the quote open elsewhere: %s", qPrintable(describe(written)));
    QVERIFY2(!written.killed, qPrintable(written.message));

    const std::optional<Served> after = servedFile(served);
    const bool mustFail = readOnly;
    if (written.exitCode == 0) {
        QVERIFY2(!mustFail, "saved on a read-only share");
        QVERIFY2(after, "saved, and no quote on the server");
        QCOMPARE(after->bytes.size(), quote.size());
        QVERIFY(after->bytes == quote);
        // What sshfs lets a file keep: its mode.
        if (before && client == Client::Sshfs)
            QCOMPARE(after->mode, before->mode);
    } else {
        QVERIFY2(written.message == u"Stream write error"_s ||
                     written.message == u"Cannot create file "_s + path,
                 qPrintable(written.message));
        if (!before) {
            QVERIFY2(!after, "a failed save of a new quote left a file");
        } else {
            QVERIFY2(after, "a box, and the earlier quote gone from the server");
            QCOMPARE(after->bytes.size(), before->bytes.size());
            QVERIFY(after->bytes == before->bytes);
            QCOMPARE(after->inode, before->inode);
            if (readOnly)
                QCOMPARE(after->modified, before->modified);
        }
        QVERIFY2(!(kind == Case::NewQuote || kind == Case::Replace || kind == Case::OldLeftovers),
                 qPrintable(u"a save with nothing wrong failed: "_s + written.message));
    }

    if (kind == Case::OldLeftovers)
        QCOMPARE(hiddenOnServer(servedFolder), QStringList{u".~talve1new"_s});
    else if (!cut)
        QCOMPARE(hiddenOnServer(servedFolder), QStringList());

    // A cut save's copy, left on the server, goes with a later save once it is old.
    if (cut) {
        m_world.unmount(pc);
        QVERIFY2(m_world.serverLetsGo(), "the server still holds the connection of the cut save");
        const qint64 old = QDateTime::currentSecsSinceEpoch() - 2 * 60 * 60;
        for (const QString &name : hiddenOnServer(servedFolder)) {
            const utimbuf then{old, old};
            ::utime(QFile::encodeName(servedFolder + u'/' + name).constData(), &then);
        }
        pc = m_world.mount(client, &why);
        QVERIFY2(pc, qPrintable(why));
        const Written again = writeAs(User::Root, pc->quotes + u"/cliente.txt"_s, 3);
        QCOMPARE(again.message, QString());
        QCOMPARE(savedBytes(served), writerQuote(3).bytes());
        QCOMPARE(hiddenOnServer(servedFolder), QStringList());
    }
}

void TestShares::cleanup() { m_world.unmountAll(); }

void TestShares::cleanupTestCase()
{
    m_world.end();
    QCOMPARE(m_world.running(), QStringList());
}

QTEST_GUILESS_MAIN(TestShares)
#include "tst_shares.moc"
