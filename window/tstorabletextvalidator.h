#pragma once

#include <QValidator>

// Keeps an edit box to what the quote file can hold, as it is typed or pasted: a
// pasted line break becomes a space, other control characters and characters that
// Windows-1252 lacks are left out.
class TStorableTextValidator : public QValidator {
    Q_OBJECT

public:
    using QValidator::QValidator;

    State validate(QString &input, int &pos) const override;
};
