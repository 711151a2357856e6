// The program gives fontconfig a configuration of its own: the window must look exactly
// as under the system's configuration, file names in any script the system has faces
// for must still be drawn in the save dialog, and a configuration the user names wins.
// What depends on the configuration loaded at start-up runs in a new process of this
// same program (see probe()).
#include "quotecases.h"
#include "tapplication.h"
#include "tform1.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QGlyphRun>
#include <QImage>
#include <QLineEdit>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextLayout>

#include <fontconfig/fontconfig.h>

using namespace Qt::StringLiterals;

namespace {

// Set in a probe's environment: where it writes what it saw.
constexpr char probeVariable[] = "TALVE_FONT_PROBE";

// A probe: the worked case on screen, grabbed to OUT.png, and the files fontconfig's
// configuration was read from, one a line, to OUT.files.
int probe(const QString &out)
{
    TForm1 form;
    for (const QString &name : QuoteCases::WorkedCase::choices)
        form.findChild<QAbstractButton *>(name)->setChecked(true);
    form.findChild<QLineEdit *>(u"Edit1"_s)->setText(QuoteCases::WorkedCase::customer.name);
    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        return 1;
    form.Button4Click();
    if (!form.grab().toImage().save(out + u".png"_s))
        return 1;

    QFile files(out + u".files"_s);
    if (!files.open(QIODevice::WriteOnly))
        return 1;
    FcStrList *list = FcConfigGetConfigFiles(nullptr);
    while (const FcChar8 *file = FcStrListNext(list))
        files.write(reinterpret_cast<const char *>(file) + QByteArray("\n"));
    FcStrListDone(list);
    return 0;
}

struct Probe {
    QImage window;
    QStringList configurationFiles;
};

Probe runProbe(const QString &out, const QProcessEnvironment &changes)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(u"FONTCONFIG_FILE"_s);
    environment.remove(u"FONTCONFIG_PATH"_s);
    environment.insert(changes);
    environment.insert(QString::fromLatin1(probeVariable), out);
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QCoreApplication::applicationFilePath(), QStringList());
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return {};
    QFile files(out + u".files"_s);
    if (!files.open(QIODevice::ReadOnly))
        return {};
    return {QImage(out + u".png"_s),
            QString::fromUtf8(files.readAll()).split(u'\n', Qt::SkipEmptyParts)};
}

// Whether any face of the system's own configuration has a glyph for c.
bool systemHasFaceFor(FcConfig *system, char32_t c)
{
    FcCharSet *charset = FcCharSetCreate();
    FcCharSetAddChar(charset, c);
    FcPattern *pattern = FcPatternCreate();
    FcPatternAddCharSet(pattern, FC_CHARSET, charset);
    FcObjectSet *objects = FcObjectSetBuild(FC_FILE, nullptr);
    FcFontSet *faces = FcFontList(system, pattern, objects);
    const bool found = faces && faces->nfont > 0;
    if (faces)
        FcFontSetDestroy(faces);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    FcCharSetDestroy(charset);
    return found;
}

} // namespace

class TestFontConfiguration : public QObject {
    Q_OBJECT

private slots:
    void windowAsUnderTheSystemConfiguration_data();
    void windowAsUnderTheSystemConfiguration();
    void namedConfigurationWins();
    void fileNamesInEveryScript_data();
    void fileNamesInEveryScript();

private:
    QTemporaryDir m_dir;
};

void TestFontConfiguration::windowAsUnderTheSystemConfiguration_data()
{
    QTest::addColumn<QString>("scale");
    // At 150 % and 200 % every text is in the scalable Tahoma, drawn by hinting rules.
    QTest::newRow("100 %") << u"1"_s;
    QTest::newRow("150 %") << u"1.5"_s;
    QTest::newRow("200 %") << u"2"_s;
}

