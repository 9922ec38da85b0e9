/*
 * Lets confetti fall in coordinates relative to the view's size. Each frame moves the pieces, and
 * the `_isGenerating` flag decides whether one past the bottom is thrown in again or erased. A
 * timer started in the constructor clears that flag, after which the list drains and the frame
 * clock is stopped. showOverlay() puts such a view over the main window and schedules its
 * deletion.
 */
#include "widgets/effects/full_screen_confetti_widget.h"

#include "design/palette.h"
#include "framework/app_window.h"
#include "framework/clock.h"
#include "framework/navigator.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include <cmath>
#include <numbers>

namespace {
// Where a piece that left the bottom is thrown in again, and how far below it may fall.
constexpr double kConfettiRespawnTop = -0.6;
constexpr double kConfettiRespawnBottom = -0.1;
constexpr double kConfettiExit = 1.2;
} // namespace

// Both the generating time and the sway phase count from construction, not from the first show or
// frame.
FullScreenConfettiWidget::FullScreenConfettiWidget(QWidget *parent)
    : EffectView(parent), m_startMs(fw::Clock::instance().nowMs())
{
    QPointer<FullScreenConfettiWidget> guard = this;
    fw::Clock::instance().singleShot(emitMs, this, [guard] {
        if (guard)
            guard->_isGenerating = false;
    });
}

const std::vector<QColor> &FullScreenConfettiWidget::celebrationColours()
{
    static const std::vector<QColor> colours = { QColor(Palette::red500), QColor(Palette::amber500),
        QColor(Palette::green500), QColor(Palette::blue500), QColor(Palette::purple500), QColor(Palette::pink500) };
    return colours;
}

FullScreenConfettiWidget::_ConfettiParticle FullScreenConfettiWidget::_generateParticle(bool first)
{
    const auto &colours = celebrationColours();
    _ConfettiParticle p;
    p.shape = m_random.nextInt(3);
    p.color = colours.at(size_t(m_random.nextInt(int(colours.size()))));
    p.x = m_random.next();
    // The first pieces are spread over one view height above the top, later ones over a narrower
    // band: a draw of 0.2 gives -0.2 at first and -0.5 on re-entry.
    p.y = first ? -m_random.next()
                : kConfettiRespawnTop + m_random.next() * (kConfettiRespawnBottom - kConfettiRespawnTop);
    // Size is in pixels, unlike the position, so resizing the view moves the pieces but does not
    // scale them.
    p.size = 6 + m_random.next() * 8;
    // In view heights per frame: a draw of 0.5 gives 0.0125, about 96 frames from the top edge to
    // the exit at 1.2.
    p.speed = 0.005 + m_random.next() * 0.015;
    p.rotation = m_random.next() * 2 * std::numbers::pi;
    p.rotationSpeed = -0.1 + m_random.next() * 0.2;
    return p;
}

void FullScreenConfettiWidget::setUp(QSize)
{
    m_particles.clear();
    m_particles.reserve(count);
    for (int i = 0; i < count; ++i)
        m_particles.push_back(_generateParticle(true));
}

void FullScreenConfettiWidget::step()
{
    _updateParticles();
}

void FullScreenConfettiWidget::_updateParticles()
{
    const qint64 elapsed = fw::Clock::instance().nowMs() - m_startMs;
    // Phase within the sway period, from 0 up to but not including 1: 2500 ms gives 0.25.
    const double t = double(elapsed % swayPeriodMs) / double(swayPeriodMs);
    // Runs backwards because erasing shifts the later pieces down; going forwards, the piece after
    // an erased one would miss its step.
    for (int i = int(m_particles.size()) - 1; i >= 0; --i) {
        _ConfettiParticle &p = m_particles[size_t(i)];
        p.y += p.speed;
        p.rotation += p.rotationSpeed;
        // The 10 * y term puts pieces at different heights out of phase, so they do not sway as
        // one block. The shift is at most 0.002 of the width per frame, or 2 pixels on a width of
        // 1000.
        p.x += 0.002 * std::sin(2 * std::numbers::pi * t + 10 * p.y);
        if (p.y <= kConfettiExit)
            continue;
        if (_isGenerating) {
            // Rotation and rotation speed are not taken over, so the piece goes on turning as
            // before.
            const _ConfettiParticle fresh = _generateParticle(false);
            p.x = fresh.x;
            p.y = fresh.y;
            p.speed = fresh.speed;
            p.color = fresh.color;
            p.size = fresh.size;
            p.shape = fresh.shape;
        } else {
            // `p` no longer refers to this piece after the erase and must not be used below it.
            m_particles.erase(m_particles.begin() + i);
        }
    }
    // Checked after the loop, so the frame that erases the last piece also stops the clock.
    // advanceFrame() still asks for a repaint after this step, which clears that piece from the
    // screen.
    if (!_isGenerating && m_particles.empty())
        stopFrames();
}

void FullScreenConfettiWidget::paintEffect(QPainter &painter)
{
    _ConfettiPainter::paint(painter, QSizeF(size()), m_particles);
}

void FullScreenConfettiWidget::_ConfettiPainter::paint(
    QPainter &painter, QSizeF size, const std::vector<_ConfettiParticle> &particles)
{
    painter.setPen(Qt::NoPen);
    for (const _ConfettiParticle &p : particles) {
        const QPointF at(p.x * size.width(), p.y * size.height());
        painter.save();
        painter.translate(at);
        // The rotation is kept in radians, while QPainter expects degrees.
        painter.rotate(p.rotation * 180 / std::numbers::pi);
        painter.setBrush(p.color);
        const double s = p.size;
        switch (p.shape) {
        case 0:
            // All three shapes are drawn around the origin so that they turn about their middle. A
            // size of 10 gives a rectangle of 10 by 6.
            painter.drawRect(QRectF(-s / 2, -s * 0.3, s, s * 0.6));
            break;
        case 1:
            painter.drawEllipse(QPointF(0, 0), s / 2, s / 2);
            break;
        default: {
            QPainterPath triangle;
            triangle.moveTo(0, -s / 2);
            triangle.lineTo(s / 2, s / 2);
            triangle.lineTo(-s / 2, s / 2);
            triangle.closeSubpath();
            painter.drawPath(triangle);
            break;
        }
        }
        painter.restore();
    }
}

FullScreenConfettiWidget *FullScreenConfettiWidget::showOverlay(qint64 removeAfterMs)
{
    fw::AppWindow *window = fw::AppWindow::current();
    if (!window || !window->effectsLayer())
        return nullptr;
    // Made without an EffectSlot, so a second call lays another view over the first. The layer
    // owns the view as its parent.
    auto *view = new FullScreenConfettiWidget(window->effectsLayer());
    view->setGeometry(window->effectsLayer()->rect());
    view->show();
    view->raise();
    QPointer<FullScreenConfettiWidget> guard = view;
    // Removal goes by time alone, even if pieces are still falling. A caller that keeps the
    // returned pointer must expect it to dangle after this.
    fw::Clock::instance().singleShot(removeAfterMs, view, [guard] {
        if (guard)
            guard->deleteLater();
    });
    return view;
}
