#include "quotecases.h"
#include "quotefile.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace QuoteCases;

namespace {

void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(content), content.size());
}

QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                                  QDir::Name);
}

// The bytes quote_write writes.
const QByteArray helperBytes = "Procesador Pentium II 333 Mhz\r\n\r\nDatos del Cliente\r\n"
                               "Nombre : \r\nDirecci\xF3n : \r\nC\xE9"
                               "dula : \r\n"
                               "Tel\xE9"
                               "fono : \r\n\r\nTOTAL : U$S U$S 470.00\r\n";

struct HelperResult {
    int exitCode;
    QString message;
};

// Runs quote_write as an ordinary user: as root, permission checks would not apply.
HelperResult writeAsUser(const QString &path, const QString &fileSizeLimit)
{
    QStringList args{QStringLiteral(QUOTE_WRITE), path};
    if (!fileSizeLimit.isEmpty())
        args.append(fileSizeLimit);
    QString program = args.takeFirst();
    if (geteuid() == 0) {
        args.prepend(program);
        args = QStringList{u"--reuid=65534"_s, u"--regid=65534"_s, u"--clear-groups"_s} + args;
        program = u"setpriv"_s;
    }
    QProcess process;
    process.start(program, args);
    if (!process.waitForFinished(30000))
        return {-1, u"did not finish"_s};
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput())};
}

} // namespace

class TestQuoteFile : public QObject {
    Q_OBJECT

private slots:
    void bytes_data();
    void bytes();
    void workedCaseByteForByte();
    void bytesRefuseWhatTheFileCannotHold_data();
    void bytesRefuseWhatTheFileCannotHold();

    void writeCreatesThenReplaces();
    void writeKeepsPermissions();
    void writeGoesThroughSymlink();
    void writeInPlaceWhenFolderTakesNoNewFile();
    void writeFailure_data();
    void writeFailure();
};

void TestQuoteFile::bytes_data()
{
    QTest::addColumn<QStringList>("memoLines");
    QTest::addColumn<QString>("totalBox");
    QTest::addColumn<int>("size");
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<QByteArray>("tail");

    QTest::newRow("right after start-up")
        << QStringList{QString()} << QString() << 88 << QByteArray("\r\n\r\nDatos del Cliente\r\n")
        << QByteArray("\r\n\r\nTOTAL : U$S \r\n");
    QTest::newRow("after clearing")
        << QStringList() << QString() << 86 << QByteArray("\r\nDatos del Cliente\r\n")
        << QByteArray("\r\n\r\nTOTAL : U$S \r\n");
    QTest::newRow("after an empty total")
        << QStringList() << u"U$S    0.00"_s << 97 << QByteArray("\r\nDatos del Cliente\r\n")
        << QByteArray("\r\n\r\nTOTAL : U$S U$S    0.00\r\n");
}

void TestQuoteFile::bytes()
{
    QFETCH(QStringList, memoLines);
    QFETCH(QString, totalBox);
    QFETCH(int, size);
    QFETCH(QByteArray, head);
    QFETCH(QByteArray, tail);

    const QByteArray bytes = TQuoteFile(memoLines, {}, totalBox).bytes();
    QCOMPARE(bytes.size(), size);
    QVERIFY(bytes.startsWith(head));
    QVERIFY(bytes.endsWith(tail));
    QVERIFY(bytes.contains("\r\nNombre : \r\nDirecci\xF3n : \r\nC\xE9"
                           "dula : \r\nTel\xE9"
                           "fono : \r\n"));
}

void TestQuoteFile::workedCaseByteForByte()
{
    const TQuoteFile file(WorkedCase::articleLines, WorkedCase::customer, WorkedCase::totalText);
    QCOMPARE(file.lines().size(), 13);
    QCOMPARE(file.bytes(), WorkedCase::fileBytes);
}

void TestQuoteFile::bytesRefuseWhatTheFileCannotHold_data()
{
    QTest::addColumn<QString>("name");

    QTest::newRow("character without a byte") << u"Jos\u00E9 \u65E5"_s;
    QTest::newRow("line break") << u"Jos\u00E9\nP\u00E9rez"_s;
    QTest::newRow("carriage return") << u"Jos\u00E9\r"_s;
}

void TestQuoteFile::bytesRefuseWhatTheFileCannotHold()
{
    QFETCH(QString, name);

    const TQuoteFile file({}, {name, {}, {}, {}}, {});
    QVERIFY_THROWS_EXCEPTION(TQuoteFileError, file.bytes());
}

void TestQuoteFile::writeCreatesThenReplaces()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"cliente.txt"_s);
    const TQuoteFile first({u"Microsoft IntelliMouse"_s}, WorkedCase::customer, u"U$S  120.00"_s);
    const TQuoteFile second({}, {}, {});

    first.write(path);
    QCOMPARE(savedBytes(path), first.bytes());
    second.write(path);
    QCOMPARE(savedBytes(path), second.bytes());
    QCOMPARE(entries(dir.path()), QStringList{u"cliente.txt"_s});
}

