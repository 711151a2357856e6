/*
 * Drives the form through Cancelar, Salir and the window's own close, and checks what is cleared,
 * what reaches the disk and when a confirmation box comes up. save() queues the save dialog's
 * answer and clicks Grabar; closeBy() picks the way out, so both ways run through the same checks.
 * Answers to dialogs and boxes are queued before the click that raises them, and the boxes shown
 * are counted afterwards.
 */
#include "catalogue.h"
#include "formtest.h"
#include "quotecases.h"
#include "tsavedialog.h"

#include <QFile>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using namespace QuoteCases;

namespace {

// An option in every group, the nothing options last, and every extra.
const QStringList everything =
    Dearest::choices + QStringList{u"RadioButton28"_s, u"RadioButton34"_s};

} // namespace

class TestResetExit : public FormTest {
    Q_OBJECT

private slots:
    void cancelarRightAfterStartUp();
    void cancelarAfterEverything();
    void closeAsksNothing_data();
    void closeAsksNothing();
    void closeWithUnsavedQuote_data();
    void closeWithUnsavedQuote();
    void closeAfterSaveAsksNothingUntilAChange();

private:
    QString save(const QString &name);
    void closeBy(const QString &way);

    // Lives as long as the test object, so files of one test are still there for the next; two
    // tests write ana.txt.
    QTemporaryDir m_dir;
};

QString TestResetExit::save(const QString &name)
{
    const QString path = m_dir.filePath(name);
    // The lambda ignores the path offered and holds its own copy of the chosen one.
    TSaveDialog::queueAnswer([path](const QString &) { return std::optional(path); });
    click(u"Button1"_s);
    return path;
}

void TestResetExit::closeBy(const QString &way)
{
    // Any word but Salir takes the second way; the rows use "close".
    if (way == u"Salir")
        click(u"Button3"_s);
    else
        form().close(); // what the title bar's close box, the system menu and the desktop ask
}

void TestResetExit::cancelarRightAfterStartUp()
{
    click(u"Button2"_s);
    FormContents cleared;
    // Only the edits are set: the other members keep the defaults of FormContents, which stand for
    // a cleared form.
    cleared.edits = QStringList(5, QString());
    QCOMPARE(contents(), cleared);
    QCOMPARE(savedBytes(save(u"vacio.txt"_s)), AfterCancelar::fileBytes);
}

void TestResetExit::cancelarAfterEverything()
{
    // Edit4 is left out: TOTAL writes it, and it gets typed text only after the save.
    for (const QString &edit : {u"Edit1"_s, u"Edit2"_s, u"Edit3"_s, u"Edit5"_s})
        type(edit, u"dato"_s);
    choose(everything);
    click(u"Button4"_s);
    const QString keptPath = save(u"antes.txt"_s);
    type(u"Edit4"_s, u" y algo"_s);
    control(u"Button2"_s)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(control(u"Button2"_s), Qt::Key_Space); // Cancelar by keyboard

    FormContents cleared;
    cleared.edits = QStringList(5, QString());
    QCOMPARE(contents(), cleared);
    QCOMPARE(QApplication::focusWidget(), control(u"Button2"_s));

    // Every frame is cleared for Tab as well: from the memo Tab goes to the extras.
    control(u"Memo1"_s)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(control(u"Memo1"_s), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), control(u"CheckBox1"_s));

    // The dialog still proposes the path chosen before.
    QString proposed;
    // Accepting the offer unchanged makes this save overwrite antes.txt, so keptPath can be read
    // again below, now with the cleared form's bytes.
    TSaveDialog::queueAnswer([&proposed](const QString &offered) {
        proposed = offered;
        return std::optional(offered);
    });
    click(u"Button1"_s);
    QCOMPARE(proposed, keptPath);
    QCOMPARE(savedBytes(keptPath), AfterCancelar::fileBytes);
}

