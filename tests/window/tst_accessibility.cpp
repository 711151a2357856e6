#include "accessiblecontrols.h"
#include "formtest.h"
#include "quotecases.h"

#include <QAccessible>
#include <QPushButton>

#include <algorithm>
#include <optional>

using namespace Qt::StringLiterals;
using AccessibleControls::Role;

namespace {

std::optional<Role> roleOf(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::EditableText:
        return Role::Text;
    case QAccessible::List:
        return Role::List;
    case QAccessible::PushButton:
        return Role::Button;
    case QAccessible::Grouping:
        return Role::Panel;
    case QAccessible::RadioButton:
        return Role::Radio;
    case QAccessible::CheckBox:
        return Role::Check;
    default:
        return std::nullopt;
    }
}

QString described(Role role, const QString &name)
{
    return QString::fromLatin1(AccessibleControls::roleName(role)) + u' ' + name;
}

// Every control below node, as a screen reader walks the tree: "ROLE NAME".
void walk(QAccessibleInterface *node, QStringList &found)
{
    for (int i = 0; i < node->childCount(); ++i) {
        QAccessibleInterface *child = node->child(i);
        if (!child)
            continue;
        if (const std::optional<Role> role = roleOf(child->role()))
            found.append(described(*role, child->text(QAccessible::Name)));
        walk(child, found);
    }
}

bool accessiblyChecked(QObject *control)
{
    return QAccessible::queryAccessibleInterface(control)->state().checked;
}

// The control a screen reader knows by this role and name, below node.
QAccessibleInterface *found(QAccessibleInterface *node, QAccessible::Role role, const QString &name)
{
    for (int i = 0; i < node->childCount(); ++i) {
        QAccessibleInterface *child = node->child(i);
        if (!child)
            continue;
        if (child->role() == role && child->text(QAccessible::Name) == name)
            return child;
        if (QAccessibleInterface *below = found(child, role, name))
            return below;
    }
    return nullptr;
}

} // namespace

// The window as Qt's accessibility layer hands it to a screen reader (AT-SPI on
// Linux, UI Automation on Windows).
class TestAccessibility : public FormTest {
    Q_OBJECT

private slots:
    void theWindowIsAFrameNamedByItsTitle();
    void everyControlOnceByItsCaption();
    void labelledByItsLabelAlone();
    void checkedAsShown();
    void totalToldWhereTheFocusStands();
    void firstPriceToldOnEnteringTheList();
    void pickedInAnEmptyFrameByItsAction();

private:
    QAccessibleInterface *window() { return QAccessible::queryAccessibleInterface(&form()); }
    QAccessibleInterface *accessible(QAccessible::Role role, const QString &name)
    {
        QAccessibleInterface *control = found(window(), role, name);
        if (!control)
            qFatal("no control %s", qPrintable(name));
        return control;
    }
};

// A reader announces the active window, and speaks its title on request, only for a frame.
void TestAccessibility::theWindowIsAFrameNamedByItsTitle()
{
    QCOMPARE(window()->role(), QAccessible::Window);
    QCOMPARE(window()->text(QAccessible::Name), u"INFORMATICA   TALVE"_s);
}

void TestAccessibility::everyControlOnceByItsCaption()
{
    QVERIFY2(window(), "this build of Qt hands a screen reader nothing");
    QStringList found;
    walk(window(), found);
    QStringList expected;
    for (const AccessibleControls::Control &control : AccessibleControls::all())
        expected.append(described(control.role, control.name));
    found.sort();
    expected.sort();
    QCOMPARE(found, expected);
}

// A reader speaks a control's label with it, and a frame's title as the focus enters the
// frame: each box is labelled by its own label, named as itself, and nothing is labelled
// by its frame.
void TestAccessibility::labelledByItsLabelAlone()
{
    const QList<std::pair<QAccessible::Role, QString>> labelled = {
        {QAccessible::EditableText, u"NOMBRE"_s},    {QAccessible::EditableText, u"DIRECCION"_s},
        {QAccessible::EditableText, u"CEDULA"_s},    {QAccessible::EditableText, u"TELEFONO"_s},
        {QAccessible::EditableText, u"ARTICULOS"_s},
    };
    for (const auto &[role, name] : labelled) {
        const auto labels = accessible(role, name)->relations(QAccessible::Label);
        QCOMPARE(labels.size(), 1);
        QCOMPARE(labels.front().first->role(), QAccessible::StaticText);
        QCOMPARE(labels.front().first->text(QAccessible::Name), name);
    }
    QList<QAccessibleInterface *> nodes{window()};
    for (qsizetype i = 0; i < nodes.size(); ++i) {
        for (int c = 0; c < nodes[i]->childCount(); ++c)
            nodes.append(nodes[i]->child(c));
    }
    for (QAccessibleInterface *node : nodes) {
        // The roles whose labels a reader speaks with them.
        if (node->role() != QAccessible::EditableText && node->role() != QAccessible::RadioButton)
            continue;
        for (const auto &[label, relation] : node->relations(QAccessible::Label))
            QVERIFY2(label->role() != QAccessible::Grouping,
                     qPrintable(node->text(QAccessible::Name) + u" labelled by its frame "_s +
                                label->text(QAccessible::Name)));
    }
}

