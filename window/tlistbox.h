#pragma once

#include <QListWidget>

// The price list, whose items can be set to stand level with the lines of the
// article list beside it.
class TListBox : public QListWidget {
    Q_OBJECT

public:
    explicit TListBox(QWidget *parent = nullptr);

    // Items start firstItemTop pixels below the list's top edge, one every pitch pixels.
    void setItemPlaces(int firstItemTop, int pitch);

    // Replaces the items with these texts.
    void setItems(const QStringList &texts);

private:
    int m_pitch = 0;
};
