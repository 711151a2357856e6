#pragma once

#include <QString>
#include <QValidator>

// Keeps an edit box to what the quote file can hold, as it is typed or pasted: a
// pasted line break becomes a space, other control characters and characters that
// Windows-1252 lacks are left out. One box each: it remembers the box's text.
class TStorableTextValidator : public QValidator {
    Q_OBJECT

public:
    using QValidator::QValidator;

    State validate(QString &input, int &pos) const override;

private:
    // The last text let through, storable as a whole. Whether a character is kept does
    // not depend on its neighbours (but for a CR before an LF, which this text holds
    // neither of, and an accent that joins the letter before it), so of a new text
    // only the part that differs from it, and the character before, is filtered; the
    // rest is only compared, at memcmp's pace.
    mutable QString m_passed;
};
