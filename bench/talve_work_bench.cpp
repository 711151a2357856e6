// The work behind the buttons: the TOTAL computation alone and with the window around
// it, and the quote file composed and saved, each with a full quote (one option in
// every frame, every extra).
#include "catalogue.h"
#include "quote.h"
#include "quotefile.h"
#include "tapplication.h"
#include "tform1.h"
#include "tmemo.h"

#include <QAbstractButton>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The first option of each frame (all priced) and every extra.
TQuoteSelection fullSelection()
{
    TQuoteSelection selection;
    for (const TOptionGroup &group : Catalogue::groups())
        selection.chosen.set(static_cast<std::size_t>(group.firstOption));
    const auto options = Catalogue::options();
    for (std::size_t i = 0; i < options.size(); ++i) {
        if (!options[i].group)
            selection.chosen.set(i);
    }
    return selection;
}

const TCustomer customer{u"José Pérez"_s, u"Av. Rivera 2345"_s, u"1.234.567-8"_s, u"099 123 456"_s};

} // namespace

class WorkBench : public QObject {
    Q_OBJECT

private slots:
    void compute();
    void totalButton();
    void composeFile();
    void saveFile();

private:
    const TQuoteSelection m_selection = fullSelection();
    const qsizetype m_lineCount = static_cast<qsizetype>(m_selection.chosen.count());
};

void WorkBench::compute()
{
    TQuote quote;
    QBENCHMARK {
        quote = Quote::compute(m_selection);
    }
    QCOMPARE(quote.articleLines.size(), m_lineCount);
}

void WorkBench::totalButton()
{
    TForm1 form;
    const auto options = Catalogue::options();
    for (std::size_t i = 0; i < options.size(); ++i) {
        if (m_selection.chosen[i])
            form.findChild<QAbstractButton *>(options[i].controlName.toString())->setChecked(true);
    }
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // With -callgrind the body runs once: a click beforehand keeps the one-off work of
    // the first (glyph caches, the memo's first layout) out of the count.
    form.Button4Click();
    QBENCHMARK {
        form.Button4Click();
    }
    QCOMPARE(form.findChild<TMemo *>(u"Memo1"_s)->lines().size(), m_lineCount);
    QCOMPARE(form.findChild<QLineEdit *>(u"Edit4"_s)->text(),
             Quote::compute(m_selection).totalText);
}

void WorkBench::composeFile()
{
    const TQuote quote = Quote::compute(m_selection);
    QByteArray bytes;
    QBENCHMARK {
        bytes = TQuoteFile(quote.articleLines, customer, quote.totalText).bytes();
    }
    QVERIFY(bytes.contains("Jos\xe9 P\xe9rez"));
}

void WorkBench::saveFile()
{
    const TQuote quote = Quote::compute(m_selection);
    const TQuoteFile file(quote.articleLines, customer, quote.totalText);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(u"presupuesto.txt"_s);
    QBENCHMARK {
        file.write(path);
    }
    QCOMPARE(QFileInfo(path).size(), file.bytes().size());
}

int main(int argc, char *argv[])
{
    // The window is measured without a display, where no server's latency mixes in.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication app(argc, argv);
    WorkBench bench;
    return QTest::qExec(&bench, argc, argv);
}

#include "talve_work_bench.moc"
