#include "tstorabletextvalidator.h"

#include "windows1252.h"

#include <algorithm>
#include <utility>

namespace {

// How many characters a and b share at their start.
qsizetype sharedStart(QStringView a, QStringView b)
{
    const qsizetype n = std::min(a.size(), b.size());
    return std::mismatch(a.begin(), a.begin() + n, b.begin()).first - a.begin();
}

// How many characters a and b share at their end, within their first `limit`.
qsizetype sharedEnd(QStringView a, QStringView b, qsizetype limit)
{
    const qsizetype n = std::min({a.size(), b.size(), limit});
    return std::mismatch(a.rbegin(), a.rbegin() + n, b.rbegin()).first - a.rbegin();
}

} // namespace

QValidator::State TStorableTextValidator::validate(QString &input, int &pos) const
{
    const qsizetype start = sharedStart(input, m_passed);
    const qsizetype end =
        sharedEnd(input, m_passed, std::min(input.size(), m_passed.size()) - start);
    const QStringView changed = QStringView(input).sliced(start, input.size() - start - end);
    const QString kept = Windows1252::storableLine(changed);
    if (kept != changed) {
        if (pos > input.size() - end)
            pos -= static_cast<int>(changed.size() - kept.size());
        else if (pos > start)
            pos = static_cast<int>(start +
                                   Windows1252::storableLine(changed.first(pos - start)).size());
        QString filtered;
        filtered.reserve(start + kept.size() + end);
        filtered.append(QStringView(input).first(start))
            .append(kept)
            .append(QStringView(input).last(end));
        input = std::move(filtered);
    }
    m_passed = input;
    return Acceptable;
}
