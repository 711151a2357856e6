#include "windows1252.h"

#include <array>

namespace Windows1252 {

namespace {

// The characters of bytes 0x80 to 0x9F; zero where the code page defines none.
// clang-format off
constexpr std::array<char16_t, 32> highControlBlock{
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};
// clang-format on

bool isLineBreak(char16_t c) { return c == u'\n' || c == u'\r'; }

bool isControl(char16_t c) { return c < 0x20 || (c >= 0x7F && c < 0xA0); }

// Appends c, which has no byte of its own, in its composed form (Unicode NFC) where
// that has one: text pasted from some systems and pages, or a combining accent typed
// on its own, arrives as a letter followed by the accent ("o" + U+0301), which
// composes with the letter kept before it into "ó". Only that letter and the accent
// are normalised, never the whole line. Left out when no byte stands for the result.
void appendComposed(QString &line, char16_t c)
{
    const QChar character(c);
    if (character.isMark()) {
        if (line.isEmpty())
            return;
        const QString composed =
            (QString(line.back()) + character).normalized(QString::NormalizationForm_C);
        if (composed.size() == 1 && byteFor(composed.front().unicode()))
            line.back() = composed.front();
        return;
    }
    // A canonical equal of its own, such as U+212B ANGSTROM SIGN for "Å".
    if (character.decompositionTag() == QChar::Canonical) {
        const QString composed = QString(character).normalized(QString::NormalizationForm_C);
        if (composed.size() == 1 && byteFor(composed.front().unicode()))
            line.append(composed);
    }
}

} // namespace

std::optional<char> byteFor(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<char>(c);
    for (std::size_t i = 0; i < highControlBlock.size(); ++i) {
        if (highControlBlock[i] == c && c != 0)
            return static_cast<char>(0x80 + i);
    }
    return std::nullopt;
}

std::optional<QByteArray> encode(QStringView text)
{
    QByteArray bytes(text.size(), Qt::Uninitialized);
    char *out = bytes.data();
    for (const QChar c : text) {
        const std::optional<char> byte = byteFor(c.unicode());
        if (!byte)
            return std::nullopt;
        *out++ = *byte;
    }
    return bytes;
}

QString decode(QByteArrayView bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (const char byte : bytes) {
        const auto b = static_cast<unsigned char>(byte);
        char16_t c = b;
        if (b >= 0x80 && b < 0xA0)
            c = highControlBlock[b - 0x80] ? highControlBlock[b - 0x80] : char16_t(0xFFFD);
        *out++ = QChar(c);
    }
    return text;
}

QString storableLine(QStringView text)
{
    QString line;
    line.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (isLineBreak(c)) {
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            line.append(u' ');
        } else if (isControl(c)) {
            continue;
        } else if (byteFor(c)) {
            line.append(QChar(c));
        } else {
            appendComposed(line, c);
        }
    }
    return line;
}

} // namespace Windows1252
