#include "widgets/app_background.h"

#include "design/design_tokens.h"
#include "design/image_paint.h"
#include "design/palette.h"
#include "design/theme_watch.h"
#include "global/services/theme_service.h"
#include "utils/log_utils.h"
#include "widgets/modern_background_painter.h"

#include <QFileInfo>
#include <QImageReader>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmapCache>
#include <QVBoxLayout>

namespace {

const QString kAppBackgroundTag = QStringLiteral("AppBackground");

QColor stop(QRgb rgb, qreal opacity = 1)
{
    return withOpacity(QColor::fromRgba(rgb), opacity);
}

// Decoded background images, shared by every page; keyed by source and file time so a replaced
// file is read again.
QPixmap decodedImage(const QString &source)
{
    const QFileInfo info(source);
    const QString key = QStringLiteral("AppBackground:%1:%2").arg(source).arg(info.lastModified().toMSecsSinceEpoch());
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap))
        return pixmap;
    QImageReader reader(source);
    const QImage image = reader.read();
    if (image.isNull()) {
        LogUtils::printLog(kAppBackgroundTag,
            QStringLiteral("background image unreadable: %1 (%2)").arg(source, reader.errorString()), {},
            LogLevel::warn);
        return {};
    }
    pixmap = QPixmap::fromImage(image);
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

// Every background alive, to share the pixmap of a look: the memory stays one pixmap per look
// shown, however many pages show it, and goes with the last background that holds it.
QList<AppBackground *> &liveBackgrounds()
{
    static QList<AppBackground *> all;
    return all;
}

} // namespace

AppBackground *AppBackground::enclosing(const QWidget *widget)
{
    for (QWidget *w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget())
        if (auto *found = qobject_cast<AppBackground *>(w))
            return found->pictureSource();
    return nullptr;
}

AppBackground *AppBackground::pictureSource() const
{
    // Within the window only: a dialog's background is not painted over its parent's.
    auto *source = const_cast<AppBackground *>(this);
    for (const QWidget *w = this; !w->isWindow() && w->parentWidget();) {
        w = w->parentWidget();
        auto *outer = qobject_cast<AppBackground *>(const_cast<QWidget *>(w));
        if (!outer)
            continue;
        // A page that keeps its own darkness inside the home's shows its own picture.
        if (outer->isDark() != source->isDark())
            break;
        source = outer;
    }
    return source;
}

AppBackground::AppBackground(QWidget *child, std::optional<bool> darkOverride, QWidget *parent)
    : QWidget(parent), m_darkOverride(darkOverride)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    setChild(child);
    ThemeWatch::onThemeChanged(this, [this] { rebuild(); });
    rebuild();
    liveBackgrounds().append(this);
}

AppBackground::~AppBackground()
{
    liveBackgrounds().removeOne(this);
}

void AppBackground::setChild(QWidget *child)
{
    if (m_child == child)
        return;
    delete m_child;
    m_child = child;
    if (child)
        layout()->addWidget(child);
}

bool AppBackground::isDark() const
{
    return m_darkOverride.value_or(DesignTokens::isDark());
}

QString AppBackground::imageSource()
{
    ThemeService *service = ThemeService::to();
    if (!service || !service->useCustomBackground.value())
        return {};
    const QString path = service->customBackgroundImagePath.value();
    if (path.isEmpty())
        return {};
    const QString kind = service->backgroundImageType.value();
    if (kind == QLatin1String("asset"))
        return path.startsWith(QLatin1Char(':')) ? path : QStringLiteral(":/") + path;
    // Checked at every build: a deleted file falls back to the plain background.
    if (kind == QLatin1String("file") && QFileInfo(path).isFile())
        return path;
    return {};
}

void AppBackground::rebuild()
{
    m_imageSource = imageSource();
    m_look = m_imageSource.isEmpty() ? Look::scaffold : Look::imageContainer;
    m_image = m_imageSource.isEmpty() ? QPixmap() : decodedImage(m_imageSource);
    m_cacheKey.clear();
    update();
    Q_EMIT backgroundChanged();
}

QString AppBackground::cacheKey() const
{
    return QStringLiteral("%1x%2@%3/%4/%5/%6/%7")
        .arg(width())
        .arg(height())
        .arg(devicePixelRatioF())
        .arg(isDark())
        .arg(DesignTokens::primary().rgba())
        .arg(DesignTokens::secondary().rgba())
        .arg(m_imageSource);
}

