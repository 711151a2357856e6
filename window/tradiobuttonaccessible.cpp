#include "tradiobuttonaccessible.h"

#include "taccessibility.h"

#include <QRadioButton>

using namespace Qt::StringLiterals;

TRadioButtonAccessible::TRadioButtonAccessible(QRadioButton *button)
    : QAccessibleWidget(button, QAccessible::RadioButton)
{
    addControllingSignal(u"toggled(bool)"_s);
}

QRadioButton *TRadioButtonAccessible::button() const
{
    return static_cast<QRadioButton *>(widget());
}

QString TRadioButtonAccessible::text(QAccessible::Text t) const
{
    if (t == QAccessible::Name) {
        const QString name = widget()->accessibleName();
        return name.isEmpty() ? button()->text() : name;
    }
    return QAccessibleWidget::text(t);
}

QAccessible::State TRadioButtonAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.checkable = true;
    state.checked = button()->isChecked();
    state.pressed = button()->isDown();
    return state;
}

TAccessibility::Relations TRadioButtonAccessible::relations(QAccessible::Relation match) const
{
    return TAccessibility::relationsShown(*this, match);
}

QStringList TRadioButtonAccessible::actionNames() const
{
    // Press first: a reader that cannot click where the option stands (Orca's left click
    // on Wayland, or where it cannot move the pointer) presses it; UI Automation selects
    // a radio button by pressing it.
    QStringList names;
    if (button()->isEnabled())
        names << pressAction() << toggleAction();
    return names << QAccessibleWidget::actionNames();
}

void TRadioButtonAccessible::doAction(const QString &actionName)
{
    if (!button()->isEnabled())
        return;
    // Either, as a click: the option takes the focus, where a reader speaks it, and is
    // checked; the checked one is never unchecked.
    if (actionName == pressAction() || actionName == toggleAction()) {
        button()->setFocus(Qt::MouseFocusReason);
        button()->click();
    } else
        QAccessibleWidget::doAction(actionName);
}
