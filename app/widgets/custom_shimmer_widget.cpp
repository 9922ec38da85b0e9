#include "widgets/custom_shimmer_widget.h"

#include "design/design_tokens.h"
#include "design/palette.h"
#include "framework/clock.h"

#include <QGraphicsEffect>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

namespace {

/// The kit's own block: an opaque shape of one colour, of a fixed size or filling its place.
class ShimmerBlock : public QWidget {
    Q_OBJECT
public:
    ShimmerBlock(qreal w, qreal h, ShimmerShape shape, QColor colour = QColor(Palette::pageGrey))
        : m_shape(shape), m_colour(colour)
    {
        if (w > 0 && h > 0)
            setFixedSize(int(std::round(w)), int(std::round(h)));
        else
            setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        setAttribute(Qt::WA_TranslucentBackground);
    }

    QPainterPath outline() const
    {
        QPainterPath path;
        const QRectF r = rect();
        if (m_shape.circle)
            path.addEllipse(r);
        else
            path.addRoundedRect(r, m_shape.radius, m_shape.radius);
        return path;
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(outline(), m_colour);
    }

private:
    ShimmerShape m_shape;
    QColor m_colour;
};

/// Paints its widget through the sweep: the widget's pixels keep their alpha and take the
/// gradient's colours, source-atop.
class ShimmerEffect : public QGraphicsEffect {
    Q_OBJECT
public:
    explicit ShimmerEffect(CustomShimmerWidget *owner)
        : QGraphicsEffect(owner)
        , m_owner(owner)
    {
    }

protected:
    void draw(QPainter *painter) override
    {
        // A block of the kit is opaque inside its outline, so the sweep over it is the gradient
        // painted on top within that outline: no picture of the frame is needed.
        if (auto *block = m_owner ? qobject_cast<ShimmerBlock *>(m_owner->view()) : nullptr) {
            drawSource(painter);
            painter->save();
            painter->setRenderHint(QPainter::Antialiasing);
            painter->fillPath(block->outline(),
                CustomShimmerWidget::sweepGradient(block->width(), m_owner->value(), m_owner->baseColor(),
                    m_owner->highlightColor()));
            painter->restore();
            return;
        }
        // Any other view is drawn into a picture of this frame only: QGraphicsEffect::sourcePixmap would
        // keep a copy of every last frame in the pixmap cache (close to 1 MB for a banner block).
        const QRectF bounds = sourceBoundingRect(Qt::LogicalCoordinates);
        if (bounds.isEmpty())
            return;
        const qreal dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        QImage image((bounds.size() * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(dpr);
        image.fill(Qt::transparent);
        {
            QPainter p(&image);
            p.translate(-bounds.topLeft());
            // The view and its children alone, as sourcePixmap renders them: drawSource into another
            // painter would also fill the view's window background, corners and all.
            if (QWidget *view = m_owner ? m_owner->view() : nullptr)
                view->render(&p, QPoint(), QRegion(), QWidget::DrawChildren);
            else
                drawSource(&p);
            p.resetTransform();
            p.setCompositionMode(QPainter::CompositionMode_SourceAtop);
            p.fillRect(QRectF(QPointF(0, 0), bounds.size()),
                       CustomShimmerWidget::sweepGradient(bounds.width(), m_owner ? m_owner->value() : 0,
                                                          m_owner ? m_owner->baseColor() : QColor(),
                                                          m_owner ? m_owner->highlightColor() : QColor()));
        }
        painter->drawImage(bounds.topLeft(), image);
    }

private:
    QPointer<CustomShimmerWidget> m_owner;
};

} // namespace

CustomShimmerWidget::CustomShimmerWidget(qreal width, qreal height, QColor baseColor, QColor highlightColor,
                                         ShimmerShape shape, QWidget *parent)
    : QWidget(parent)
    , m_base(baseColor)
    , m_highlight(highlightColor)
    , m_startMs(fw::Clock::instance().nowMs())
{
    install(new ShimmerBlock(width, height, shape));
}

CustomShimmerWidget::CustomShimmerWidget(QWidget *child, QColor baseColor, QColor highlightColor, QWidget *parent)
    : QWidget(parent)
    , m_base(baseColor)
    , m_highlight(highlightColor)
    , m_startMs(fw::Clock::instance().nowMs())
{
    install(child ? child : new QWidget);
}

void CustomShimmerWidget::install(QWidget *view)
{
    m_view = view;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
    view->setGraphicsEffect(new ShimmerEffect(this));
    m_ticker.setInterval(16);
    connect(&m_ticker, &QTimer::timeout, this, [this] {
        if (m_view)
            m_view->update();
    });
}

qreal CustomShimmerWidget::value() const
{
    const qint64 elapsed = fw::Clock::instance().nowMs() - m_startMs;
    const qint64 phase = ((elapsed % periodMs) + periodMs) % periodMs;
    return qreal(phase) / periodMs;
}

QLinearGradient CustomShimmerWidget::sweepGradient(qreal width, qreal v, const QColor &base, const QColor &highlight)
{
    // The gradient spans the view's width, shifted by (2v − 1)·w; beyond it the base colour holds.
    const qreal dx = (2 * v - 1) * width;
    QLinearGradient g(QPointF(dx, 0), QPointF(dx + width, 0));
    g.setSpread(QGradient::PadSpread);
    g.setColorAt(0.1, base);
    g.setColorAt(0.5, highlight);
    g.setColorAt(0.9, base);
    return g;
}

QColor CustomShimmerWidget::skeletonBase(bool dark)
{
    return dark ? withOpacity(Qt::white, 0.05) : withOpacity(QColor(Palette::grey500), 0.1);
}

QColor CustomShimmerWidget::skeletonHighlight(bool dark)
{
    return dark ? withOpacity(Qt::white, 0.1) : withOpacity(QColor(Palette::grey500), 0.2);
}

CustomShimmerWidget *CustomShimmerWidget::fillingBlock(QColor colour, ShimmerShape shape, QColor baseColor,
                                                       QColor highlightColor)
{
    return new CustomShimmerWidget(new ShimmerBlock(0, 0, shape, colour), baseColor, highlightColor);
}

CustomShimmerWidget *CustomShimmerWidget::skeletonBlock(bool dark, qreal width, qreal height, ShimmerShape shape)
{
    return new CustomShimmerWidget(width, height, skeletonBase(dark), skeletonHighlight(dark), shape);
}

void CustomShimmerWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_ticker.start();
}

void CustomShimmerWidget::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_ticker.stop();
}

#include "custom_shimmer_widget.moc"
