/*
 * Walks the catalogue in order, gathers the line, price text and price of each chosen option, and
 * formats the sum once the walk is done.
 */
#include "quote.h"

#include <algorithm>

namespace Quote {

TQuote compute(const TQuoteSelection &selection)
{
    TQuote quote;
    const auto options = Catalogue::options();
    for (std::size_t i = 0; i < options.size(); ++i) {
        const TCatalogueOption &option = options[i];
        // An option without a line adds no price either, so both lists grow in step with the sum.
        if (!selection.chosen[i] || option.form == TArticleLineForm::NoLine)
            continue;
        quote.articleLines.append(*Catalogue::articleLine(option));
        quote.priceTexts.append(option.priceText.toString());
        quote.total += option.price;
    }
    quote.totalText = totalText(quote.total);
    return quote;
}

QString totalText(double total)
{
    // QString::number ignores the C locale, which QCoreApplication sets from the
    // environment: printf would write "1410,00" under a Spanish locale.
    constexpr qsizetype fieldWidth = 7;
    const QString digits = QString::number(total, 'f', 2);
    constexpr QStringView currency = u"U$S ";
    QString text;
    text.reserve(currency.size() + std::max(fieldWidth, digits.size()));
    text.append(currency);
    // 95.5 gives "95.50" with two spaces before it, 1410 gives "1410.00" with none; max() keeps a
    // longer number from asking for negative padding.
    text.resize(text.size() + std::max<qsizetype>(0, fieldWidth - digits.size()), u' ');
    text.append(digits);
    return text;
}

} // namespace Quote
