/*
 * Answers a screen reader's questions about a line edit and carries out its edits, holding no
 * state of its own: each call reads or changes the QLineEdit itself. Character count, ranges and
 * rectangles all rest on readableText(), which is empty unless the echo mode is Normal, so they
 * agree that a masked box has nothing to read. The calls for the text before, at and after an
 * offset meet in textItem(), which cuts the text at the places itemEdges() finds. New values,
 * insertions, deletions and replacements all end in edit(), where the read-only flag and the
 * validator decide.
 */
#include "tlineeditaccessible.h"

#include "taccessibility.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <QTextBoundaryFinder>
#include <QValidator>

#include <algorithm>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Where one item of the text ends and the next begins, 0 and the length included: the
// boundaries that start or end an item, as Qt's other text controls count them. A
// single-line box holds one line (a pasted line break is shown as a space).
QList<int> itemEdges(const QString &text, QAccessible::TextBoundaryType boundaryType)
{
    QList<int> edges{0};
    // An empty text has the single edge 0 and so no items; appending the length as well would make
    // one empty item.
    if (text.isEmpty())
        return edges;
    std::optional<QTextBoundaryFinder::BoundaryType> kind;
    switch (boundaryType) {
    case QAccessible::CharBoundary:
        kind = QTextBoundaryFinder::Grapheme;
        break;
    case QAccessible::WordBoundary:
        kind = QTextBoundaryFinder::Word;
        break;
    case QAccessible::SentenceBoundary:
        kind = QTextBoundaryFinder::Sentence;
        break;
    // These leave kind unset, so the edges are just 0 and the length: the whole text is one item.
    case QAccessible::ParagraphBoundary:
    case QAccessible::LineBoundary:
    case QAccessible::NoBoundary:
        break;
    }
    if (kind) {
        QTextBoundaryFinder finder(*kind, text);
        // Both ends are kept out of the loop, since 0 is in the list already and the length is
        // appended after it: an edge listed twice would enclose an empty item. The finder's -1,
        // when no boundary is left, ends the loop too.
        for (int at = finder.toNextBoundary(); at > 0 && at < text.size();
             at = finder.toNextBoundary()) {
            // The gap between two words counts as an item: "ab cd" by words has the edges 0, 2, 3,
            // 5, which give "ab", " " and "cd".
            if (finder.boundaryReasons() &
                (QTextBoundaryFinder::StartOfItem | QTextBoundaryFinder::EndOfItem))
                edges.append(at);
        }
    }
    edges.append(text.size());
    return edges;
}

} // namespace

TLineEditAccessible::TLineEditAccessible(QLineEdit *lineEdit)
    : QAccessibleWidget(lineEdit, QAccessible::EditableText)
{
    addControllingSignal(u"textChanged(const QString&)"_s);
    addControllingSignal(u"returnPressed()"_s);
}

QLineEdit *TLineEditAccessible::lineEdit() const { return static_cast<QLineEdit *>(widget()); }

QString TLineEditAccessible::readableText() const
{
    // Any other echo mode yields nothing, not even asterisks, so that neither the characters nor
    // their number come out through the text calls.
    return lineEdit()->echoMode() == QLineEdit::Normal ? lineEdit()->text() : QString();
}

QString TLineEditAccessible::text(QAccessible::Text t) const
{
    QString str;
    // A masked value is spoken as one asterisk for each character; with NoEcho even the length is
    // withheld, and str stays empty for the base class to fill.
    if (t == QAccessible::Value) {
        if (lineEdit()->echoMode() == QLineEdit::Normal)
            str = lineEdit()->text();
        else if (lineEdit()->echoMode() != QLineEdit::NoEcho)
            str = QString(lineEdit()->text().size(), u'*');
    }
    if (str.isEmpty())
        str = QAccessibleWidget::text(t);
    // The placeholder serves as the description only when the base class has none to give.
    if (str.isEmpty() && t == QAccessible::Description)
        str = lineEdit()->placeholderText();
    return str;
}

void TLineEditAccessible::setText(QAccessible::Text t, const QString &text)
{
    // A new value passes the same checks as any other edit; names and descriptions are the base
    // class's business.
    if (t == QAccessible::Value)
        edit(text);
    else
        QAccessibleWidget::setText(t, text);
}

