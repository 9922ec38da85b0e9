#pragma once

#include <QColor>
#include <QList>
#include <QPainter>
#include <QSizeF>

#include <array>
#include <functional>
#include <memory>

/// The random details of one cover (the recipe's `params`); only the pattern's own fields are
/// drawn, the others stay zero.
struct CoverParams {
    struct Dot {
        double x = 0, y = 0, radius = 0;
        bool operator==(const Dot &) const = default;
    };
    struct NoisePoint {
        double x = 0, y = 0, r = 0;
        bool operator==(const NoisePoint &) const = default;
    };
    // "reroror_typography"
    int letterIndex = 0;
    double offsetX = 0, offsetY = 0, rotation = 0;
    // "geometric_glow"
    std::array<bool, 3> curveDirections{};
    std::array<Dot, 5> dotPositions{};
    // "modern_circles"
    double centerX = 0, centerY = 0;
    // "elegant_waves"
    std::array<double, 3> waveOffsets{};
    // every pattern
    QList<NoisePoint> noisePoints;

    bool operator==(const CoverParams &) const = default;
};

/// One layer of a cover, painted onto a canvas of the cover's size.
class CoverPainter {
public:
    virtual ~CoverPainter() = default;
    virtual void paint(QPainter &painter, const QSizeF &size) const = 0;
};

/// The whole canvas blurred: `draw` paints into a transparent layer padded by three sigmas, which
/// is blurred and drawn back, so shapes at the edge fade out instead of being cut.
void paintBlurredLayer(QPainter &painter, const QSizeF &size, qreal sigma, const std::function<void(QPainter &)> &draw);

class _NoisePainter : public CoverPainter {
public:
    explicit _NoisePainter(QList<CoverParams::NoisePoint> points) : m_points(std::move(points)) { }
    void paint(QPainter &painter, const QSizeF &size) const override;

private:
    QList<CoverParams::NoisePoint> m_points;
};

class AuraGradientPatternPainter : public CoverPainter {
public:
    explicit AuraGradientPatternPainter(QList<QColor> colors) : m_colors(std::move(colors)) { }
    void paint(QPainter &painter, const QSizeF &size) const override;
    /// c1, c2 (white when missing) and c3 (c1 at 0.5 when missing), each at its circle's alpha.
    static std::array<QColor, 3> circleColors(const QList<QColor> &colors);

private:
    QList<QColor> m_colors;
};

class RerororTypographyPatternPainter : public CoverPainter {
public:
    explicit RerororTypographyPatternPainter(CoverParams params) : m_params(std::move(params)) { }
    void paint(QPainter &painter, const QSizeF &size) const override;
    /// The 29 capitals (no Ё, Й, Ъ, Ь).
    static const QString &letters();

private:
    CoverParams m_params;
};

class GeometricGlowPatternPainter : public CoverPainter {
public:
    explicit GeometricGlowPatternPainter(CoverParams params) : m_params(std::move(params)) { }
    void paint(QPainter &painter, const QSizeF &size) const override;

private:
    CoverParams m_params;
};

class ModernCirclesPatternPainter : public CoverPainter {
public:
    explicit ModernCirclesPatternPainter(CoverParams params) : m_params(std::move(params)) { }
    void paint(QPainter &painter, const QSizeF &size) const override;

private:
    CoverParams m_params;
};

class ElegantWavesPatternPainter : public CoverPainter {
public:
    explicit ElegantWavesPatternPainter(CoverParams params) : m_params(std::move(params)) { }
    void paint(QPainter &painter, const QSizeF &size) const override;

private:
    CoverParams m_params;
};

/// Patterns that leave only the gradient, the noise and the vignette.
class MinimalistDotsPatternPainter : public CoverPainter {
public:
    void paint(QPainter &, const QSizeF &) const override { }
};
class GradientOverlayPatternPainter : public CoverPainter {
public:
    void paint(QPainter &, const QSizeF &) const override { }
};
class RadialPatternPainter : public CoverPainter {
public:
    void paint(QPainter &, const QSizeF &) const override { }
};