void TestResetExit::closeAsksNothing_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<bool>("saveFirst");
    QTest::addColumn<bool>("cancelarFirst");

    QTest::newRow("Salir, empty window") << u"Salir"_s << false << false;
    QTest::newRow("close box, empty window") << u"close"_s << false << false;
    QTest::newRow("Salir after Cancelar") << u"Salir"_s << false << true;
    QTest::newRow("Salir after Grabar and Cancelar") << u"Salir"_s << true << true;
}

void TestResetExit::closeAsksNothing()
{
    QFETCH(QString, way);
    QFETCH(bool, saveFirst);
    QFETCH(bool, cancelarFirst);

    // Rows without Cancelar type an empty string and so leave the window as it started; the others
    // enter a name and a total for Cancelar to clear.
    type(u"Edit1"_s, cancelarFirst ? u"Ana"_s : QString());
    if (cancelarFirst)
        click(u"Button4"_s);
    if (saveFirst)
        save(u"ana.txt"_s);
    if (cancelarFirst)
        click(u"Button2"_s);
    closeBy(way);
    QCOMPARE(boxesShown().size(), 0);
    QVERIFY(!form().isVisible());
}

void TestResetExit::closeWithUnsavedQuote_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<QString>("typed"); // into Edit1
    QTest::addColumn<QStringList>("clicks");

    QTest::newRow("Salir, a name typed") << u"Salir"_s << u"Ana"_s << QStringList();
    QTest::newRow("close box, a quote")
        << u"close"_s << QString() << QStringList{u"CheckBox2"_s, u"Button4"_s};
    // With nothing chosen, TOTAL still writes a zero total, and that alone is enough for closing
    // to ask.
    QTest::newRow("Salir, an empty total") << u"Salir"_s << QString() << QStringList{u"Button4"_s};
}

void TestResetExit::closeWithUnsavedQuote()
{
    QFETCH(QString, way);
    QFETCH(QString, typed);
    QFETCH(QStringList, clicks);

    type(u"Edit1"_s, typed);
    choose(clicks);
    const FormContents before = contents();

    // Cancel comes first, to show that a refused close keeps the window and its contents and that
    // the next attempt asks again.
    pressInNextBox(QMessageBox::Cancel);
    closeBy(way);
    QCOMPARE(boxesShown().size(), 1);
    const SeenBox seen = boxesShown().constFirst();
    QCOMPARE(seen.title, u"Salir del Programa"_s);
    QCOMPARE(seen.text, u"Estas Seguro de Salir ?"_s);
    QCOMPARE(seen.icon, QMessageBox::NoIcon);
    QCOMPARE(seen.buttons, QMessageBox::Ok | QMessageBox::Cancel);
    QCOMPARE(seen.modality, Qt::ApplicationModal);
    QVERIFY(form().isVisible());
    QCOMPARE(contents(), before);

    pressInNextBox(QMessageBox::Ok);
    closeBy(way);
    // The list of boxes grows through the test: the second close brings it from 1 to 2.
    QCOMPARE(boxesShown().size(), 2);
    QVERIFY(!form().isVisible());
}

void TestResetExit::closeAfterSaveAsksNothingUntilAChange()
{
    type(u"Edit1"_s, u"Ana"_s);
    choose({u"RadioButton1"_s, u"Button4"_s});
    save(u"ana.txt"_s);

    click(u"RadioButton2"_s); // not on screen in the quote until TOTAL: nothing to lose
    click(u"Button3"_s);
    QCOMPARE(boxesShown().size(), 0);
    QVERIFY(!form().isVisible());

    // Closing only hid the form, so the same object can be shown again and changed.
    form().show();
    type(u"Edit3"_s, u"099"_s);
    pressInNextBox(QMessageBox::Cancel);
    click(u"Button3"_s);
    QCOMPARE(boxesShown().size(), 1);
    QVERIFY(form().isVisible());
}

// The class with Q_OBJECT stands in a .cpp file, so its moc output has to be included after it.
TALVE_FORM_TEST_MAIN(TestResetExit)
#include "tst_resetexit.moc"
