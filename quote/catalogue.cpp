/*
 * Holds the priced options and the groups they belong to as two constant tables, and turns an
 * option into its line of the quote. The tables refer to each other: a group gives the index range
 * of its options, and an option points back to its group, or to null when it stands alone. A
 * compile-time check keeps both directions in step. Callers get read-only spans over the tables,
 * and articleLine() joins an option's caption with its group's affix as the option's form says.
 */
#include "catalogue.h"

#include <array>

namespace {

using enum TArticleLineForm;

// The last two numbers are the first and last index into optionTable, both inclusive, so adding or
// moving an option shifts the ranges of the groups after it. The affix carries its own joining
// space.
constexpr std::array<TOptionGroup, Catalogue::groupCount> groupTable{{
    {u"GroupBox2", u"PROCESADOR", PrefixAndCaption, u"Procesador ", 0, 6},
    {u"GroupBox3", u"DISCO RÍGIDO", PrefixAndCaption, u"Disco Rígido de ", 7, 13},
    {u"GroupBox4", u"MEMORIA RAM", CaptionAndSuffix, u" de Memoria RAM", 14, 17},
    {u"GroupBox5", u"MONITOR", PrefixAndCaption, u"Monitor ", 18, 21},
    {u"GroupBox6", u"MULTIMEDIA", PrefixAndCaption, u"Con ", 22, 27},
    {u"GroupBox7", u"IMPRESORA", PrefixAndCaption, u"Impresora ", 28, 33},
}};

// These pointers follow the row order of groupTable; reordering its rows means changing the
// indexes here.
constexpr const TOptionGroup *processor = &groupTable[0];
constexpr const TOptionGroup *hardDisk = &groupTable[1];
constexpr const TOptionGroup *memory = &groupTable[2];
constexpr const TOptionGroup *monitor = &groupTable[3];
constexpr const TOptionGroup *multimedia = &groupTable[4];
constexpr const TOptionGroup *printer = &groupTable[5];
constexpr const TOptionGroup *extra = nullptr;

// Position matters: a group's options must stay adjacent, in the range groupTable gives. The
// ungrouped options take the indexes after the last range, 34 to 40.
constexpr std::array<TCatalogueOption, Catalogue::optionCount> optionTable{{
    {u"RadioButton1", processor, u"Pentium I 200Mhz MMX", u"390.00", 390, PrefixAndCaption},
    {u"RadioButton2", processor, u"Pentium I 233Mhz MMX", u"410.00", 410, PrefixAndCaption},
    {u"RadioButton3", processor, u"Pentium II 300 Mhz", u"430.00", 430, PrefixAndCaption},
    {u"RadioButton4", processor, u"Pentium II 333 Mhz", u"470.00", 470, PrefixAndCaption},
    {u"RadioButton5", processor, u"Pentium II 366 Mhz", u"510.00", 510, PrefixAndCaption},
    {u"RadioButton6", processor, u"Pentium III 450 Mhz", u"600.00", 600, PrefixAndCaption},
    {u"RadioButton7", processor, u"Pentium III 550 Mhz", u"740.00", 740, PrefixAndCaption},
    {u"RadioButton8", hardDisk, u"2.0 GygaBytes", u"90.00", 90, PrefixAndCaption},
    {u"RadioButton9", hardDisk, u"2.5 GygaBytes", u"100.00", 100, PrefixAndCaption},
    {u"RadioButton10", hardDisk, u"3.2 GygaBytes", u"110.00", 110, PrefixAndCaption},
    {u"RadioButton11", hardDisk, u"4.1 GygaBytes", u"120.00", 120, PrefixAndCaption},
    {u"RadioButton12", hardDisk, u"6.5 GygaBytes", u"170.00", 170, PrefixAndCaption},
    {u"RadioButton13", hardDisk, u"9.2 GygaBytes", u"210.00", 210, PrefixAndCaption},
    {u"RadioButton14", hardDisk, u"15.0 GygaBytes", u"300.00", 300, PrefixAndCaption},
    {u"RadioButton15", memory, u"32 MegaBytes", u"80.00", 80, CaptionAndSuffix},
    {u"RadioButton16", memory, u"64 MegaBytes", u"150.00", 150, CaptionAndSuffix},
    {u"RadioButton17", memory, u"96 MegaBytes", u"220.00", 220, CaptionAndSuffix},
    {u"RadioButton18", memory, u"128 MegaBytes", u"290.00", 290, CaptionAndSuffix},
    {u"RadioButton19", monitor, u"SVGA 15' con 4 MB video", u"380.00", 380, PrefixAndCaption},
    {u"RadioButton20", monitor, u"SVGA 15' con 8 MB video", u"420.00", 420, PrefixAndCaption},
    {u"RadioButton21", monitor, u"SVGA 17' con 8 MB video", u"500.00", 500, PrefixAndCaption},
    {u"RadioButton22", monitor, u"SVGA 17' con 12MB video", u"540.00", 540, PrefixAndCaption},
    {u"RadioButton23", multimedia, u"DVD 2X+T. Sonido 32Bits", u"870.00", 870, PrefixAndCaption},
    {u"RadioButton24", multimedia, u"DVD 4X+T. Sonido 32Bits", u"910.00", 910, PrefixAndCaption},
    {u"RadioButton25", multimedia, u"CD 50X+T. sonido 32Bits", u"310.00", 310, PrefixAndCaption},
    {u"RadioButton26", multimedia, u"CD 42X+T. sonido 32Bits", u"280.00", 280, PrefixAndCaption},
    {u"RadioButton27", multimedia, u"CD 36X+T. sonido 16Bits", u"250.00", 250, PrefixAndCaption},
    {u"RadioButton28", multimedia, u"Sin Multimedia", u"", 0, NoLine},
    {u"RadioButton29", printer, u"Canon Laser 2300 LX", u"1960.00", 1960, PrefixAndCaption},
    {u"RadioButton30", printer, u"Sharp RFX-100 (laser)", u"1410.00", 1410, PrefixAndCaption},
    {u"RadioButton31", printer, u"Lexmark 3600", u"670.00", 670, PrefixAndCaption},
    {u"RadioButton32", printer, u"H. Packard 695 C", u"320.00", 320, PrefixAndCaption},
    {u"RadioButton33", printer, u"Canon BJC 290", u"270.00", 270, PrefixAndCaption},
    {u"RadioButton34", printer, u"Sin Impresora", u"", 0, NoLine},
    {u"CheckBox1", extra, u"Scanner de mesa 1200x1200dpi", u"210.00", 210, CaptionAlone},
    {u"CheckBox2", extra, u"CD Recorder 6.0 X", u"590.00", 590, CaptionAlone},
    {u"CheckBox3", extra, u"Digital Camcorder KODAK", u"190.00", 190, CaptionAlone},
    {u"CheckBox4", extra, u"Data/Voice/Fax Modem 56.6Kbps", u"110.00", 110, CaptionAlone},
    {u"CheckBox5", extra, u"Tarjeta aceleradora de gráficos", u"220.00", 220, CaptionAlone},
    {u"CheckBox6", extra, u"Tarjeta para T.V. y Radio", u"200.00", 200, CaptionAlone},
    {u"CheckBox7", extra, u"Microsoft IntelliMouse", u"120.00", 120, CaptionAlone},
}};

// Every group's index range must name exactly its own options, each with the group's
// form of article line or none at all.
consteval bool groupsMatchOptions()
{
    // Counts the options reached through the ranges, to be weighed against those that name a
    // group.
    int covered = 0;
    for (const TOptionGroup &group : groupTable) {
        for (int i = group.firstOption; i <= group.lastOption; ++i) {
            const TCatalogueOption &option = optionTable[i];
            // Groups are compared by address, so an overlap of two ranges fails here: an option
            // can point to one group only.
            if (option.group != &group || (option.form != group.form && option.form != NoLine))
                return false;
            ++covered;
        }
    }
    // Catches an option that names a group but lies outside its range. The ranges now cover 34
    // options and 34 have a group, leaving 0; ending the last range at 32 would leave -1.
    for (const TCatalogueOption &option : optionTable)
        covered -= option.group ? 1 : 0;
    return covered == 0;
}
// A mismatch between the tables stops the build, so nothing is checked at run time.
static_assert(groupsMatchOptions());

} // namespace

