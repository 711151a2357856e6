#include "tlistbox.h"

#include "tmemo.h"

#include <QScrollBar>

TListBox::TListBox(QWidget *parent)
    : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSortingEnabled(false);
    // A scroll bar would cover the prices of so narrow a list.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The bands above and below the items, outside the viewport, are part of the list too.
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
}

void TListBox::standLevelWith(TMemo &lines)
{
    const int textTop = lines.y() + lines.frameWidth() + TMemo::textMargin;
    const int textHeight = lines.height() - 2 * (lines.frameWidth() + TMemo::textMargin);
    const int top = std::max(0, textTop - y() - frameWidth());
    const int bottom = std::max(0, height() - 2 * frameWidth() - top - textHeight);
    setViewportMargins(0, top, 0, bottom);
    setUniformItemSizes(true);
    m_pitch = lines.fontMetrics().height();

    // Both scroll a line at a time, so the first line shown and the first price shown
    // stay the same whichever of the two the user scrolls.
    connect(lines.verticalScrollBar(), &QScrollBar::valueChanged, verticalScrollBar(),
            &QScrollBar::setValue);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, lines.verticalScrollBar(),
            &QScrollBar::setValue);
}

void TListBox::setItems(const QStringList &texts)
{
    clear();
    for (const QString &text : texts) {
        auto *item = new QListWidgetItem(text, this);
        item->setSizeHint(QSize(viewport()->width(), m_pitch));
    }
}
