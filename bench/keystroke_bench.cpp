// A keystroke in a long edit box: talve's address box (its filter, font and limits)
// against a plain QLineEdit beside it with the same font, the same text and no limit on
// its length, keys typed in turn into one and the other in the middle of the text.
//
//   keystroke_bench [PAIRS]
//
// Prints, for each length, the median processor time of a key in each box and the
// median, min and max of the per-pair ratios.
#include "tapplication.h"
#include "tform1.h"

#include <QLineEdit>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <vector>

#include <time.h>

using namespace Qt::StringLiterals;

namespace {

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double threadMilliseconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// The processor time, in milliseconds, of one key typed in the middle of the box's
// text: on a machine shared with other work, a key's wall-clock time also counts the
// time the program waited for a processor.
double keystroke(QLineEdit &box)
{
    box.setCursorPosition(static_cast<int>(box.text().size() / 2));
    const double start = threadMilliseconds();
    QTest::keyClick(&box, Qt::Key_A);
    return threadMilliseconds() - start;
}

} // namespace

int main(int argc, char *argv[])
{
    // The boxes are measured without a display, where no server's latency mixes in.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication app(argc, argv);
    const int pairs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;

    TForm1 form;
    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        return 1;
    auto *talve = form.findChild<QLineEdit *>(u"Edit2"_s);
    QLineEdit plain(talve->parentWidget());
    plain.setGeometry(talve->geometry());
    plain.setFont(talve->font());
    plain.setMaxLength(std::numeric_limits<int>::max());

    std::printf("%-10s %14s %14s %7s %6s %6s\n", "characters", "talve, ms/key", "plain, ms/key",
                "ratio", "min", "max");
    for (const qsizetype length : {qsizetype(1) << 20, qsizetype(1) << 24}) {
        const QString line = u"José Pérez Núñez, Av. Italia 1234, apto. 5 – € "_s;
        QString text;
        text.reserve(length);
        while (text.size() < length)
            text.append(QStringView(line).first(std::min(line.size(), length - text.size())));
        talve->setText(text);
        plain.setText(text);
        if (talve->text() != plain.text())
            return 1;

        keystroke(*talve); // the first key after a new text also lays out the whole
        keystroke(plain);
        std::vector<double> own, theirs, ratios;
        for (int pair = 0; pair < pairs; ++pair) {
            // Every other pair starts with the other box.
            const bool talveFirst = pair % 2 == 0;
            const double first = keystroke(talveFirst ? *talve : plain);
            const double second = keystroke(talveFirst ? plain : *talve);
            own.push_back(talveFirst ? first : second);
            theirs.push_back(talveFirst ? second : first);
            ratios.push_back(own.back() / theirs.back());
        }
        std::printf("%-10lld %14.1f %14.1f %7.2f %6.2f %6.2f\n", static_cast<long long>(length),
                    median(own), median(theirs), median(ratios),
                    *std::min_element(ratios.begin(), ratios.end()),
                    *std::max_element(ratios.begin(), ratios.end()));
        if (talve->text() != plain.text())
            return 1;
    }
    return 0;
}
