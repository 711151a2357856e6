#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <stdexcept>

// A failure to produce or save a quote file; what() is the message for the user, in UTF-8.
class TQuoteFileError : public std::runtime_error {
public:
    explicit TQuoteFileError(const QString &message);
};

// The customer's particulars as typed into the four customer boxes.
struct TCustomer {
    QString name;
    QString address;
    QString identityCard;
    QString telephone;
};

// The saved quote: the article lines as the window shows them, the customer and
// the total box's text, one Windows-1252 line each, every line ended by CR LF.
class TQuoteFile {
public:
    TQuoteFile(const QStringList &articleLines, const TCustomer &customer,
               const QString &totalBoxText);

    const QStringList &lines() const { return m_lines; }

    // Throws TQuoteFileError when a line holds a line break or a character the
    // code page lacks.
    QByteArray bytes() const;

    // Creates or replaces the file at path (see FileSave). Throws TQuoteFileError with
    // "Cannot create file <path>" or "Stream write error"; the earlier file of that name
    // is then as it was (on a copy-on-write file system, a full disk may still cut a
    // file written in place).
    void write(const QString &path) const;

    bool operator==(const TQuoteFile &) const = default;

private:
    QStringList m_lines;
};
