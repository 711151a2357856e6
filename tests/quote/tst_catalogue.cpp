/*
 * Checks the catalogue's options, its groups and the article line made from an option against
 * values typed out here by hand, so a change to the table has to be made in both places. Qt Test
 * runs each function ending in _data first, then calls the test of the same name once for each row
 * it added. One test takes the options by position, one takes the groups by frame name, and one
 * takes a few options by control name and compares whole article lines. The tests share no state,
 * so they can run alone or in any order.
 */
#include "catalogue.h"
#include "cataloguelookup.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// What an option's group should contribute. An empty frameName stands for an option without a
// group, and an empty prefix or suffix adds nothing to the caption.
struct ExpectedGroup {
    QString frameName;
    QString prefix;
    QString suffix;
};

// The shop's article-line rules per group, written out independently of the table.
ExpectedGroup expectedGroup(const QString &group)
{
    // These group names are labels used by the rows of entry_data() and are never compared with
    // the catalogue; the frame name and the text around the caption are. The space that joins the
    // text to the caption belongs to the prefix.
    if (group == u"processor")
        return {u"GroupBox2"_s, u"Procesador "_s, {}};
    if (group == u"hard disk")
        return {u"GroupBox3"_s, u"Disco Rígido de "_s, {}};
    // The one group whose text follows the caption, so its joining space comes first.
    if (group == u"memory")
        return {u"GroupBox4"_s, {}, u" de Memoria RAM"_s};
    if (group == u"monitor")
        return {u"GroupBox5"_s, u"Monitor "_s, {}};
    if (group == u"multimedia")
        return {u"GroupBox6"_s, u"Con "_s, {}};
    if (group == u"printer")
        return {u"GroupBox7"_s, u"Impresora "_s, {}};
    // Reached by the "extra" rows: no frame is expected, and the article line is the caption
    // alone.
    return {};
}

} // namespace

// Qt Test finds the tests as private slots, through the code moc generates for Q_OBJECT. As the
// class is declared in a .cpp file, that code has to be included after it, at the end of the file.
class TestCatalogue : public QObject {
    Q_OBJECT

private slots:
    void entry_data();
    void entry();
    void groups_data();
    void groups();
    void articleLineJoinsCaptionExactly_data();
    void articleLineJoinsCaptionExactly();
};

