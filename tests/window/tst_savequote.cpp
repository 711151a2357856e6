#include "formtest.h"
#include "quotecases.h"
#include "tsavedialog.h"

#include <QAbstractItemView>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#endif

using namespace Qt::StringLiterals;
using namespace QuoteCases;

Q_DECLARE_METATYPE(TCustomer)

namespace {

// The user's answer in the save dialog: this path, and the path the dialog proposed.
TSaveDialog::Answer choosePath(const QString &path, QString *proposed = nullptr)
{
    return [path, proposed](const QString &offered) -> std::optional<QString> {
        if (proposed)
            *proposed = offered;
        return path;
    };
}

TSaveDialog::Answer cancel(QString *proposed = nullptr)
{
    return [proposed](const QString &offered) -> std::optional<QString> {
        if (proposed)
            *proposed = offered;
        return std::nullopt;
    };
}

#ifdef Q_OS_UNIX
// Until it goes, files may grow to limit bytes; beyond, a write fails as on a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t limit)
    {
        getrlimit(RLIMIT_FSIZE, &m_previous);
        m_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limited{limit, m_previous.rlim_max};
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_previous);
        std::signal(SIGXFSZ, m_previousHandler);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    rlimit m_previous{};
    void (*m_previousHandler)(int) = nullptr;
};
#endif

// Types name, if any, into the next real save dialog that comes up and accepts it,
// noting the folder the dialog opened in; it stops watching when the returned timer goes.
[[nodiscard]] std::unique_ptr<QTimer> typeInNextDialog(const QString &name, QString &openedIn)
{
    auto timer = std::make_unique<QTimer>();
    timer->setInterval(5);
    QObject::connect(
        timer.get(), &QTimer::timeout, timer.get(), [name, &openedIn, t = timer.get()] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            // As a user would, wait until the folder is listed (it selects the proposed
            // file when it appears), then type over the proposed name.
            const auto *view = dialog->findChild<QAbstractItemView *>(u"listView"_s);
            if (view->model()->rowCount(view->rootIndex()) < int(dialog->directory().count()) - 2)
                return;
            t->stop();
            openedIn = dialog->directory().absolutePath();
            auto *edit = dialog->findChild<QLineEdit *>(u"fileNameEdit"_s);
            if (!name.isEmpty()) {
                edit->selectAll();
                QTest::keyClicks(edit, name);
            }
            qDebug() << edit->text() << dialog->selectedFiles();
            QTest::keyClick(edit, Qt::Key_Return);
        });
    timer->start();
    return timer;
}

} // namespace

class TestSaveQuote : public FormTest {
    Q_OBJECT

private slots:
    void save_data();
    void save();
    void defaultExtension_data();
    void defaultExtension();
    void savingTwiceReplaces();
    void keptPathIsProposedAgain();
    void cancelWritesNothing();
    void failure_data();
    void failure();
    void realDialogStartsInTheRightFolder();

private:
    QTemporaryDir m_dir;
};

void TestSaveQuote::save_data()
{
    QTest::addColumn<TCustomer>("customer");
    QTest::addColumn<QStringList>("choices");
    QTest::addColumn<bool>("total");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("right after start-up")
        << TCustomer{} << QStringList() << false << StartUp::fileBytes;
    QTest::newRow("after an empty total")
        << TCustomer{} << QStringList() << true << EmptyTotal::fileBytes;
    QTest::newRow("worked case") << WorkedCase::customer << WorkedCase::choices << true
                                 << WorkedCase::fileBytes;
}

void TestSaveQuote::save()
{
    QFETCH(TCustomer, customer);
    QFETCH(QStringList, choices);
    QFETCH(bool, total);
    QFETCH(QByteArray, expected);

    enter(customer);
    choose(choices);
    if (total)
        click(u"Button4"_s);
    const QString path = m_dir.filePath(u"cliente.txt"_s);
    TSaveDialog::queueAnswer(choosePath(path));
    click(u"Button1"_s);
    QCOMPARE(savedBytes(path), expected);
}

