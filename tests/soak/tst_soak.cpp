#include "catalogue.h"
#include "formtest.h"
#include "quotecases.h"
#include "tsavedialog.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using namespace QuoteCases;

namespace {

// Past the warm-up, fonts, glyph and style caches are full and the allocator has its
// working set: what grows after that grows with every quote.
constexpr int warmUpCycles = 300;
// Above allocator and cache noise (tens of KiB here), yet over the 9,700 cycles measured
// a leak of about 216 bytes a quote.
constexpr qint64 memoryNoise = 2 * 1024 * 1024;

#ifdef __SANITIZE_ADDRESS__
// A cycle is several times slower under AddressSanitizer: fewer cycles keep the run
// short, and LeakSanitizer still checks the heap at exit.
constexpr int cycles = 2000;
constexpr const char *memoryMeasure = "live heap";

// GCC's runtime has this but ships no header for it.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();

// AddressSanitizer keeps freed blocks resident in its quarantine (up to 256 MiB) to catch
// a later use, so resident memory only shows that filling: count the live heap instead.
qint64 memoryInUse() { return static_cast<qint64>(__sanitizer_get_current_allocated_bytes()); }
#else
constexpr int cycles = 10000;
constexpr const char *memoryMeasure = "VmRSS";

// Resident memory, from VmRSS.
qint64 memoryInUse()
{
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly | QIODevice::Text))
        qFatal("cannot read /proc/self/status");
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) // "VmRSS:    123456 kB"
            return line.mid(6).trimmed().split(' ').constFirst().toLongLong() * 1024;
    }
    qFatal("no VmRSS in /proc/self/status");
}
#endif

qsizetype openDescriptors()
{
    return QDir(u"/proc/self/fd"_s).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size();
}

} // namespace

// Quote after quote on one window, as a salesperson's day goes: the window must not
// keep memory or files open for any of them.
class TestSoak : public FormTest {
    Q_OBJECT

private slots:
    void quoteAfterQuote();

private:
    // One option in each group and some extras, a different choice every cycle. click()
    // toggles and signals as a user's click does; a mouse click would also repaint the
    // window for each option and make the run twice as long.
    void chooseFor(int cycle)
    {
        int group = 0;
        for (const TOptionGroup &frame : Catalogue::groups()) {
            const int count = frame.lastOption - frame.firstOption + 1;
            const int index = frame.firstOption + (cycle + group++) % count;
            control<QAbstractButton>(Catalogue::options()[index].controlName.toString())->click();
        }
        int extra = 0;
        for (const TCatalogueOption &option : Catalogue::options()) {
            if (!option.group && (cycle >> extra++) & 1)
                control<QAbstractButton>(option.controlName.toString())->click();
        }
    }
};

void TestSoak::quoteAfterQuote()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"cliente.txt"_s);

    qint64 memoryAfterWarmUp = 0;
    qsizetype fdsAfterWarmUp = 0;
    for (int cycle = 0; cycle < cycles; ++cycle) {
        if (cycle == warmUpCycles) {
            memoryAfterWarmUp = memoryInUse();
            fdsAfterWarmUp = openDescriptors();
        }
        // The last quote is the worked case, to find on disk whole.
        const bool last = cycle == cycles - 1;
        if (last) {
            enter(WorkedCase::customer);
            choose(WorkedCase::choices);
        } else {
            type(u"Edit1"_s, WorkedCase::customer.name);
            chooseFor(cycle);
        }
        form().Button4Click();
        TSaveDialog::queueAnswer([&path](const QString &) { return path; });
        form().Button1Click();
        if (last)
            QCOMPARE(savedBytes(path), WorkedCase::fileBytes);
        form().Button2Click();
        // What an idle event loop does between a user's clicks.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    const qint64 memoryAtEnd = memoryInUse();
    const qsizetype fdsAtEnd = openDescriptors();

    qInfo("%d cycles; after %d: %s %lld KiB, %lld descriptors; at the end: %lld KiB, "
          "%lld descriptors",
          cycles, warmUpCycles, memoryMeasure, memoryAfterWarmUp / 1024,
          static_cast<long long>(fdsAfterWarmUp), memoryAtEnd / 1024,
          static_cast<long long>(fdsAtEnd));
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{u"cliente.txt"_s}); // no temporary file of a save left behind
    QVERIFY2(fdsAtEnd <= fdsAfterWarmUp, "open file descriptors grew");
    QVERIFY2(memoryAtEnd - memoryAfterWarmUp <= memoryNoise, "memory in use grew beyond noise");
}

TALVE_FORM_TEST_MAIN(TestSoak)
#include "tst_soak.moc"
