/*
 * Maps the built executable as data, without running it, and compares its version information,
 * icon group and manifest with what the project expects. Qt Test calls init before each test
 * function and cleanup after it, so each one gets its own module handle in m_exe, from which
 * resource() copies bytes. The version test reads by file path instead, through the version API.
 */
#include <QByteArray>
#include <QDir>
#include <QTest>
#include <QVersionNumber>

#include <vector>

#include <windows.h>

using namespace Qt::StringLiterals;

namespace {

// talve.exe, as a file of resources only.
std::wstring exe() { return QDir::toNativeSeparators(QString::fromUtf8(TALVE_EXE)).toStdWString(); }

#pragma pack(push, 2)
// Two-byte packing keeps this at 14 bytes, as stored in the resource; default alignment would pad
// it to 16 and misplace each entry after the first.
struct IconDirectoryEntry {
    BYTE width, height, colours, reserved;
    WORD planes, bitCount;
    DWORD bytes;
    WORD id;
};
// The array is declared with one entry, but count says how many follow. Its size, 6 + 14 = 20
// bytes, is thus that of a group with one icon.
struct IconDirectory {
    WORD reserved, type, count;
    IconDirectoryEntry entries[1];
};
#pragma pack(pop)

} // namespace

// What Windows and Explorer read from talve.exe: its version, icon and manifest.
class TestExeResources : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void version();
    void icon();
    void manifest();

private:
    QByteArray resource(const wchar_t *name, const wchar_t *type) const;
    HMODULE m_exe = nullptr;
};

void TestExeResources::init()
{
    m_exe = LoadLibraryExW(exe().c_str(), nullptr,
                           LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    QVERIFY2(m_exe, qPrintable(QString::fromStdWString(exe())));
}

void TestExeResources::cleanup() { FreeLibrary(m_exe); }

QByteArray TestExeResources::resource(const wchar_t *name, const wchar_t *type) const
{
    const HRSRC found = FindResourceW(m_exe, name, type);
    // A resource that is not there gives an empty array, which the callers' size checks turn into
    // a test failure.
    if (!found)
        return {};
    const HGLOBAL loaded = LoadResource(m_exe, found);
    // Copies the bytes, so the result does not depend on the module staying loaded.
    return QByteArray(static_cast<const char *>(LockResource(loaded)),
                      int(SizeofResource(m_exe, found)));
}

void TestExeResources::version()
{
    const DWORD size = GetFileVersionInfoSizeW(exe().c_str(), nullptr);
    QVERIFY(size > 0);
    std::vector<char> data(size);
    QVERIFY(GetFileVersionInfoW(exe().c_str(), 0, size, data.data()));
    VS_FIXEDFILEINFO *fixed = nullptr;
    UINT length = 0;
    // The root block's pointer leads into data, which must therefore outlive fixed.
    QVERIFY(VerQueryValueW(data.data(), L"\\", reinterpret_cast<void **>(&fixed), &length));
    const QVersionNumber project = QVersionNumber::fromString(QString::fromUtf8(PROJECT_VERSION));
    QCOMPARE(
        QVersionNumber({int(HIWORD(fixed->dwFileVersionMS)), int(LOWORD(fixed->dwFileVersionMS)),
                        int(HIWORD(fixed->dwFileVersionLS))}),
        project);
    QCOMPARE(fixed->dwFileType, DWORD(VFT_APP));

    // A key missing from this string table gives an empty string, so the comparison fails showing
    // the expected text.
    const auto text = [&](const wchar_t *key) {
        wchar_t *value = nullptr;
        UINT characters = 0;
        const std::wstring path = std::wstring(L"\\StringFileInfo\\0c0a04e4\\") + key;
        if (!VerQueryValueW(data.data(), path.c_str(), reinterpret_cast<void **>(&value),
                            &characters))
            return QString();
        return QString::fromWCharArray(value);
    };
    QCOMPARE(text(L"CompanyName"), u"Informática TALVE"_s);
    QCOMPARE(text(L"ProductName"), u"TALVE"_s);
    QCOMPARE(text(L"FileVersion"), project.toString());
    QCOMPARE(text(L"OriginalFilename"), u"talve.exe"_s);
    QVERIFY(text(L"LegalCopyright").startsWith(u"Copyright (c) 2026 Informática TALVE"_s));
}

void TestExeResources::icon()
{
    // One icon, at the sizes Windows draws: the title bar's, Alt+Tab's, Explorer's.
    const QByteArray group = resource(L"IDI_ICON1", RT_GROUP_ICON);
    QVERIFY(group.size() >= int(sizeof(IconDirectory)));
    const auto *directory = reinterpret_cast<const IconDirectory *>(group.constData());
    QList<int> sizes;
    // A byte cannot hold 256, so the format stores that width as 0.
    for (int i = 0; i < directory->count; ++i)
        sizes.append(directory->entries[i].width ? directory->entries[i].width : 256);
    QCOMPARE(sizes, (QList<int>{16, 32, 48, 256}));
    // The 32-pixel one is the window's own icon.
    const int id =
        LookupIconIdFromDirectoryEx(reinterpret_cast<BYTE *>(const_cast<char *>(group.constData())),
                                    TRUE, 32, 32, LR_DEFAULTCOLOR);
    // The group holds only ids; the image itself is a separate resource under the id chosen.
    const QByteArray image = resource(MAKEINTRESOURCEW(id), RT_ICON);
    const HICON icon =
        CreateIconFromResourceEx(reinterpret_cast<BYTE *>(const_cast<char *>(image.constData())),
                                 DWORD(image.size()), TRUE, 0x00030000, 32, 32, LR_DEFAULTCOLOR);
    QVERIFY(icon);
    DestroyIcon(icon);
}

void TestExeResources::manifest()
{
    const QByteArray manifest = resource(MAKEINTRESOURCEW(1), RT_MANIFEST);
    QVERIFY(!manifest.isEmpty());
    // As Qt 6 sets it itself, so that Qt's own call finds it already so.
    QVERIFY(manifest.contains(">true/pm</dpiAware>"));
    QVERIFY(manifest.contains(">PerMonitorV2</dpiAwareness>"));
    QVERIFY(manifest.contains("name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""));
    QVERIFY(manifest.contains("level=\"asInvoker\""));
    // Windows 10 and 11, without which Windows would run it as a program of Vista's time.
    QVERIFY(manifest.contains("<supportedOS Id=\"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}\"/>"));
    QVERIFY(manifest.contains(">true</longPathAware>"));
    QVERIFY(manifest.contains("version=\"" PROJECT_VERSION ".0\""));
}

QTEST_GUILESS_MAIN(TestExeResources)
#include "tst_exeresources.moc"