void TestSaveQuote::defaultExtension_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("saved");

    QTest::newRow("no extension") << u"cliente"_s << u"cliente.txt"_s;
    QTest::newRow("txt") << u"cliente.txt"_s << u"cliente.txt"_s;
    QTest::newRow("another extension") << u"cliente.v2"_s << u"cliente.v2"_s;
#ifndef Q_OS_WIN // where a final point is refused (failure)
    QTest::newRow("bare trailing point") << u"cliente."_s << u"cliente."_s;
#endif
    QTest::newRow("point in the folder only") << u"c.d/cliente"_s << u"c.d/cliente.txt"_s;
}

void TestSaveQuote::defaultExtension()
{
    QFETCH(QString, typed);
    QFETCH(QString, saved);

    QVERIFY(QDir(m_dir.path()).mkpath(u"c.d"_s));
    TSaveDialog::queueAnswer(choosePath(m_dir.filePath(typed)));
    click(u"Button1"_s);
    QCOMPARE(savedBytes(m_dir.filePath(saved)), StartUp::fileBytes);
    QVERIFY(QFile::remove(m_dir.filePath(saved)));
}

void TestSaveQuote::savingTwiceReplaces()
{
    const QString path = m_dir.filePath(u"dos.txt"_s);
    TSaveDialog::queueAnswer(choosePath(path));
    click(u"Button1"_s);
    enter(WorkedCase::customer);
    choose(WorkedCase::choices);
    click(u"Button4"_s);
    TSaveDialog::queueAnswer(choosePath(path));
    click(u"Button1"_s);
    QCOMPARE(savedBytes(path), WorkedCase::fileBytes);
}

void TestSaveQuote::keptPathIsProposedAgain()
{
    const QString path = m_dir.filePath(u"guardado"_s);
    QString first = u"unset"_s, second, third;
    TSaveDialog::queueAnswer(choosePath(path, &first));
    click(u"Button1"_s);
    TSaveDialog::queueAnswer(cancel(&second));
    click(u"Button1"_s);
    TSaveDialog::queueAnswer(cancel(&third));
    click(u"Button1"_s);

    QCOMPARE(first, QString()); // no initial name
    QCOMPARE(second, path + u".txt"_s);
    QCOMPARE(third, path + u".txt"_s); // a cancel keeps it
}

void TestSaveQuote::cancelWritesNothing()
{
    // The dialog proposes the kept path; cancelling there leaves that file as it was.
    const QString path = m_dir.filePath(u"cancelado.txt"_s);
    TSaveDialog::queueAnswer(choosePath(path));
    click(u"Button1"_s);
    const QByteArray saved = savedBytes(path);
    type(u"Edit1"_s, u"Ana"_s);
    click(u"RadioButton1"_s);
    click(u"Button4"_s);
    const FormContents before = contents();

    TSaveDialog::queueAnswer(cancel());
    click(u"Button1"_s);
    QCOMPARE(savedBytes(path), saved);
    QCOMPARE(contents(), before);
}

void TestSaveQuote::failure_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("fileSizeLimit"); // 0: none
    QTest::addColumn<QString>("message");   // %1: the path

    QTest::addColumn<bool>("existing"); // an earlier quote stands at the name

    QTest::newRow("missing folder")
        << u"falta/cliente.txt"_s << 0 << u"Cannot create file %1."_s << false;
    QTest::newRow("full disk") << u"lleno.txt"_s << 200 << u"Stream write error."_s << true;
#ifdef Q_OS_WIN
    // Windows would open the console, or write "cliente" for "cliente.".
    QTest::newRow("a device's name") << u"CON.txt"_s << 0 << u"Cannot create file %1."_s << false;
    QTest::newRow("a final dot") << u"cliente."_s << 0 << u"Cannot create file %1."_s << false;
#endif
}

