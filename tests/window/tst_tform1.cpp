/*
 * Drives a live form with synthetic mouse and keyboard input and compares what its widgets then
 * hold with literal tables, the catalogue and the quote cases. Widgets are reached by object name,
 * so those names tie the tests to the form. The quote checks share one path: options are clicked,
 * Button4 is clicked, and Memo1, ListBox1 and Edit4 are read back, line and price matched by
 * index. Several tests count on a form with nothing checked or typed yet when they begin. Sizes
 * and positions are in logical pixels, with separate expectations where the screen is scaled.
 */
#include "catalogue.h"
#include "formtest.h"
#include "quotecases.h"

#include <QAbstractTextDocumentLayout>
#include <QCheckBox>
#include <QClipboard>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>

#include <functional>
#include <optional>

using namespace Qt::StringLiterals;
using namespace QuoteCases;

// A way of scrolling the article or the price list.
using ScrollPath = std::function<void()>;
// A table column stores its cells by meta-type. This declaration lets a row of
// pricesStandLevelWithArticleLines_data hold the scrolling action itself, a callable that the test
// runs later.
Q_DECLARE_METATYPE(ScrollPath)

class TestTForm1 : public FormTest {
    Q_OBJECT

private slots:
    // Qt Test runs the private slots in the order they are declared. A slot ending in _data is not
    // a test: it fills the table for the slot of the same name, which then runs once per row.
    void controls_data();
    void controls();
    void fixedCaptions_data();
    void fixedCaptions();
    void catalogueControls();
    void noCaptionHasAnAccelerator();
    void frame();
    void fonts();
    void initialState();
    void captionsFit();
    void everyArticleLineFitsOnOneLine();
    void pricesStandLevelWithArticleLines_data();
    void pricesStandLevelWithArticleLines();

    void oneChoicePerFrame();
    void tabChain_data();
    void tabChain();
    void enterPressesOnlyTheFocusedButton();
    void escapeDoesNothing();
    void typing();
    void pastedTextIsKeptStorable();
    void accentsCompose_data();
    void accentsCompose();

    void total_data();
    void total();
    void totalTwiceGivesTheSame();

    void onePriceSelectedAtATime();

    void errorBox();
};

