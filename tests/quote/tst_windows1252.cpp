/*
 * Checks the Windows1252 conversions against the platform's own converter and against fixed cases.
 * Both platform branches define a Reference with the same valid, encode and decode, so the two
 * exhaustive tests compile unchanged over either system API. Those tests check valid() before they
 * ask it anything, and read nullopt as "the code page has no such mapping". The other tests need
 * no Reference: a slot ending in _data fills the rows that its namesake fetches.
 */
#include "windows1252.h"

#include <QTest>

#include <optional>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <iconv.h>
#endif

using namespace Qt::StringLiterals;

namespace {

#ifdef Q_OS_WIN
// Windows' own converter of code page 1252, the independent reference for the table.
// It passes the five bytes the code page leaves undefined through as the C1 controls
// of the same number, which the code page does not define either: refused here.
class Reference {
public:
    bool valid() const { return true; }

    std::optional<char> encode(char16_t c) const
    {
        // Refused before the call, or U+0081 would come back as byte 0x81. The euro sign is
        // U+20AC, outside this range, and still reaches the converter.
        if (c >= 0x80 && c < 0xA0)
            return std::nullopt;
        const auto wide = static_cast<wchar_t>(c);
        char out[4];
        BOOL usedDefault = FALSE;
        const int length = WideCharToMultiByte(1252, WC_NO_BEST_FIT_CHARS, &wide, 1, out,
                                               sizeof out, nullptr, &usedDefault);
        // A character without an exact counterpart is replaced by the default character, also one
        // byte long, so the length alone would not show the failure.
        if (length != 1 || usedDefault)
            return std::nullopt;
        return out[0];
    }

    std::optional<char16_t> decode(char byte) const
    {
        wchar_t out[4];
        // The range is tested on the decoded character, not on the byte: 0x80 gives U+20AC and
        // passes, while 0x81 gives U+0081 and is refused.
        if (MultiByteToWideChar(1252, MB_ERR_INVALID_CHARS, &byte, 1, out, 4) != 1 ||
            (out[0] >= 0x80 && out[0] < 0xA0))
            return std::nullopt;
        return static_cast<char16_t>(out[0]);
    }
};
#else
// glibc's own CP1252 converter, the independent reference for the table.
class Iconv {
public:
    Iconv(const char *to, const char *from)
        : m_cd(iconv_open(to, from))
    {
    }
    ~Iconv() { iconv_close(m_cd); }
    // The destructor closes the descriptor, so a copy would close it a second time.
    Iconv(const Iconv &) = delete;
    Iconv &operator=(const Iconv &) = delete;

    bool valid() const { return m_cd != reinterpret_cast<iconv_t>(-1); }

    std::optional<QByteArray> convert(QByteArray in)
    {
        // Puts the descriptor back in its initial state, so that a conversion that failed cannot
        // affect the next one on the same object.
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        QByteArray out(16, '\0');
        char *inPtr = in.data();
        char *outPtr = out.data();
        std::size_t inLeft = in.size();
        std::size_t outLeft = out.size();
        // Besides unmappable input, a result longer than the 16 bytes of out also ends here; the
        // callers convert one character at a time.
        if (iconv(m_cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1))
            return std::nullopt;
        // outLeft counts the bytes left unused: one UTF-16 unit leaves 14, and 16 - 14 keeps 2.
        out.truncate(out.size() - static_cast<qsizetype>(outLeft));
        return out;
    }

private:
    iconv_t m_cd;
};

// Low byte first whatever the host's byte order: U+20AC becomes AC 20.
QByteArray utf16le(char16_t c)
{
    const char bytes[] = {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
    return QByteArray(bytes, 2);
}

class Reference {
public:
    bool valid() const { return m_to.valid() && m_from.valid(); }

    std::optional<char> encode(char16_t c)
    {
        const std::optional<QByteArray> out = m_to.convert(utf16le(c));
        if (!out || out->size() != 1)
            return std::nullopt;
        return out->front();
    }

    std::optional<char16_t> decode(char byte)
    {
        const std::optional<QByteArray> out = m_from.convert(QByteArray(1, byte));
        if (!out || out->size() != 2)
            return std::nullopt;
        // Without the unsigned casts a byte such as 0xAC could be sign-extended and set the high
        // bits. AC 20 gives 0x00AC | 0x2000 = 0x20AC.
        return static_cast<char16_t>(static_cast<unsigned char>(out->at(0)) |
                                     static_cast<unsigned char>(out->at(1)) << 8);
    }

private:
    // The byte order is named because plain UTF-16 output may start with a byte order mark, which
    // would break the two-byte check in decode.
    Iconv m_to{"CP1252", "UTF-16LE"};
    Iconv m_from{"UTF-16LE", "CP1252"};
};
#endif

} // namespace

class TestWindows1252 : public QObject {
    Q_OBJECT

private slots:
    void accentedLetters_data();
    void accentedLetters();
    void everyCharacterMatchesTheSystem();
    void everyByteDecodesAsTheSystem();
    void encodeRefusesMissingCharacters_data();
    void encodeRefusesMissingCharacters();
    void storableLine_data();
    void storableLine();
};

void TestWindows1252::accentedLetters_data()
{
    QTest::addColumn<QString>("letter");
    QTest::addColumn<int>("byte");

    QTest::newRow("í") << u"í"_s << 0xED;
    QTest::newRow("Í") << u"Í"_s << 0xCD;
    QTest::newRow("á") << u"á"_s << 0xE1;
    QTest::newRow("ó") << u"ó"_s << 0xF3;
    QTest::newRow("é") << u"é"_s << 0xE9;
    QTest::newRow("ú") << u"ú"_s << 0xFA;
    QTest::newRow("ñ") << u"ñ"_s << 0xF1;
    QTest::newRow("Ñ") << u"Ñ"_s << 0xD1;
    // The only row whose byte differs from its code point, U+20AC; the letters above have the same
    // number in both.
    QTest::newRow("€") << u"€"_s << 0x80;
}

void TestWindows1252::accentedLetters()
{
    QFETCH(QString, letter);
    QFETCH(int, byte);

    QCOMPARE(Windows1252::encode(letter), QByteArray(1, static_cast<char>(byte)));
    QCOMPARE(Windows1252::decode(QByteArray(1, static_cast<char>(byte))), letter);
}

void TestWindows1252::everyCharacterMatchesTheSystem()
{
    Reference system;
    QVERIFY(system.valid());
    int encodable = 0;
    // The counter is wider than char16_t, which would wrap from 0xFFFF to 0 and never end the
    // loop.
    for (char32_t c = 0; c <= 0xFFFF; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF)
            continue; // half of a pair: no character by itself
        const auto unit = static_cast<char16_t>(c);
        const std::optional<char> expected = system.encode(unit);
        const std::optional<char> byte = Windows1252::byteFor(unit);
        // A mismatch returns from the test here, so *expected below is read only when it holds a
        // value.
        QCOMPARE(byte.has_value(), expected.has_value());
        if (byte) {
            QCOMPARE(*byte, *expected);
            ++encodable;
        }
    }
    // Catches a reference and a table that agree only because both refuse too much.
    QCOMPARE(encodable, 251); // 256 bytes less the five the code page leaves undefined
}

