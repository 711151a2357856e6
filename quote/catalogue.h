#pragma once

#include <QString>
#include <QStringView>

#include <optional>
#include <span>

// The shop's fixed catalogue: six groups of mutually exclusive options and seven
// independent extras, in the order the article lines of a quote follow.

enum class TArticleLineForm {
    PrefixAndCaption, // the group's prefix, then the caption
    CaptionAndSuffix, // the caption, then the group's suffix
    CaptionAlone,     // the caption itself (the extras)
    NoLine,           // the explicit "nothing" options: no line, no price
};

struct TOptionGroup {
    QStringView frameName; // the group box that holds the group's radio buttons
    QStringView frameCaption;
    TArticleLineForm form;
    QStringView affix; // the prefix or suffix that form joins to the caption
    int firstOption;   // catalogue indices of the group's options, first and last
    int lastOption;
};

struct TCatalogueOption {
    QStringView controlName;
    const TOptionGroup *group; // nullptr for an extra
    QStringView caption;
    QStringView priceText; // empty for a NoLine option
    int price;             // whole dollars, the number in priceText
    TArticleLineForm form;
};

namespace Catalogue {

inline constexpr int optionCount = 41;
inline constexpr int groupCount = 6;

std::span<const TCatalogueOption, optionCount> options();
std::span<const TOptionGroup, groupCount> groups();

std::span<const TCatalogueOption> optionsOf(const TOptionGroup &group);

// The entry's article line built from the caption as it is, without any trimming;
// nullopt for the "nothing" options.
std::optional<QString> articleLine(const TCatalogueOption &option);

} // namespace Catalogue
