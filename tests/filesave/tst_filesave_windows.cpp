/*
 * Runs FileSave::save on Windows and checks its outcome, the bytes, the file's identity and the
 * names in the folder. A hook asked before the save's system calls counts them, can make a chosen
 * one fail, can act in the middle of a write, and records the steps that write, flush or name a
 * file. The hook and the tests share the global injected, which init() resets before each row,
 * while cleanup() takes the hook away. faults_data() counts the calls of clean saves and turns
 * them into rows of failures. durable() reads the recorded steps backwards to check the order of
 * writing, flushing and naming.
 */
#include "filesave.h"
#include "systemcalls_windows.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include <windows.h>

using namespace Qt::StringLiterals;
using FileSave::Outcome;
using Win32Calls::Call;

// How a save's steps make it durable.
enum class Way {
    Copy,      // a copy flushed after its last write, then given the quote's name
    InPlace,   // the quote flushed after its last write
    MovedBack, // the earlier quote given its name back by a move that writes through
};

Q_DECLARE_METATYPE(Outcome)
Q_DECLARE_METATYPE(Call)
Q_DECLARE_METATYPE(Way)

namespace {

// 302 bytes against the 15 of newBytes. The new quote is the shorter one, so a save in place that
// did not cut the file would leave a tail of the letter e and fail the comparison.
const QByteArray earlierBytes = QByteArray(300, 'e') + "\r\n";
const QByteArray newBytes = "the new quote\r\n";

enum class Earlier { None, File, HardLink };

// A file's identity: its volume and index.
using FileId = std::pair<DWORD, quint64>;

// Two names of one file give the same pair, and a copy with equal bytes gives another. Gives
// nullopt if the handle cannot be queried.
std::optional<FileId> identityOf(HANDLE file)
{
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(file, &info))
        return std::nullopt;
    // The index comes in two halves of 32 bits. A high half of 1 and a low half of 2 give
    // 4294967298; without the cast before the shift the high half would be lost.
    return std::pair(info.dwVolumeSerialNumber,
                     (quint64(info.nFileIndexHigh) << 32) | info.nFileIndexLow);
}

