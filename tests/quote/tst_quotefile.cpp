#include "quotecases.h"
#include "quotefile.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace QuoteCases;

class TestQuoteFile : public QObject {
    Q_OBJECT

private slots:
    void bytes_data();
    void bytes();
    void workedCaseByteForByte();
    void bytesRefuseWhatTheFileCannotHold_data();
    void bytesRefuseWhatTheFileCannotHold();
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

QTEST_GUILESS_MAIN(TestQuoteFile)
#include "tst_quotefile.moc"
