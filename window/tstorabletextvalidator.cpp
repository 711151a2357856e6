#include "tstorabletextvalidator.h"

#include "windows1252.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

// Whole blocks at memcmp's pace; then character by character within the first block
// that differs.
constexpr qsizetype block = 4096;

// How many characters a and b share at their start.
qsizetype sharedStart(QStringView a, QStringView b)
{
    const qsizetype n = std::min(a.size(), b.size());
    qsizetype i = 0;
    while (i + block <= n && std::memcmp(a.data() + i, b.data() + i, block * sizeof(QChar)) == 0)
        i += block;
    return std::mismatch(a.begin() + i, a.begin() + n, b.begin() + i).first - a.begin();
}

// How many characters a and b share at their end, within their last `limit`.
qsizetype sharedEnd(QStringView a, QStringView b, qsizetype limit)
{
    const qsizetype n = std::min({a.size(), b.size(), limit});
    qsizetype i = 0;
    while (i + block <= n &&
           std::memcmp(a.end() - i - block, b.end() - i - block, block * sizeof(QChar)) == 0)
        i += block;
    return std::mismatch(a.rbegin() + i, a.rbegin() + n, b.rbegin() + i).first - a.rbegin();
}

} // namespace

QValidator::State TStorableTextValidator::validate(QString &input, int &pos) const
{
    // From one character before the first that differs: an accent typed or pasted on
    // its own joins the letter before it.
    const qsizetype start = std::max<qsizetype>(sharedStart(input, m_passed) - 1, 0);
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
    // A copy of its own, in the storage of the one before: a share of the box's text
    // would have the box copy all of it before its next change.
    m_passed.resize(input.size());
    std::copy(input.cbegin(), input.cend(), m_passed.begin());
    return Acceptable;
}
