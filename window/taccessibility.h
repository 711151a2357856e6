#pragma once

#include <QAccessible>
#include <QList>

#include <utility>

// What a screen reader is told of the program's controls where Qt's own accessible
// interfaces would hang it or mislead it.
namespace TAccessibility {

using Relations = QList<std::pair<QAccessibleInterface *, QAccessible::Relation>>;

// Puts the program's interfaces before Qt's: call once the application exists.
void install();

// A control's relations as Qt finds them, but for its labels: the labels whose buddy it
// is, wherever they stand in its window, and not the frame around it, whose title a
// reader already speaks on entering the frame.
Relations relationsShown(const QAccessibleWidget &interface, QAccessible::Relation match);

} // namespace TAccessibility
