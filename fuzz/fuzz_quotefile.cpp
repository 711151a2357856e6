// Drives what turns text typed or pasted into the window into the saved file's bytes.
// Every edit box keeps Windows1252::storableLine of its text (its validator calls just
// that), so each text goes through it before it reaches the quote file, which must then
// encode, decode back to its own lines and keep to the file's byte grammar. A broken
// property aborts, which libFuzzer reports with the input.
//
// The input is UTF-16LE, the boxes' own encoding, so that lone surrogates arrive as a
// paste can bring them. U+FFFF, a noncharacter that no text holds, separates the texts:
// the name, address, identity card and telephone boxes, the total box, then the article
// lines. A missing text is empty. The article list holds catalogue lines only, each one
// unchanged by storableLine; any such line stands for them.

#include "quotefile.h"
#include "windows1252.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>

using namespace Qt::StringLiterals;

namespace {

[[noreturn]] void broken(const char *property)
{
    std::fprintf(stderr, "broken: %s\n", property);
    std::abort();
}

QStringList texts(const std::uint8_t *data, std::size_t size)
{
    QStringList texts{QString()};
    for (std::size_t i = 0; i + 1 < size; i += 2) {
        const auto unit = static_cast<char16_t>(data[i] | data[i + 1] << 8);
        if (unit == 0xFFFF)
            texts.append(QString());
        else
            texts.back().append(QChar(unit));
    }
    return texts;
}

bool undefinedInCodePage(unsigned char b)
{
    return b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D;
}

// Lines ended by CR LF, with no other CR or LF, no other control byte, no DEL, and
// none of the five bytes Windows-1252 leaves undefined.
bool keepsToGrammar(const QByteArray &bytes)
{
    if (!bytes.endsWith("\r\n"))
        return false;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b == '\r') {
            if (i + 1 == bytes.size() || bytes[i + 1] != '\n')
                return false;
            ++i; // the LF that ends this line
        } else if (b < 0x20 || b == 0x7F || undefinedInCodePage(b)) {
            return false;
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    QStringList kept;
    for (const QString &text : texts(data, size)) {
        kept.append(Windows1252::storableLine(text));
        // The validator runs again on what a box already keeps; it must stay as it is.
        if (Windows1252::storableLine(kept.back()) != kept.back())
            broken("storableLine keeps what it would change again");
    }
    while (kept.size() < 5)
        kept.append(QString());
    const QStringList boxes = kept.first(5);
    const QStringList articleLines = kept.sliced(5);

    const TQuoteFile file(articleLines, {boxes[0], boxes[1], boxes[2], boxes[3]}, boxes[4]);
    QByteArray bytes;
    try {
        bytes = file.bytes();
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s\n", error.what());
        broken("bytes() refuses filtered texts");
    }

    if (!keepsToGrammar(bytes))
        broken("a byte outside the file's grammar");

    QStringList decoded = Windows1252::decode(bytes).split(u"\r\n"_s);
    decoded.removeLast(); // after the last line's CR LF
    if (decoded != file.lines())
        broken("the bytes do not decode to the file's lines");

    // The file holds what each box shows: the article lines first, each box's text at
    // the end of its line (the four customer lines before the blank, the total last).
    const QStringList &lines = file.lines();
    if (lines.first(articleLines.size()) != articleLines)
        broken("the article lines are not the file's first lines");
    const qsizetype last = lines.size() - 1;
    const QStringList boxLines{lines[last - 5], lines[last - 4], lines[last - 3], lines[last - 2],
                               lines[last]};
    for (qsizetype i = 0; i < boxes.size(); ++i) {
        if (!boxLines[i].endsWith(u' ' + boxes[i]))
            broken("a box's text does not end its line");
    }
    return 0;
}
