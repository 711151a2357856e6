#include "accessiblecontrols.h"
#include "formtest.h"

#include <QAccessible>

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

} // namespace

// The window as Qt's accessibility layer hands it to a screen reader (AT-SPI on
// Linux, UI Automation on Windows).
class TestAccessibility : public FormTest {
    Q_OBJECT

private slots:
    void everyControlOnceByItsCaption();
    void checkedAsShown();
};

void TestAccessibility::everyControlOnceByItsCaption()
{
    QAccessibleInterface *window = QAccessible::queryAccessibleInterface(&form());
    QVERIFY2(window, "this build of Qt hands a screen reader nothing");
    QStringList found;
    walk(window, found);
    QStringList expected;
    for (const AccessibleControls::Control &control : AccessibleControls::all())
        expected.append(described(control.role, control.name));
    found.sort();
    expected.sort();
    QCOMPARE(found, expected);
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

TALVE_FORM_TEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