// Each option's checked state, read before and after a click on it, is what the window
// shows; a radio button clicked leaves every other in its group unchecked.
void TestAccessibility::checkedAsShown()
{
    for (const TCatalogueOption &option : Catalogue::options()) {
        const QString name = option.controlName.toString();
        auto *button = control<QAbstractButton>(name);
        const bool before = accessiblyChecked(button);
        QCOMPARE(before, button->isChecked());
        click(name);
        QVERIFY2(button->isChecked() != before || option.group, qPrintable(name));
        QCOMPARE(accessiblyChecked(button), button->isChecked());
        if (!option.group)
            continue;
        QVERIFY(accessiblyChecked(button));
        for (const TCatalogueOption &other : Catalogue::optionsOf(*option.group)) {
            if (&other != &option)
                QVERIFY2(
                    !accessiblyChecked(control(other.controlName.toString())),
                    qPrintable(other.controlName.toString() + u" stays checked beside "_s + name));
        }
    }
}

// "T O T A L" leaves the focus where it is and the new total where the user may not be:
// a reader is told the total's text itself, by a notification that shows nothing. (What
// the reader hears of it, once for each press, is for the tests over AT-SPI.)
void TestAccessibility::totalToldWhereTheFocusStands()
{
    choose(QuoteCases::WorkedCase::choices);
    QAccessibleInterface *button = accessible(QAccessible::Button, u"TOTAL"_s);
    button->actionInterface()->doAction(QAccessibleActionInterface::setFocusAction());
    QTRY_VERIFY(button->state().focused);
    button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QAccessibleInterface *totalBox = accessible(QAccessible::EditableText, u"TOTAL"_s);
    QTRY_COMPARE(totalBox->text(QAccessible::Value), u"U$S 1410.00"_s);
    QAccessibleInterface *told = accessible(QAccessible::Notification, u"U$S 1410.00"_s);
    QVERIFY(!told->state().invisible);
    QVERIFY(told->rect().isEmpty());
    QVERIFY(button->state().focused);
}

// Entering the price list by Tab, the focus stands on the first price, which a reader
// is told. (That it is told after the list itself is for the tests over AT-SPI.)
void TestAccessibility::firstPriceToldOnEnteringTheList()
{
    choose(QuoteCases::WorkedCase::choices);
    accessible(QAccessible::Button, u"TOTAL"_s)
        ->actionInterface()
        ->doAction(QAccessibleActionInterface::pressAction());
    QTRY_COMPARE(listItems(), QuoteCases::WorkedCase::priceTexts);
    QAccessibleInterface *lastExtra =
        accessible(QAccessible::CheckBox, u"Microsoft IntelliMouse"_s);
    lastExtra->actionInterface()->doAction(QAccessibleActionInterface::setFocusAction());
    QTRY_VERIFY(lastExtra->state().focused);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QAccessibleInterface *list = accessible(QAccessible::List, u"Precio (U$S)"_s);
    QTRY_VERIFY(list->state().focused);
    QAccessibleInterface *item = list->focusChild();
    QVERIFY(item);
    QCOMPARE(item->role(), QAccessible::ListItem);
    QCOMPARE(item->text(QAccessible::Name), QuoteCases::WorkedCase::priceTexts.front());
}

// Tab skips a frame with nothing checked; a reader's user reaches an option there by the
// reader's own review and picks it by the option's action, which, as a click, gives it the
// focus and checks it, as a second pick leaves it, and makes it the frame's Tab stop.
void TestAccessibility::pickedInAnEmptyFrameByItsAction()
{
    for (const TOptionGroup &group : Catalogue::groups()) {
        const TCatalogueOption &option = Catalogue::optionsOf(group).back();
        QAccessibleInterface *radio =
            accessible(QAccessible::RadioButton, option.caption.toString());
        QVERIFY(!radio->state().checked);
        QAccessibleActionInterface *actions = radio->actionInterface();
        QVERIFY(actions);
        // The default action (a reader's), then Press (UI Automation's select), twice.
        QVERIFY(!actions->actionNames().isEmpty());
        for (const QString &action :
             {actions->actionNames().front(), QAccessibleActionInterface::pressAction(),
              QAccessibleActionInterface::pressAction()}) {
            actions->doAction(action);
            QVERIFY2(radio->state().checked, qPrintable(option.caption.toString() + u' ' + action));
        }
        QVERIFY2(radio->state().focused, "a reader speaks what has the focus");
        QCOMPARE(control(option.controlName.toString())->focusPolicy(), Qt::StrongFocus);
    }
}

TALVE_FORM_TEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
