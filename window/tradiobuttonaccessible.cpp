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
    QStringList names;
    if (button()->isEnabled())
        names << toggleAction();
    return names << QAccessibleWidget::actionNames();
}

void TRadioButtonAccessible::doAction(const QString &actionName)
{
    if (!button()->isEnabled())
        return;
    // As a click: it checks the option, and never unchecks the checked one.
    if (actionName == toggleAction())
        button()->click();
    else
        QAccessibleWidget::doAction(actionName);
}
