/*
 * Draws an arc that turns while it grows and shrinks, over an optional ring. Showing the widget
 * starts a 16 ms timer and hiding it stops it; a tick only asks for a repaint. paintEvent works
 * the angles out from the clock, so no phase is stored and a late tick skips ahead instead of
 * slowing the turn.
 */
#include "widgets/progress_spinner.h"

#include "framework/clock.h"

#include <QPainter>

#include <cmath>

ProgressSpinner::ProgressSpinner(int side, qreal strokeWidth, QColor arcColor, QWidget *parent)
    : QWidget(parent)
    , m_stroke(strokeWidth)
    , m_arc(arcColor)
{
    setFixedSize(side, side);
    setAttribute(Qt::WA_TranslucentBackground);
    m_ticker.setInterval(16);
    connect(&m_ticker, &QTimer::timeout, this, qOverload<>(&QWidget::update));
}

void ProgressSpinner::setArcColor(const QColor &color)
{
    m_arc = color;
    update();
}

void ProgressSpinner::setTrackColor(const QColor &color)
{
    m_track = color;
    update();
}

void ProgressSpinner::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A pen is centred on its path, so half the stroke comes off each side to keep the ring inside
    // the widget.
    const qreal inset = m_stroke / 2;
    const QRectF r = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    if (m_track.alpha() > 0) {
        p.setPen(QPen(m_track, m_stroke));
        p.drawEllipse(r);
    }
    // One turn per 1.4 s; the arc breathes between a quarter and three quarters of the circle.
    const qint64 ms = fw::Clock::instance().nowMs();
    const qreal turn = qreal(ms % 1400) / 1400.0;
    const qreal breathe = (std::sin(qreal(ms % 2000) / 2000.0 * 2 * M_PI) + 1) / 2;
    const int span = int((90 + 180 * breathe) * 16);
    // Qt counts sixteenths of a degree anticlockwise from three o'clock. At 350 ms `turn` is 0.25
    // and start is -1440 + 1440 = 0; the negative span then runs clockwise.
    const int start = int(-turn * 360 * 16) + 90 * 16;
    p.setPen(QPen(m_arc, m_stroke, Qt::SolidLine, Qt::RoundCap));
    p.drawArc(r, start, -span);
}

void ProgressSpinner::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_ticker.start();
}

void ProgressSpinner::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_ticker.stop();
}