bool AppBackground::adoptShared(const QString &key)
{
    for (const AppBackground *other : std::as_const(liveBackgrounds())) {
        if (other != this && other->m_cacheKey == key && !other->m_cache.isNull()) {
            m_cache = other->m_cache;
            m_cacheKey = key;
            ++m_generation;
            return true;
        }
    }
    return false;
}

bool AppBackground::paintedDirectly(const QString &key)
{
    for (const AppBackground *background : std::as_const(liveBackgrounds()))
        if (background->m_paintedKey == key)
            return true;
    return false;
}

QPixmap AppBackground::backgroundPixmap()
{
    AppBackground *source = pictureSource();
    if (source == this)
        return ownPixmap();
    const QPixmap whole = source->ownPixmap();
    const qreal dpr = whole.devicePixelRatio();
    QPixmap part = whole.copy(QRectF(QPointF(mapTo(source, QPoint(0, 0))) * dpr, QSizeF(size()) * dpr).toRect());
    part.setDevicePixelRatio(dpr);
    return part;
}

QPixmap AppBackground::ownPixmap()
{
    const QSize logical = size();
    const qreal dpr = devicePixelRatioF();
    const QString key = cacheKey();
    if ((key != m_cacheKey || m_cache.isNull()) && !adoptShared(key)) {
        QPixmap pixmap(logical * dpr);
        pixmap.setDevicePixelRatio(dpr);
        // Opaque from the start: the pixmap then has no alpha channel and every paint of the page
        // copies it instead of blending a full window of pixels.
        pixmap.fill(DesignTokens::pageBackground(isDark()));
        QPainter painter(&pixmap);
        paintBackground(painter, logical);
        painter.end();
        m_cache = pixmap;
        m_cacheKey = key;
        ++m_generation;
    }
    return m_cache;
}

namespace {

// The soft layer is smooth everywhere but at the circles' faint rims, so a copy painted at a
// quarter of the size and drawn enlarged differs by a few levels at most, for a fraction of the
// cost: a window of radial and linear gradients is the largest part of a page's first frame.
constexpr int softLayerReduction = 4;

void paintSoftLayerOver(QPainter &painter, const QSizeF &size, const QColor &page, bool dark, const QRectF &covered)
{
    painter.fillRect(covered, page);
    QLinearGradient gradient(QPointF(0, 0), QPointF(size.width(), size.height()));
    if (dark) {
        gradient.setColorAt(0, stop(Palette::slate900));
        gradient.setColorAt(0.5, stop(Palette::slate900, 0.95));
        gradient.setColorAt(1, stop(Palette::slate900, 0.9));
    } else {
        gradient.setColorAt(0, stop(Palette::slate50));
        gradient.setColorAt(0.5, stop(Palette::slate100));
        gradient.setColorAt(1, stop(Palette::slate200, 0.5));
    }
    painter.fillRect(covered, gradient);
}

} // namespace

void AppBackground::paintSoftLayer(QPainter &painter, const QSizeF &size, bool dark)
{
    paintSoftLayerOver(painter, size, DesignTokens::pageBackground(dark), dark, QRectF(QPointF(0, 0), size));
    ModernBackgroundPainter(dark).paintSoftCircles(painter, size, DesignTokens::primary(), DesignTokens::secondary());
}

const QImage &AppBackground::softLayer(const QSize &size) const
{
    const QString key = cacheKey();
    if (key == m_softLayerKey && !m_softLayer.isNull())
        return m_softLayer;
    const bool dark = isDark();
    const QColor primary = DesignTokens::primary(), secondary = DesignTokens::secondary();
    const QColor page = DesignTokens::pageBackground(dark);
    const QSizeF area(size);
    constexpr int k = softLayerReduction;
    // One spare pixel on each far edge, so the enlarged copy never samples past the layer.
    QImage reduced((size.width() + k - 1) / k + 1, (size.height() + k - 1) / k + 1, QImage::Format_RGB32);
    // In one piece on a pool thread: on this one the raster engine would hand each circle to the
    // pool, which starts a thread per core for a first frame (and in bands of a few rows, which it
    // keeps, the layer costs four times as much).
    ImagePaint::paintOnPoolThread([&] {
        QPainter small(&reduced);
        small.scale(1.0 / k, 1.0 / k);
        paintSoftLayerOver(small, area, page, dark, QRectF(0, 0, reduced.width() * k, reduced.height() * k));
        ModernBackgroundPainter(dark).paintSoftCircles(small, area, primary, secondary);
    });
    m_softLayer = std::move(reduced);
    m_softLayerKey = key;
    return m_softLayer;
}

