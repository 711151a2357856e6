#pragma once

#include "taccessibility.h"

#include <QAccessibleWidget>

class QRadioButton;

// A radio button as a screen reader hears it: as Qt's own interface tells it, but not
// labelled by the frame it stands in. Entering a frame, a reader speaks its title; with
// the frame a label of the button as well, it spoke the title twice.
class TRadioButtonAccessible : public QAccessibleWidget {
public:
    explicit TRadioButtonAccessible(QRadioButton *button);

    QString text(QAccessible::Text t) const override;
    QAccessible::State state() const override;
    TAccessibility::Relations
    relations(QAccessible::Relation match = QAccessible::AllRelations) const override;
    QStringList actionNames() const override;
    void doAction(const QString &actionName) override;

private:
    QRadioButton *button() const;
};
