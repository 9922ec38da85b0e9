#include "widgets/effects/full_screen_confetti_widget.h"

#include "design/palette.h"
#include "framework/app_window.h"
#include "framework/clock.h"
#include "framework/navigator.h"

#include <QPainter>
#include <QPointer>

#include <cmath>

namespace {
const QRgb kColours[] = { Palette::red500, Palette::amber500, Palette::green500, Palette::blue500, Palette::purple500,
    Palette::orange500 };
constexpr int kColourCount = int(sizeof(kColours) / sizeof(kColours[0]));
} // namespace

FullScreenConfettiWidget::FullScreenConfettiWidget(QWidget *parent)
    : EffectView(parent), m_startMs(fw::Clock::instance().nowMs())
{
}

bool FullScreenConfettiWidget::isEmitting() const
{
    return fw::Clock::instance().nowMs() - m_startMs < emitMs;
}

void FullScreenConfettiWidget::spawn(Piece &piece, bool anywhere)
{
    piece.x = m_random.next() * m_size.width();
    piece.y = anywhere ? -m_random.next() * m_size.height() * 0.5 : -20;
    piece.vx = (m_random.next() - 0.5) * 3;
    piece.vy = m_random.next() * 3 + 2;
    piece.angle = m_random.next() * 360;
    piece.spin = (m_random.next() - 0.5) * 12;
    piece.size = m_random.next() * 6 + 6;
    piece.colorIndex = m_random.nextInt(kColourCount);
    piece.alive = true;
}

void FullScreenConfettiWidget::setUp(QSize size)
{
    m_size = size;
    m_pieces.resize(count);
    for (Piece &piece : m_pieces)
        spawn(piece, true);
}

void FullScreenConfettiWidget::step()
{
    const bool emitting = isEmitting();
    for (Piece &piece : m_pieces) {
        if (!piece.alive)
            continue;
        piece.x += piece.vx;
        piece.y += piece.vy;
        piece.vy = std::min(piece.vy + 0.05, 8.0);
        piece.angle += piece.spin;
        if (piece.y > m_size.height() + 20) {
            if (emitting)
                spawn(piece, false);
            else
                piece.alive = false;
        }
    }
}

void FullScreenConfettiWidget::paintEffect(QPainter &painter)
{
    painter.setPen(Qt::NoPen);
    for (const Piece &piece : m_pieces) {
        if (!piece.alive)
            continue;
        painter.save();
        painter.translate(piece.x, piece.y);
        painter.rotate(piece.angle);
        painter.setBrush(QColor::fromRgba(kColours[piece.colorIndex]));
        painter.drawRect(QRectF(-piece.size / 2, -piece.size / 4, piece.size, piece.size / 2));
        painter.restore();
    }
}

FullScreenConfettiWidget *FullScreenConfettiWidget::showOverlay(qint64 removeAfterMs)
{
    fw::AppWindow *window = fw::AppWindow::current();
    if (!window || !window->effectsLayer())
        return nullptr;
    auto *view = new FullScreenConfettiWidget(window->effectsLayer());
    view->setGeometry(window->effectsLayer()->rect());
    view->show();
    view->raise();
    QPointer<FullScreenConfettiWidget> guard = view;
    fw::Clock::instance().singleShot(removeAfterMs, view, [guard] {
        if (guard)
            guard->deleteLater();
    });
    return view;
}
