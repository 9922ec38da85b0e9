#include "widgets/optimized_frosted_glass.h"

#include "design/design_tokens.h"
#include "design/palette.h"
#include "design/theme_watch.h"
#include "widgets/backdrop_blur.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

OptimizedFrostedGlass::OptimizedFrostedGlass(QWidget *child, std::optional<QSize> size, qreal borderRadius,
    std::optional<QColor> color, QMargins padding, QWidget *parent)
    : QWidget(parent), m_radius(borderRadius), m_color(color), m_backdrop(new BackdropBlur(this, blurSigma))
{
    connect(m_backdrop, &BackdropBlur::stale, this, qOverload<>(&QWidget::update));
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

int OptimizedFrostedGlass::blurCount() const
{
    return m_backdrop->blurCount();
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
    const QImage &behind = m_backdrop->image(rect());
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
