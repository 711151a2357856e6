// The edit boxes' filter looks only at what an edit changed: each case starts from a
// box's text, places the cursor or a selection, and inserts as typing and pasting do.
#include "tstorabletextvalidator.h"
#include "windows1252.h"

#include <QLineEdit>
#include <QTest>

#include <limits>

using namespace Qt::StringLiterals;

class TestStorableTextValidator : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void edit_data();
    void edit();
    void setTextIsFiltered();
    void undoAndRedo();
    void changeInTheMiddleOfALongText_data();
    void changeInTheMiddleOfALongText();

private:
    void verifyStorable() const;

    std::unique_ptr<QLineEdit> m_box;
};

void TestStorableTextValidator::init()
{
    m_box = std::make_unique<QLineEdit>();
    m_box->setMaxLength(std::numeric_limits<int>::max());
    m_box->setValidator(new TStorableTextValidator(m_box.get()));
}

void TestStorableTextValidator::cleanup() { m_box.reset(); }

void TestStorableTextValidator::verifyStorable() const
{
    const QString text = m_box->text();
    QVERIFY(Windows1252::encode(text).has_value());
    QCOMPARE(Windows1252::storableLine(text), text);
}

void TestStorableTextValidator::edit_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("selectionStart"); // the cursor, when nothing is selected
    QTest::addColumn<int>("selectionLength");
    QTest::addColumn<QString>("inserted");
    QTest::addColumn<QString>("after");
    QTest::addColumn<int>("cursor");

    QTest::newRow("typed at the end") << u"abc"_s << 3 << 0 << u"d"_s << u"abcd"_s << 4;
    QTest::newRow("typed at the start") << u"abc"_s << 0 << 0 << u"é"_s << u"éabc"_s << 1;
    QTest::newRow("refused key at the end") << u"abc"_s << 3 << 0 << u"日"_s << u"abc"_s << 3;
    QTest::newRow("pasted in the middle")
        << u"abcdef"_s << 3 << 0 << u"x\ty日z"_s << u"abcxyzdef"_s << 6;
    QTest::newRow("CR LF in the middle is one space")
        << u"abcd"_s << 2 << 0 << u"1\r\n2"_s << u"ab1 2cd"_s << 5;
    QTest::newRow("a break at the end of the paste")
        << u"abcd"_s << 2 << 0 << u"1\n"_s << u"ab1 cd"_s << 4;
    QTest::newRow("selection replaced by refused text")
        << u"hello world"_s << 6 << 5 << u"日本"_s << u"hello "_s << 6;
    QTest::newRow("selection replaced by longer text")
        << u"hello world"_s << 0 << 5 << u"good\u0007bye"_s << u"goodbye world"_s << 7;
    // The same letters on both sides of the change: whichever copy is taken for the new
    // one, the refused character goes and the rest stays.
    QTest::newRow("inside a run of one letter")
        << u"aaa"_s << 2 << 0 << u"a\u0001a"_s << u"aaaaa"_s << 4;
    // The letter before the change is filtered again, for an accent to join it.
    QTest::newRow("accent typed alone after its letter")
        << u"Jose"_s << 4 << 0 << u"\u0301"_s << u"Jos\u00E9"_s << 4;
    QTest::newRow("accent typed alone in the middle")
        << u"Cotizacion"_s << 9 << 0 << u"\u0301"_s << u"Cotizaci\u00F3n"_s << 9;
    QTest::newRow("tilde typed alone after its letter")
        << u"Nun"_s << 3 << 0 << u"\u0303"_s << u"Nu\u00F1"_s << 3;
    QTest::newRow("accent typed at the start is left out")
        << u"abc"_s << 0 << 0 << u"\u0301"_s << u"abc"_s << 0;
    QTest::newRow("into an empty box") << QString() << 0 << 0 << u"😀 €"_s << u" €"_s << 2;
}

void TestStorableTextValidator::edit()
{
    QFETCH(QString, before);
    QFETCH(int, selectionStart);
    QFETCH(int, selectionLength);
    QFETCH(QString, inserted);
    QFETCH(QString, after);
    QFETCH(int, cursor);

    m_box->setText(before);
    if (selectionLength > 0)
        m_box->setSelection(selectionStart, selectionLength);
    else
        m_box->setCursorPosition(selectionStart);
    m_box->insert(inserted);
    QCOMPARE(m_box->text(), after);
    QCOMPARE(m_box->cursorPosition(), cursor);
    verifyStorable();
}

void TestStorableTextValidator::setTextIsFiltered()
{
    m_box->setText(u"Av.\r\nItalia\t1234 日"_s);
    QCOMPARE(m_box->text(), u"Av. Italia1234 "_s);
    // And again from a text that shares its start and end with the first.
    m_box->setText(u"Av.\u0085 Italia1234 "_s);
    QCOMPARE(m_box->text(), u"Av. Italia1234 "_s);
    verifyStorable();
}

void TestStorableTextValidator::undoAndRedo()
{
    // Undo takes characters away, redo brings them back, past the filter both ways.
    m_box->setText(u"José"_s);
    m_box->setCursorPosition(2);
    m_box->insert(u"xy"_s);
    QCOMPARE(m_box->text(), u"Joxysé"_s);
    m_box->undo();
    QCOMPARE(m_box->text(), u"José"_s);
    m_box->redo();
    QCOMPARE(m_box->text(), u"Joxysé"_s);
    verifyStorable();
}

void TestStorableTextValidator::changeInTheMiddleOfALongText_data()
{
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("after");
    // The unchanged start and end are compared in blocks of some thousand characters.
    QTest::newRow("on a block's edge") << 512 * 1024 << 512 * 1024;
    QTest::newRow("within blocks") << 4099 << 8195;
}

void TestStorableTextValidator::changeInTheMiddleOfALongText()
{
    QFETCH(int, before);
    QFETCH(int, after);

    const QString start(before, u'x');
    const QString end(after, u'y');
    m_box->setText(start + end);
    m_box->setCursorPosition(before);
    m_box->insert(u"\t\r\n"_s);
    QCOMPARE(m_box->text(), start + u' ' + end);
    QCOMPARE(m_box->cursorPosition(), before + 1);
}

QTEST_MAIN(TestStorableTextValidator)
#include "tst_storabletextvalidator.moc"
