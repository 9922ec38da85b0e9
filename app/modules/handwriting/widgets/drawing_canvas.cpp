/*
 * Turns mouse, pen and touch input into strokes and paints them. The event handlers reduce their
 * input to down, move and up in _pointer, which calls the controller; the controller's observables
 * then trigger update(), and paintEvent draws the whole state again through DrawingPainter. The
 * canvas keeps no points of its own, only whether a pointer is down.
 */
#include "modules/handwriting/widgets/drawing_canvas.h"

#include "design/design_tokens.h"
#include "design/theme_watch.h"
#include "modules/handwriting/handwriting_palette.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTabletEvent>
#include <QTouchEvent>

void DrawingPainter::paint(QPainter &painter, QSizeF size, const QList<HandwritingStroke> &strokes,
    const HandwritingStroke &current, const QPen &brush, bool showGrid, qreal gridSize, const QColor &primary,
    bool dark)
{
    painter.setRenderHint(QPainter::Antialiasing);
    // The grid goes first so that the ink lies on top of it.
    if (showGrid)
        drawGrid(painter, size, gridSize, primary, dark);
    // Strokes store only points, so a new brush size, colour or opacity also changes the strokes
    // already drawn.
    for (const HandwritingStroke &stroke : strokes)
        drawSmoothStroke(painter, stroke, brush);
    drawSmoothStroke(painter, current, brush);
}

void DrawingPainter::drawSmoothStroke(QPainter &painter, const HandwritingStroke &points, const QPen &brush)
{
    const qsizetype n = points.size();
    // A lone point has no length, so nothing is drawn for it.
    if (n < 2)
        return;
    QPainterPath path(points.at(0));
    // The curve bends at the sampled points and passes through the midpoints between them.
    for (qsizetype i = 1; i + 1 < n; ++i) {
        const QPointF &p = points.at(i);
        const QPointF &next = points.at(i + 1);
        // For (0,0), (10,0), (10,10) the curve leaves the first point, bends at (10,0) and ends at
        // the midpoint (10,5); the line after the loop goes on to (10,10). Two points skip the
        // loop and give a straight line.
        path.quadTo(p, (p + next) / 2.0);
    }
    path.lineTo(points.at(n - 1));
    painter.setPen(brush);
    // drawPath also fills, and a leftover brush would colour the area enclosed by a curved stroke.
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
}

void DrawingPainter::drawGrid(QPainter &painter, QSizeF size, qreal g, const QColor &primary, bool dark)
{
    // A step of zero or less would keep the loops below from ever reaching the far edge.
    if (g <= 0)
        return;
    const qreal w = size.width();
    const qreal h = size.height();
    const qreal a = dark ? 0.10 : 0.15;
    QColor main = primary;
    main.setAlphaF(float(a));
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(main, 0.8));
    // The end is included: a width of 100 with a step of 20 gives six lines, from 0 to 100, around
    // five cells.
    for (qreal x = 0; x <= w; x += g)
        painter.drawLine(QPointF(x, 0), QPointF(x, h));
    for (qreal y = 0; y <= h; y += g)
        painter.drawLine(QPointF(0, y), QPointF(w, y));

    QColor guide = primary;
    guide.setAlphaF(float(a / 2));
    painter.setPen(QPen(guide, 0.5));
    // Each cell gets two diagonals and two centre lines, at half the alpha of the main grid. Here
    // the end is excluded, since x and y are the start of a cell; the last cell may reach past the
    // edge, where the widget cuts it off.
    for (qreal x = 0; x < w; x += g) {
        for (qreal y = 0; y < h; y += g) {
            painter.drawLine(QPointF(x, y), QPointF(x + g, y + g));
            painter.drawLine(QPointF(x + g, y), QPointF(x, y + g));
            painter.drawLine(QPointF(x + g / 2, y), QPointF(x + g / 2, y + g));
            painter.drawLine(QPointF(x, y + g / 2), QPointF(x + g, y + g / 2));
        }
    }
}

