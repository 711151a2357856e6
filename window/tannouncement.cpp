#include "tannouncement.h"

TAnnouncement::TAnnouncement(QWidget *parent)
    : QWidget(parent)
{
    setFixedSize(0, 0);
    setFocusPolicy(Qt::NoFocus);
    hide();
}

void TAnnouncement::announce(const QString &text)
{
    // A reader speaks a notification as it is shown, with the name it has then.
    hide();
    setAccessibleName(text);
    show();
}
