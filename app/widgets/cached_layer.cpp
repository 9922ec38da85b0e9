/*
 * Keeps one painted copy of a widget's artwork and reuses it across repaints. A draw clips to the
 * requested region, compares the owner's present look with the one the pixmap was painted under,
 * and paints afresh only on a mismatch or when nothing is kept. Theme, text scale and owner events
 * merely empty the pixmap, so the cost waits for the next draw.
 */
#include "widgets/cached_layer.h"

#include "design/app_font.h"
#include "design/design_tokens.h"
#include "design/image_paint.h"
#include "design/text_paint.h"
#include "design/theme_watch.h"

#include <QEvent>
#include <QPainter>
#include <QRegion>
#include <QWidget>

CachedLayer::CachedLayer(QWidget *owner, Paint paint) : QObject(owner), m_owner(owner), m_paint(std::move(paint))
{
    owner->installEventFilter(this);
    // The look is also compared at every draw; dropping the layer here frees it at once.
    ThemeWatch::onThemeChanged(this, [this] { invalidate(); });
    ThemeWatch::onTextScaleChanged(this, [this] { invalidate(); });
}

void CachedLayer::invalidate()
{
    m_pixmap = QPixmap();
}

bool CachedLayer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_owner) {
        switch (event->type()) {
        case QEvent::FontChange:
        case QEvent::PaletteChange:
        case QEvent::StyleChange:
            invalidate();
            break;
        default:
            break;
        }
    }
    // The base filter returns false, so the owner still receives the event.
    return QObject::eventFilter(watched, event);
}

CachedLayer::Look CachedLayer::currentLook() const
{
    const qreal ratio = m_owner->devicePixelRatioF();
    // Sized in device pixels, rounded: 101×40 at ratio 1.5 gives 152×60.
    return Look{ (QSizeF(m_owner->size()) * ratio).toSize(), ratio, DesignTokens::isDark(),
        DesignTokens::primary().rgba(), AppFont::scale() };
}

const QPixmap &CachedLayer::layer()
{
    const Look look = currentLook();
    // The null test is needed because invalidate() leaves m_look as it was, so the looks could
    // still match.
    if (!m_pixmap.isNull() && look == m_look)
        return m_pixmap;
    QPixmap pixmap(look.pixels);
    pixmap.setDevicePixelRatio(look.ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // A painter on a pixmap does not start with the owner's font.
    painter.setFont(m_owner->font());
    m_paint(painter);
    painter.end();
    m_pixmap = pixmap;
    m_look = look;
    ++m_paints;
    return m_pixmap;
}

void CachedLayer::draw(QPainter &painter, const QRegion &region)
{
    // An empty size would give a null pixmap, which cannot be painted on.
    if (m_owner->size().isEmpty())
        return;
    painter.save();
    // Intersecting keeps any clip the caller has already set.
    painter.setClipRegion(region, Qt::IntersectClip);
    // The layout checks see texts painted on the widget only: while they record, no copy.
    if (TextPaint::isRecording()) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setFont(m_owner->font());
        m_paint(painter);
        painter.restore();
        return;
    }
    const QPixmap &pixmap = layer();
    ImagePaint::paintInBands(
        painter, QRectF(region.boundingRect()), ImagePaint::bandRows, [&] { painter.drawPixmap(0, 0, pixmap); });
    painter.restore();
}
