#pragma once

#include "catalogue.h"

#include <QString>
#include <QStringList>

#include <bitset>

// The choice read from the window: one flag per catalogue entry, in catalogue order,
// set when the entry's radio button or check box is checked.
struct TQuoteSelection {
    std::bitset<Catalogue::optionCount> chosen;
};

// The result of one TOTAL: priceTexts[i] belongs to articleLines[i].
struct TQuote {
    QStringList articleLines;
    QStringList priceTexts;
    double total = 0;
    QString totalText;
};

namespace Quote {

TQuote compute(const TQuoteSelection &selection);

// "U$S " and the total in a field of at least seven characters, two decimals and a
// point whatever the locale, with no thousands separator.
QString totalText(double total);

} // namespace Quote
