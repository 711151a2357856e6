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
    const int top = std::max(0, firstItemTop - frameWidth());
    setViewportMargins(0, top, 0, 0);
    setUniformItemSizes(true);
    setGridSize(QSize(viewport()->width(), pitch));
}
