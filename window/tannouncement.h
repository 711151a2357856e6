#pragma once

#include <QWidget>

// Tells a screen reader a text without showing anything or moving the focus: a control
// that draws nothing, which assistive technologies are told is a notification, shown
// anew with each text.
class TAnnouncement : public QWidget {
    Q_OBJECT

public:
    explicit TAnnouncement(QWidget *parent);

    void announce(const QString &text);
};
