/*
 * Derives a cover from an article id and paints it in layers. The id's characters give a seed, the
 * seed drives a fixed sequence of draws, and those draws form a recipe of colours, direction,
 * pattern and noise. paintCover turns the recipe into pixels, coverPixmap keeps the result per id,
 * size and pixel ratio, and ArticleCoverView draws that pixmap. Both caches are static and shared
 * by all views; clearing them costs only time, as the same id yields the same recipe again.
 */
#include "modules/reading/widgets/article_cover_generator.h"

#include "modules/reading/widgets/article_cover_palette.h"

#include <QCache>
#include <QHash>
#include <QLinearGradient>
#include <QPaintEvent>
#include <QRadialGradient>

namespace {

QHash<QString, _CoverConfig> &coverConfigCache()
{
    static QHash<QString, _CoverConfig> cache;
    return cache;
}

/// Painted covers; bounded, unlike the recipes, since a pixmap is large.
QCache<QString, QPixmap> &coverPixmapCache()
{
    // Each entry is inserted at the default cost of 1, so the limit means 400 pixmaps whatever
    // their size. The cache owns them and deletes the least recently used ones when full.
    static QCache<QString, QPixmap> cache(400);
    return cache;
}

} // namespace

// Advances the state by a fixed step and returns a scrambled copy of it. The arithmetic relies on
// unsigned 64-bit wrap-around, and changing a constant or shift changes each cover.
quint64 CoverRandom::next()
{
    m_state += 0x9E3779B97F4A7C15ULL;
    quint64 z = m_state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

double CoverRandom::nextDouble()
{
    // Keeps the top 53 bits, as many as a double holds exactly, and divides by 2^53. The largest
    // result is 1 - 2^-53, so 1.0 is never returned.
    return double(next() >> 11) * (1.0 / 9007199254740992.0);
}

int CoverRandom::nextInt(int bound)
{
    // A bound of 1 or less returns 0 without a draw, so the sequence does not advance.
    if (bound <= 1)
        return 0;
    return int(next() % quint64(bound));
}

bool CoverRandom::nextBool()
{
    return (next() >> 63) != 0;
}

const QList<QList<QColor>> &ArticleCoverGenerator::_gradientSchemes()
{
    return ArticleCoverPalette::gradientSchemes();
}

const QList<std::pair<QPointF, QPointF>> &ArticleCoverGenerator::_gradientDirections()
{
    static const QList<std::pair<QPointF, QPointF>> directions{
        { QPointF(0, 0), QPointF(1, 1) },
        { QPointF(1, 0), QPointF(0, 1) },
        { QPointF(0.5, 0), QPointF(0.5, 1) },
        { QPointF(0, 1), QPointF(1, 0) },
    };
    return directions;
}

const QStringList &ArticleCoverGenerator::_decorativePatterns()
{
    static const QStringList patterns{
        QStringLiteral("aura_gradient"),
        QStringLiteral("reroror_typography"),
        QStringLiteral("geometric_glow"),
        QStringLiteral("modern_circles"),
        QStringLiteral("elegant_waves"),
        QStringLiteral("minimalist_dots"),
        QStringLiteral("gradient_overlay"),
        QStringLiteral("radial_pattern"),
    };
    return patterns;
}

// Adds up the character codes, so "12" gives 49 + 50 = 99, and "21" gives 99 and the same recipe.
// An empty id has seed 0.
quint64 ArticleCoverGenerator::seedOf(const QString &id)
{
    quint64 seed = 0;
    for (QChar c : id)
        seed += c.unicode();
    return seed;
}

// The order of the draws is part of the result: scheme, direction, pattern, the pattern's own
// parameters, then noise. Adding, removing or moving a draw shifts all later ones and changes
// existing covers.
_CoverConfig ArticleCoverGenerator::_makeCoverConfig(const QString &id)
{
    CoverRandom random(seedOf(id));
    _CoverConfig config;
    // The bounds are written out here and in the two picks below, so each must not exceed the
    // length of its list; a list that grows needs its bound raised as well.
    config.colors = _gradientSchemes().at(random.nextInt(20));
    const auto &direction = _gradientDirections().at(random.nextInt(4));
    config.begin = direction.first;
    config.end = direction.second;
    config.pattern = _decorativePatterns().at(random.nextInt(8));
    CoverParams &p = config.params;
    // Only the chosen pattern's parameters are drawn. The others keep their defaults, and patterns
    // without a branch here go straight to the noise.
    if (config.pattern == QLatin1String("reroror_typography")) {
        p.letterIndex = random.nextInt(29);
        p.offsetX = random.nextDouble();
        p.offsetY = random.nextDouble();
        p.rotation = random.nextDouble();
    } else if (config.pattern == QLatin1String("geometric_glow")) {
        for (bool &d : p.curveDirections)
            d = random.nextBool();
        for (CoverParams::Dot &dot : p.dotPositions) {
            dot.x = random.nextDouble();
            dot.y = random.nextDouble();
            dot.radius = random.nextDouble();
        }
    } else if (config.pattern == QLatin1String("modern_circles")) {
        p.centerX = random.nextDouble();
        p.centerY = random.nextDouble();
    } else if (config.pattern == QLatin1String("elegant_waves")) {
        for (double &o : p.waveOffsets)
            o = random.nextDouble();
    }
    // 200 points of three values each, 600 draws, taken last for every pattern.
    p.noisePoints.reserve(200);
    for (int i = 0; i < 200; ++i) {
        CoverParams::NoisePoint n;
        n.x = random.nextDouble();
        n.y = random.nextDouble();
        n.r = random.nextDouble();
        p.noisePoints.append(n);
    }
    return config;
}

// The reference points into the hash. Use it before another id is looked up or the caches are
// cleared, as an insert may move the entries.
const _CoverConfig &ArticleCoverGenerator::_getCoverConfig(const QString &id)
{
    auto &cache = coverConfigCache();
    auto it = cache.find(id);
    if (it == cache.end())
        it = cache.insert(id, _makeCoverConfig(id));
    return *it;
}

std::unique_ptr<CoverPainter> ArticleCoverGenerator::_buildDecorativePattern(
    const QString &pattern, const CoverParams &params, const QList<QColor> &colors)
{
    if (pattern == QLatin1String("reroror_typography"))
        return std::make_unique<RerororTypographyPatternPainter>(params);
    if (pattern == QLatin1String("geometric_glow"))
        return std::make_unique<GeometricGlowPatternPainter>(params);
    if (pattern == QLatin1String("modern_circles"))
        return std::make_unique<ModernCirclesPatternPainter>(params);
    if (pattern == QLatin1String("elegant_waves"))
        return std::make_unique<ElegantWavesPatternPainter>(params);
    if (pattern == QLatin1String("minimalist_dots"))
        return std::make_unique<MinimalistDotsPatternPainter>();
    if (pattern == QLatin1String("gradient_overlay"))
        return std::make_unique<GradientOverlayPatternPainter>();
    if (pattern == QLatin1String("radial_pattern"))
        return std::make_unique<RadialPatternPainter>();
    // Serves "aura_gradient" and any name not matched above, so the result is never null. It is
    // the one painter that needs the recipe's colours.
    return std::make_unique<AuraGradientPatternPainter>(colors);
}

// Layers go on from bottom to top: gradient, pattern, noise, vignette. The clip keeps them inside
// the box, and save and restore give the painter back as it was.
void ArticleCoverGenerator::paintCover(QPainter &painter, const QString &id, const QSizeF &size)
{
    const _CoverConfig &config = _getCoverConfig(id);
    const qreal w = size.width();
    const qreal h = size.height();
    painter.save();
    painter.setClipRect(QRectF(QPointF(0, 0), size));
    QLinearGradient gradient(
        QPointF(config.begin.x() * w, config.begin.y() * h), QPointF(config.end.x() * w, config.end.y() * h));
    const qsizetype n = config.colors.size();
    // Spreads the colours evenly: three land at 0, 0.5 and 1. A single colour goes to 0, which
    // avoids dividing by zero.
    for (qsizetype i = 0; i < n; ++i)
        gradient.setColorAt(n == 1 ? 0 : qreal(i) / qreal(n - 1), config.colors[i]);
    painter.fillRect(QRectF(QPointF(0, 0), size), gradient);

    _buildDecorativePattern(config.pattern, config.params, config.colors)->paint(painter, size);
    _NoisePainter(config.params.noisePoints).paint(painter, size);

    // The centre stays clear and only the outer part is tinted. For a 300 × 200 box the radius is
    // 240, so the tint starts 144 from the centre and the corners, about 180 away, get a little
    // over a third of it.
    QRadialGradient vignette(QPointF(w / 2, h / 2), 1.2 * qMin(w, h));
    vignette.setColorAt(0.6, Qt::transparent);
    vignette.setColorAt(1.0, ArticleCoverPalette::vignetteEdge());
    painter.fillRect(QRectF(QPointF(0, 0), size), vignette);
    painter.restore();
}

QPixmap ArticleCoverGenerator::coverPixmap(const QString &id, QSize size, qreal devicePixelRatio)
{
    // The ratio is part of the key, as in "7|120x80@2", so screens of different density do not
    // share a pixmap.
    const QString key = id + QLatin1Char('|') + QString::number(size.width()) + QLatin1Char('x')
        + QString::number(size.height()) + QLatin1Char('@') + QString::number(devicePixelRatio);
    if (QPixmap *cached = coverPixmapCache().object(key))
        return *cached;
    // Allocates device pixels but paints in logical units: 120 × 80 at ratio 2 holds 240 × 160
    // pixels, while paintCover still sees 120 × 80.
    QPixmap pixmap(size * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the pixmap is copied into the cache and
        // returned.
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        paintCover(painter, id, QSizeF(size));
    }
    coverPixmapCache().insert(key, new QPixmap(pixmap));
    return pixmap;
}

// Takes height before width, while QSize wants width first. Both are rounded to whole pixels, and
// without a parent the caller owns the widget.
QWidget *ArticleCoverGenerator::generateCover(const Article &article, qreal height, qreal width, QWidget *parent)
{
    return new ArticleCoverView(article.id, QSize(qRound(width), qRound(height)), parent);
}

void ArticleCoverGenerator::clearCaches()
{
    coverConfigCache().clear();
    coverPixmapCache().clear();
}

int ArticleCoverGenerator::cachedRecipeCount()
{
    return int(coverConfigCache().size());
}

ArticleCoverView::ArticleCoverView(QString id, QSize size, QWidget *parent) : QWidget(parent), m_id(std::move(id))
{
    setFixedSize(size);
    // Tells Qt not to clear the background first, which obliges paintEvent to cover the whole
    // widget.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void ArticleCoverView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Asks with the current ratio on each paint, so a move to a screen of another density fetches
    // a matching pixmap.
    painter.drawPixmap(0, 0, ArticleCoverGenerator::coverPixmap(m_id, size(), devicePixelRatioF()));
}
