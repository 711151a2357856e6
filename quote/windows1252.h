#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Windows-1252, the single-byte code page of every text the program writes. Qt has
// this codec only in builds with ICU, so the program carries its own small table.
namespace Windows1252 {

// The byte that stands for c, if the code page has one.
std::optional<char> byteFor(char16_t c);

// One byte per character; nullopt when any character has no byte.
std::optional<QByteArray> encode(QStringView text);

// Every byte but the five the code page leaves undefined decodes to one character;
// those become U+FFFD.
QString decode(QByteArrayView bytes);

// What a one-line text box keeps of typed or pasted text so that the saved file
// holds exactly what the box shows: a line break (CR, LF or CR LF) becomes a
// space, a combining accent joins the letter before it where the code page has the
// composed letter (Unicode NFC), other control characters and characters without a
// byte are left out.
QString storableLine(QStringView text);

} // namespace Windows1252
