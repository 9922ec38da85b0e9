#pragma once

#include "base/bean/article_model.h"
#include "modules/reading/widgets/article_cover_generator_painters.h"

#include <QColor>
#include <QList>
#include <QPixmap>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>

/// The drawing recipe of one article's cover.
struct _CoverConfig {
    QList<QColor> colors;
    /// "begin" and "end" as fractions of the box (0,0 top left).
    QPointF begin;
    QPointF end;
    QString pattern;
    CoverParams params;

    bool operator==(const _CoverConfig &) const = default;
};

/// The same sequence of draws for the same seed on every machine: our own generator (SplitMix64),
/// since the standard distributions differ between libraries.
class CoverRandom {
public:
    explicit CoverRandom(quint64 seed) : m_state(seed) { }
    /// Uniform in [0, 1).
    double nextDouble();
    /// Uniform in 0..bound-1.
    int nextInt(int bound);
    bool nextBool();

private:
    quint64 next();
    quint64 m_state;
};

/// Decorative covers for articles, which carry no pictures: a gradient with one of eight
/// patterns, a fine noise and a vignette, all chosen from the article id alone. Recipes are kept
/// for the run; painted covers are kept per id and size.
class ArticleCoverGenerator {
public:
    static const QList<QList<QColor>> &_gradientSchemes();
    /// "begin" and "end" of the four directions.
    static const QList<std::pair<QPointF, QPointF>> &_gradientDirections();
    static const QStringList &_decorativePatterns();

    /// A view of exactly `width` × `height` showing the article's cover.
    static QWidget *generateCover(const Article &article, qreal height, qreal width, QWidget *parent = nullptr);
    /// The painted cover (cached per id, size and pixel ratio).
    static QPixmap coverPixmap(const QString &id, QSize size, qreal devicePixelRatio = 1.0);
    /// Paints the cover into `rect` without any cache.
    static void paintCover(QPainter &painter, const QString &id, const QSizeF &size);

    /// The recipe of `id`, made once and cached.
    static const _CoverConfig &_getCoverConfig(const QString &id);
    /// The recipe made afresh (no cache): for tests and benchmarks.
    static _CoverConfig _makeCoverConfig(const QString &id);
    /// The sum of the UTF-16 units of `id`.
    static quint64 seedOf(const QString &id);
    static std::unique_ptr<CoverPainter> _buildDecorativePattern(
        const QString &pattern, const CoverParams &params, const QList<QColor> &colors);
    /// Empties both caches (benchmarks measure cold covers).
    static void clearCaches();
    static int cachedRecipeCount();
};

/// The widget `generateCover` returns.
class ArticleCoverView : public QWidget {
    Q_OBJECT
public:
    ArticleCoverView(QString id, QSize size, QWidget *parent = nullptr);
    QString articleId() const { return m_id; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_id;
};
