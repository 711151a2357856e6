#pragma once

#include <QProxyStyle>

// Qt's classic Windows style, whose indicator and margin metrics are those the form
// was laid out for (Fusion's wider radio indicator would clip captions), with two
// mends: a frame title whose accents rise above the face's ascent, as Tahoma's "Í"
// does, is set down far enough to be drawn whole inside the frame; and a radio
// indicator, an antialiased drawing of four circles that the window shows 34 times, is
// drawn once for each look and copied, where that gives the very same pixels.
class TClassicStyle : public QProxyStyle {
    Q_OBJECT

public:
    TClassicStyle();

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex *option,
                         SubControl subControl, const QWidget *widget) const override;

private:
    bool drawCopiedRadioIndicator(const QStyleOption *option, QPainter *painter,
                                  const QWidget *widget) const;
};