void TestQuoteFile::writeKeepsPermissions()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"cliente.txt"_s);
    writeFile(path, "earlier");
    const auto permissions = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
    QVERIFY(QFile::setPermissions(path, permissions));

    TQuoteFile({}, WorkedCase::customer, {}).write(path);
    QCOMPARE(QFile::permissions(path) & ~(QFile::ReadUser | QFile::WriteUser), permissions);
}

void TestQuoteFile::writeGoesThroughSymlink()
{
    QTemporaryDir dir;
    const QString target = dir.filePath(u"target.txt"_s);
    const QString link = dir.filePath(u"link.txt"_s);
    writeFile(target, "earlier");
    QVERIFY(QFile::link(target, link));

    const TQuoteFile file({}, WorkedCase::customer, {});
    file.write(link);
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(savedBytes(target), file.bytes());
    QCOMPARE(entries(dir.path()), (QStringList{u"link.txt"_s, u"target.txt"_s}));
}

void TestQuoteFile::writeInPlaceWhenFolderTakesNoNewFile()
{
    QTemporaryDir dir;
    QVERIFY(QFile::setPermissions(dir.path(), QFile::ExeOwner | QFile::ReadOwner |
                                                  QFile::WriteOwner | QFile::ExeOther |
                                                  QFile::ReadOther | QFile::WriteOther));
    const QString folder = dir.filePath(u"readonly"_s);
    QVERIFY(QDir().mkdir(folder));
    const QString path = folder + u"/cliente.txt"_s;
    writeFile(path, "earlier");
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther |
                                            QFile::WriteOther));
    QVERIFY(QFile::setPermissions(folder, QFile::ExeOwner | QFile::ReadOwner | QFile::ExeOther |
                                              QFile::ReadOther));

    const HelperResult result = writeAsUser(path, {});
    QCOMPARE(result.message, QString());
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(savedBytes(path), helperBytes);
    QCOMPARE(entries(folder), QStringList{u"cliente.txt"_s});
}

void TestQuoteFile::writeFailure_data()
{
    QTest::addColumn<QString>("name");     // in the folder; empty: the folder itself
    QTest::addColumn<bool>("earlierFile"); // a file of that name is there before
    QTest::addColumn<bool>("readOnlyFolder");
    QTest::addColumn<bool>("readOnlyFile");
    QTest::addColumn<QString>("fileSizeLimit");
    QTest::addColumn<bool>("streamError"); // else: cannot create

    QTest::newRow("missing folder")
        << u"missing/cliente.txt"_s << false << false << false << QString() << false;
    QTest::newRow("folder at the path")
        << QString() << false << false << false << QString() << false;
    QTest::newRow("300-byte name")
        << QString(296, u'n') + u".txt"_s << false << false << false << QString() << false;
    QTest::newRow("read-only folder")
        << u"cliente.txt"_s << false << true << false << QString() << false;
    QTest::newRow("read-only file")
        << u"cliente.txt"_s << true << false << true << QString() << false;
    QTest::newRow("full disk, new file")
        << u"cliente.txt"_s << false << false << false << u"64"_s << true;
    QTest::newRow("full disk, earlier file")
        << u"cliente.txt"_s << true << false << false << u"64"_s << true;
}

void TestQuoteFile::writeFailure()
{
    QFETCH(QString, name);
    QFETCH(bool, earlierFile);
    QFETCH(bool, readOnlyFolder);
    QFETCH(bool, readOnlyFile);
    QFETCH(QString, fileSizeLimit);
    QFETCH(bool, streamError);

    QTemporaryDir dir;
    const auto everyone = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                          QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    QVERIFY(QFile::setPermissions(dir.path(), everyone));
    const QString folder = dir.filePath(u"quotes"_s);
    QVERIFY(QDir().mkdir(folder));
    QVERIFY(QFile::setPermissions(folder, everyone));
    const QString path = name.isEmpty() ? folder : folder + u'/' + name;

    const QByteArray earlier = "an earlier customer's quote\r\n";
    if (earlierFile) {
        writeFile(path, earlier);
        QVERIFY(QFile::setPermissions(path, readOnlyFile
                                                ? QFile::ReadOwner | QFile::ReadOther
                                                : QFile::ReadOwner | QFile::WriteOwner |
                                                      QFile::ReadOther | QFile::WriteOther));
    }
    if (readOnlyFolder)
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner |
                                                  QFile::ReadOther | QFile::ExeOther));
    const QStringList before = entries(folder);

    const HelperResult result = writeAsUser(path, fileSizeLimit);
    QCOMPARE(result.exitCode, 1);
    QCOMPARE(result.message,
             streamError ? u"Stream write error"_s : u"Cannot create file "_s + path);
    QCOMPARE(entries(folder), before);
    QCOMPARE(entries(dir.path()), QStringList{u"quotes"_s});
    if (earlierFile)
        QCOMPARE(savedBytes(path), earlier);
    QVERIFY(QFile::setPermissions(folder, everyone));
}

QTEST_GUILESS_MAIN(TestQuoteFile)
#include "tst_quotefile.moc"
