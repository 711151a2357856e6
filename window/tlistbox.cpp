#include "tlistbox.h"

#include "tmemo.h"

#include <QAccessible>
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

    // The memo asks for a repaint whenever its text moves, however it was moved (keys,
    // wheel, a drag past its edge, new text), even where its scroll bar says nothing,
    // as when its cursor moves: the list follows its first line shown. Scrolling the
    // list scrolls the memo, which the list then follows.
    m_lines = &lines;
    connect(&lines, &QPlainTextEdit::updateRequest, this,
            [this] { showFromRow(m_lines->firstLineShown()); });
    connect(verticalScrollBar(), &QScrollBar::valueChanged, &lines, &TMemo::showFromLine);
}

void TListBox::showFromRow(int row)
{
    // The list lays new items out later; until then its scroll range is empty.
    executeDelayedItemsLayout();
    verticalScrollBar()->setValue(row);
}

void TListBox::setItems(const QStringList &texts)
{
    clear();
    for (const QString &text : texts) {
        auto *item = new QListWidgetItem(text, this);
        item->setSizeHint(QSize(viewport()->width(), m_pitch));
    }
    if (m_lines)
        showFromRow(m_lines->firstLineShown());
}

void TListBox::focusInEvent(QFocusEvent *event)
{
    QListWidget::focusInEvent(event);
    // Qt makes the first item current here and tells a screen reader so, and only then
    // that the list took the focus: the reader names the list and never the price the
    // focus stands on. Told again once the list's own news is out, it speaks it.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!hasFocus() || currentRow() < 0)
                return;
            QAccessibleEvent focused(this, QAccessible::Focus);
            focused.setChild(currentRow());
            QAccessible::updateAccessibility(&focused);
        },
        Qt::QueuedConnection);
}