// The row's tag is the control's object name and is looked up as such by controls(), so it has to
// match exactly. Each rectangle is relative to the parent named in its row: Edit2 at (80, 48) in
// GroupBox1, itself at (24, 16), stands at (104, 64) on the form.
void TestTForm1::controls_data()
{
    QTest::addColumn<QByteArray>("kind");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("geometry");

    // Edit1 lies within GroupBox1's rectangle but is a child of the form, so its position counts
    // from the form's corner. At x = 104 it has the same left edge as Edit2, which is 80 inside a
    // frame at 24.
    QTest::newRow("Edit1") << QByteArray("QLineEdit") << u"TForm1"_s << QRect(104, 40, 241, 21);
    QTest::newRow("GroupBox1") << QByteArray("QGroupBox") << u"TForm1"_s << QRect(24, 16, 473, 121);
    QTest::newRow("Label1") << QByteArray("QLabel") << u"GroupBox1"_s << QRect(8, 32, 53, 13);
    QTest::newRow("Label2") << QByteArray("QLabel") << u"GroupBox1"_s << QRect(8, 56, 65, 13);
    QTest::newRow("Label5") << QByteArray("QLabel") << u"GroupBox1"_s << QRect(8, 80, 49, 13);
    QTest::newRow("Label3") << QByteArray("QLabel") << u"GroupBox1"_s << QRect(8, 104, 63, 13);
    QTest::newRow("Edit2") << QByteArray("QLineEdit") << u"GroupBox1"_s << QRect(80, 48, 241, 21);
    QTest::newRow("Edit3") << QByteArray("QLineEdit") << u"GroupBox1"_s << QRect(80, 96, 121, 21);
    QTest::newRow("Button1") << QByteArray("QPushButton") << u"GroupBox1"_s
                             << QRect(360, 24, 89, 25);
    QTest::newRow("Button2") << QByteArray("QPushButton") << u"GroupBox1"_s
                             << QRect(360, 56, 89, 25);
    QTest::newRow("Button3") << QByteArray("QPushButton") << u"GroupBox1"_s
                             << QRect(360, 88, 89, 25);
    QTest::newRow("Edit5") << QByteArray("QLineEdit") << u"GroupBox1"_s << QRect(80, 72, 161, 21);
    QTest::newRow("Button4") << QByteArray("QPushButton") << u"TForm1"_s << QRect(544, 24, 81, 33);
    QTest::newRow("Edit4") << QByteArray("QLineEdit") << u"TForm1"_s << QRect(504, 72, 153, 28);
    QTest::newRow("Label4") << QByteArray("QLabel") << u"TForm1"_s << QRect(608, 112, 60, 13);
    QTest::newRow("Label6") << QByteArray("QLabel") << u"TForm1"_s << QRect(504, 128, 61, 13);
    QTest::newRow("Memo1") << QByteArray("QPlainTextEdit") << u"TForm1"_s
                           << QRect(416, 144, 193, 153);
    // The list does not span the same height as Memo1: it starts 8 pixels higher (136 against 144)
    // and ends 16 lower (313 against 297). pricesStandLevelWithArticleLines therefore compares
    // heights in the form's coordinates, not in each widget's own.
    QTest::newRow("ListBox1") << QByteArray("QListWidget") << u"TForm1"_s
                              << QRect(616, 136, 49, 177);
    QTest::newRow("GroupBox2") << QByteArray("QGroupBox") << u"TForm1"_s << QRect(0, 152, 153, 137);
    QTest::newRow("GroupBox3") << QByteArray("QGroupBox") << u"TForm1"_s
                               << QRect(160, 152, 129, 137);
    QTest::newRow("GroupBox4") << QByteArray("QGroupBox") << u"TForm1"_s
                               << QRect(296, 152, 113, 137);
    QTest::newRow("GroupBox5") << QByteArray("QGroupBox") << u"TForm1"_s << QRect(8, 304, 161, 129);
    QTest::newRow("GroupBox6") << QByteArray("QGroupBox") << u"TForm1"_s
                               << QRect(176, 304, 161, 129);
    QTest::newRow("GroupBox7") << QByteArray("QGroupBox") << u"TForm1"_s
                               << QRect(344, 304, 145, 129);
    // Numbers run against position in this frame: RadioButton7 is at the top, RadioButton1 at the
    // bottom. The step is 16 pixels and the height 17, so neighbours share one row of pixels.
    QTest::newRow("RadioButton7") << QByteArray("QRadioButton") << u"GroupBox2"_s
                                  << QRect(8, 16, 113, 17);
    QTest::newRow("RadioButton6") << QByteArray("QRadioButton") << u"GroupBox2"_s
                                  << QRect(8, 32, 113, 17);
    QTest::newRow("RadioButton5") << QByteArray("QRadioButton") << u"GroupBox2"_s
                                  << QRect(8, 48, 113, 17);
    QTest::newRow("RadioButton4") << QByteArray("QRadioButton") << u"GroupBox2"_s
                                  << QRect(8, 64, 113, 17);
    QTest::newRow("RadioButton3") << QByteArray("QRadioButton") << u"GroupBox2"_s
                                  << QRect(8, 80, 113, 17);
    QTest::newRow("RadioButton2") << QByteArray("QRadioButton") << u"GroupBox2"_s
                                  << QRect(8, 96, 137, 17);
    QTest::newRow("RadioButton1") << QByteArray("QRadioButton") << u"GroupBox2"_s
                                  << QRect(8, 112, 137, 17);
    QTest::newRow("RadioButton14")
        << QByteArray("QRadioButton") << u"GroupBox3"_s << QRect(8, 16, 113, 17);
    QTest::newRow("RadioButton13")
        << QByteArray("QRadioButton") << u"GroupBox3"_s << QRect(8, 32, 113, 17);
    QTest::newRow("RadioButton12")
        << QByteArray("QRadioButton") << u"GroupBox3"_s << QRect(8, 48, 113, 17);
    QTest::newRow("RadioButton11")
        << QByteArray("QRadioButton") << u"GroupBox3"_s << QRect(8, 64, 113, 17);
    QTest::newRow("RadioButton10")
        << QByteArray("QRadioButton") << u"GroupBox3"_s << QRect(8, 80, 113, 17);
    QTest::newRow("RadioButton9") << QByteArray("QRadioButton") << u"GroupBox3"_s
                                  << QRect(8, 96, 113, 17);
    QTest::newRow("RadioButton8") << QByteArray("QRadioButton") << u"GroupBox3"_s
                                  << QRect(8, 112, 113, 17);
    QTest::newRow("RadioButton18")
        << QByteArray("QRadioButton") << u"GroupBox4"_s << QRect(8, 32, 97, 17);
    QTest::newRow("RadioButton17")
        << QByteArray("QRadioButton") << u"GroupBox4"_s << QRect(8, 56, 89, 17);
    QTest::newRow("RadioButton16")
        << QByteArray("QRadioButton") << u"GroupBox4"_s << QRect(8, 80, 89, 17);
    QTest::newRow("RadioButton15")
        << QByteArray("QRadioButton") << u"GroupBox4"_s << QRect(8, 104, 89, 17);
    QTest::newRow("RadioButton22")
        << QByteArray("QRadioButton") << u"GroupBox5"_s << QRect(8, 24, 145, 17);
    QTest::newRow("RadioButton21")
        << QByteArray("QRadioButton") << u"GroupBox5"_s << QRect(8, 48, 145, 17);
    QTest::newRow("RadioButton20")
        << QByteArray("QRadioButton") << u"GroupBox5"_s << QRect(8, 72, 145, 17);
    QTest::newRow("RadioButton19")
        << QByteArray("QRadioButton") << u"GroupBox5"_s << QRect(8, 96, 145, 17);
    // The order is uneven here: 24 stands above 23, and from 25 on the numbers follow the
    // position.
    QTest::newRow("RadioButton24")
        << QByteArray("QRadioButton") << u"GroupBox6"_s << QRect(8, 24, 145, 17);
    QTest::newRow("RadioButton23")
        << QByteArray("QRadioButton") << u"GroupBox6"_s << QRect(8, 40, 145, 17);
    QTest::newRow("RadioButton25")
        << QByteArray("QRadioButton") << u"GroupBox6"_s << QRect(8, 56, 145, 17);
    QTest::newRow("RadioButton26")
        << QByteArray("QRadioButton") << u"GroupBox6"_s << QRect(8, 72, 145, 17);
    QTest::newRow("RadioButton27")
        << QByteArray("QRadioButton") << u"GroupBox6"_s << QRect(8, 88, 145, 17);
    QTest::newRow("RadioButton28")
        << QByteArray("QRadioButton") << u"GroupBox6"_s << QRect(8, 104, 113, 17);
    QTest::newRow("RadioButton29")
        << QByteArray("QRadioButton") << u"GroupBox7"_s << QRect(8, 24, 129, 17);
    QTest::newRow("RadioButton30")
        << QByteArray("QRadioButton") << u"GroupBox7"_s << QRect(8, 40, 129, 17);
    QTest::newRow("RadioButton31")
        << QByteArray("QRadioButton") << u"GroupBox7"_s << QRect(8, 56, 113, 17);
    QTest::newRow("RadioButton32")
        << QByteArray("QRadioButton") << u"GroupBox7"_s << QRect(8, 72, 113, 17);
    QTest::newRow("RadioButton33")
        << QByteArray("QRadioButton") << u"GroupBox7"_s << QRect(8, 88, 113, 17);
    QTest::newRow("RadioButton34")
        << QByteArray("QRadioButton") << u"GroupBox7"_s << QRect(8, 104, 113, 17);
    // The check boxes have the form as parent and stand in no frame; catalogueControls expects the
    // same of each catalogue option without a group.
    QTest::newRow("CheckBox1") << QByteArray("QCheckBox") << u"TForm1"_s
                               << QRect(496, 320, 177, 17);
    QTest::newRow("CheckBox2") << QByteArray("QCheckBox") << u"TForm1"_s
                               << QRect(496, 336, 121, 17);
    QTest::newRow("CheckBox3") << QByteArray("QCheckBox") << u"TForm1"_s
                               << QRect(496, 352, 145, 17);
    QTest::newRow("CheckBox4") << QByteArray("QCheckBox") << u"TForm1"_s
                               << QRect(496, 368, 185, 17);
    QTest::newRow("CheckBox5") << QByteArray("QCheckBox") << u"TForm1"_s
                               << QRect(496, 384, 169, 17);
    QTest::newRow("CheckBox6") << QByteArray("QCheckBox") << u"TForm1"_s
                               << QRect(496, 400, 145, 17);
    QTest::newRow("CheckBox7") << QByteArray("QCheckBox") << u"TForm1"_s
                               << QRect(496, 416, 129, 17);
}

// Runs once per row of controls_data, taking the name to look up from the row's tag.
void TestTForm1::controls()
{
    QFETCH(QByteArray, kind);
    QFETCH(QString, parent);
    QFETCH(QRect, geometry);

    const QString name = QString::fromLatin1(QTest::currentDataTag());
    QWidget *widget = control<QWidget>(name);
    // inherits() also accepts derived classes, so a row names the Qt base class: Memo1 is listed
    // as QPlainTextEdit although other tests fetch it as TMemo.
    QVERIFY(widget->inherits(kind));
    QCOMPARE(widget->parentWidget()->objectName(), parent);
    QCOMPARE(widget->geometry(), geometry);
    // isVisible() is true only when the ancestors are shown too, so this also needs the form
    // itself to be on screen.
    QVERIFY(widget->isVisible());
}

