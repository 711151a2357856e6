#include "tlistbox.h"

TListBox::TListBox(QWidget *parent)
    : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSortingEnabled(false);
    // A scroll bar would cover the prices of so narrow a list.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The band above the first item, outside the viewport, is part of the list too.
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
}

void TListBox::setItemPlaces(int firstItemTop, int pitch)
{
    setViewportMargins(0, std::max(0, firstItemTop - frameWidth()), 0, 0);
    setUniformItemSizes(true);
    m_pitch = pitch;
}

void TListBox::setItems(const QStringList &texts)
{
    clear();
    for (const QString &text : texts) {
        auto *item = new QListWidgetItem(text, this);
        if (m_pitch > 0)
            item->setSizeHint(QSize(viewport()->width(), m_pitch));
    }
}