QAccessible::State TLineEditAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.editable = true;
    state.readOnly = lineEdit()->isReadOnly();
    // The same test as in readableText(): a box whose text is withheld is announced as a password
    // box.
    state.passwordEdit = lineEdit()->echoMode() != QLineEdit::Normal;
    state.selectableText = true;
    return state;
}

TAccessibility::Relations TLineEditAccessible::relations(QAccessible::Relation match) const
{
    return TAccessibility::relationsShown(*this, match);
}

void *TLineEditAccessible::interface_cast(QAccessible::InterfaceType t)
{
    // The result travels as a void pointer, so the cast to the exact base must happen here: with
    // several bases, each lies at its own address within the object, and a bare "this" would point
    // at the wrong one.
    if (t == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface *>(this);
    if (t == QAccessible::EditableTextInterface)
        return static_cast<QAccessibleEditableTextInterface *>(this);
    return QAccessibleWidget::interface_cast(t);
}

void TLineEditAccessible::selection(int selectionIndex, int *startOffset, int *endOffset) const
{
    *startOffset = *endOffset = cursorPosition();
    // With no selection, or an index other than 0, both offsets stay at the cursor: an empty
    // range.
    if (selectionIndex != 0 || !lineEdit()->hasSelectedText())
        return;
    *startOffset = lineEdit()->selectionStart();
    *endOffset = lineEdit()->selectionEnd();
}

int TLineEditAccessible::selectionCount() const { return lineEdit()->hasSelectedText() ? 1 : 0; }

void TLineEditAccessible::addSelection(int startOffset, int endOffset)
{
    // A line edit holds one selection, so adding one replaces whatever was selected.
    setSelection(0, startOffset, endOffset);
}

void TLineEditAccessible::removeSelection(int selectionIndex)
{
    if (selectionIndex == 0)
        lineEdit()->deselect();
}

void TLineEditAccessible::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    // QLineEdit takes a start and a length, not an end: offsets 2 and 5 become start 2, length 3.
    if (selectionIndex == 0)
        lineEdit()->setSelection(startOffset, endOffset - startOffset);
}

int TLineEditAccessible::cursorPosition() const { return lineEdit()->cursorPosition(); }

void TLineEditAccessible::setCursorPosition(int position)
{
    lineEdit()->setCursorPosition(position);
}

QString TLineEditAccessible::text(int startOffset, int endOffset) const
{
    const QString text = readableText();
    // The start is clamped first because it is the lower bound for the end, and std::clamp needs
    // its bounds in order. A reversed range such as 3 to 1 becomes 3 to 3 and gives an empty
    // string.
    startOffset = std::clamp(startOffset, 0, int(text.size()));
    endOffset = std::clamp(endOffset, startOffset, int(text.size()));
    return text.mid(startOffset, endOffset - startOffset);
}

QString TLineEditAccessible::textItem(int offset, QAccessible::TextBoundaryType boundaryType,
                                      int step, int *startOffset, int *endOffset) const
{
    *startOffset = *endOffset = -1;
    // A masked box answers as an offset out of range does: no text, and -1 for both offsets.
    if (lineEdit()->echoMode() != QLineEdit::Normal)
        return QString();
    const QString text = lineEdit()->text();
    // As other platforms' readers ask: -2 for the cursor, -1 for the end.
    if (offset == -2)
        offset = cursorPosition();
    else if (offset == -1)
        offset = int(text.size());
    if (offset < 0 || offset > text.size())
        return QString();

    // The items, each from one edge to the next. At the end of the text the item at the
    // offset is the last one, the word just typed; but for characters: there is none
    // there, only the empty place after the last.
    const QList<int> edges = itemEdges(text, boundaryType);
    const qsizetype items = edges.size() - 1;
    // The first edge beyond the offset, less one, is the edge where its item starts. In "ab cd",
    // with edges 0, 2, 3, 5, offset 3 finds edge 5 at index 3, so the item is number 2, "cd".
    qsizetype at = std::upper_bound(edges.begin(), edges.end(), offset) - edges.begin() - 1;
    // At offset 5 of "ab cd" the search gives 3, one past the last item; this makes it 2, "cd".
    // For characters the overshoot is kept, so the item before the end is the last character. The
    // lower limit of 0 serves the empty text, which has no items.
    if (offset == text.size() && boundaryType != QAccessible::CharBoundary)
        at = std::max<qsizetype>(items - 1, 0);
    const qsizetype wanted = at + step;
    // An empty text always ends here, with 0 for both offsets.
    if (wanted < 0 || wanted >= items) {
        // Nothing before the first item or after the last: the empty place at its edge.
        *startOffset = *endOffset = wanted < 0 ? 0 : int(text.size());
        return QString();
    }
    *startOffset = edges[wanted];
    *endOffset = edges[wanted + 1];
    return text.mid(*startOffset, *endOffset - *startOffset);
}