void TestCatalogue::entry_data()
{
    // Each row must stream its values in this order and with these types, and QFETCH must ask for
    // the same names and types.
    QTest::addColumn<int>("order");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("priceText");

    QTest::newRow("RadioButton1") << 1 << u"RadioButton1"_s << u"processor"_s
                                  << u"Pentium I 200Mhz MMX"_s << u"390.00"_s;
    QTest::newRow("RadioButton2") << 2 << u"RadioButton2"_s << u"processor"_s
                                  << u"Pentium I 233Mhz MMX"_s << u"410.00"_s;
    QTest::newRow("RadioButton3") << 3 << u"RadioButton3"_s << u"processor"_s
                                  << u"Pentium II 300 Mhz"_s << u"430.00"_s;
    QTest::newRow("RadioButton4") << 4 << u"RadioButton4"_s << u"processor"_s
                                  << u"Pentium II 333 Mhz"_s << u"470.00"_s;
    QTest::newRow("RadioButton5") << 5 << u"RadioButton5"_s << u"processor"_s
                                  << u"Pentium II 366 Mhz"_s << u"510.00"_s;
    QTest::newRow("RadioButton6") << 6 << u"RadioButton6"_s << u"processor"_s
                                  << u"Pentium III 450 Mhz"_s << u"600.00"_s;
    QTest::newRow("RadioButton7") << 7 << u"RadioButton7"_s << u"processor"_s
                                  << u"Pentium III 550 Mhz"_s << u"740.00"_s;
    QTest::newRow("RadioButton8") << 8 << u"RadioButton8"_s << u"hard disk"_s << u"2.0 GygaBytes"_s
                                  << u"90.00"_s;
    QTest::newRow("RadioButton9") << 9 << u"RadioButton9"_s << u"hard disk"_s << u"2.5 GygaBytes"_s
                                  << u"100.00"_s;
    QTest::newRow("RadioButton10")
        << 10 << u"RadioButton10"_s << u"hard disk"_s << u"3.2 GygaBytes"_s << u"110.00"_s;
    QTest::newRow("RadioButton11")
        << 11 << u"RadioButton11"_s << u"hard disk"_s << u"4.1 GygaBytes"_s << u"120.00"_s;
    QTest::newRow("RadioButton12")
        << 12 << u"RadioButton12"_s << u"hard disk"_s << u"6.5 GygaBytes"_s << u"170.00"_s;
    QTest::newRow("RadioButton13")
        << 13 << u"RadioButton13"_s << u"hard disk"_s << u"9.2 GygaBytes"_s << u"210.00"_s;
    QTest::newRow("RadioButton14")
        << 14 << u"RadioButton14"_s << u"hard disk"_s << u"15.0 GygaBytes"_s << u"300.00"_s;
    QTest::newRow("RadioButton15")
        << 15 << u"RadioButton15"_s << u"memory"_s << u"32 MegaBytes"_s << u"80.00"_s;
    QTest::newRow("RadioButton16")
        << 16 << u"RadioButton16"_s << u"memory"_s << u"64 MegaBytes"_s << u"150.00"_s;
    QTest::newRow("RadioButton17")
        << 17 << u"RadioButton17"_s << u"memory"_s << u"96 MegaBytes"_s << u"220.00"_s;
    QTest::newRow("RadioButton18")
        << 18 << u"RadioButton18"_s << u"memory"_s << u"128 MegaBytes"_s << u"290.00"_s;
    QTest::newRow("RadioButton19")
        << 19 << u"RadioButton19"_s << u"monitor"_s << u"SVGA 15' con 4 MB video"_s << u"380.00"_s;
    QTest::newRow("RadioButton20")
        << 20 << u"RadioButton20"_s << u"monitor"_s << u"SVGA 15' con 8 MB video"_s << u"420.00"_s;
    QTest::newRow("RadioButton21")
        << 21 << u"RadioButton21"_s << u"monitor"_s << u"SVGA 17' con 8 MB video"_s << u"500.00"_s;
    QTest::newRow("RadioButton22")
        << 22 << u"RadioButton22"_s << u"monitor"_s << u"SVGA 17' con 12MB video"_s << u"540.00"_s;
    QTest::newRow("RadioButton23") << 23 << u"RadioButton23"_s << u"multimedia"_s
                                   << u"DVD 2X+T. Sonido 32Bits"_s << u"870.00"_s;
    QTest::newRow("RadioButton24") << 24 << u"RadioButton24"_s << u"multimedia"_s
                                   << u"DVD 4X+T. Sonido 32Bits"_s << u"910.00"_s;
    QTest::newRow("RadioButton25") << 25 << u"RadioButton25"_s << u"multimedia"_s
                                   << u"CD 50X+T. sonido 32Bits"_s << u"310.00"_s;
    QTest::newRow("RadioButton26") << 26 << u"RadioButton26"_s << u"multimedia"_s
                                   << u"CD 42X+T. sonido 32Bits"_s << u"280.00"_s;
    QTest::newRow("RadioButton27") << 27 << u"RadioButton27"_s << u"multimedia"_s
                                   << u"CD 36X+T. sonido 16Bits"_s << u"250.00"_s;
    // An empty price marks the "none" choice of a group: entry() then expects a price of 0 and no
    // article line.
    QTest::newRow("RadioButton28")
        << 28 << u"RadioButton28"_s << u"multimedia"_s << u"Sin Multimedia"_s << u""_s;
    QTest::newRow("RadioButton29")
        << 29 << u"RadioButton29"_s << u"printer"_s << u"Canon Laser 2300 LX"_s << u"1960.00"_s;
    QTest::newRow("RadioButton30")
        << 30 << u"RadioButton30"_s << u"printer"_s << u"Sharp RFX-100 (laser)"_s << u"1410.00"_s;
    QTest::newRow("RadioButton31")
        << 31 << u"RadioButton31"_s << u"printer"_s << u"Lexmark 3600"_s << u"670.00"_s;
    QTest::newRow("RadioButton32")
        << 32 << u"RadioButton32"_s << u"printer"_s << u"H. Packard 695 C"_s << u"320.00"_s;
    QTest::newRow("RadioButton33")
        << 33 << u"RadioButton33"_s << u"printer"_s << u"Canon BJC 290"_s << u"270.00"_s;
    QTest::newRow("RadioButton34")
        << 34 << u"RadioButton34"_s << u"printer"_s << u"Sin Impresora"_s << u""_s;
    // The check boxes follow the 34 radio buttons, so CheckBox1 is 35th and CheckBox7 is 41st.
    QTest::newRow("CheckBox1") << 35 << u"CheckBox1"_s << u"extra"_s
                               << u"Scanner de mesa 1200x1200dpi"_s << u"210.00"_s;
    QTest::newRow("CheckBox2") << 36 << u"CheckBox2"_s << u"extra"_s << u"CD Recorder 6.0 X"_s
                               << u"590.00"_s;
    QTest::newRow("CheckBox3") << 37 << u"CheckBox3"_s << u"extra"_s << u"Digital Camcorder KODAK"_s
                               << u"190.00"_s;
    QTest::newRow("CheckBox4") << 38 << u"CheckBox4"_s << u"extra"_s
                               << u"Data/Voice/Fax Modem 56.6Kbps"_s << u"110.00"_s;
    QTest::newRow("CheckBox5") << 39 << u"CheckBox5"_s << u"extra"_s
                               << u"Tarjeta aceleradora de gráficos"_s << u"220.00"_s;
    QTest::newRow("CheckBox6") << 40 << u"CheckBox6"_s << u"extra"_s
                               << u"Tarjeta para T.V. y Radio"_s << u"200.00"_s;
    QTest::newRow("CheckBox7") << 41 << u"CheckBox7"_s << u"extra"_s << u"Microsoft IntelliMouse"_s
                               << u"120.00"_s;
}