namespace Catalogue {

// The span views a table with static storage, so it stays valid for the whole run.
std::span<const TCatalogueOption, optionCount> options() { return optionTable; }

std::span<const TOptionGroup, groupCount> groups() { return groupTable; }

std::span<const TCatalogueOption> optionsOf(const TOptionGroup &group)
{
    // Both ends are inclusive, hence the + 1: the memory group, 14 to 17, gives 4 options starting
    // at index 14.
    return std::span(optionTable)
        .subspan(group.firstOption, group.lastOption - group.firstOption + 1);
}

namespace {

QString joined(QStringView first, QStringView second)
{
    QString text;
    // Reserving the full length first lets both appends fill one allocation.
    text.reserve(first.size() + second.size());
    text.append(first);
    text.append(second);
    return text;
}

} // namespace

// Gives the option's line of the quote, or nullopt when choosing it adds no line.
std::optional<QString> articleLine(const TCatalogueOption &option)
{
    switch (option.form) {
    case PrefixAndCaption:
        // Reads through option.group, so an option with a null group must not carry this form or
        // CaptionAndSuffix. The first processor gives "Procesador Pentium I 200Mhz MMX".
        return joined(option.group->affix, option.caption);
    case CaptionAndSuffix:
        // Here the affix follows: "32 MegaBytes" becomes "32 MegaBytes de Memoria RAM".
        return joined(option.caption, option.group->affix);
    case CaptionAlone:
        return option.caption.toString();
    // The "Sin Multimedia" and "Sin Impresora" options end here and leave the switch for the
    // nullopt below.
    case NoLine:
        break;
    }
    return std::nullopt;
}

} // namespace Catalogue