// The identity of the file at a path, as long as it exists.
std::optional<FileId> identityOf(const wchar_t *path)
{
    // Access 0 asks for information alone and all sharing is allowed, so this works from inside
    // the hook while the save has the file open. Without FILE_FLAG_BACKUP_SEMANTICS a folder does
    // not open, and gives nullopt like a missing file.
    const HANDLE file = CreateFileW(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return std::nullopt;
    const std::optional<FileId> id = identityOf(file);
    CloseHandle(file);
    return id;
}

// A call the hook let through that writes, flushes or names a file, and that file.
struct Step {
    Call call;
    std::optional<FileId> file;
    std::wstring to; // the name a move or a replace gives it
    DWORD flags = 0;
};

// The hook's state: it counts each call and fails the chosen occurrence of one.
struct Faults {
    std::array<int, Win32Calls::callCount> made{};
    // Empty means that no call fails, since an empty optional equals no Call.
    std::optional<Call> failing;
    // Counted from 1, because the hook adds to made before it compares. The default 0 never
    // matches.
    int occurrence = 0;
    DWORD error = 0;
    bool fired = false;
    // Run at each WriteFile, to see what another program could do mid-save.
    void (*duringWrite)() = nullptr;
    // In the order of the calls, which durable() relies on. A call the hook fails is counted in
    // made but not entered here.
    std::vector<Step> steps;
};
Faults injected;

// Returns the error the call is to report, or makeCall to let it go through. With failing set to
// WriteFile and occurrence to 2, the first write passes, the second gets the error and a third
// passes again.
DWORD hook(Call call, const Win32Calls::Arguments &arguments)
{
    const int made = ++injected.made[static_cast<int>(call)];
    // Comes before the fault check, so it runs even for a write that is then made to fail.
    if (call == Call::WriteFile && injected.duringWrite)
        injected.duringWrite();
    if (call == injected.failing && made == injected.occurrence) {
        injected.fired = true;
        return injected.error;
    }
    switch (call) {
    case Call::WriteFile:
    case Call::SetEndOfFile:
    case Call::FlushFileBuffers:
        injected.steps.push_back({call, identityOf(arguments.file), {}, 0});
        break;
    case Call::ReplaceFile:
    case Call::MoveFile:
        // The identity has to be read now, while the file is still at its old path. After the move
        // that path no longer leads to it.
        injected.steps.push_back({call, identityOf(arguments.path), arguments.to, arguments.flags});
        break;
    default:
        break;
    }
    return Win32Calls::makeCall;
}

std::wstring native(const QString &path) { return QDir::toNativeSeparators(path).toStdWString(); }

std::optional<FileId> identity(const QString &path) { return identityOf(native(path).c_str()); }

// nullopt stands for a file that is missing or cannot be opened, which keeps it apart from an
// empty file.
std::optional<QByteArray> bytesOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

QStringList entries(const QString &folder)
{
    // Hidden and system entries are asked for as well, so a helper file with either attribute
    // cannot go unnoticed.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

// Must keep the order of Call, because faults_data() uses the number of a call as the index here.
// A name too few would leave a null pointer at the end.
constexpr std::array<const char *, Win32Calls::callCount> callNames = {
    "CreateFile",       "GetFileInformation", "LockFile", "ReadFile",   "WriteFile", "SetEndOfFile",
    "FlushFileBuffers", "ReplaceFile",        "MoveFile", "DeleteFile", "FindFiles"};

// Wine's ntdll.dll exports this function and that of Windows does not, so finding its address
// tells the two apart.
bool underWine() { return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version"); }

} // namespace

// The Windows save: the same promise as on Linux, through Windows' own calls.
class TestFileSaveWindows : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void saves_data();
    void saves();
    void refuses_data();
    void refuses();
    void aLongPath();
    void anotherWriterIsKeptOut_data();
    void anotherWriterIsKeptOut();
    void faults_data();
    void faults();
    void durable_data();
    void durable();
    void leftoversOnlyOurs();
    void anEarlierQuoteMovedAsideStays();
    void replaceKeepsTheFilesAttributes();

private:
    QString quote() const { return m_folder->filePath(u"presupuesto.txt"_s); }
    QString second() const { return m_folder->filePath(u"segundo.txt"_s); }
    void make(Earlier earlier);
    QStringList expectedEntries(Earlier earlier) const;

    std::optional<QTemporaryDir> m_folder;
};

// emplace() drops any folder still held and makes a new one, so a row starts with an empty folder
// and no counts. QTest calls this before a row but not before a _data function, so faults_data()
// calls it itself.
void TestFileSaveWindows::init()
{
    m_folder.emplace();
    QVERIFY(m_folder->isValid());
    injected = {};
}

// QTest runs this after a failed check too, so a hook set by one row does not reach the next.
void TestFileSaveWindows::cleanup()
{
    Win32Calls::setHook(nullptr);
    m_folder.reset();
}

// A failed check returns from this method alone, not from the test that called it, though the test
// is still marked as failed.
void TestFileSaveWindows::make(Earlier earlier)
{
    if (earlier == Earlier::None)
        return;
    QFile file(quote());
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(earlierBytes) == earlierBytes.size());
    // Closing writes out what QFile has buffered and lets go of the file, so that the save finds
    // it complete and not in use.
    file.close();
    if (earlier == Earlier::HardLink)
        QVERIFY(CreateHardLinkW(native(second()).c_str(), native(quote()).c_str(), nullptr));
}

