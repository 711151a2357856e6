/*
 * Compares the bytes a TQuoteFile makes from memo lines, a customer and the total box with the
 * exact contents expected in four states of the form. A second table gives customer names that
 * must make bytes() throw instead of yielding a file.
 */
#include "quotecases.h"
#include "quotefile.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace QuoteCases;

// QTest stores column values by metatype; this must stay at global scope, ahead of the first use
// of TCustomer as a column.
Q_DECLARE_METATYPE(TCustomer)

class TestQuoteFile : public QObject {
    Q_OBJECT

private slots:
    void bytes_data();
    void bytes();
    void bytesRefuseWhatTheFileCannotHold_data();
    void bytesRefuseWhatTheFileCannotHold();
};

void TestQuoteFile::bytes_data()
{
    QTest::addColumn<QStringList>("memoLines");
    QTest::addColumn<TCustomer>("customer");
    QTest::addColumn<QString>("totalBox");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("right after start-up: 88 bytes")
        << StartUp::articleLines << TCustomer{} << QString() << StartUp::fileBytes;
    QTest::newRow("after clearing: 86 bytes")
        << QStringList() << TCustomer{} << QString() << AfterCancelar::fileBytes;
    // Only the total box differs from the row above, so its text accounts for the 11 extra bytes,
    // 97 against 86.
    QTest::newRow("after an empty total: 97 bytes")
        << QStringList() << TCustomer{} << EmptyTotal::totalText << EmptyTotal::fileBytes;
    QTest::newRow("worked case: 13 lines") << WorkedCase::articleLines << WorkedCase::customer
                                           << WorkedCase::totalText << WorkedCase::fileBytes;
}

void TestQuoteFile::bytes()
{
    QFETCH(QStringList, memoLines);
    QFETCH(TCustomer, customer);
    QFETCH(QString, totalBox);
    QFETCH(QByteArray, expected);

    const TQuoteFile file(memoLines, customer, totalBox);
    // Eight lines are there whatever the memo holds, so an empty memo still gives 8.
    QCOMPARE(file.lines().size(), memoLines.size() + 8);
    QCOMPARE(file.bytes(), expected);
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

    // Built outside the macro, so the constructor must accept the bad name and leave the throwing
    // to bytes().
    const TQuoteFile file({}, {name, {}, {}, {}}, {});
    QVERIFY_THROWS_EXCEPTION(TQuoteFileError, file.bytes());
}

QTEST_GUILESS_MAIN(TestQuoteFile)
#include "tst_quotefile.moc"
