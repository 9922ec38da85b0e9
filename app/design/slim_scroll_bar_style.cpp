/*
 * Replaces the geometry, painting and a few hints of scroll bars and passes everything else to the
 * base style. `subControlRect` is the centre: Qt asks it where a press landed, and
 * `drawComplexControl` asks it where to paint, so the handle seen and the handle grabbed agree.
 * `install` puts the style on the application and needs a QApplication to exist first.
 */
#include "design/slim_scroll_bar_style.h"

#include <QApplication>
#include <QPainter>
#include <QStyleOptionSlider>

int SlimScrollBarStyle::pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const
{
    switch (metric) {
    case PM_ScrollBarExtent:
        return extent;
    case PM_ScrollBarSliderMin:
        return 32;
    default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

QRect SlimScrollBarStyle::subControlRect(ComplexControl control, const QStyleOptionComplex *option, SubControl sub,
                                         const QWidget *widget) const
{
    const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(option);
    if (control != CC_ScrollBar || !bar)
        return QProxyStyle::subControlRect(control, option, sub, widget);

    const QRect whole = bar->rect;
    const bool horizontal = bar->orientation == Qt::Horizontal;
    const int length = horizontal ? whole.width() : whole.height();
    const int range = bar->maximum - bar->minimum;
    const int minimum = pixelMetric(PM_ScrollBarSliderMin, option, widget);
    // The handle takes the share of the bar that one page takes of the whole content: length 400,
    // range 600 and page 200 give 400 * 200 / 800 = 100. The 64-bit product keeps long documents
    // from overflowing.
    int handle = range > 0 ? int(qint64(length) * bar->pageStep / (range + bar->pageStep)) : length;
    // A range of 9800 would give only 8 pixels, raised here to 32. On a bar shorter than 32 the
    // lower bound drops to the bar's length, so it never exceeds the upper one.
    handle = qBound(qMin(minimum, length), handle, length);
    // The handle travels over what it leaves free: position 300 of 0..600 with 300 pixels free
    // starts at 150.
    const int start = sliderPositionFromValue(bar->minimum, bar->maximum, bar->sliderPosition, length - handle,
                                              bar->upsideDown);
    const QRect slider = horizontal ? QRect(whole.x() + start, whole.y(), handle, whole.height())
                                    : QRect(whole.x(), whole.y() + start, whole.width(), handle);
    switch (sub) {
    case SC_ScrollBarAddLine:
    case SC_ScrollBarSubLine:
        return {};
    case SC_ScrollBarGroove:
        return whole;
    case SC_ScrollBarSlider:
        return slider;
    case SC_ScrollBarSubPage:
        return horizontal ? QRect(whole.x(), whole.y(), start, whole.height())
                          : QRect(whole.x(), whole.y(), whole.width(), start);
    // QRect's `right()` is the last pixel inside, hence the + 1. A handle over 150..249 of 400
    // leaves 399 - 249 = 150 pixels from 250 on.
    case SC_ScrollBarAddPage:
        return horizontal ? QRect(slider.right() + 1, whole.y(), whole.right() - slider.right(), whole.height())
                          : QRect(whole.x(), slider.bottom() + 1, whole.width(), whole.bottom() - slider.bottom());
    default:
        return QProxyStyle::subControlRect(control, option, sub, widget);
    }
}

void SlimScrollBarStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                                            QPainter *painter, const QWidget *widget) const
{
    const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(option);
    if (control != CC_ScrollBar || !bar) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    if (bar->maximum <= bar->minimum)
        return; // nothing to scroll: no handle
    const bool active = bar->state & (State_MouseOver | State_Sunken);
    QColor colour = bar->palette.color(QPalette::PlaceholderText);
    colour.setAlphaF(active ? 0.7 : 0.4);
    // The inset narrows only the painting: the 8-pixel bar shows a 4-pixel handle with radius 2,
    // while the full width still takes the mouse.
    const QRectF handle = QRectF(subControlRect(control, option, SC_ScrollBarSlider, widget)).adjusted(2, 2, -2, -2);
    const qreal radius = qMin(handle.width(), handle.height()) / 2;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(colour);
    painter->drawRoundedRect(handle, radius, radius);
    painter->restore();
}

int SlimScrollBarStyle::styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                                  QStyleHintReturn *returnData) const
{
    if (hint == SH_ScrollBar_Transient)
        return 0;
    if (hint == SH_ScrollBar_ContextMenu)
        return 0;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

void SlimScrollBarStyle::install()
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    if (qobject_cast<SlimScrollBarStyle *>(QApplication::style()))
        return;
    // The proxy takes its base style by name so the application keeps owning only one style.
    QApplication::setStyle(new SlimScrollBarStyle(QApplication::style()->name()));
}
