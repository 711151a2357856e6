#include "tstorabletextvalidator.h"

#include "windows1252.h"

QValidator::State TStorableTextValidator::validate(QString &input, int &pos) const
{
    QString kept = Windows1252::storableLine(input);
    if (kept != input) {
        pos = static_cast<int>(Windows1252::storableLine(QStringView(input).left(pos)).size());
        input = std::move(kept);
    }
    return Acceptable;
}
