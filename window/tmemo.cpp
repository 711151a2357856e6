#include "tmemo.h"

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
    // A classic memo draws its text a pixel inside the border, not four.
    document()->setDocumentMargin(1);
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
