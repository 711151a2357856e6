// A radio indicator copied from the style's cache has the very pixels the Windows
// style draws in its place, in every look, on screens of every scale, on both kinds of
// raster a window paints on.
#include "tclassicstyle.h"

#include <QImage>
#include <QPainter>
#include <QRadioButton>
#include <QStyleFactory>
#include <QStyleOptionButton>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

class TestTClassicStyle : public QObject {
    Q_OBJECT

private slots:
    void radioIndicator_data();
    void radioIndicator();
};

void TestTClassicStyle::radioIndicator_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<qreal>("scale");
    QTest::addColumn<QImage::Format>("format");
    QTest::addColumn<QPoint>("at");

    const std::pair<const char *, QStyle::State> states[] = {
        {"off", QStyle::State_Enabled | QStyle::State_Off},
        {"on", QStyle::State_Enabled | QStyle::State_On},
        {"pressed", QStyle::State_Enabled | QStyle::State_Sunken | QStyle::State_Off},
        {"pressed on", QStyle::State_Enabled | QStyle::State_Sunken | QStyle::State_On},
        {"disabled", QStyle::State_Off},
        {"disabled on", QStyle::State_On},
    };
    for (const auto &[name, state] : states) {
        for (const qreal scale : {1.0, 1.5, 2.0}) {
            for (const QImage::Format format :
                 {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied}) {
                // (3, 5) falls between device pixels at 1.5, where no copy can match.
                for (const QPoint at : {QPoint(0, 0), QPoint(8, 2), QPoint(3, 5)}) {
                    QTest::addRow("%s, %g, %s, at %d,%d", name, scale,
                                  format == QImage::Format_RGB32 ? "RGB32" : "ARGB32PM", at.x(),
                                  at.y())
                        << int(state) << scale << format << at;
                }
            }
        }
    }
}

void TestTClassicStyle::radioIndicator()
{
    QFETCH(int, state);
    QFETCH(qreal, scale);
    QFETCH(QImage::Format, format);
    QFETCH(QPoint, at);

    // As in the form: a radio button in a frame, on the window's own background.
    QWidget window;
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, palette.color(QPalette::Button));
    window.setPalette(palette);
    QWidget frame(&window);
    QRadioButton button(&frame);

    TClassicStyle style;
    const std::unique_ptr<QStyle> windows(QStyleFactory::create(u"Windows"_s));
    QStyleOptionButton option;
    option.initFrom(&button);
    option.state = QStyle::State(state);
    option.rect = QRect(at, QSize(style.pixelMetric(QStyle::PM_ExclusiveIndicatorWidth),
                                  style.pixelMetric(QStyle::PM_ExclusiveIndicatorHeight)));

    const auto draw = [&](const QStyle &by) {
        QImage image((QSizeF(24, 24) * scale).toSize(), format);
        image.setDevicePixelRatio(scale);
        image.fill(palette.color(QPalette::Window));
        QPainter painter(&image);
        by.drawPrimitive(QStyle::PE_IndicatorRadioButton, &option, &painter, &button);
        return image;
    };
    const QImage expected = draw(*windows);
    QCOMPARE(draw(style), expected); // drawn, and put in the cache
    QCOMPARE(draw(style), expected); // copied from it
}

QTEST_MAIN(TestTClassicStyle)
#include "tst_tclassicstyle.moc"