// Holds the captions that are written out by hand; those of the options and of their frames are
// compared with the catalogue in catalogueControls.
void TestTForm1::fixedCaptions_data()
{
    QTest::addColumn<QString>("caption");

    QTest::newRow("GroupBox1") << u"Datos del Cliente"_s;
    QTest::newRow("Label1") << u"NOMBRE :"_s;
    QTest::newRow("Label2") << u"DIRECCION :"_s;
    QTest::newRow("Label5") << u"CEDULA :"_s;
    QTest::newRow("Label3") << u"TELEFONO :"_s;
    QTest::newRow("Button1") << u"Grabar"_s;
    QTest::newRow("Button2") << u"Cancelar"_s;
    QTest::newRow("Button3") << u"Salir"_s;
    QTest::newRow("Button4") << u"T O T A L"_s;
    QTest::newRow("Label4") << u"Precio (U$S)"_s;
    QTest::newRow("Label6") << u"ARTICULOS"_s;
}

void TestTForm1::fixedCaptions()
{
    QFETCH(QString, caption);

    const QString name = QString::fromLatin1(QTest::currentDataTag());
    QWidget *widget = control<QWidget>(name);
    // Labels and buttons carry their caption in text(), group boxes in title(), hence the casts. A
    // row naming any other kind of widget ends in the last branch, where the lookup as a QGroupBox
    // has to succeed.
    if (auto *label = qobject_cast<QLabel *>(widget))
        QCOMPARE(label->text(), caption);
    else if (auto *button = qobject_cast<QAbstractButton *>(widget))
        QCOMPARE(button->text(), caption);
    else
        QCOMPARE(control<QGroupBox>(name)->title(), caption);
}

// Walks the catalogue instead of a table, so an entry added there is checked here without a new
// row. The frames' titles come first, then each option's caption, kind, parent and the quote it
// gives by itself.
void TestTForm1::catalogueControls()
{
    for (const TOptionGroup &group : Catalogue::groups())
        QCOMPARE(control<QGroupBox>(group.frameName.toString())->title(), group.frameCaption);
    for (const TCatalogueOption &option : Catalogue::options()) {
        const QString name = option.controlName.toString();
        auto *button = control<QAbstractButton>(name);
        QCOMPARE(button->text(), option.caption);
        // One field decides both checks: an option with a group must be a radio button inside that
        // group's frame, and an option with a null group must be a check box directly on the form.
        QVERIFY2(button->inherits(option.group ? "QRadioButton" : "QCheckBox"), qPrintable(name));
        QCOMPARE(button->parentWidget()->objectName(),
                 option.group ? option.group->frameName.toString() : u"TForm1"_s);

        // Chosen alone, the control quotes its own entry.
        click(u"Button2"_s);
        // The click on Button2 just before has to drop the choice of the previous pass. Options in
        // other frames and check boxes do not clear one another, so without it their lines would
        // pile up in the memo.
        click(name);
        click(u"Button4"_s);
        // An option may have no article line. TOTAL must then leave no line and no price: lines()
        // is an empty list here, unlike the one empty string that initialState expects from the
        // untouched memo.
        const std::optional<QString> line = Catalogue::articleLine(option);
        QCOMPARE(control<TMemo>(u"Memo1"_s)->lines(), line ? QStringList{*line} : QStringList());
        QCOMPARE(listItems(), line ? QStringList{option.priceText.toString()} : QStringList());
    }
}

// Qt takes an ampersand in a caption as the mark of a mnemonic: it underlines the next letter and
// answers to Alt with that letter. The search goes by widget class, so controls that no table
// names are covered as well.
void TestTForm1::noCaptionHasAnAccelerator()
{
    for (const QLabel *label : form().findChildren<QLabel *>())
        QVERIFY2(!label->text().contains(u'&'), qPrintable(label->objectName()));
    for (const QGroupBox *frame : form().findChildren<QGroupBox *>())
        QVERIFY2(!frame->title().contains(u'&'), qPrintable(frame->objectName()));
    for (const QAbstractButton *button : form().findChildren<QAbstractButton *>()) {
        QVERIFY2(!button->text().contains(u'&'), qPrintable(button->objectName()));
        // A button can also be given a shortcut by a call that leaves its caption alone, so the
        // text check above would not find it.
        QVERIFY2(button->shortcut().isEmpty(), qPrintable(button->objectName()));
    }
}

// Covers the window as a whole in three steps: its title and size, the colours really painted, and
// its place on the screen.
void TestTForm1::frame()
{
    QCOMPARE(form().objectName(), u"TForm1"_s);
    QCOMPARE(form().windowTitle(), u"INFORMATICA   TALVE"_s);
    QCOMPARE(form().size(), QSize(678, 443));
    // A minimum and a maximum equal to the size keep the window from being resized, which the
    // fixed positions in controls_data depend on.
    QCOMPARE(form().minimumSize(), QSize(678, 443));
    QCOMPARE(form().maximumSize(), QSize(678, 443));
    QVERIFY(form().windowFlags() & Qt::WindowMinimizeButtonHint);

    // What is drawn: button face around the controls, the window colour inside the
    // edit boxes, the memo and the list, also in the band above the list's first item.
    const QPalette palette = form().palette();
    const QImage image = form().grab().toImage();
    const qreal scale = image.devicePixelRatio();
    // The grabbed image is in device pixels and the points are in the form's logical ones, so each
    // is multiplied by the ratio: at a scale of 1.5 the point (2, 2) reads pixel (3, 3).
    const auto pixel = [&](QPoint at) { return image.pixelColor((QPointF(at) * scale).toPoint()); };
    QCOMPARE(pixel({2, 2}), palette.color(QPalette::Button));
    for (const QString &name : {u"Edit1"_s, u"Edit4"_s, u"Memo1"_s, u"ListBox1"_s}) {
        // geometry() serves as form coordinates only because these four are direct children of the
        // form; a control inside a group box would need mapping. Taking 4 pixels off each side
        // keeps the samples clear of the borders: for ListBox1 the top right sample is (660, 140).
        const QRect inside = control<QWidget>(name)->geometry().adjusted(4, 4, -4, -4);
        for (const QPoint at : {inside.center(), inside.topRight(), inside.bottomRight()})
            QCOMPARE(pixel(at), palette.color(QPalette::Base));
    }

    const QRect screen = form().screen()->geometry();
    // frameGeometry() includes the title bar and borders while size() does not, so their
    // difference is the room allowed for being off centre. Where no frame is reported it is 0, and
    // the centres must agree exactly.
    const QRect placed = form().frameGeometry();
    QVERIFY(placed.left() >= 0 && placed.top() >= 0);
    // Centred with its frame, within half of the frame's width where the window system
    // tells it only later; on a screen too small for it, at the screen's top left corner.
    const QSize frameMargins = placed.size() - form().size();
    if (placed.width() <= screen.width())
        QVERIFY(qAbs(placed.center().x() - screen.center().x()) <= frameMargins.width() / 2);
    else
        QCOMPARE(placed.left(), screen.left());
    if (placed.height() <= screen.height())
        QVERIFY(qAbs(placed.center().y() - screen.center().y()) <= frameMargins.height() / 2);
    else
        QCOMPARE(placed.top(), screen.top());
}