DrawingCanvas::DrawingCanvas(HandwritingPracticeController *controller, QWidget *parent)
    : QWidget(parent), m_controller(controller)
{
    setObjectName(QStringLiteral("DrawingCanvas"));
    // Without this Qt sends the widget no touch events, and event() would see no fingers.
    setAttribute(Qt::WA_AcceptTouchEvents);
    // Promises Qt that every pixel is painted, so it does not clear the background first.
    // paintEvent must therefore fill the whole rectangle, even without a controller.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::CrossCursor);
    ThemeWatch::onThemeChanged(this, [this] { update(); });
    if (!controller)
        return;
    // Covers each observable that paintEvent reads. Several changes in a row cost little, as
    // update() merges them into one repaint.
    for (const fw::ObservableNotifier *source : { controller->strokes.notifier(), controller->currentPoints.notifier(),
             controller->brushSize.notifier(), controller->brushColor.notifier(), controller->brushOpacity.notifier(),
             controller->showGrid.notifier(), controller->gridSize.notifier() })
        connect(source, &fw::ObservableNotifier::changed, this, [this] { update(); });
}

QColor DrawingCanvas::backgroundColor() const
{
    // The dark theme overrides the controller's canvas colour, which applies to the light theme
    // only.
    if (DesignTokens::isDark())
        return HandwritingPalette::darkCanvas();
    return m_controller ? m_controller->canvasColor : HandwritingPalette::paperWhite();
}

void DrawingCanvas::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), backgroundColor());
    if (!m_controller)
        return;
    const HandwritingPracticeController &c = *m_controller;
    DrawingPainter::paint(painter, size(), c.strokes(), c.currentPoints(), c.currentBrush(), c.showGrid(), c.gridSize(),
        DesignTokens::primary(), DesignTokens::isDark());
}

void DrawingCanvas::_pointer(Pointer kind, QPointF position)
{
    if (!m_controller)
        return;
    switch (kind) {
    case Pointer::down:
        m_down = true;
        m_controller->startStroke(position);
        break;
    case Pointer::move:
        // A pen also reports moves while it hovers, and these must not add points. The flag lets
        // through only moves between down and up.
        if (m_down)
            m_controller->updateStroke(position);
        break;
    case Pointer::up:
        m_down = false;
        // The position of the release is not added, so the stroke ends at the last move. endStroke
        // ignores the call when no stroke is in progress.
        m_controller->endStroke();
        break;
    }
}

void DrawingCanvas::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    _pointer(Pointer::down, event->position());
}

void DrawingCanvas::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
    _pointer(Pointer::move, event->position());
}

void DrawingCanvas::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    _pointer(Pointer::up, event->position());
}

void DrawingCanvas::tabletEvent(QTabletEvent *event)
{
    // Accepted, so Qt sends no mouse events for the same pen.
    event->accept();
    switch (event->type()) {
    case QEvent::TabletPress:
        _pointer(Pointer::down, event->position());
        break;
    case QEvent::TabletMove:
        _pointer(Pointer::move, event->position());
        break;
    case QEvent::TabletRelease:
        _pointer(Pointer::up, event->position());
        break;
    default:
        break;
    }
}

bool DrawingCanvas::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel: {
        auto *touch = static_cast<QTouchEvent *>(event);
        if (event->type() == QEvent::TouchCancel) {
            // A cancelled touch ends the stroke like a release: what was drawn so far is kept and
            // can be undone.
            _pointer(Pointer::up, {});
        } else {
            // Fingers are not told apart: a new finger starts a new stroke in progress.
            for (const QEventPoint &point : touch->points()) {
                // A finger that rests while another moves is reported as stationary; it matches no
                // branch and adds no point.
                if (point.state() == QEventPoint::Pressed)
                    _pointer(Pointer::down, point.position());
                else if (point.state() == QEventPoint::Updated)
                    _pointer(Pointer::move, point.position());
                else if (point.state() == QEventPoint::Released)
                    _pointer(Pointer::up, point.position());
            }
        }
        // Accepting TouchBegin is what makes Qt deliver the rest of the touch, and it keeps Qt
        // from also sending mouse events for it, which would draw the stroke twice.
        event->accept();
        return true;
    }
    default:
        return QWidget::event(event);
    }
}
