/*
 * Checks the quote calculation against the shared table of worked cases, comparing article lines,
 * price texts, total and total text. Control names go through select to become the selection that
 * Quote::compute takes. The total's text is also tested alone, for its padding and for its decimal
 * point under a locale that prints a comma.
 */
#include "cataloguelookup.h"
#include "quote.h"
#include "quotecases.h"

#include <QTest>

#include <clocale>
#include <cstdio>

using namespace Qt::StringLiterals;
using namespace QuoteCases;

namespace {

// Each name becomes a mark at its catalogue index, so the order of the names is lost here and a
// name given twice counts once.
TQuoteSelection select(const QStringList &controls)
{
    TQuoteSelection selection;
    for (const QString &control : controls)
        selection.chosen.set(catalogueIndex(control));
    return selection;
}

} // namespace

class TestQuote : public QObject {
    Q_OBJECT

private slots:
    void compute_data();
    void compute();
    void articleLinesFollowCatalogueOrder();
    void totalText_data();
    void totalText();
    void totalTextIgnoresCommaLocale();
};

void TestQuote::compute_data()
{
    QTest::addColumn<QStringList>("chosen");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("prices");
    QTest::addColumn<double>("total");
    QTest::addColumn<QString>("totalText");

    // The values must be streamed in the order the columns were added, with the same types, or
    // QTest stops the run.
    for (const Computed &c : computed)
        QTest::newRow(c.name) << c.choices << c.articleLines << c.priceTexts << c.total
                              << c.totalText;
}

void TestQuote::compute()
{
    QFETCH(QStringList, chosen);
    QFETCH(QStringList, lines);
    QFETCH(QStringList, prices);
    QFETCH(double, total);
    QFETCH(QString, totalText);

    const TQuote quote = Quote::compute(select(chosen));
    QCOMPARE(quote.articleLines, lines);
    QCOMPARE(quote.priceTexts, prices);
    QCOMPARE(quote.total, total);
    QCOMPARE(quote.totalText, totalText);
}

void TestQuote::articleLinesFollowCatalogueOrder()
{
    // The user may pick the extra first and the processor last: the quote keeps the
    // catalogue's order whatever the order of choosing.
    const TQuote forwards = Quote::compute(select({u"RadioButton1"_s, u"CheckBox2"_s}));
    const TQuote backwards = Quote::compute(select({u"CheckBox2"_s, u"RadioButton1"_s}));
    QCOMPARE(backwards.articleLines, forwards.articleLines);
    QCOMPARE(forwards.articleLines,
             (QStringList{u"Procesador Pentium I 200Mhz MMX"_s, u"CD Recorder 6.0 X"_s}));
}

void TestQuote::totalText_data()
{
    QTest::addColumn<double>("total");
    QTest::addColumn<QString>("text");

    // The amount is right-aligned in seven characters after "U$S " and its space: 80.00 has five,
    // so two more spaces come first. 123456.00 has nine and must widen the text, not be cut.
    QTest::newRow("0") << 0.0 << u"U$S    0.00"_s;
    QTest::newRow("80") << 80.0 << u"U$S   80.00"_s;
    QTest::newRow("390") << 390.0 << u"U$S  390.00"_s;
    QTest::newRow("1410") << 1410.0 << u"U$S 1410.00"_s;
    QTest::newRow("6380") << 6380.0 << u"U$S 6380.00"_s;
    QTest::newRow("wider than the field") << 123456.0 << u"U$S 123456.00"_s;
}

void TestQuote::totalText()
{
    QFETCH(double, total);
    QFETCH(QString, text);

    QCOMPARE(Quote::totalText(total), text);
}

void TestQuote::totalTextIgnoresCommaLocale()
{
    // The locale is compiled into the build tree by a CTest fixture (LOCPATH).
    const std::string previous = std::setlocale(LC_ALL, nullptr);
#ifdef Q_OS_WIN
    const char *uruguay = "Spanish_Uruguay.1252";
#else
    const char *uruguay = "es_UY.UTF-8";
#endif
    // A null result leaves the locale as it was, so returning here needs no restoring.
    QVERIFY2(std::setlocale(LC_ALL, uruguay), "the es_UY locale is missing");
    char printed[32];
    std::snprintf(printed, sizeof printed, "%.2f", 1410.0);
    const QString printfText = QString::fromLatin1(printed);
    const QString text = Quote::totalText(1410);
    // The old locale goes back before the comparisons, because a failing QCOMPARE returns at once
    // and would leave the comma locale to later tests.
    std::setlocale(LC_ALL, previous.c_str());

    QCOMPARE(printfText, u"1410,00"_s); // the locale is really in force
    QCOMPARE(text, u"U$S 1410.00"_s);
}

QTEST_GUILESS_MAIN(TestQuote)
#include "tst_quote.moc"