void TestTForm1::fonts()
{
    // The bitmap face only where it is drawn at its own size, at the form's sizes; a
    // scalable one elsewhere, at whatever size fits (captionsFit).
    // The scaled runs say at what scale they run, lest a screen left unscaled pass them.
    if (qEnvironmentVariableIsSet("TALVE_TEST_SCALE"))
        QCOMPARE(form().devicePixelRatio(), qEnvironmentVariable("TALVE_TEST_SCALE").toDouble());
    // Two sets of expectations follow from this: at a ratio of exactly 1.0 both the face and its
    // pixel sizes are fixed, at any other ratio only the face is.
    const bool unscaled = form().devicePixelRatio() == 1.0;
    const QString face = unscaled ? u"MS Sans Serif"_s : u"Tahoma"_s;
    const QFont window = form().font();
    QCOMPARE(window.family(), face);
    // QFont::family() gives back the name that was asked for even if no such font is installed;
    // QFontInfo tells which font was matched. Without this line a substituted face would pass.
    QCOMPARE(QFontInfo(window).family(), face); // the face is really there
    if (unscaled)
        QCOMPARE(window.pixelSize(), 11);

    const auto *total = control<QLineEdit>(u"Edit4"_s);
    // Unlike the window's 11 and the list's 9 pixels, the 16 pixels of the total box are expected
    // at every scale.
    QCOMPARE(total->font().pixelSize(), 16);
    QVERIFY(total->font().bold());
    QCOMPARE(QFontInfo(total->font()).pixelSize(), 16);
    QCOMPARE(total->palette().color(QPalette::Text), QColor(128, 0, 0));

    const auto *prices = control<QListWidget>(u"ListBox1"_s);
    QCOMPARE(prices->font().family(), face);
    if (unscaled)
        QCOMPARE(prices->font().pixelSize(), 9);
    QCOMPARE(prices->palette().color(QPalette::Text), QColor(Qt::black));
}

void TestTForm1::initialState()
{
    for (const QString &name : {u"Edit1"_s, u"Edit2"_s, u"Edit3"_s, u"Edit4"_s, u"Edit5"_s})
        QCOMPARE(control<QLineEdit>(name)->text(), QString());
    // A memo that has not been written to reports one empty line, not an empty list.
    QCOMPARE(control<TMemo>(u"Memo1"_s)->lines(), QStringList{QString()});
    QVERIFY(control<TMemo>(u"Memo1"_s)->isReadOnly());
    QCOMPARE(control<QListWidget>(u"ListBox1"_s)->count(), 0);
    for (const TCatalogueOption &option : Catalogue::options())
        QVERIFY(!control<QAbstractButton>(option.controlName.toString())->isChecked());
    // focusWidget() answers for the active window only, so this passes only once the form has been
    // activated as well as shown.
    QCOMPARE(QApplication::focusWidget(), control<QWidget>(u"Edit1"_s));
}

// Measures each label, button and group box caption in the widget's own font against the space the
// style leaves for text. Other widgets are skipped by the last branch, and Edit4 and ListBox1,
// whose texts come later, are measured after the loop.
void TestTForm1::captionsFit()
{
    QStyle *style = form().style();
    for (QWidget *widget : form().findChildren<QWidget *>()) {
        const QFontMetrics metrics(widget->font());
        QRect room;
        QString text;
        if (auto *label = qobject_cast<QLabel *>(widget)) {
            text = label->text();
            room = label->contentsRect();
        } else if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
            QStyleOptionButton option;
            option.initFrom(button);
            // initFrom() copies only what any widget has, such as rectangle, state and font
            // metrics, so the caption must be set by hand. The chained assignment also keeps it
            // for the width check below.
            option.text = text = button->text();
            const auto element =
                qobject_cast<QRadioButton *>(button) ? QStyle::SE_RadioButtonContents
                : qobject_cast<QCheckBox *>(button)  ? QStyle::SE_CheckBoxContents
                                                     : QStyle::SE_PushButtonContents;
            // The contents rectangle leaves out the indicator of a radio button or check box, or
            // the border of a push button. Measuring against the whole widget would let a caption
            // run past its end.
            room = style->subElementRect(element, &option, button);
        } else if (auto *box = qobject_cast<QGroupBox *>(widget)) {
            QStyleOptionGroupBox option;
            option.initFrom(box);
            // The style works out the title's rectangle from option.text, so this has to be set
            // before subControlRect() is called.
            option.text = text = box->title();
            option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
            const QRect label =
                style->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box);
            QVERIFY2(box->rect().contains(label), qPrintable(text));
            // The title is drawn from its rectangle's top at the face's ascent; its
            // accents may rise above that, but not out of the frame.
            const int inkTop =
                label.top() + metrics.ascent() + metrics.tightBoundingRect(text).top();
            // tightBoundingRect() counts from the baseline, so its top is negative for ink above
            // it. With a label top of 0 and an ascent of 11, ink reaching 10 above the baseline
            // gives 1 and passes; ink reaching 13 gives -2 and fails.
            QVERIFY2(inkTop >= 0, qPrintable(u"%1 is cut at its top"_s.arg(text)));
            room = label;
        } else {
            continue;
        }
        // horizontalAdvance() counts an ampersand like any other character, so the width equals
        // the drawn one only while noCaptionHasAnAccelerator holds.
        QVERIFY2(metrics.horizontalAdvance(text) <= room.width(),
                 qPrintable(u"%1: \"%2\" is %3 px wide in %4"_s.arg(widget->objectName(), text)
                                .arg(metrics.horizontalAdvance(text))
                                .arg(room.width())));
        QVERIFY2(metrics.height() <= room.height(), qPrintable(widget->objectName()));
    }

    // Edit4 is empty at the start, so a four-digit amount is put in to be measured in the box's
    // own bold 16 pixel font, with 4 pixels of the contents rectangle left free.
    auto *total = control<QLineEdit>(u"Edit4"_s);
    total->setText(u"U$S 6380.00"_s);
    QVERIFY(QFontMetrics(total->font()).horizontalAdvance(total->text()) <=
            total->contentsRect().width() - 4);

    auto *prices = control<QListWidget>(u"ListBox1"_s);
    // The viewport is the part of the list that items are drawn in, without its frame, so a price
    // that passes here is not cut at the right.
    for (const TCatalogueOption &option : Catalogue::options()) {
        QVERIFY(QFontMetrics(prices->font()).horizontalAdvance(option.priceText.toString()) <
                prices->viewport()->width() - 2);
    }
}