// The names after a successful save. A failed save under a new name leaves none, a case that
// faults() handles itself.
QStringList TestFileSaveWindows::expectedEntries(Earlier earlier) const
{
    return earlier == Earlier::HardLink ? QStringList{u"presupuesto.txt"_s, u"segundo.txt"_s}
                                        : QStringList{u"presupuesto.txt"_s};
}

// COM10 has a digit too many, LPT0 a digit outside 1 to 9, and CONSOLE, nul2 and auxiliar merely
// begin like a device's name. The name .txt has nothing before its dot.
void TestFileSaveWindows::saves_data()
{
    QTest::addColumn<Earlier>("earlier");
    QTest::addColumn<QString>("name");
    QTest::newRow("a new name") << Earlier::None << u"presupuesto.txt"_s;
    QTest::newRow("over a file") << Earlier::File << u"presupuesto.txt"_s;
    QTest::newRow("over a file with a second name") << Earlier::HardLink << u"presupuesto.txt"_s;
    // Names near the devices' that are no devices.
    for (const QString &name :
         {u"CONSOLE.txt"_s, u"COM10.txt"_s, u"LPT0.txt"_s, u"nul2.txt"_s, u"auxiliar"_s, u".txt"_s})
        QTest::addRow("%s", qPrintable(name)) << Earlier::None << name;
}

// Saves twice to one path. The first save puts 15 bytes, over 302 if there was an earlier file,
// and the second puts 302 over 15, so a file that shrinks and one that grows are both covered.
void TestFileSaveWindows::saves()
{
    QFETCH(Earlier, earlier);
    QFETCH(QString, name);
    make(earlier);
    const auto before = identity(quote());
    const QString path = m_folder->filePath(name);
    QCOMPARE(FileSave::save(path, newBytes), Outcome::Saved);
    QCOMPARE(bytesOf(path), newBytes);
    QCOMPARE(entries(m_folder->path()),
             name == u"presupuesto.txt"_s ? expectedEntries(earlier) : QStringList{name});
    // The identity is compared for this case alone: a save that replaces gives the name to another
    // file, while here both names must go on leading to the same one.
    if (earlier == Earlier::HardLink) {
        // Written in place: one file under both names still.
        QCOMPARE(identity(quote()), before);
        QCOMPARE(bytesOf(second()), newBytes);
    }
    // Saved again, as a salesperson does with the same name.
    QCOMPARE(FileSave::save(path, earlierBytes), Outcome::Saved);
    QCOMPARE(bytesOf(path), earlierBytes);
}

// con.txt and Aux.tar.gz show that neither letter case nor anything after the first dot stops a
// name from meaning a device. "CON .txt" shows the same for a space before the dot.
void TestFileSaveWindows::refuses_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("stands"); // what stands at the name: nothing, a file, a folder
    // Windows would open a device, or write a file without the final dots and spaces.
    for (const QString &name :
         {u"CON"_s, u"con.txt"_s, u"NUL"_s, u"Aux.tar.gz"_s, u"PRN.txt"_s, u"COM1.txt"_s, u"lpt9"_s,
          u"CON .txt"_s, u"presupuesto."_s, u"presupuesto "_s, u"presupuesto.txt."_s})
        QTest::addRow("%s", qPrintable(name)) << name << QString();
    QTest::newRow("a read-only file") << u"presupuesto.txt"_s << u"read-only"_s;
    QTest::newRow("a folder") << u"presupuesto.txt"_s << u"folder"_s;
    QTest::newRow("a file open in another program") << u"presupuesto.txt"_s << u"held"_s;
    QTest::newRow("in no folder") << u"falta/presupuesto.txt"_s << QString();
}

