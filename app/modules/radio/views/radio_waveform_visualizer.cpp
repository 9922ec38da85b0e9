/*
 * Shows a row of moving bars while its station is the one that plays, and nothing otherwise.
 * Changes of station or playback state lead to refresh(), which starts or stops a looping
 * one-second animation; each step of it repaints, and paintEvent() turns the animation value into
 * bar heights through barHeight().
 */
#include "modules/radio/views/radio_waveform_visualizer.h"

#include "modules/radio/radio_controller.h"
#include "modules/radio/views/radio_style.h"

#include <QPainter>
#include <QVariantAnimation>

#include <cmath>

RadioWaveformVisualizer::RadioWaveformVisualizer(RadioStation station, QColor color, bool isLarge, QWidget *parent)
    : QWidget(parent), m_station(std::move(station)), m_color(color), m_isLarge(isLarge),
      m_controller(RadioController::to())
{
    setObjectName(QStringLiteral("RadioWaveformVisualizer"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    _animationController = new QVariantAnimation(this);
    _animationController->setStartValue(0.0);
    _animationController->setEndValue(1.0);
    _animationController->setDuration(1000);
    _animationController->setLoopCount(-1);
    connect(_animationController, &QVariantAnimation::valueChanged, this, [this] { update(); });
    if (m_controller)
        fw::bindView(this, { m_controller->currentStation.notifier(), m_controller->playbackState.notifier() },
            [this] { refresh(); });
    refresh();
}

qreal RadioWaveformVisualizer::barHeight(int i, qreal t, qreal boxHeight)
{
    // The shift of 0.05 per bar spreads one sine cycle over the twenty bars. Both sines complete a
    // whole turn as t goes from 0 to 1, so the loop has no jump. The result stays between 0.2 and
    // 1.0 of the box: bar 0 at t = 0 gets 0.5 * 0.7 * 0.8 + 0.2 = 0.48, or 28.8 of 60.
    const double phase = std::fmod(0.05 * i, 1.0);
    const double a = std::sin(2 * M_PI * std::fmod(phase + t, 1.0));
    const double b = std::sin(0.5 * i + 2 * M_PI * t);
    return boxHeight * ((0.5 * a + 0.5) * (0.3 * b + 0.7) * 0.8 + 0.2);
}

void RadioWaveformVisualizer::refresh()
{
    const std::optional<RadioStation> current = m_controller ? m_controller->currentStation.value() : std::nullopt;
    // A current station exists only if m_controller was set, so the last call needs no test of its
    // own.
    m_active = current && current->id == m_station.id && m_controller->isPlaying();
    if (m_active) {
        if (_animationController->state() != QAbstractAnimation::Running)
            _animationController->start();
    } else {
        _animationController->stop();
        _animationController->setCurrentTime(0);
    }
    update();
}

void RadioWaveformVisualizer::paintEvent(QPaintEvent *)
{
    if (!m_active)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A low widget shrinks the box, but the heights are still computed for 60 or 50 and then
    // capped, so tall bars are cut, not scaled.
    const qreal boxH = std::min<qreal>(m_isLarge ? 60 : 50, height());
    const qreal barW = m_isLarge ? 4 : 3;
    const qreal margin = m_isLarge ? 3 : 2;
    const qreal radius = m_isLarge ? 2 : 1.5;
    // 20 * (4 + 6) = 200 px for the large form and 20 * (3 + 4) = 140 px for the small one.
    const qreal rowW = barCount * (barW + 2 * margin);
    qreal x = (width() - rowW) / 2 + margin;
    const qreal t = _animationController->currentValue().toReal();
    // Bars grow upwards from this line, which centres the box: at height 100 and a box of 60 it is
    // 80.
    const qreal bottom = (height() + boxH) / 2;
    for (int i = 0; i < barCount; ++i) {
        const qreal h = std::min(boxH, barHeight(i, t, m_isLarge ? 60 : 50));
        const QRectF bar(x, bottom - h, barW, h);
        QLinearGradient fill(bar.bottomLeft(), bar.topLeft());
        fill.setColorAt(0, m_color);
        fill.setColorAt(1, RadioStyle::withAlpha(m_color, 0.6));
        p.setPen(Qt::NoPen);
        p.setBrush(RadioStyle::withAlpha(m_color, 0.15));
        p.drawRoundedRect(bar.adjusted(-1, -1, 1, 1), radius + 1, radius + 1);
        p.setBrush(fill);
        p.drawRoundedRect(bar, radius, radius);
        x += barW + 2 * margin;
    }
}