// Puts each line alone in the form's own memo, so that its width, font and wrapping apply. A
// wrapped line would take two rows beside one price and break the match that
// pricesStandLevelWithArticleLines checks.
void TestTForm1::everyArticleLineFitsOnOneLine()
{
    auto *memo = control<TMemo>(u"Memo1"_s);
    for (const TCatalogueOption &option : Catalogue::options()) {
        const std::optional<QString> line = Catalogue::articleLine(option);
        if (!line)
            continue;
        memo->setLines({*line});
        // lineCount() is read from the block's layout, which may hold no lines until the block is
        // laid out; the call below, whose result is dropped, must therefore come before the check.
        const QTextBlock block = memo->document()->firstBlock();
        memo->document()->documentLayout()->blockBoundingRect(block); // lays the block out
        QVERIFY2(block.layout()->lineCount() == 1, qPrintable(*line + u" wraps"_s));
    }
}

void TestTForm1::pricesStandLevelWithArticleLines_data()
{
    QTest::addColumn<ScrollPath>("path");
    QTest::addColumn<int>("firstLineShown"); // on an unscaled screen, where not all 13 show

    // Returns an action and sends nothing yet. The widget is looked up when the action runs,
    // because the table is filled before the test body and a pointer taken here would have to stay
    // valid until then.
    const auto keys = [this](const char *name, QList<QKeyCombination> presses) {
        return [this, name, presses] {
            auto *widget = control(QString::fromLatin1(name));
            widget->setFocus(Qt::MouseFocusReason);
            for (const QKeyCombination press : presses)
                QTest::keyClick(widget, press.key(), press.keyboardModifiers());
        };
    };
    // A wheel notch is 120 units of angle, and a negative value scrolls down: 3 notches send -360.
    // The event goes straight to the viewport, so the real pointer may be anywhere.
    const auto wheel = [this](const char *name, int notches) {
        return [this, name, notches] {
            QWidget *viewport = control<QAbstractScrollArea>(QString::fromLatin1(name))->viewport();
            const QPointF at = viewport->rect().center();
            QWheelEvent event(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, -120 * notches),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(viewport, &event);
        };
    };
    const QList<QKeyCombination> down12(12, QKeyCombination(Qt::Key_Down));

    QTest::newRow("as TOTAL left them") << ScrollPath([] {}) << 0;
    QTest::newRow("Memo1: Down twelve times") << ScrollPath(keys("Memo1", down12)) << 2;
    QTest::newRow("Memo1: Page Down") << ScrollPath(keys("Memo1", {Qt::Key_PageDown})) << 2;
    QTest::newRow("Memo1: Page Down, Page Up")
        << ScrollPath(keys("Memo1", {Qt::Key_PageDown, Qt::Key_PageUp})) << 0;
    QTest::newRow("Memo1: Ctrl+End")
        << ScrollPath(keys("Memo1", {Qt::ControlModifier | Qt::Key_End})) << 2;
    QTest::newRow("Memo1: wheel, then Ctrl+Home") << ScrollPath([=] {
        // wheel() and keys() build an action and the second pair of parentheses runs it. Both are
        // captured by copy, since the row's action outlives the locals of this function.
        wheel("Memo1", 3)();
        keys("Memo1", {Qt::ControlModifier | Qt::Key_Home})();
    }) << 0;
    QTest::newRow("Memo1: wheel") << ScrollPath(wheel("Memo1", 3)) << 2;
    QTest::newRow("Memo1: a drag-selection past its bottom edge") << ScrollPath([this] {
        // The press near the top starts a selection that the move below the edge extends.
        QWidget *viewport = control<TMemo>(u"Memo1"_s)->viewport();
        QTest::mousePress(viewport, Qt::LeftButton, {}, QPoint(10, 5));
        // Held below the edge, the memo scrolls on its own timer, to where the pointer is.
        const QPointF below(10, viewport->height() + 20);
        // The move event sets off the scrolling, but the timer then reads the real pointer, so the
        // pointer has to be put at the same place first.
        QCursor::setPos(viewport->mapToGlobal(below).toPoint());
        QMouseEvent move(QEvent::MouseMove, below, viewport->mapToGlobal(below), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        // What makes this move a drag is the left button among the buttons held; the button field
        // of a move event is itself empty.
        QApplication::sendEvent(viewport, &move);
        // The wait runs the event loop, without which the scroll timer could not fire, and must
        // last long enough for the memo to reach its end before the release.
        QTest::qWait(400);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, below.toPoint());
    }) << 2;
    // The twelfth price, half shown at the bottom, becomes the current one.
    QTest::newRow("ListBox1: Down twelve times") << ScrollPath(keys("ListBox1", down12)) << 1;
    // The first key of a list with no current item makes the first price current.
    QTest::newRow("ListBox1: Down, End")
        << ScrollPath(keys("ListBox1", {Qt::Key_Down, Qt::Key_End})) << 2;
    QTest::newRow("ListBox1: Down, End, Home")
        << ScrollPath(keys("ListBox1", {Qt::Key_Down, Qt::Key_End, Qt::Key_Home})) << 0;
    QTest::newRow("ListBox1: wheel") << ScrollPath(wheel("ListBox1", 3)) << 2;
    // A click selects without scrolling.
    QTest::newRow("ListBox1: a click on the price half shown") << ScrollPath([this] {
        auto *prices = control<QListWidget>(u"ListBox1"_s);
        // Row 11 is only partly in view, so the click goes 2 pixels below its top edge; its centre
        // could lie outside the viewport.
        const QPoint twelfth = prices->visualItemRect(prices->item(11)).topLeft() + QPoint(5, 2);
        QTest::mouseClick(prices->viewport(), Qt::LeftButton, {}, twelfth);
        QCOMPARE(prices->currentRow(), 11);
    }) << 0;
    QTest::newRow("a new TOTAL after Ctrl+End in Memo1") << ScrollPath([=, this] {
        // The memo is at its end when the new quote is written, so the expected 0 shows that TOTAL
        // brings both the lines and the prices back to the top.
        keys("Memo1", {Qt::ControlModifier | Qt::Key_End})();
        click(u"Button4"_s);
    }) << 0;
    QTest::newRow("Cancelar and TOTAL after the wheel over ListBox1") << ScrollPath([=, this] {
        wheel("ListBox1", 3)();
        click(u"Button2"_s);
        // Button2 drops the choices, so they are made again. The test compares with the lines it
        // read before the action, and any action that rewrites the quote must therefore end with
        // that same quote.
        choose(Dearest::choices);
        click(u"Button4"_s);
    }) << 0;
}