void TestFileSaveWindows::refuses()
{
    QFETCH(QString, name);
    QFETCH(QString, stands);
    const QString path = m_folder->filePath(name);
    HANDLE held = INVALID_HANDLE_VALUE;
    if (stands == u"folder"_s) {
        QVERIFY(QDir().mkdir(path));
    } else if (!stands.isEmpty()) {
        make(Earlier::File);
        // The held case opens the file with share mode 0, so further opens for reading or writing
        // fail with a sharing violation until the handle is closed.
        if (stands == u"read-only"_s)
            QVERIFY(SetFileAttributesW(native(path).c_str(), FILE_ATTRIBUTE_READONLY));
        else
            held = CreateFileW(native(path).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0,
                               nullptr);
    }
    const QStringList before = entries(m_folder->path());
    QCOMPARE(FileSave::save(path, newBytes), Outcome::CannotCreate);
    // Closed before the bytes are read back, as bytesOf() could not open the file while this
    // handle shares nothing.
    if (held != INVALID_HANDLE_VALUE)
        CloseHandle(held);
    QCOMPARE(entries(m_folder->path()), before);
    if (stands == u"read-only"_s || stands == u"held"_s)
        QCOMPARE(bytesOf(path), earlierBytes);
    // Windows does not delete a read-only file, so the attribute is cleared before the folder is
    // removed. The result is not checked, because in many rows there is no file at the path.
    SetFileAttributesW(native(path).c_str(), FILE_ATTRIBUTE_NORMAL);
}

