#pragma once

#include <QColor>
#include <QPointer>
#include <QTimer>
#include <QWidget>

class QGraphicsEffect;

/// Outline of a default shimmer block: a rectangle with corner `radius`, or a circle.
struct ShimmerShape {
    qreal radius = 0;
    bool circle = false;

    static ShimmerShape rounded(qreal r) { return {r, false}; }
    static ShimmerShape oval() { return {0, true}; }
};

/// A block with a light band sweeping from left to right once every 1.2 s: the brick of every
/// skeleton placeholder. The view (the child, or a 0xFFF7F7F7 block) keeps its shape and has its
/// colours replaced, source-atop, by a base / highlight / base gradient.
///
/// The sweep's phase is read from fw::Clock, so a manual clock freezes it; the repaint timer runs
/// only while the widget is visible.
class CustomShimmerWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int periodMs = 1200;

    /// A default block of `width` × `height` in `shape`.
    CustomShimmerWidget(qreal width, qreal height, QColor baseColor, QColor highlightColor,
                        ShimmerShape shape = {}, QWidget *parent = nullptr);
    /// The sweep over `child` (owned); the child's own size and shape count.
    CustomShimmerWidget(QWidget *child, QColor baseColor, QColor highlightColor, QWidget *parent = nullptr);

    /// Phase of the sweep, 0 at the start of a cycle and approaching 1 at its end.
    qreal value() const;
    /// Whether the repaint timer runs.
    bool isAnimating() const { return m_ticker.isActive(); }
    QWidget *view() const { return m_view; }
    QColor baseColor() const { return m_base; }
    QColor highlightColor() const { return m_highlight; }

    /// Base and highlight of the list skeletons.
    static QColor skeletonBase(bool dark);
    static QColor skeletonHighlight(bool dark);
    /// A default block in the skeletons' colours.
    static CustomShimmerWidget *skeletonBlock(bool dark, qreal width, qreal height, ShimmerShape shape);
    /// A block of `colour` in `shape` that fills the place it is given, under the sweep.
    static CustomShimmerWidget *fillingBlock(QColor colour, ShimmerShape shape, QColor baseColor, QColor highlightColor);

    /// The gradient of the sweep at phase `v` for a view `width` wide.
    static QLinearGradient sweepGradient(qreal width, qreal v, const QColor &base, const QColor &highlight);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void install(QWidget *view);

    QColor m_base;
    QColor m_highlight;
    QPointer<QWidget> m_view;
    QTimer m_ticker;
    qint64 m_startMs;
};
