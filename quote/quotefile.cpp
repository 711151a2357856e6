/*
 * Lays the quote out as a list of lines once, in the constructor, and encodes and saves that list
 * on demand. write() has bytes() encode everything before the save starts, so a line that cannot
 * be encoded throws while the disk is still untouched. A failed save comes back as an outcome and
 * leaves as the same exception type.
 */
#include "quotefile.h"

#include "filesave.h"
#include "windows1252.h"

#include <QDir>

using namespace Qt::StringLiterals;

TQuoteFileError::TQuoteFileError(const QString &message)
    : std::runtime_error(message.toStdString())
{
}

TQuoteFile::TQuoteFile(const QStringList &articleLines, const TCustomer &customer,
                       const QString &totalBoxText)
{
    // Eight lines follow the articles: two blank ones, the heading, four particulars and the
    // total.
    m_lines.reserve(articleLines.size() + 8);
    m_lines.append(articleLines);
    m_lines.append(QString());
    m_lines.append(u"Datos del Cliente"_s);
    m_lines.append(u"Nombre : "_s + customer.name);
    m_lines.append(u"Dirección : "_s + customer.address);
    m_lines.append(u"Cédula : "_s + customer.identityCard);
    m_lines.append(u"Teléfono : "_s + customer.telephone);
    m_lines.append(QString());
    m_lines.append(u"TOTAL : U$S "_s + totalBoxText);
}

QByteArray TQuoteFile::bytes() const
{
    // One byte for each character and two for CR LF: an empty line counts 2.
    qsizetype size = 0;
    for (const QString &line : m_lines)
        size += line.size() + 2;

    QByteArray bytes;
    bytes.reserve(size);
    for (const QString &line : m_lines) {
        // A break pasted into a customer's field would otherwise turn one line of the file into
        // two.
        if (line.contains(u'\r') || line.contains(u'\n'))
            throw TQuoteFileError(QStringLiteral("A line of the quote holds a line break"));
        const std::optional<QByteArray> encoded = Windows1252::encode(line);
        if (!encoded)
            throw TQuoteFileError(
                QStringLiteral("A line of the quote holds a character Windows-1252 lacks"));
        bytes.append(*encoded);
        bytes.append("\r\n", 2);
    }
    return bytes;
}

void TQuoteFile::write(const QString &path) const
{
    switch (FileSave::save(path, bytes())) {
    case FileSave::Outcome::Saved:
        return;
    case FileSave::Outcome::CannotCreate:
        throw TQuoteFileError(u"Cannot create file %1"_s.arg(QDir::toNativeSeparators(path)));
    case FileSave::Outcome::WriteFailed:
        break;
    }
    throw TQuoteFileError(u"Stream write error"_s);
}