// Fills memo and list with the dearest quote, runs the row's action, and then checks the pairing
// both ways: from each line in view to the price beside it, and by counting the prices in view.
void TestTForm1::pricesStandLevelWithArticleLines()
{
    QFETCH(ScrollPath, path);
    QFETCH(int, firstLineShown);

    // The dearest quote has more lines than the memo shows.
    choose(Dearest::choices);
    click(u"Button4"_s);
    auto *memo = control<TMemo>(u"Memo1"_s);
    auto *prices = control<QListWidget>(u"ListBox1"_s);
    const QStringList lines = memo->lines();
    const QStringList priceTexts = listItems();
    // These two comparisons come before the scrolling because the rest relies on them: index i
    // must mean the same article in lines and in priceTexts.
    QCOMPARE(lines, Dearest::articleLines);
    QCOMPARE(priceTexts, Dearest::priceTexts);

    path();
    QTest::qWait(20); // what a user sees once the event loop has caught up

    const bool unscaled = form().devicePixelRatio() == 1.0;
    if (unscaled) // the scaled face is smaller: all 13 lines show
        QCOMPARE(memo->cursorForPosition(QPoint(0, 0)).blockNumber(), firstLineShown);
    // Every line shown has its own price at its height, and every price shown its own line.
    int linesShown = 0;
    for (int i = 0; i < lines.size(); ++i) {
        // A cursor on the block gives the line's rectangle in viewport coordinates. For a line
        // scrolled away it lies outside the viewport and is skipped; a line partly in view still
        // counts.
        const QRect line = memo->cursorRect(QTextCursor(memo->document()->findBlockByNumber(i)));
        if (!memo->viewport()->rect().intersects(line))
            continue;
        ++linesShown;
        QCOMPARE(memo->document()->findBlockByNumber(i).text(), lines[i]);
        // Memo and list have different origins, so the height goes through the form: 20 pixels
        // below Memo1's top is 164 on the form and 28 below ListBox1's top.
        const QPoint middle = memo->viewport()->mapTo(&form(), line.center());
        const QListWidgetItem *beside = prices->itemAt(
            prices->viewport()->width() / 2, prices->viewport()->mapFrom(&form(), middle).y());
        QVERIFY2(beside, qPrintable(u"no price beside \"%1\""_s.arg(lines[i])));
        QCOMPARE(beside->text(), priceTexts[i]);
        const QRect item = prices->visualItemRect(beside);
        // itemAt() only shows that the item covers the line's middle. Equal tops and equal heights
        // are what make the two rows level to the pixel, so that no drift builds up down the list.
        QCOMPARE(prices->viewport()->mapTo(&form(), item.topLeft()).y(),
                 memo->viewport()->mapTo(&form(), line.topLeft()).y());
        QCOMPARE(item.height(), line.height());
    }
    int pricesShown = 0;
    // The loop above goes from lines to prices and would not notice a price with no line beside
    // it. Counting the prices separately and comparing the totals does.
    for (int i = 0; i < prices->count(); ++i)
        pricesShown +=
            prices->viewport()->rect().intersects(prices->visualItemRect(prices->item(i)));
    QCOMPARE(pricesShown, linesShown);
    // Had no line been in view, the loop would have compared nothing and both counts would be 0;
    // this lower bound rules that out.
    QVERIFY(linesShown >= (unscaled ? 11 : 13));
}

void TestTForm1::oneChoicePerFrame()
{
    // RadioButton3 and RadioButton7 share GroupBox2, so the later click clears the earlier one,
    // while RadioButton16 in GroupBox4 has to stay checked.
    click(u"RadioButton16"_s);
    click(u"RadioButton3"_s);
    click(u"RadioButton7"_s);
    QVERIFY(!control<QRadioButton>(u"RadioButton3"_s)->isChecked());
    QVERIFY(control<QRadioButton>(u"RadioButton7"_s)->isChecked());
    QVERIFY(control<QRadioButton>(u"RadioButton16"_s)->isChecked());

    // A checked option stays checked when clicked again; a check box toggles.
    click(u"RadioButton7"_s);
    QVERIFY(control<QRadioButton>(u"RadioButton7"_s)->isChecked());
    click(u"CheckBox3"_s);
    QVERIFY(control<QCheckBox>(u"CheckBox3"_s)->isChecked());
    click(u"CheckBox3"_s);
    QVERIFY(!control<QCheckBox>(u"CheckBox3"_s)->isChecked());
    QVERIFY(!control<QCheckBox>(u"CheckBox3"_s)->isTristate());
}

// Lists the radio buttons that Tab is expected to stop at: the checked one of each frame, in the
// order of the frames, and none for a frame with nothing checked.
void TestTForm1::tabChain_data()
{
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<QString>("pressedAway"); // pressed, then released off the button
    QTest::addColumn<QStringList>("checkedStops");

    QTest::newRow("nothing checked") << QStringList() << QString() << QStringList();
    // The processor frame's focus went to RadioButton5 first, then the check moved on.
    QTest::newRow("some frames checked")
        << QStringList{u"RadioButton5"_s, u"RadioButton3"_s, u"RadioButton28"_s, u"RadioButton33"_s}
        << QString() << QStringList{u"RadioButton3"_s, u"RadioButton28"_s, u"RadioButton33"_s};
    // The focus alone, without a check, moves no Tab stop.
    QTest::newRow("focus on an unchecked option")
        << QStringList{u"RadioButton3"_s} << u"RadioButton6"_s << QStringList{u"RadioButton3"_s};
    QTest::newRow("focus in a frame with nothing checked")
        << QStringList() << u"RadioButton20"_s << QStringList();
    // Here each of the six option frames, GroupBox2 to GroupBox7, has one checked button, so the
    // chain grows by six stops.
    QTest::newRow("every frame checked")
        << QStringList{u"RadioButton1"_s,  u"RadioButton14"_s, u"RadioButton15"_s,
                       u"RadioButton22"_s, u"RadioButton23"_s, u"RadioButton34"_s}
        << QString() << QStringList{u"RadioButton1"_s,  u"RadioButton14"_s, u"RadioButton15"_s,
                                    u"RadioButton22"_s, u"RadioButton23"_s, u"RadioButton34"_s};
}

