#include "tmemo.h"

#include <QScrollBar>

TMemo::TMemo(QWidget *parent)
    : QPlainTextEdit(parent)
{
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setTabChangesFocus(true);
    setUndoRedoEnabled(false);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A classic memo draws its text a pixel inside the border. A document margin
    // would be lost once the text scrolls, so the pixel is a margin of the viewport.
    document()->setDocumentMargin(0);
    setViewportMargins(textMargin, textMargin, textMargin, textMargin);
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
}

void TMemo::setLines(const QStringList &lines)
{
    m_lines = lines;
    setPlainText(lines.join(u'\n'));
}

void TMemo::clearLines()
{
    m_lines.clear();
    clear();
}

int TMemo::firstLineShown() const { return firstVisibleBlock().blockNumber(); }

void TMemo::showFromLine(int line)
{
    // The scroll bar counts the lines as laid out, a wrapped line as several.
    const QTextBlock block = document()->findBlockByNumber(line);
    if (block.isValid())
        verticalScrollBar()->setValue(block.firstLineNumber());
}
