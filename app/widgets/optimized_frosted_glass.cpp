#include "widgets/optimized_frosted_glass.h"

#include "design/design_tokens.h"
#include "design/palette.h"
#include "design/theme_watch.h"
#include "widgets/app_background.h"
#include "widgets/image_blur.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

OptimizedFrostedGlass::OptimizedFrostedGlass(QWidget *child, std::optional<QSize> size, qreal borderRadius,
    std::optional<QColor> color, QMargins padding, QWidget *parent)
    : QWidget(parent), m_radius(borderRadius), m_color(color)
{
    setAttribute(Qt::WA_TranslucentBackground);
    // The fill, highlight and border follow the theme of the moment; the blur follows the
    // background, which tells its own change.
    ThemeWatch::onThemeChanged(this, [this] { update(); });
    if (size)
        setFixedSize(*size);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(padding);
    if (child)
        layout->addWidget(child);
}

QColor OptimizedFrostedGlass::fillColor() const
{
    if (m_color)
        return *m_color;
    return DesignTokens::isDark() ? withOpacity(QColor(Palette::darkCard), 0.6) : withOpacity(Qt::white, 0.6);
}

bool OptimizedFrostedGlass::event(QEvent *event)
{
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show)
        attach();
    return QWidget::event(event);
}

void OptimizedFrostedGlass::attach()
{
    AppBackground *found = nullptr;
    for (QWidget *w = parentWidget(); w && !found; w = w->parentWidget())
        found = qobject_cast<AppBackground *>(w);
    if (found == m_background)
        return;
    if (m_background)
        disconnect(m_background, nullptr, this, nullptr);
    m_background = found;
    if (found)
        connect(found, &AppBackground::backgroundChanged, this, &OptimizedFrostedGlass::invalidate);
    invalidate();
}

void OptimizedFrostedGlass::invalidate()
{
    m_stale = true;
    update();
}

void OptimizedFrostedGlass::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    invalidate();
}

void OptimizedFrostedGlass::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    invalidate();
}

const QImage &OptimizedFrostedGlass::backdrop()
{
    if (!m_background) {
        m_blurred = QImage();
        return m_blurred;
    }
    const QPixmap page = m_background->backgroundPixmap();
    const QRect area(mapTo(m_background, QPoint(0, 0)), size());
    if (!m_stale && area == m_blurredFor && m_blurredGeneration == m_background->generation())
        return m_blurred;
    // Blur a margin around the panel too, so its edges take colour from outside it.
    const int pad = int(blurSigma * 3);
    const qreal dpr = page.devicePixelRatio();
    const QRect padded = area.adjusted(-pad, -pad, pad, pad).intersected(m_background->rect());
    const QImage source
        = page.copy(QRectF(QPointF(padded.topLeft()) * dpr, QSizeF(padded.size()) * dpr).toRect()).toImage();
    const QImage blurred = ImageBlur::gaussian(source, blurSigma);
    const QPoint inPadded = area.topLeft() - padded.topLeft();
    m_blurred = blurred.copy(QRectF(QPointF(inPadded) * dpr, QSizeF(area.size()) * dpr).toRect());
    m_blurred.setDevicePixelRatio(dpr);
    m_blurredFor = area;
    m_blurredGeneration = m_background->generation();
    m_stale = false;
    ++m_blurCount;
    return m_blurred;
}

void OptimizedFrostedGlass::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool dark = DesignTokens::isDark();
    const QRectF box = rect();
    // The drop shadow would fall outside the panel's bounds, which a widget cannot paint; inside
    // them it would only show as dark corners, so it is left out.
    QPainterPath shape;
    shape.addRoundedRect(box, m_radius, m_radius);
    p.save();
    p.setClipPath(shape);
    const QImage &behind = backdrop();
    if (!behind.isNull())
        p.drawImage(QPointF(0, 0), behind);
    p.fillPath(shape, fillColor());
    // Top highlight: a soft white glow along the upper edge.
    QLinearGradient highlight(box.topLeft(), QPointF(box.left(), box.top() + 12));
    highlight.setColorAt(0, withOpacity(Qt::white, dark ? 0.05 : 0.8));
    highlight.setColorAt(1, withOpacity(Qt::white, 0));
    p.fillRect(QRectF(box.left(), box.top(), box.width(), 12), highlight);
    p.restore();
    p.setPen(QPen(withOpacity(Qt::white, dark ? 0.15 : 0.6), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), m_radius - 0.5, m_radius - 0.5);
}
