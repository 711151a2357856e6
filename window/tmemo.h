#pragma once

#include <QPlainTextEdit>
#include <QStringList>
#include <QTextBlock>

// The read-only article list. Its lines behave like a classic memo's: it starts with
// one empty line and a clear leaves none, two states a text document cannot tell
// apart but the saved quote does.
class TMemo : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit TMemo(QWidget *parent = nullptr);

    // The space between the border and the text, on every side.
    static constexpr int textMargin = 1;

    const QStringList &lines() const { return m_lines; }
    void setLines(const QStringList &lines);
    void clearLines();

    // The number of the line at the top of the text, and scrolling a line there.
    int firstLineShown() const;
    void showFromLine(int line);

private:
    QStringList m_lines{QString()};
};
