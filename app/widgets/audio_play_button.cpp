/*
 * Draws a captioned circle button and runs a tap as a coroutine: haptic tick, pulse out, pulse
 * back, signal, then the caller's action. One animation drives a progress value from 0 to 1, from
 * which scale and opacity are computed and pushed to the circle. The icon depends on the playing
 * flag and the configured icon, so changes to either go through shownIcon. The coroutine can
 * outlive the button, so it checks a guarded pointer after each sleep before touching members.
 */
#include "widgets/audio_play_button.h"

#include "design/app_icon.h"
#include "design/app_color.h"
#include "design/design_tokens.h"
#include "design/theme_watch.h"
#include "framework/async.h"
#include "framework/clock.h"
#include "framework/container.h"
#include "global/services/haptic_feedback_service.h"
#include "utils/log_utils.h"
#include "widgets/gradient_circle.h"

#include <QEasingCurve>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {
const QString kAudioPlayButtonTag = QStringLiteral("AudioPlayButton");
constexpr qreal kShadowBlur = 12;
constexpr qreal kShadowOffsetY = 4;

void tickHaptics()
{
    try {
        if (auto *haptics = fw::Container::instance().tryFind<HapticFeedbackService>())
            haptics->lightImpact();
    } catch (...) {
        // A missing or failing haptic signal never stops the tap.
    }
}
} // namespace

AudioPlayButton::AudioPlayButton(Params params, QWidget *parent) : QWidget(parent), m_params(std::move(params))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setCursor(Qt::PointingHandCursor);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(labelGap);
    m_circle = new GradientCircle(m_params.size, pulseScale, this);
    layout->addWidget(m_circle, 0, Qt::AlignHCenter);

    auto *shadow = new QGraphicsDropShadowEffect(m_circle);
    shadow->setOffset(0, kShadowOffsetY);
    shadow->setBlurRadius(kShadowBlur);
    m_circle->setGraphicsEffect(shadow);

    if (m_params.label) {
        m_label = new QLabel(*m_params.label, this);
        // Presses on the caption fall through to the button, so the caption is part of the tap
        // area.
        m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_label->setAlignment(Qt::AlignHCenter);
        QFont font = m_label->font();
        font.setPixelSize(12);
        font.setWeight(QFont::Medium);
        m_label->setFont(m_params.labelStyle.value_or(font));
        layout->addWidget(m_label, 0, Qt::AlignHCenter);
    }
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    m_animation = new QVariantAnimation(this);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setDuration(pulseMs);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_progress = value.toReal();
        tick();
    });

    // The current value is read once here because the subscription is relied on only for later
    // changes.
    if (m_params.playing) {
        m_playing = m_params.playing->value();
        m_params.playing->subscribe(this, [this](const bool &playing) {
            m_playing = playing;
            m_circle->setGlyph(shownIcon());
        });
        // The flag is only ever read through its notifications: its owner may go first.
        m_params.playing = nullptr;
    }
    restyle();
    tick();
    ThemeWatch::onThemeChanged(this, [this] { restyle(); });
}

AudioPlayButton::~AudioPlayButton() = default;

void AudioPlayButton::restyle()
{
    const QColor primary = DesignTokens::primary();
    // A single-colour fill still goes in as two equal stops, so the circle is given a gradient in
    // both cases.
    const QList<QColor> gradient = m_params.gradientColors.isEmpty() ? QList<QColor>{primary, primary} : m_params.gradientColors;
    const QColor icon = m_params.iconColor.isValid() ? m_params.iconColor : AppColor::colors().white;
    m_circle->setColours(gradient, icon);
    m_circle->setGlyph(shownIcon());
    const QColor shadow = m_params.shadowColor.isValid() ? m_params.shadowColor : primary;
    if (auto *effect = qobject_cast<QGraphicsDropShadowEffect *>(m_circle->graphicsEffect()))
        effect->setColor(withOpacity(shadow, shadowOpacity));
    // A caller's labelStyle leaves the caption's palette alone; only the default caption follows
    // the theme's text colour.
    if (m_label && !m_params.labelStyle) {
        QPalette palette = m_label->palette();
        palette.setColor(QPalette::WindowText, DesignTokens::mainText(DesignTokens::isDark()));
        m_label->setPalette(palette);
    }
}