void TestWindows1252::everyByteDecodesAsTheSystem()
{
    Reference system;
    QVERIFY(system.valid());
    for (int b = 0; b < 256; ++b) {
        const QByteArray byte(1, static_cast<char>(b));
        const std::optional<char16_t> expected = system.decode(byte[0]);
        const QString decoded = Windows1252::decode(byte);
        // Also guards the index below: an undefined byte must yield one U+FFFD, not vanish.
        QCOMPARE(decoded.size(), 1);
        QCOMPARE(decoded[0], QChar(expected.value_or(QChar::ReplacementCharacter)));
    }
}

void TestWindows1252::encodeRefusesMissingCharacters_data()
{
    QTest::addColumn<QString>("text");

    // The encodable "Juan " does not help: one missing character refuses the whole text.
    QTest::newRow("CJK") << u"Juan 日本"_s;
    QTest::newRow("pair outside the BMP") << u"Ana 😀"_s;
    QTest::newRow("Greek") << u"Ω"_s;
    QTest::newRow("undefined C1 control") << QString(QChar(0x81));
}

void TestWindows1252::encodeRefusesMissingCharacters()
{
    QFETCH(QString, text);

    QCOMPARE(Windows1252::encode(text), std::nullopt);
}

void TestWindows1252::storableLine_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");

    QTest::newRow("plain") << u"Juan Pérez"_s << u"Juan Pérez"_s;
    QTest::newRow("LF") << u"Av. Italia\n1234"_s << u"Av. Italia 1234"_s;
    QTest::newRow("CR LF is one break") << u"a\r\nb"_s << u"a b"_s;
    QTest::newRow("CR then CR") << u"a\r\rb"_s << u"a  b"_s;
    QTest::newRow("trailing break") << u"a\n"_s << u"a "_s;
    QTest::newRow("tab and other controls")
        << (u"a\tb"_s + QChar(0x7F) + QChar(0x85) + u"c"_s + QChar(0)) << u"abc"_s;
    // The characters go but the spaces around them stay, hence three in a row.
    QTest::newRow("characters without a byte") << u"José 日本 😀 €"_s << u"José   €"_s;
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("decomposed accent composes")
        << u"Cotizacio\u0301n Nu\u0301n\u0303ez"_s << u"Cotización Núñez"_s;
    // The base letter survives in both cases, though U+1ECD, which o and U+0323 compose to, has no
    // byte.
    QTest::newRow("accent with no composed letter in the code page")
        << u"x\u0301 o\u0323"_s << u"x o"_s;
    QTest::newRow("accent at the start or after a break") << u"\u0301a\n\u0301"_s << u"a "_s;
    QTest::newRow("second accent on a composed letter") << u"a\u0301\u0301"_s << u"á"_s;
    QTest::newRow("canonical equal") << u"\u212Bngstr\u00F6m \u212A"_s << u"Ångström K"_s;
}

void TestWindows1252::storableLine()
{
    QFETCH(QString, typed);
    QFETCH(QString, kept);

    const QString line = Windows1252::storableLine(typed);
    QCOMPARE(line, kept);
    // Whatever was typed, the kept line must be encodable; for the empty row that means an empty
    // result, not nullopt.
    QVERIFY(Windows1252::encode(line).has_value());
}

QTEST_GUILESS_MAIN(TestWindows1252)
#include "tst_windows1252.moc"
