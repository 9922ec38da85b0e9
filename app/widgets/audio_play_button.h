#pragma once

#include "design/app_icon.h"
#include "framework/observable.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QString>
#include <QWidget>

#include <QCoroTask>

#include <functional>
#include <optional>

class GradientCircle;
class QLabel;
class QVariantAnimation;

/// The round button that plays a pronunciation: a gradient circle with a soft coloured shadow
/// and an icon, optionally captioned. A tap gives a light haptic tick, pulses the button (220 ms
/// out, 220 ms back) and then runs `onTap`, so the action starts about 440 ms after the tap.
///
/// The button does not speak: the screen's action does (the speech service, or its own player).
/// Given a playing flag, the icon turns into a stop sign while it is true.
class AudioPlayButton : public QWidget {
    Q_OBJECT
public:
    static constexpr int pulseMs = 220;
    static constexpr qreal pulseScale = 1.03;
    static constexpr qreal pulseOpacity = 0.85;
    static constexpr qreal shadowOpacity = 0.35;
    static constexpr int labelGap = 6;

    struct Params {
        /// Runs after the pulse; nothing happens when empty.
        std::function<QCoro::Task<>()> onTap;
        qreal size = 48;
        /// Top-left to bottom-right; empty uses the scheme's primary colour twice.
        QList<QColor> gradientColors;
        /// Drawn at 35 % opacity; invalid uses the primary colour.
        QColor shadowColor;
        IconName icon = Icons::volume_up;
        /// Invalid uses white.
        QColor iconColor;
        std::optional<QString> label;
        /// Default: 12 px, weight 500.
        std::optional<QFont> labelStyle;
        /// While it is true the icon shows stop. Only read through its notifications.
        const fw::Observable<bool> *playing = nullptr;
    };

    explicit AudioPlayButton(Params params, QWidget *parent = nullptr);
    ~AudioPlayButton() override;

    void setIcon(IconName icon);
    /// The icon on show: `icon`, or stop while the playing flag is true.
    IconName shownIcon() const;
    qreal currentScale() const;
    qreal currentOpacity() const;
    /// Whether a tap's pulse is still running.
    bool isPulsing() const { return m_pulses > 0; }
    QLabel *labelWidget() const { return m_label; }
    /// The circle, in widget coordinates.
    QRect circleRect() const;

Q_SIGNALS:
    /// The pulse of a tap is over and `onTap` is about to run.
    void pulseFinished();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QCoro::Task<> runTap();
    void tick();
    void restyle();

    Params m_params;
    bool m_playing = false;
    bool m_pressed = false;
    int m_pulses = 0;
    qreal m_progress = 0;
    GradientCircle *m_circle = nullptr;
    QLabel *m_label = nullptr;
    QVariantAnimation *m_animation = nullptr;
};