void AppBackground::paintBackground(QPainter &painter, const QSize &size) const
{
    const bool dark = isDark();
    const QRectF area(QPointF(0, 0), size);
    const ModernBackgroundPainter pattern(dark);
    const QColor primary = DesignTokens::primary(), secondary = DesignTokens::secondary();

    if (m_look == Look::scaffold) {
        constexpr int k = softLayerReduction;
        const QImage &reduced = softLayer(size);
        ImagePaint::drawSmoothlyScaled(painter, area, reduced, QRectF(0, 0, area.width() / k, area.height() / k));
        pattern.paintDetails(painter, area.size(), primary, secondary);
        return;
    }

    paintSoftLayerOver(painter, area.size(), DesignTokens::pageBackground(dark), dark, area);
    if (!m_image.isNull()) {
        // Cover: scale to fill, crop the overflow evenly.
        const QSizeF scaled = QSizeF(m_image.size()).scaled(area.size(), Qt::KeepAspectRatioByExpanding);
        const QRectF target((area.width() - scaled.width()) / 2, (area.height() - scaled.height()) / 2, scaled.width(),
            scaled.height());
        painter.save();
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setClipRect(area);
        painter.drawPixmap(target, m_image, QRectF(m_image.rect()));
        painter.restore();
    }
    painter.fillRect(area, dark ? stop(Palette::slate900, 0.3) : stop(Palette::white, 0.2));
    pattern.paint(painter, area.size(), primary, secondary);
}

void AppBackground::paintEvent(QPaintEvent *event)
{
    AppBackground *source = pictureSource();
    follow(source);
    QPainter painter(this);
    // Inside another background, in that one's coordinates: both paint one picture, pixel for pixel.
    const QPoint at = source == this ? QPoint() : mapTo(source, QPoint(0, 0));
    painter.translate(-at);
    source->paintPicture(painter, event->region().translated(at), *this);
}

void AppBackground::paintPicture(QPainter &painter, const QRegion &region, AppBackground &shown)
{
    const QString key = cacheKey();
    const bool cached = (key == m_cacheKey && !m_cache.isNull()) || adoptShared(key);
    // A first frame at a look draws the dirty part directly: a whole window of it costs more than
    // the part a page shows at first. The image look keeps its pixmap once most of it is painted
    // again by any background, since scaling the picture costs more than the copy. The plain look
    // makes its pixmap (3.7 MB for a window) only when the background showing it is shown again
    // after it painted that look (a tab or page returned to): a page that stays shown, the home
    // at rest, repaints directly and holds none. Once made, the pixmap serves every background of
    // the look; small repaints (a hover, a shimmer) go on painting directly. "Most" counts against
    // this picture's whole size, also when a background inside it shows a part of it.
    qint64 dirty = 0;
    for (const QRect &r : region)
        dirty += qint64(r.width()) * r.height();
    const bool most = dirty * 2 >= qint64(width()) * height();
    const bool again
        = m_look == Look::scaffold ? shown.m_shownAgain && shown.m_paintedKey == key : paintedDirectly(key);
    if (most)
        shown.m_shownAgain = false;
    if (!cached && !(most && again)) {
        if (most)
            shown.m_paintedKey = key;
        painter.setClipRegion(region);
        paintBackground(painter, size());
        return;
    }
    const QPixmap pixmap = ownPixmap();
    const QRect r = region.boundingRect();
    // In bands: a window-tall copy would go to the raster engine's thread pool.
    painter.setClipRegion(region);
    ImagePaint::paintInBands(painter, QRectF(r), ImagePaint::bandRows, [&] {
        painter.drawPixmap(
            r, pixmap, QRectF(r.topLeft() * pixmap.devicePixelRatio(), r.size() * pixmap.devicePixelRatio()).toRect());
    });
}

void AppBackground::follow(AppBackground *source)
{
    AppBackground *outer = source == this ? nullptr : source;
    if (outer == m_followed)
        return;
    if (m_followed)
        disconnect(m_followed, &AppBackground::backgroundChanged, this, nullptr);
    m_followed = outer;
    if (outer)
        connect(outer, &AppBackground::backgroundChanged, this, [this] {
            update();
            Q_EMIT backgroundChanged();
        });
}

void AppBackground::showEvent(QShowEvent *event)
{
    m_shownAgain = !m_paintedKey.isEmpty();
    QWidget::showEvent(event);
}

void AppBackground::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    Q_EMIT backgroundChanged();
}

void AppBackground::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    // Moved inside the background it shows, it shows another part of that picture: the copy of
    // its old pixels that Qt makes for a moved opaque widget would be wrong.
    if (m_followed) {
        update();
        Q_EMIT backgroundChanged();
    }
}