QString TLineEditAccessible::textBeforeOffset(int offset,
                                              QAccessible::TextBoundaryType boundaryType,
                                              int *startOffset, int *endOffset) const
{
    return textItem(offset, boundaryType, -1, startOffset, endOffset);
}

QString TLineEditAccessible::textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                             int *startOffset, int *endOffset) const
{
    return textItem(offset, boundaryType, 1, startOffset, endOffset);
}

QString TLineEditAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                          int *startOffset, int *endOffset) const
{
    return textItem(offset, boundaryType, 0, startOffset, endOffset);
}

int TLineEditAccessible::characterCount() const { return int(readableText().size()); }

QRect TLineEditAccessible::characterRect(int offset) const
{
    const QString text = readableText();
    // The end of the text is a valid cursor position but holds no character, so it has no
    // rectangle.
    if (offset < 0 || offset >= text.size())
        return QRect();
    // Measured from the cursor, which Qt places wherever the text has scrolled to.
    const QFontMetrics metrics(lineEdit()->font());
    const QRect cursor = lineEdit()->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    // The widths of the text before the offset and before the cursor give the distance between
    // them. With characters 7 pixels wide and the cursor at position 3 and x 30, offset 1 lies at
    // 30 + 7 - 21 = 16.
    const int x = cursor.left() + metrics.horizontalAdvance(text.left(offset)) -
                  metrics.horizontalAdvance(text.left(lineEdit()->cursorPosition()));
    const QRect character(x, cursor.top(), metrics.horizontalAdvance(text.mid(offset, 1)),
                          cursor.height());
    return character.translated(lineEdit()->mapToGlobal(QPoint()));
}

int TLineEditAccessible::offsetAtPoint(const QPoint &point) const
{
    // Readers work in screen coordinates, the box in its own: this is the reverse of the mapping
    // in characterRect().
    return lineEdit()->cursorPositionAt(lineEdit()->mapFromGlobal(point));
}

void TLineEditAccessible::scrollToSubstring(int startIndex, int endIndex)
{
    // The end is brought into view first and the start last, so the start is what surely shows if
    // both do not fit. The cursor is left at startIndex.
    lineEdit()->setCursorPosition(endIndex);
    lineEdit()->setCursorPosition(startIndex);
}

QString TLineEditAccessible::attributes(int offset, int *startOffset, int *endOffset) const
{
    // One style over the whole text: a single run, however far into it the reader asks.
    Q_UNUSED(offset);
    *startOffset = 0;
    *endOffset = characterCount();
    return QString();
}

void TLineEditAccessible::deleteText(int startOffset, int endOffset)
{
    replaceText(startOffset, endOffset, QString());
}

void TLineEditAccessible::insertText(int offset, const QString &text)
{
    replaceText(offset, offset, text);
}

void TLineEditAccessible::replaceText(int startOffset, int endOffset, const QString &text)
{
    // The box's real text, not readableText(): in a masked box the latter is empty, and an edit
    // built on it would wipe out what the box holds.
    const QString now = lineEdit()->text();
    startOffset = std::clamp(startOffset, 0, int(now.size()));
    endOffset = std::clamp(endOffset, startOffset, int(now.size()));
    // The whole resulting text goes to edit(), so the validator judges the outcome and not the
    // fragment. Replacing 1 to 3 of "abcd" by "X" gives "aXd"; an insertion is a replacement of an
    // empty range, and past the end it appends.
    edit(QString(now).replace(startOffset, endOffset - startOffset, text));
}

void TLineEditAccessible::edit(QString text)
{
    if (lineEdit()->isReadOnly())
        return;
    if (const QValidator *validator = lineEdit()->validator()) {
        int position = int(text.size());
        // Intermediate is refused as well as Invalid. The validator may alter the text it is
        // handed, which is why edit() takes its own copy and stores that one.
        if (validator->validate(text, position) != QValidator::Acceptable)
            return;
    }
    lineEdit()->setText(text.left(lineEdit()->maxLength()));
}
