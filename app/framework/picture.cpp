#include "framework/picture.h"

#include <QBackingStore>
#include <QImage>
#include <QWindow>

namespace fw {

namespace {

// Whether `layer`, stacked above, shows something over `rect` (in the coordinates of `top`): it
// fills its background there, or a shown child of it lies there.
bool showsWidgetIn(QWidget *layer, QWidget *top, const QRect &rect)
{
    if (!layer->isVisible() || layer->isWindow()
        || !QRect(layer->mapTo(top, QPoint(0, 0)), layer->size()).intersects(rect))
        return false;
    if (layer->autoFillBackground())
        return true;
    for (QObject *child : layer->children()) {
        if (!child->isWidgetType())
            continue;
        auto *widget = static_cast<QWidget *>(child);
        if (widget->isVisible() && !widget->isWindow()
            && QRect(widget->mapTo(top, QPoint(0, 0)), widget->size()).intersects(rect))
            return true;
    }
    return false;
}

// Whether a sibling stacked above `widget` or above one of its ancestors shows something over `rect`.
bool coveredAbove(QWidget *widget, QWidget *top, const QRect &rect)
{
    for (QWidget *w = widget; w && w != top; w = w->parentWidget()) {
        const QObjectList &siblings = w->parentWidget()->children();
        for (qsizetype i = siblings.indexOf(w) + 1; i < siblings.size(); ++i) {
            if (siblings.at(i)->isWidgetType() && showsWidgetIn(static_cast<QWidget *>(siblings.at(i)), top, rect))
                return true;
        }
    }
    return false;
}

// `rect` of `image` without its alpha channel. A window's store of 32-bit pixels is copied in one
// pass, its alpha (which the window system ignores) set opaque: this copy holds up the first
// frame of a page change, and a copy followed by a conversion touched twice the memory.
QImage opaqueCopy(const QImage &image, const QRect &rect)
{
    const QImage::Format format = image.format();
    // Already without alpha: one copy of the rows.
    if (format == QImage::Format_RGB32)
        return image.copy(rect);
    if (format != QImage::Format_ARGB32_Premultiplied)
        return image.copy(rect).convertToFormat(QImage::Format_RGB32);
    QImage copy(rect.size(), QImage::Format_RGB32);
    if (copy.isNull())
        return {};
    // The alpha byte of a 32-bit pixel, set full.
    constexpr QRgb opaque = QRgb(255) << 24;
    for (int y = 0; y < rect.height(); ++y) {
        const auto *from = reinterpret_cast<const QRgb *>(image.constScanLine(rect.y() + y)) + rect.x();
        auto *to = reinterpret_cast<QRgb *>(copy.scanLine(y));
        for (int x = 0; x < rect.width(); ++x)
            to[x] = from[x] | opaque;
    }
    return copy;
}

} // namespace

QPixmap grabPicture(QWidget *widget)
{
    if (!widget)
        return {};
    QPixmap picture = widget->grab();
    // Qt lays out more than the pictured widget (its window's pending layouts too).
    restoreStrandedUpdates(widget->window());
    return picture;
}

QPixmap shownPicture(QWidget *widget)
{
    if (!widget || !widget->isVisible())
        return {};
    QWidget *top = widget->window();
    const QWindow *native = top->windowHandle();
    QBackingStore *store = top->backingStore();
    if (!native || !native->isExposed() || !store)
        return {};
    QPaintDevice *device = store->paintDevice();
    if (!device || device->devType() != QInternal::Image)
        return {};
    const QRect rect(widget->mapTo(top, QPoint(0, 0)), widget->size());
    if (coveredAbove(widget, top, rect))
        return {};
    const auto *image = static_cast<const QImage *>(device);
    const qreal ratio = image->devicePixelRatio();
    const QRect pixels = QRectF(QPointF(rect.topLeft()) * ratio, QSizeF(rect.size()) * ratio).toAlignedRect();
    if (!image->rect().contains(pixels))
        return {};
    // What the screen shows is opaque: without an alpha channel, whatever covers the widget with
    // this picture can say so and spare painting what lies below.
    QImage copy = opaqueCopy(*image, pixels);
    if (copy.isNull())
        return {};
    copy.setDevicePixelRatio(ratio);
    return QPixmap::fromImage(std::move(copy));
}

void restoreStrandedUpdates(QWidget *root)
{
    if (!root)
        return;
    const QList<QWidget *> children = root->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (QWidget *child : children) {
        if (child->isWindow())
            continue;
        // Off by an explicit setUpdatesEnabled(false) stays off; off only by inheritance follows the parent.
        if (!child->updatesEnabled() && root->updatesEnabled() && !child->testAttribute(Qt::WA_ForceUpdatesDisabled))
            child->setUpdatesEnabled(true);
        restoreStrandedUpdates(child);
    }
}

} // namespace fw
