#include "tclassicstyle.h"

#include <QStyleFactory>
#include <QStyleOptionGroupBox>

using namespace Qt::StringLiterals;

TClassicStyle::TClassicStyle()
    : QProxyStyle(QStyleFactory::create(u"Windows"_s))
{
}

QRect TClassicStyle::subControlRect(ComplexControl control, const QStyleOptionComplex *option,
                                    SubControl subControl, const QWidget *widget) const
{
    QRect rect = QProxyStyle::subControlRect(control, option, subControl, widget);
    if (control == CC_GroupBox && subControl == SC_GroupBoxLabel) {
        if (const auto *box = qstyleoption_cast<const QStyleOptionGroupBox *>(option)) {
            const int rise = -box->fontMetrics.tightBoundingRect(box->text).top();
            rect.translate(0, std::max(0, rise - box->fontMetrics.ascent()));
        }
    }
    return rect;
}