void AudioPlayButton::setIcon(IconName icon)
{
    m_params.icon = icon;
    m_circle->setGlyph(shownIcon());
}

IconName AudioPlayButton::shownIcon() const
{
    return m_playing ? Icons::stop : m_params.icon;
}

qreal AudioPlayButton::currentScale() const
{
    // At progress 0.5 the out-cubic curve gives 0.875, so the scale is 1 + 0.03 * 0.875 = 1.02625:
    // most of the growth comes early.
    return 1 + (pulseScale - 1) * QEasingCurve(QEasingCurve::OutCubic).valueForProgress(m_progress);
}

qreal AudioPlayButton::currentOpacity() const
{
    // At progress 0.5 the in-out curve gives 0.5, so the opacity is 1 - 0.15 * 0.5 = 0.925.
    return 1 - (1 - pulseOpacity) * QEasingCurve(QEasingCurve::InOutCubic).valueForProgress(m_progress);
}

QRect AudioPlayButton::circleRect() const
{
    // The result is a square of the unscaled size around the centre of the circle's widget,
    // whatever size that widget has, and it does not change with the pulse.
    const QRect box = m_circle->geometry();
    const int d = int(std::round(m_params.size));
    return {box.center().x() - d / 2, box.center().y() - d / 2, d, d};
}

void AudioPlayButton::tick()
{
    m_circle->setScaleAndOpacity(currentScale(), currentOpacity());
}

void AudioPlayButton::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_pressed = true;
    event->accept();
}

void AudioPlayButton::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_pressed) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    m_pressed = false;
    event->accept();
    // Letting go outside the button cancels the tap.
    if (rect().contains(event->position().toPoint()))
        fw::fireAndForget(runTap(), QStringLiteral("AudioPlayButton.onTap"));
}

QCoro::Task<> AudioPlayButton::runTap()
{
    // Destroying the button clears this pointer, while the coroutine frame and its raw this live
    // on until the next check.
    QPointer<AudioPlayButton> self(this);
    tickHaptics();
    // A count rather than a flag, because a second tap can start while the first is still pulsing;
    // isPulsing turns false only when the last one has finished.
    ++m_pulses;

    std::exception_ptr failure;
    try {
        m_animation->stop();
        m_animation->setDirection(QAbstractAnimation::Forward);
        m_animation->start();
    } catch (...) {
        // A failure to start the animation is held back so that the timing and the pulse count
        // still run their course. It is rethrown below, before the signal and the action.
        failure = std::current_exception();
    }
    // The wait is on the clock and not on the animation's end, so a second tap restarting the
    // shared animation cannot leave this one waiting.
    co_await fw::Clock::instance().sleep(pulseMs);
    // The screen may have dropped the button while it pulsed.
    if (!self)
        co_return;
    m_animation->stop();
    // Started backward from a stopped state, the animation begins at its end value and returns the
    // progress from 1 to 0.
    m_animation->setDirection(QAbstractAnimation::Backward);
    m_animation->start();
    co_await fw::Clock::instance().sleep(pulseMs);
    if (!self)
        co_return;
    --m_pulses;
    if (failure)
        std::rethrow_exception(failure);
    Q_EMIT pulseFinished();
    // A slot of pulseFinished may have deleted the button, so the pointer is tested before
    // m_params is read.
    if (!self || !m_params.onTap)
        co_return;
    // The action is kept in this frame: it outlives the button if the screen closes meanwhile.
    std::function<QCoro::Task<>()> action = m_params.onTap;
    auto running = action();
    co_await running;
}
