#pragma once

#include <QColor>
#include <QList>
#include <QPointF>
#include <QSizeF>

class QPainter;

/// Colours of the decorative background pattern.
class ModernThemeColors {
public:
    /// The scheme's secondary colour at opacity 0.8.
    static QColor tertiary();
};

/// The decorative pattern over the page gradient: three soft circles, a diamond, a small
/// circle, three thin lines and a sparse dot grid, in that order.
class ModernBackgroundPainter {
public:
    explicit ModernBackgroundPainter(bool isDark) : m_isDark(isDark) {}

    /// Paints the pattern on a canvas of `size` with the scheme's current colours.
    void paint(QPainter &painter, const QSizeF &size) const;
    /// The same with the given scheme colours.
    void paint(QPainter &painter, const QSizeF &size, const QColor &primary, const QColor &secondary) const;
    /// The three soft circles alone: smooth, so they may be painted at a reduced scale and drawn
    /// enlarged.
    void paintSoftCircles(QPainter &painter, const QSizeF &size, const QColor &primary, const QColor &secondary) const;
    /// Everything after the soft circles, which must be painted at full resolution.
    void paintDetails(QPainter &painter, const QSizeF &size, const QColor &primary, const QColor &secondary) const;
    /// A new painter only repaints when its dark flag differs.
    bool shouldRepaint(const ModernBackgroundPainter &old) const { return old.m_isDark != m_isDark; }

    /// Centres of the grid dots for a canvas of `size`.
    static QList<QPointF> dotCentres(const QSizeF &size);

private:
    bool m_isDark;
};
