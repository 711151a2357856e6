#pragma once

#include <QListWidget>

class TMemo;

// The price list, whose items can stand level with the lines of the article list
// beside it, and scroll with them.
class TListBox : public QListWidget {
    Q_OBJECT

public:
    explicit TListBox(QWidget *parent = nullptr);

    // Places the items beside the lines of a memo with the same parent: each at the
    // height of its line, as many showing as lines show, scrolled together whichever
    // of the two moves and however.
    void standLevelWith(TMemo &lines);

    // Replaces the items with these texts.
    void setItems(const QStringList &texts);

protected:
    void focusInEvent(QFocusEvent *event) override;

private:
    // Scrolls this row to the top, the memo's first line shown.
    void showFromRow(int row);

    TMemo *m_lines = nullptr;
    int m_pitch = 0;
};
