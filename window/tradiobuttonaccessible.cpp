#include "tradiobuttonaccessible.h"

#include "taccessibility.h"

#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>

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

QRect TRadioButtonAccessible::rect() const
{
    // Where a click takes: the indicator and the caption, not the rest of the button.
    // A reader that clicks an object clicks at its middle.
    if (!button()->isVisible())
        return QRect();
    QStyleOptionButton option;
    option.initFrom(button());
    option.text = button()->text();
    option.icon = button()->icon();
    option.iconSize = button()->iconSize();
    return button()
        ->style()
        ->subElementRect(QStyle::SE_RadioButtonClickRect, &option, button())
        .translated(button()->mapToGlobal(QPoint()));
}

TAccessibility::Relations TRadioButtonAccessible::relations(QAccessible::Relation match) const
{
    return TAccessibility::relationsShown(*this, *button(), match);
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
