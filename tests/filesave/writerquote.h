#pragma once

#include "quotefile.h"

#include <QStringList>

// The quote that quote_write saves: `articles` article lines, each naming its number
// and the count, so that quotes of two counts differ in every line and a file that
// mixes them shows it.
inline TQuoteFile writerQuote(int articles)
{
    QStringList lines;
    for (int i = 1; i <= articles; ++i)
        lines.append(QStringLiteral("Art\u00EDculo %1 de %2").arg(i).arg(articles));
    return TQuoteFile(lines, {}, QStringLiteral("U$S 470.00"));
}
