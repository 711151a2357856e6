#pragma once

#include <QProxyStyle>

// Qt's classic Windows style, whose indicator and margin metrics are those the form
// was laid out for (Fusion's wider radio indicator would clip captions), with one
// mend: a frame title whose accents rise above the face's ascent, as Tahoma's "Í"
// does, is set down far enough to be drawn whole inside the frame.
class TClassicStyle : public QProxyStyle {
    Q_OBJECT

public:
    TClassicStyle();

    QRect subControlRect(ComplexControl control, const QStyleOptionComplex *option,
                         SubControl subControl, const QWidget *widget) const override;
};