void TestTForm1::tabChain()
{
    QFETCH(QStringList, clicks);
    QFETCH(QString, pressedAway);
    QFETCH(QStringList, checkedStops);

    choose(clicks);
    if (!pressedAway.isEmpty()) {
        auto *radio = control<QRadioButton>(pressedAway);
        // A button takes the focus on the press but counts as clicked only if released over it.
        // Letting go at (-40, -40), outside it, leaves focus without a check, which the next two
        // lines confirm before the walk begins.
        QTest::mousePress(radio, Qt::LeftButton, {}, QPoint(8, radio->height() / 2));
        QTest::mouseRelease(radio, Qt::LeftButton, {}, QPoint(-40, -40));
        QCOMPARE(QApplication::focusWidget(), radio);
        QVERIFY(!radio->isChecked());
    }
    control<QWidget>(u"Edit1"_s)->setFocus(Qt::OtherFocusReason);
    // The list begins after Edit1, where the focus is put, and ends with it, so the walk covers
    // the whole circle: 18 presses with nothing checked, 24 with every frame checked. The order is
    // not that of position: Edit5 stands between Edit2 and Edit3 but comes after the three
    // buttons.
    const QStringList expected =
        QStringList{u"Edit2"_s, u"Edit3"_s,   u"Button1"_s, u"Button2"_s, u"Button3"_s,
                    u"Edit5"_s, u"Button4"_s, u"Edit4"_s,   u"Memo1"_s} +
        checkedStops +
        QStringList{u"CheckBox1"_s, u"CheckBox2"_s, u"CheckBox3"_s, u"CheckBox4"_s, u"CheckBox5"_s,
                    u"CheckBox6"_s, u"CheckBox7"_s, u"ListBox1"_s,  u"Edit1"_s};
    QStringList visited;
    for (qsizetype i = 0; i < expected.size(); ++i) {
        // The focus moves with each press, so the receiver is asked for anew every time.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited.append(QApplication::focusWidget()->objectName());
    }
    QCOMPARE(visited, expected);

    // Backwards the same way.
    QStringList back;
    for (qsizetype i = 0; i < expected.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        back.append(QApplication::focusWidget()->objectName());
    }
    // Walking back from Edit1 meets the same stops in reverse. The first reversed entry is Edit1
    // itself, where the walk starts, so it is skipped and added at the end: A, B, Edit1 becomes B,
    // A, Edit1.
    QStringList reversed(expected.rbegin() + 1, expected.rend());
    reversed.append(u"Edit1"_s);
    QCOMPARE(back, reversed);
}

// In a Qt dialog Enter can press a default button from any field. An empty Edit4 after the first
// two keys shows that Button4 was not pressed that way, and both Return and the keypad's Enter are
// tried.
void TestTForm1::enterPressesOnlyTheFocusedButton()
{
    auto *total = control<QLineEdit>(u"Edit4"_s);
    QTest::keyClick(control<QWidget>(u"Edit1"_s), Qt::Key_Return);
    QTest::keyClick(control<QWidget>(u"CheckBox1"_s), Qt::Key_Enter);
    QCOMPARE(total->text(), QString());
    QVERIFY(!control<QCheckBox>(u"CheckBox1"_s)->isChecked());

    auto *button = control<QPushButton>(u"Button4"_s);
    button->setFocus(Qt::TabFocusReason);
    QTest::keyClick(button, Qt::Key_Return);
    // The amount is padded on the left to eight characters after the currency sign: four blanks
    // before 0.00 here, two before 670.00 in total_data.
    QCOMPARE(total->text(), u"U$S    0.00"_s);
    // Without this the text left by Return would satisfy the next comparison even if Enter did
    // nothing.
    total->clear();
    QTest::keyClick(button, Qt::Key_Enter);
    QCOMPARE(total->text(), u"U$S    0.00"_s);
}

// A QDialog closes on Escape unless told otherwise. The form must stay open with its text kept,
// and the empty Edit4 shows that Escape on Button4 does not press it either.
void TestTForm1::escapeDoesNothing()
{
    control<QLineEdit>(u"Edit1"_s)->setText(u"Juan"_s);
    QTest::keyClick(control<QWidget>(u"Edit1"_s), Qt::Key_Escape);
    QTest::keyClick(control<QWidget>(u"Button4"_s), Qt::Key_Escape);
    QVERIFY(form().isVisible());
    QCOMPARE(control<QLineEdit>(u"Edit1"_s)->text(), u"Juan"_s);
    QCOMPARE(control<QLineEdit>(u"Edit4"_s)->text(), QString());
}

void TestTForm1::typing()
{
    auto *memo = control<TMemo>(u"Memo1"_s);
    memo->setFocus(Qt::TabFocusReason);
    // The memo is read-only, so neither the letters nor Return may leave a trace, not even an
    // additional empty line.
    type(memo, u"abc"_s);
    QTest::keyClick(memo, Qt::Key_Return);
    QCOMPARE(memo->toPlainText(), QString());
    QCOMPARE(memo->lines(), QStringList{QString()});

    auto *total = control<QLineEdit>(u"Edit4"_s);
    // The total box, unlike the memo, can be written in by hand; total() relies on this when it
    // starts from text already there.
    type(total, u"U$S 99"_s);
    QCOMPARE(total->text(), u"U$S 99"_s);

    auto *name = control<QLineEdit>(u"Edit1"_s);
    type(name, u"José Núñez"_s);
    QCOMPARE(name->text(), u"José Núñez"_s);

    // An edit box entered with Tab has its text selected, before a key typed ahead of
    // the event loop: that key replaces it.
    control<QWidget>(u"Edit3"_s)->setFocus(Qt::OtherFocusReason);
    // Two steps back along the chain that tabChain checks: from Edit3 to Edit2, then to Edit1.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), name);
    QTRY_COMPARE(name->selectedText(), u"José Núñez"_s);
    QTest::keyClick(name, Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    // No wait stands between entering the box and these keys. Were the old name not selected by
    // then, the letters would be added to it instead of taking its place.
    type(name, u"Ana"_s);
    QCOMPARE(name->text(), u"Ana"_s);
}

void TestTForm1::pastedTextIsKeptStorable()
{
    auto *address = control<QLineEdit>(u"Edit2"_s);
    address->setFocus(Qt::TabFocusReason);
    // The CR LF pair becomes one space and the tab goes without a trace. The two ideographs and
    // the emoji are dropped while the spaces around them stay, which is why three spaces stand
    // before the euro sign.
    QGuiApplication::clipboard()->setText(u"Av. Italia\r\n1234\tapto 5 日本 😀 €"_s);
    QTest::keySequence(address, QKeySequence::Paste);
    QCOMPARE(address->text(), u"Av. Italia 1234apto 5   €"_s);

    // Any length: far past QLineEdit's default limit.
    const QString longText(40000, u'x');
    // QLineEdit keeps at most 32767 characters by default, so a box left at that limit would cut
    // these 40000.
    QGuiApplication::clipboard()->setText(longText);
    address->clear();
    QTest::keySequence(address, QKeySequence::Paste);
    QCOMPARE(address->text(), longText);
}

void TestTForm1::accentsCompose_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("after");
    QTest::addColumn<int>("cursorAfter");

    // The pasted text has 11 characters; the accent joins its letter, which leaves 10, and the
    // cursor stands at 10.
    QTest::newRow("decomposed") << QString() << 0 << u"Cotizacio\u0301n"_s << u"Cotización"_s << 10;
    // Eight characters are pasted after the four of the name, and two of them are accents that
    // join a letter: 4 + 8 - 2 = 10 for the cursor.
    QTest::newRow("an accent first joins the letter before the cursor")
        << u"Jose"_s << 4 << u"\u0301 Pe\u0301rez"_s << u"José Pérez"_s << 10;
}