void TestCatalogue::entry()
{
    QFETCH(int, order);
    QFETCH(QString, control);
    QFETCH(QString, group);
    QFETCH(QString, caption);
    QFETCH(QString, priceText);

    // The order counts from 1 and the table from 0, so row 41 reads index 40. Moving an option
    // within the table therefore fails here even when its contents are unchanged.
    const TCatalogueOption &option = Catalogue::options()[order - 1];
    QCOMPARE(option.controlName, control);
    QCOMPARE(option.caption, caption);
    QCOMPARE(option.priceText, priceText);
    // Dropping the last three characters turns "1960.00" into 1960. The empty text is handled
    // apart because chopped(3) needs at least three characters.
    QCOMPARE(option.price, priceText.isEmpty() ? 0 : priceText.chopped(3).toInt());
    // Makes sure that what was cut off was ".00", so a price with cents cannot pass as a whole
    // number.
    if (!priceText.isEmpty())
        QVERIFY(priceText.endsWith(u".00"));

    const ExpectedGroup expected = expectedGroup(group);
    // The group pointer is null for an option without a group, which matches the empty frame name
    // expected then.
    QCOMPARE(option.group ? option.group->frameName.toString() : QString(), expected.frameName);

    const std::optional<QString> line = Catalogue::articleLine(option);
    if (priceText.isEmpty()) {
        QCOMPARE(option.form, TArticleLineForm::NoLine);
        QVERIFY(!line);
    } else {
        // A failed QVERIFY returns from the test, so the line is not dereferenced when there is
        // none.
        QVERIFY(line);
        // For RadioButton3 this is "Procesador " + "Pentium II 300 Mhz" with an empty suffix.
        QCOMPARE(*line, expected.prefix + caption + expected.suffix);
    }
}

void TestCatalogue::groups_data()
{
    QTest::addColumn<QString>("frame");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("firstButton");
    QTest::addColumn<int>("lastButton");

    // Both ends of a range count. The six ranges follow on from one another and cover buttons 1 to
    // 34 once each.
    QTest::newRow("processor") << u"GroupBox2"_s << u"PROCESADOR"_s << 1 << 7;
    QTest::newRow("hard disk") << u"GroupBox3"_s << u"DISCO RÍGIDO"_s << 8 << 14;
    QTest::newRow("memory") << u"GroupBox4"_s << u"MEMORIA RAM"_s << 15 << 18;
    QTest::newRow("monitor") << u"GroupBox5"_s << u"MONITOR"_s << 19 << 22;
    QTest::newRow("multimedia") << u"GroupBox6"_s << u"MULTIMEDIA"_s << 23 << 28;
    QTest::newRow("printer") << u"GroupBox7"_s << u"IMPRESORA"_s << 29 << 34;
}

void TestCatalogue::groups()
{
    QFETCH(QString, frame);
    QFETCH(QString, caption);
    QFETCH(int, firstButton);
    QFETCH(int, lastButton);

    // Kept in a local so that begin(), end() and the iterator found belong to one object that
    // outlives their use.
    const auto groups = Catalogue::groups();
    const auto group = std::find_if(groups.begin(), groups.end(),
                                    [&](const TOptionGroup &g) { return g.frameName == frame; });
    // Must come before the group is dereferenced below, since end() points at no group.
    QVERIFY(group != groups.end());
    QCOMPARE(group->frameCaption, caption);

    QStringList controls;
    for (const TCatalogueOption &option : Catalogue::optionsOf(*group))
        controls.append(option.controlName.toString());
    QStringList expected;
    for (int n = firstButton; n <= lastButton; ++n)
        expected.append(u"RadioButton%1"_s.arg(n));
    // Comparing whole lists catches a missing, additional or misplaced option. For memory the
    // expected list is RadioButton15 to RadioButton18, in that order.
    QCOMPARE(controls, expected);
}

void TestCatalogue::articleLineJoinsCaptionExactly_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("line");

    // The lines are spelled out whole, while entry() joins its expected line from parts, so a
    // wrong space in expectedGroup() cannot hide a wrong one in the catalogue.
    QTest::newRow("memory suffix, one space")
        << u"RadioButton18"_s << u"128 MegaBytes de Memoria RAM"_s;
    QTest::newRow("hard disk, accented prefix")
        << u"RadioButton14"_s << u"Disco Rígido de 15.0 GygaBytes"_s;
    QTest::newRow("extra, caption alone") << u"CheckBox5"_s << u"Tarjeta aceleradora de gráficos"_s;
}

void TestCatalogue::articleLineJoinsCaptionExactly()
{
    QFETCH(QString, control);
    QFETCH(QString, line);

    // The index found by name is used as it is, without the subtraction entry() needs. An option
    // that gives no line fails the comparison, because an empty optional equals no string.
    QCOMPARE(Catalogue::articleLine(Catalogue::options()[catalogueIndex(control)]), line);
}

// Runs the tests under a QCoreApplication, so they need no display.
QTEST_GUILESS_MAIN(TestCatalogue)
#include "tst_catalogue.moc"