void TestFileSaveWindows::aLongPath()
{
    // Past the 260 characters of Windows' usual paths, through folders made in the \\?\ form.
    QString folder = m_folder->path();
    // Each round adds 30 characters. A starting path of 60 reaches 300 after 8 rounds and the loop
    // stops. The folders are made one by one, since CreateDirectoryW creates just the last part of
    // a path.
    while (folder.size() < 300) {
        folder += u"/carpeta_de_clientes_del_local"_s;
        // With this prefix Windows takes the path as it stands and does not turn slashes into
        // backslashes, so native() has to do it.
        QVERIFY(CreateDirectoryW((L"\\\\?\\" + native(folder)).c_str(), nullptr));
    }
    const QString path = folder + u"/presupuesto.txt"_s;
    QCOMPARE(FileSave::save(path, newBytes), Outcome::Saved);
    QCOMPARE(FileSave::save(path, earlierBytes), Outcome::Saved);
    const HANDLE file = CreateFileW((L"\\\\?\\" + native(path)).c_str(), GENERIC_READ, 0, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
    QVERIFY(file != INVALID_HANDLE_VALUE);
    // 1024 bytes are more than the 302 expected, so one read gets the whole file, and size would
    // show any excess.
    QByteArray read(1024, '\0');
    DWORD size = 0;
    QVERIFY(ReadFile(file, read.data(), DWORD(read.size()), &size, nullptr));
    CloseHandle(file);
    QCOMPARE(read.left(int(size)), earlierBytes);
}

void TestFileSaveWindows::anotherWriterIsKeptOut_data()
{
    QTest::addColumn<Earlier>("earlier");
    QTest::newRow("replaced") << Earlier::File;
    QTest::newRow("in place") << Earlier::HardLink;
}

void TestFileSaveWindows::anotherWriterIsKeptOut()
{
    QFETCH(Earlier, earlier);
    make(earlier);
    // duringWrite is a plain function pointer, so its lambda can capture nothing and reaches these
    // two through static storage. They outlive a row and are therefore set again on each run.
    static QString target;
    static DWORD refusal;
    target = quote();
    refusal = 0;
    // The probe opens the quote itself, even when the bytes are going into a copy. It shares
    // everything, so a sharing violation can come just from how the save holds the file. As
    // refusal starts at 0, the later check also fails if no write ever reached the hook.
    injected.duringWrite = [] {
        const HANDLE writer = CreateFileW(native(target).c_str(), GENERIC_WRITE,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                          nullptr, OPEN_EXISTING, 0, nullptr);
        refusal = writer == INVALID_HANDLE_VALUE ? GetLastError() : 0;
        if (writer != INVALID_HANDLE_VALUE)
            CloseHandle(writer);
    };
    Win32Calls::setHook(hook);
    QCOMPARE(FileSave::save(quote(), newBytes), Outcome::Saved);
    QCOMPARE(refusal, DWORD(ERROR_SHARING_VIOLATION));
    QCOMPARE(bytesOf(quote()), newBytes);
}

void TestFileSaveWindows::faults_data()
{
    QTest::addColumn<Earlier>("earlier");
    QTest::addColumn<Call>("call");
    QTest::addColumn<int>("occurrence");
    QTest::addColumn<DWORD>("error");
    // Each error listed becomes a row of its own. For ReplaceFile the list includes the codes by
    // which Windows tells how far it got, because faults() expects another result for
    // ERROR_UNABLE_TO_MOVE_REPLACEMENT_2 than for the rest.
    const auto errorsOf = [](Call call) -> std::vector<std::pair<DWORD, const char *>> {
        switch (call) {
        case Call::CreateFile:
            return {{ERROR_ACCESS_DENIED, "access denied"},
                    {ERROR_SHARING_VIOLATION, "sharing"},
                    {ERROR_DISK_FULL, "disk full"}};
        case Call::LockFile:
            return {{ERROR_LOCK_VIOLATION, "locked"}};
        case Call::ReadFile:
            return {{ERROR_READ_FAULT, "read fault"}, {ERROR_LOCK_VIOLATION, "locked"}};
        case Call::WriteFile:
        case Call::SetEndOfFile:
            return {{ERROR_DISK_FULL, "disk full"}, {ERROR_WRITE_FAULT, "write fault"}};
        case Call::FlushFileBuffers:
            return {{ERROR_WRITE_FAULT, "write fault"}};
        case Call::ReplaceFile:
            return {{ERROR_UNABLE_TO_REMOVE_REPLACED, "cannot remove the replaced"},
                    {ERROR_UNABLE_TO_MOVE_REPLACEMENT, "cannot move the replacement"},
                    {ERROR_UNABLE_TO_MOVE_REPLACEMENT_2, "moved to the backup only"},
                    {ERROR_SHARING_VIOLATION, "sharing"},
                    {ERROR_ACCESS_DENIED, "access denied"}};
        case Call::MoveFile:
            return {{ERROR_ACCESS_DENIED, "access denied"},
                    {ERROR_ALREADY_EXISTS, "already exists"}};
        default:
            return {{ERROR_ACCESS_DENIED, "access denied"}};
        }
    };
    const std::array<std::pair<Earlier, const char *>, 3> kinds = {
        {{Earlier::None, "new name"}, {Earlier::File, "replace"}, {Earlier::HardLink, "in place"}}};
    for (const auto &[earlier, kind] : kinds) {
        // A clean save counts the calls it makes.
        init();
        make(earlier);
        Win32Calls::setHook(hook);
        QCOMPARE(FileSave::save(quote(), newBytes), Outcome::Saved);
        // A copy, because the init() of the next kind clears injected.
        const Faults counted = injected;
        cleanup();
        for (int c = 0; c < Win32Calls::callCount; ++c) {
            const auto call = static_cast<Call>(c);
            // Two writes in a clean save, with two errors listed, would give four rows, from
            // "WriteFile #1: disk full" to "WriteFile #2: write fault". A call that a clean save
            // does not make has a count of 0 and gets no row.
            for (int occurrence = 1; occurrence <= counted.made[c]; ++occurrence) {
                for (const auto &[error, reason] : errorsOf(call)) {
                    QTest::addRow("%s: %s #%d: %s", kind, callNames[c], occurrence, reason)
                        << earlier << call << occurrence << error;
                }
            }
        }
    }
}

// Fails one call of one save, checks what that leaves, and then saves again without the hook.
void TestFileSaveWindows::faults()
{
    QFETCH(Earlier, earlier);
    QFETCH(Call, call);
    QFETCH(int, occurrence);
    QFETCH(DWORD, error);
    make(earlier);
    const auto before = identity(quote());
    injected.failing = call;
    injected.occurrence = occurrence;
    injected.error = error;
    Win32Calls::setHook(hook);
    const Outcome outcome = FileSave::save(quote(), newBytes);
    Win32Calls::setHook(nullptr);
    // The chosen occurrence comes from counting a clean save. If it never came up, the row would
    // have tested nothing, so it fails here.
    QVERIFY(injected.fired);

    // Only a failed clean-up, or a replace Windows refused before changing anything
    // (the save then writes in place), lets the save go on.
    const bool goesOn = call == Call::DeleteFile || call == Call::FindFiles ||
                        (call == Call::ReplaceFile && error != ERROR_UNABLE_TO_MOVE_REPLACEMENT_2);
    if (goesOn) {
        QCOMPARE(outcome, Outcome::Saved);
        QCOMPARE(bytesOf(quote()), newBytes);
    } else {
        // Either kind of failure will do here; what matters is that the save does not claim
        // success.
        QVERIFY(outcome != Outcome::Saved);
        QCOMPARE(bytesOf(quote()),
                 earlier == Earlier::None ? std::nullopt : std::optional(earlierBytes));
        // The same file must stand at the name, not a copy of its bytes, so a quote Windows moved
        // aside has to be moved back. For a new name both sides are nullopt.
        QCOMPARE(identity(quote()), before);
    }
    if (earlier == Earlier::HardLink)
        QCOMPARE(bytesOf(second()), bytesOf(quote()));
    const QStringList expected = outcome == Outcome::Saved || earlier != Earlier::None
                                     ? expectedEntries(earlier)
                                     : QStringList();
    // A file a failed delete left is removed by the next save.
    if (call != Call::DeleteFile)
        QCOMPARE(entries(m_folder->path()), expected);
    // Has to succeed in every row, which shows that the save before it left no open handle or file
    // in the way.
    QCOMPARE(FileSave::save(quote(), newBytes), Outcome::Saved);
    QCOMPARE(entries(m_folder->path()), expectedEntries(earlier));
}

void TestFileSaveWindows::durable_data()
{
    QTest::addColumn<Earlier>("earlier");
    QTest::addColumn<std::optional<Call>>("failing");
    QTest::addColumn<DWORD>("error");
    QTest::addColumn<Way>("way");
    QTest::addColumn<Outcome>("outcome");
    // QTest checks the type of a value against its column, so the rows need an empty optional of
    // this very type and not std::nullopt.
    const std::optional<Call> none;
    QTest::newRow("new name") << Earlier::None << none << DWORD(0) << Way::Copy << Outcome::Saved;
    QTest::newRow("replace") << Earlier::File << none << DWORD(0) << Way::Copy << Outcome::Saved;
    QTest::newRow("in place") << Earlier::HardLink << none << DWORD(0) << Way::InPlace
                              << Outcome::Saved;
    // The flush of the new quote fails: the earlier one is written back, and flushed.
    QTest::newRow("in place, put back")
        << Earlier::HardLink << std::optional(Call::FlushFileBuffers) << DWORD(ERROR_WRITE_FAULT)
        << Way::InPlace << Outcome::WriteFailed;
    // Windows moved the earlier quote aside and the copy did not take its place.
    QTest::newRow("replace, moved back")
        << Earlier::File << std::optional(Call::ReplaceFile)
        << DWORD(ERROR_UNABLE_TO_MOVE_REPLACEMENT_2) << Way::MovedBack << Outcome::CannotCreate;
}

// Each way of saving takes the steps that keep the quote through a power cut, whatever
// calls a clean save happens to make.
void TestFileSaveWindows::durable()
{
    QFETCH(Earlier, earlier);
    QFETCH(std::optional<Call>, failing);
    QFETCH(DWORD, error);
    QFETCH(Way, way);
    QFETCH(Outcome, outcome);
    make(earlier);
    // Empty in the first three rows, where the hook then lets every call through.
    injected.failing = failing;
    injected.occurrence = 1;
    injected.error = error;
    Win32Calls::setHook(hook);
    QCOMPARE(FileSave::save(quote(), newBytes), outcome);
    Win32Calls::setHook(nullptr);
    // Read after the save: the file now under the name is the one whose steps count. A file keeps
    // its identity when it is moved, so writes made to a copy under its earlier name are found as
    // well.
    const std::optional<FileId> file = identity(quote());
    QVERIFY(file);

    const std::vector<Step> &steps = injected.steps;
    // Finds the last matching step before the given index, which is itself left out: with 3 it
    // looks at 2, 1 and 0. The test comes before the decrement, so the unsigned index never wraps
    // while in use, and with 0 the loop does not run.
    const auto last = [&](auto matches, std::size_t before) {
        for (std::size_t i = before; i-- > 0;) {
            if (matches(steps[i]))
                return std::optional(i);
        }
        return std::optional<std::size_t>();
    };
    // calls is moved into the lambda because the parameter is gone once this returns. file is held
    // by reference and outlives the lambdas.
    const auto ofTheQuote = [&](std::vector<Call> calls) {
        return [&file, calls = std::move(calls)](const Step &step) {
            return step.file == file &&
                   std::find(calls.begin(), calls.end(), step.call) != calls.end();
        };
    };
    // The backslash in front keeps out longer names that merely end in the same way. In the
    // moved-back row the failed replace was never recorded, so what is found is the move back.
    const std::optional<std::size_t> named = last(
        [](const Step &step) {
            return (step.call == Call::MoveFile || step.call == Call::ReplaceFile) &&
                   step.to.ends_with(L"\\presupuesto.txt");
        },
        steps.size());
    if (way == Way::InPlace) {
        QVERIFY2(!named, "a save in place gave a file the quote's name");
        const std::optional<std::size_t> lastWrite =
            last(ofTheQuote({Call::WriteFile, Call::SetEndOfFile}), steps.size());
        QVERIFY2(lastWrite, "no write to the quote");
        // An empty optional is less than any value, so a missing flush fails too. With a write at
        // 0, a cut at 1 and a flush at 2, the test is 2 > 1. In the put-back row the first flush
        // failed and is not in the list, so a flush after the restoring writes has to be there.
        QVERIFY2(last(ofTheQuote({Call::FlushFileBuffers}), steps.size()) > lastWrite,
                 "the quote was not flushed after its last write");
        return;
    }
    QVERIFY2(named, "no file was given the quote's name");
    QCOMPARE(steps[*named].file, file);
    // The flag makes the move return once it has reached the disk. It belongs to the move call, so
    // a ReplaceFile step is not asked for it.
    if (steps[*named].call == Call::MoveFile)
        QVERIFY2(steps[*named].flags & MOVEFILE_WRITE_THROUGH,
                 "the move that gave the quote's name does not write through");
    if (way == Way::Copy) {
        // The search stops at the naming step, so a flush made after the copy took the name does
        // not count.
        const std::optional<std::size_t> lastWrite =
            last(ofTheQuote({Call::WriteFile, Call::SetEndOfFile}), *named);
        QVERIFY2(lastWrite, "the copy was never written");
        QVERIFY2(last(ofTheQuote({Call::FlushFileBuffers}), *named) > lastWrite,
                 "the copy was not flushed after its last write and before it took the name");
    }
}

void TestFileSaveWindows::leftoversOnlyOurs()
{
    const QStringList others = {u".~talve"_s, u".~talveABC"_s, u".~talve1.txt"_s, u"x.~talve1"_s,
                                u"~talve1"_s};
    // Of these two added names just .~talve1a should go. The file .~talvelive is of the same
    // pattern but stays, because it is held open below.
    for (const QString &name : others + QStringList{u".~talve1a"_s, u".~talvelive"_s}) {
        QFile file(m_folder->filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // Another save's copy, open as it writes.
    const HANDLE live = CreateFileW(native(m_folder->filePath(u".~talvelive"_s)).c_str(),
                                    GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    QVERIFY(live != INVALID_HANDLE_VALUE);
    QCOMPARE(FileSave::save(quote(), newBytes), Outcome::Saved);
    CloseHandle(live);
    QStringList kept = others + QStringList{u".~talvelive"_s, u"presupuesto.txt"_s};
    // Both lists are put in the same order, since that of QDir need not be that of sort().
    kept.sort();
    QStringList found = entries(m_folder->path());
    found.sort();
    QCOMPARE(found, kept);
}

void TestFileSaveWindows::anEarlierQuoteMovedAsideStays()
{
    // Windows moved the earlier quote to the backup name, and it cannot be moved back:
    // it stays there, a failure says so, and no later save removes it.
    make(Earlier::File);
    // Does not touch injected, so nothing is counted. Every move fails, the one back included,
    // while deletes go through, so a save that removed the quote moved aside would be caught.
    Win32Calls::setHook([](Call call, const Win32Calls::Arguments &) -> DWORD {
        if (call == Call::ReplaceFile)
            return ERROR_UNABLE_TO_MOVE_REPLACEMENT_2;
        return call == Call::MoveFile ? ERROR_ACCESS_DENIED : Win32Calls::makeCall;
    });
    // When the move back works the outcome is CannotCreate, as a row of durable_data() has it.
    // Here the quote is no longer under its name, and the outcome is WriteFailed.
    QCOMPARE(FileSave::save(quote(), newBytes), Outcome::WriteFailed);
    Win32Calls::setHook(nullptr);
    // The hyphen sets a quote moved aside apart from leftover copies such as .~talve1a, which the
    // next save removes.
    const QStringList aside =
        QDir(m_folder->path()).entryList({u".~talve-*"_s}, QDir::Files | QDir::Hidden);
    QCOMPARE(aside.size(), 1);
    // The name moved aside is the sole entry, so the unused copy of the new quote is gone and the
    // quote's own name is free.
    QCOMPARE(entries(m_folder->path()), aside);
    QCOMPARE(bytesOf(m_folder->filePath(aside.constFirst())), earlierBytes);
    QCOMPARE(FileSave::save(quote(), newBytes), Outcome::Saved);
    QCOMPARE(bytesOf(m_folder->filePath(aside.constFirst())), earlierBytes);
}

void TestFileSaveWindows::replaceKeepsTheFilesAttributes()
{
    if (underWine())
        QSKIP("Wine's ReplaceFileW keeps neither attributes nor creation time nor the ACL");
    make(Earlier::File);
    QVERIFY(SetFileAttributesW(native(quote()).c_str(),
                               FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN));
    WIN32_FILE_ATTRIBUTE_DATA before;
    QVERIFY(GetFileAttributesExW(native(quote()).c_str(), GetFileExInfoStandard, &before));
    // The system clock usually advances in ticks of about 16 ms. After 20 ms a file that got a new
    // creation time would differ from the earlier one, and the comparison below would show it.
    QTest::qSleep(20);
    QCOMPARE(FileSave::save(quote(), newBytes), Outcome::Saved);
    WIN32_FILE_ATTRIBUTE_DATA after;
    QVERIFY(GetFileAttributesExW(native(quote()).c_str(), GetFileExInfoStandard, &after));
    QVERIFY(after.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN);
    QCOMPARE(CompareFileTime(&after.ftCreationTime, &before.ftCreationTime), 0);
    QCOMPARE(bytesOf(quote()), newBytes);
}

QTEST_GUILESS_MAIN(TestFileSaveWindows)
#include "tst_filesave_windows.moc"
