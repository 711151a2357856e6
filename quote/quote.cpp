#include "quote.h"

#include <algorithm>
#include <charconv>

namespace Quote {

TQuote compute(const TQuoteSelection &selection)
{
    TQuote quote;
    const auto options = Catalogue::options();
    for (std::size_t i = 0; i < options.size(); ++i) {
        const TCatalogueOption &option = options[i];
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
    // std::to_chars ignores the C locale, which QCoreApplication sets from the
    // environment: printf would write "1410,00" under a Spanish locale.
    constexpr int fieldWidth = 7;
    char digits[64];
    const auto [end, error] =
        std::to_chars(std::begin(digits), std::end(digits), total, std::chars_format::fixed, 2);
    Q_ASSERT(error == std::errc());
    const auto length = static_cast<int>(end - digits);

    constexpr QStringView currency = u"U$S ";
    QString text;
    text.reserve(currency.size() + std::max(fieldWidth, length));
    text.append(currency);
    text.resize(text.size() + std::max(0, fieldWidth - length), u' ');
    text.append(QLatin1StringView(digits, length));
    return text;
}

} // namespace Quote
