/*
 * Hands drawing and layout to Qt's Windows style and steps in at two points. A radio indicator is
 * first offered to the copying path, which refuses before painting anything if a condition for an
 * identical copy fails, and the base style then draws it directly. The first indicator of a look
 * is rendered into an image and kept in the shared pixmap cache; later ones are copied from there.
 */
#include "tclassicstyle.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPixmapCache>
#include <QStyleFactory>
#include <QStyleOptionGroupBox>
#include <QWidget>

#include <cmath>

using namespace Qt::StringLiterals;

TClassicStyle::TClassicStyle()
    : QProxyStyle(QStyleFactory::create(u"Windows"_s))
{
}

void TClassicStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option,
                                  QPainter *painter, const QWidget *widget) const
{
    if (element == PE_IndicatorRadioButton && drawCopiedRadioIndicator(option, painter, widget))
        return;
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

bool TClassicStyle::drawCopiedRadioIndicator(const QStyleOption *option, QPainter *painter,
                                             const QWidget *widget) const
{
    // The antialiased edges blend with what lies beneath, so the copy is drawn on the
    // same background: the window's own colour, when nothing between the button and the
    // window fills a background of its own.
    if (!widget || widget->isWindow())
        return false;
    // Starts at the button itself and stops at the window, whose own brush is checked next.
    for (const QWidget *w = widget; !w->isWindow(); w = w->parentWidget()) {
        if (w->autoFillBackground())
            return false;
    }
    const QBrush background = widget->window()->palette().brush(widget->window()->backgroundRole());
    if (background.style() != Qt::SolidPattern || !background.isOpaque())
        return false;
    // And at the same place within a device pixel, on a plain raster of the same scale.
    const QTransform transform = painter->deviceTransform();
    const qreal scale = painter->device()->devicePixelRatio();
    // The corner must land on a whole device pixel: at scale 1.5, (10, 4) maps to (15, 6) and
    // passes, while (3, 4) maps to (4.5, 6) and is refused.
    const QPointF origin = transform.map(QPointF(option->rect.topLeft()));
    if (painter->paintEngine()->type() != QPaintEngine::Raster ||
        transform.type() > QTransform::TxScale || transform.m11() != scale ||
        transform.m22() != scale ||
        origin != QPointF(std::round(origin.x()), std::round(origin.y())) ||
        painter->opacity() != 1.0 ||
        painter->compositionMode() != QPainter::CompositionMode_SourceOver)
        return false;

    const QPalette &palette = option->palette;
    // Whatever changes the picture must be in the key, or a copy of another look would be shown.
    QString key = u"talve-radio-%1-%2x%3-%4-%5"_s
                      .arg(uint(option->state & (State_On | State_Sunken | State_Enabled)))
                      .arg(option->rect.width())
                      .arg(option->rect.height())
                      .arg(scale)
                      .arg(background.color().rgba());
    for (const QPalette::ColorRole role :
         {QPalette::Dark, QPalette::Shadow, QPalette::Light, QPalette::Midlight, QPalette::Button,
          QPalette::Base, QPalette::Text})
        key += u'-' + QString::number(palette.color(role).rgba());
    QPixmap copy;
    if (!QPixmapCache::find(key, &copy)) {
        // Sized in device pixels: 13 x 13 at scale 1.5 gives 19.5, rounded to 20.
        QImage image((QSizeF(option->rect.size()) * scale).toSize(),
                     QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(scale);
        image.fill(background.color());
        QPainter imagePainter(&image);
        QStyleOption at = *option;
        at.rect.moveTopLeft(QPoint());
        // Calls the base version by name: the override would come back here with the key still not
        // cached, and recurse.
        QProxyStyle::drawPrimitive(PE_IndicatorRadioButton, &at, &imagePainter, widget);
        imagePainter.end();
        copy = QPixmap::fromImage(std::move(image));
        // The cache may drop an entry at any time; the next indicator of that look then renders it
        // again.
        QPixmapCache::insert(key, copy);
    }
    painter->drawPixmap(option->rect.topLeft(), copy);
    return true;
}

QRect TClassicStyle::subControlRect(ComplexControl control, const QStyleOptionComplex *option,
                                    SubControl subControl, const QWidget *widget) const
{
    QRect rect = QProxyStyle::subControlRect(control, option, subControl, widget);
    if (control == CC_GroupBox && subControl == SC_GroupBoxLabel) {
        if (const auto *box = qstyleoption_cast<const QStyleOptionGroupBox *>(option)) {
            // The top is negative above the baseline, so rise is the text's height over it. With a
            // top of -13 and an ascent of 11 the label moves down 2 pixels; with -9 it stays.
            const int rise = -box->fontMetrics.tightBoundingRect(box->text).top();
            rect.translate(0, std::max(0, rise - box->fontMetrics.ascent()));
        }
    }
    return rect;
}