void TestFontConfiguration::windowAsUnderTheSystemConfiguration()
{
    QFETCH(QString, scale);
    const QString systemFile = u"/etc/fonts/fonts.conf"_s;
    if (!QFile::exists(systemFile))
        QSKIP("no system configuration to compare with");

    QProcessEnvironment system;
    system.insert(u"QT_SCALE_FACTOR"_s, scale);
    QProcessEnvironment own = system;
    system.insert(u"FONTCONFIG_FILE"_s, systemFile);
    const Probe underSystem = runProbe(m_dir.filePath(u"system"_s), system);
    const Probe underOwn = runProbe(m_dir.filePath(u"own"_s), own);
    QVERIFY(!underSystem.window.isNull());
    QVERIFY(!underOwn.window.isNull());
    QVERIFY(underSystem.configurationFiles.contains(systemFile));
    QVERIFY(!underOwn.configurationFiles.contains(systemFile));
    QCOMPARE(underOwn.window, underSystem.window);
}

void TestFontConfiguration::namedConfigurationWins()
{
    const QString named = m_dir.filePath(u"fonts.conf"_s);
    QFile file(named);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("<?xml version=\"1.0\"?>\n<fontconfig>\n"
               "  <dir>/usr/share/fonts</dir>\n"
               "  <cachedir prefix=\"xdg\">fontconfig</cachedir>\n</fontconfig>\n");
    file.close();

    QProcessEnvironment environment;
    environment.insert(u"FONTCONFIG_FILE"_s, named);
    const Probe probe = runProbe(m_dir.filePath(u"named"_s), environment);
    QCOMPARE(probe.configurationFiles, QStringList{named});
}

void TestFontConfiguration::fileNamesInEveryScript_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("Latin") << u"Presupuesto José Núñez"_s;
    QTest::newRow("Greek") << u"Προσφορά Παπαδόπουλος"_s;
    QTest::newRow("Cyrillic") << u"Смета Иванов"_s;
    QTest::newRow("Hebrew") << u"הצעת מחיר כהן"_s;
    QTest::newRow("Arabic") << u"عرض سعر محمد"_s;
    QTest::newRow("Chinese") << u"报价单 王先生"_s;
    QTest::newRow("Japanese") << u"見積書 やまだ"_s;
    QTest::newRow("Korean") << u"견적서 김철수"_s;
}

void TestFontConfiguration::fileNamesInEveryScript()
{
    QFETCH(QString, name);

    // The characters that some face of the system's own configuration can draw.
    FcConfig *system = FcInitLoadConfigAndFonts();
    QVERIFY(system);
    QString drawable;
    for (const char32_t c : name.toUcs4()) {
        if (systemHasFaceFor(system, c))
            drawable += QString::fromUcs4(&c, 1);
    }
    FcConfigDestroy(system);
    if (drawable.trimmed().isEmpty())
        QSKIP("the system has no face for this script");

    // The dialog lists the file in its own font; no character may come out as the empty
    // box of a face that lacks it (glyph 0).
    QTemporaryDir folder;
    QFile file(folder.filePath(drawable + u".txt"_s));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QFileDialog dialog(nullptr, QString(), folder.path());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    auto *model = dialog.findChild<QFileSystemModel *>();
    QVERIFY(model);
    QSignalSpy loaded(model, &QFileSystemModel::directoryLoaded);
    dialog.show();
    QVERIFY(loaded.count() > 0 || loaded.wait());
    const QModelIndex index = model->index(file.fileName());
    QTRY_COMPARE(index.data().toString(), drawable + u".txt"_s);
    auto *view = dialog.findChild<QAbstractItemView *>(u"listView"_s);
    QVERIFY(view);

    QTextLayout layout(drawable, view->font());
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    qsizetype glyphs = 0;
    for (const QGlyphRun &run : layout.glyphRuns()) {
        const QList<quint32> indexes = run.glyphIndexes();
        QVERIFY2(!indexes.contains(0u), qPrintable(run.rawFont().familyName()));
        glyphs += indexes.size();
    }
    QVERIFY(glyphs > 0);
}

int main(int argc, char *argv[])
{
    TApplication app(argc, argv);
    if (qEnvironmentVariableIsSet(probeVariable))
        return probe(qEnvironmentVariable(probeVariable));
    TestFontConfiguration test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_fontconfiguration.moc"
