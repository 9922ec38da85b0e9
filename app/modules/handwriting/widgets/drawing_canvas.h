#pragma once

#include "modules/handwriting/handwriting_practice_controller.h"

#include <QColor>
#include <QPen>
#include <QPointer>
#include <QWidget>

class QPainter;

/// Paints the practice drawing: the grid when shown, then every finished stroke and the stroke in
/// progress, each through the midpoints of its sampled points.
class DrawingPainter {
public:
    /// Over a canvas of `size`; `primary` is the grid's colour, at 10 % in dark mode, 15 % in light.
    static void paint(QPainter &painter, QSizeF size, const QList<HandwritingStroke> &strokes,
        const HandwritingStroke &current, const QPen &brush, bool showGrid, qreal gridSize, const QColor &primary,
        bool dark);
    static void drawSmoothStroke(QPainter &painter, const HandwritingStroke &points, const QPen &brush);
    static void drawGrid(QPainter &painter, QSizeF size, qreal gridSize, const QColor &primary, bool dark);
};

/// The practice page's drawing surface. Mouse, pen and touch all draw through one pointer path;
/// every drag it sees stays with it, so no enclosing scroll area or swipe takes it.
class DrawingCanvas : public QWidget {
    Q_OBJECT
public:
    explicit DrawingCanvas(HandwritingPracticeController *controller, QWidget *parent = nullptr);

    QColor backgroundColor() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void tabletEvent(QTabletEvent *event) override;
    bool event(QEvent *event) override;

private:
    enum class Pointer { down, move, up };
    void _pointer(Pointer kind, QPointF position);

    QPointer<HandwritingPracticeController> m_controller;
    bool m_down = false;
};