// Pasted into a name box through the clipboard, a decomposed text arrives composed and
// the cursor stands after it; typed accents are the filter's own cases.
void TestTForm1::accentsCompose()
{
    QFETCH(QString, before);
    QFETCH(int, cursor);
    QFETCH(QString, pasted);
    QFETCH(QString, after);
    QFETCH(int, cursorAfter);

    auto *name = control<QLineEdit>(u"Edit1"_s);
    name->setFocus(Qt::OtherFocusReason);
    // setText() moves the cursor to the end, so the position has to be set after it.
    name->setText(before);
    name->setCursorPosition(cursor);
    QGuiApplication::clipboard()->setText(pasted);
    QTest::keySequence(name, QKeySequence::Paste);
    QCOMPARE(name->text(), after);
    QCOMPARE(name->cursorPosition(), cursorAfter);
}

void TestTForm1::total_data()
{
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("prices");
    QTest::addColumn<QString>("totalText");

    // In the window the choices are clicked in the reverse order: the catalogue's order
    // holds whatever the order of clicking.
    for (const Computed &c : computed) {
        // Clicks run from the last choice to the first while the expected lines and prices keep
        // the case's own order, so a quote built in click order would fail for any case with
        // several choices.
        const QStringList clicks(c.choices.crbegin(), c.choices.crend());
        QTest::newRow(c.name) << clicks << c.articleLines << c.priceTexts << c.totalText;
    }
    QTest::newRow("an extra ticked twice is not chosen")
        << QStringList{u"RadioButton31"_s, u"CheckBox2"_s, u"CheckBox2"_s}
        << QStringList{u"Impresora Lexmark 3600"_s} << QStringList{u"670.00"_s} << u"U$S  670.00"_s;
}

void TestTForm1::total()
{
    QFETCH(QStringList, clicks);
    QFETCH(QStringList, lines);
    QFETCH(QStringList, prices);
    QFETCH(QString, totalText);

    // Text already in the box must be replaced by the total, not kept or added to.
    control<QLineEdit>(u"Edit4"_s)->setText(u"typed by hand"_s);
    choose(clicks);
    click(u"Button4"_s);
    QCOMPARE(control<TMemo>(u"Memo1"_s)->lines(), lines);
    // Joining with line feeds also checks that the memo's text has no line break after the last
    // line, which a comparison of lines() alone might not show.
    QCOMPARE(control<TMemo>(u"Memo1"_s)->toPlainText(), lines.join(u'\n'));
    QCOMPARE(listItems(), prices);
    QCOMPARE(control<QLineEdit>(u"Edit4"_s)->text(), totalText);
}

void TestTForm1::totalTwiceGivesTheSame()
{
    choose({u"RadioButton2"_s, u"CheckBox4"_s});
    click(u"Button4"_s);
    const QStringList lines = control<TMemo>(u"Memo1"_s)->lines();
    const QStringList prices = listItems();
    click(u"Button4"_s);
    QCOMPARE(control<TMemo>(u"Memo1"_s)->lines(), lines);
    QCOMPARE(listItems(), prices);
    // Two choices give two lines. A second TOTAL that added to the memo instead of refilling it
    // would leave four, and the count also shows that the comparisons above were not between empty
    // lists.
    QCOMPARE(lines.size(), 2);

    // A choice changed after TOTAL shows only at the next TOTAL.
    click(u"RadioButton1"_s);
    // RadioButton1 has just taken the check from RadioButton2 in the same frame, yet the memo must
    // still show the earlier quote.
    QCOMPARE(control<TMemo>(u"Memo1"_s)->lines(), lines);
    click(u"Button4"_s);
    QCOMPARE(control<TMemo>(u"Memo1"_s)->lines().first(), u"Procesador Pentium I 200Mhz MMX"_s);
}

void TestTForm1::onePriceSelectedAtATime()
{
    choose(WorkedCase::choices);
    click(u"Button4"_s);
    auto *prices = control<QListWidget>(u"ListBox1"_s);
    // Clicks the middle of a row with the given modifier keys held and returns the texts of the
    // selected prices, read afresh after each click.
    const auto clickPrice = [prices](int row, Qt::KeyboardModifiers modifiers) {
        QTest::mouseClick(prices->viewport(), Qt::LeftButton, modifiers,
                          prices->visualItemRect(prices->item(row)).center());
        QStringList selected;
        for (const QListWidgetItem *item : prices->selectedItems())
            selected.append(item->text());
        return selected;
    };
    QCOMPARE(clickPrice(0, {}), QStringList{u"470.00"_s});
    // With extended selection Ctrl would add this row to row 0, and Shift below would take rows 2
    // to 4. A single text each time shows that the modifiers are ignored; row 4 needs a quote of
    // at least five prices.
    QCOMPARE(clickPrice(2, Qt::ControlModifier), QStringList{u"150.00"_s});
    QCOMPARE(clickPrice(4, Qt::ShiftModifier), QStringList{u"120.00"_s});
}

void TestTForm1::errorBox()
{
    // The exception's text has no full stop and the box must show it with one. The title expected
    // below is the program's, not the form's own that frame() checks.
    TApplication::showError(std::runtime_error("Stream write error"), &form());
    // Exactly one box must have been recorded. This also has to precede constFirst(), which
    // requires a list that is not empty.
    QCOMPARE(boxesShown().size(), 1);
    const SeenBox &seen = boxesShown().constFirst();
    QCOMPARE(seen.title, u"Programa de Venta de Computadoras - TALVE"_s);
    QCOMPARE(seen.text, u"Stream write error."_s);
    QCOMPARE(seen.icon, QMessageBox::Critical);
    QCOMPARE(seen.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(seen.modality, Qt::ApplicationModal);
}

TALVE_FORM_TEST_MAIN(TestTForm1)
#include "tst_tform1.moc"