void TestSaveQuote::failure()
{
    QFETCH(QString, name);
    QFETCH(int, fileSizeLimit);
    QFETCH(QString, message);
    QFETCH(bool, existing);

#ifndef Q_OS_UNIX
    if (fileSizeLimit)
        QSKIP("Windows has no file size limit to stand for a full disk");
#endif
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    const QByteArray earlier = "an earlier quote\r\n";
    if (existing) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(earlier);
    }
    enter(WorkedCase::customer);
    choose(Dearest::choices);
    click(u"Button4"_s);
    const FormContents before = contents();

    TSaveDialog::queueAnswer(choosePath(path));
    {
#ifdef Q_OS_UNIX
        std::optional<FileSizeLimit> limit;
        if (fileSizeLimit)
            limit.emplace(fileSizeLimit);
#endif
        click(u"Button1"_s);
    }
    QCOMPARE(boxesShown().size(), 1);
    const SeenBox &seen = boxesShown().constFirst();
    QCOMPARE(seen.title, u"Programa de Venta de Computadoras - TALVE"_s);
    QCOMPARE(seen.text, message.arg(QDir::toNativeSeparators(path)));
    QCOMPARE(seen.icon, QMessageBox::Critical);
    QCOMPARE(seen.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(contents(), before);
    if (existing)
        QCOMPARE(savedBytes(path), earlier);
    // Nothing was saved, so closing asks first.
    form().close();
    QCOMPARE(boxesShown().size(), 2);
    QCOMPARE(boxesShown().constLast().title, u"Salir del Programa"_s);
    QVERIFY(form().isVisible());
    // No temporary file is left behind.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             existing ? QStringList{name} : QStringList());
}

void TestSaveQuote::realDialogStartsInTheRightFolder()
{
#ifdef Q_OS_WIN
    QSKIP("Windows shows its own save dialog, not Qt's, and keeps its history itself");
#endif
    // Another Qt program's dialog history, naming a folder this one must not use. Run
    // by hand, outside the suite's scratch home, the user's own history comes back.
    QTemporaryDir elsewhere;
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    const QString historyFile = config + u"/QtProject.conf"_s;
    const bool hadHistory = QFile::exists(historyFile);
    const QByteArray users = hadHistory ? savedBytes(historyFile) : QByteArray();
    const QByteArray history =
        "[FileDialog]\nlastVisited=file://" + elsewhere.path().toUtf8() + "\n";
    const auto writeHistory = [&](const QByteArray &bytes) {
        QFile file(historyFile);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    };
    QVERIFY(QDir().mkpath(config));
    QVERIFY(writeHistory(history));
    const auto giveBack = qScopeGuard([&] {
        if (hadHistory)
            writeHistory(users);
        else
            QFile::remove(historyFile);
    });
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_dir.path()));
    const auto restore = qScopeGuard([&] { QDir::setCurrent(previous); });

    QString openedIn;
    {
        const auto watch = typeInNextDialog(u"primero"_s, openedIn);
        click(u"Button1"_s);
    }
    QCOMPARE(openedIn, m_dir.path());
    QVERIFY(QFile::exists(m_dir.filePath(u"primero.txt"_s)));

    // After a save into another folder, the next one starts there, proposing that
    // file (typing over it on a real display is the display test's).
    QVERIFY(QDir(m_dir.path()).mkdir(u"clientes"_s));
    const QString kept = m_dir.filePath(u"clientes/segundo.txt"_s);
    TSaveDialog::queueAnswer(choosePath(kept));
    click(u"Button1"_s);
    QVERIFY(QFile::remove(kept));
    {
        const auto watch = typeInNextDialog(QString(), openedIn);
        click(u"Button1"_s);
    }
    QCOMPARE(openedIn, m_dir.filePath(u"clientes"_s));
    QVERIFY(QFile::exists(kept));

    // Nothing was saved where the history points, and the history is as it was.
    QCOMPARE(QDir(elsewhere.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    QCOMPARE(savedBytes(historyFile), history);
}

TALVE_FORM_TEST_MAIN(TestSaveQuote)
#include "tst_savequote.moc"
