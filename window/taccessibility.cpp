#include "taccessibility.h"

#include "tannouncement.h"
#include "tform1.h"
#include "tlineeditaccessible.h"
#include "tradiobuttonaccessible.h"

#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

namespace {

QAccessibleInterface *interfaceFor(const QString &className, QObject *object)
{
    auto *widget = qobject_cast<QWidget *>(object);
    if (!widget)
        return nullptr;
    // Qt exposes a plain top-level widget as a filler, which a reader neither names
    // nor announces as the active window.
    if (className == QLatin1StringView(TForm1::staticMetaObject.className()))
        return new QAccessibleWidget(widget, QAccessible::Window);
    if (className == QLatin1StringView(TAnnouncement::staticMetaObject.className()))
        return new QAccessibleWidget(widget, QAccessible::Notification);
    // Every line edit, the file dialog's too: Qt's own never answers a reader that asks
    // for the word at the end of the text.
    if (className == QLatin1StringView(QLineEdit::staticMetaObject.className()))
        return new TLineEditAccessible(static_cast<QLineEdit *>(widget));
    if (className == QLatin1StringView(QRadioButton::staticMetaObject.className()))
        return new TRadioButtonAccessible(static_cast<QRadioButton *>(widget));
    return nullptr;
}

} // namespace

void TAccessibility::install()
{
    // The factory installed last is asked first, before Qt's.
    QAccessible::installFactory(interfaceFor);
}

TAccessibility::Relations TAccessibility::relationsShown(const QAccessibleWidget &interface,
                                                         QAccessible::Relation match)
{
    Relations relations = interface.QAccessibleWidget::relations(match & ~QAccessible::Label);
    if (match & QAccessible::Label) {
        const auto *control = static_cast<const QWidget *>(interface.object());
        for (QLabel *label : control->window()->findChildren<QLabel *>()) {
            if (label->buddy() == control)
                relations.append(
                    {QAccessible::queryAccessibleInterface(label), QAccessible::Label});
        }
    }
    return relations;
}
