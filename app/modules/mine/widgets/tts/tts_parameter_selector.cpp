/*
 * Builds four labelled sliders with percent badges and reports each movement to the matching
 * callback. A slider holds tenths of a percent, the callbacks receive the value in percent, and
 * the badge shows it rounded to a whole number. Values set from code through setValues update the
 * slider and badge without calling back, so an owner can push its state in without hearing it
 * return.
 */
#include "modules/mine/widgets/tts/tts_parameter_selector.h"

#include "design/app_font.h"
#include "design/design_tokens.h"
#include "design/palette.h"
#include "widgets/settings/settings_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

namespace {
// Positions are kept in tenths so the continuous sliders move smoothly.
constexpr int kScale = 10;
}

TtsParameterSelector::TtsParameterSelector(double rate, double volume, double pitch, double playbackSpeed,
                                           Callback onRateChanged, Callback onVolumeChanged, Callback onPitchChanged,
                                           Callback onPlaybackSpeedChanged, QWidget *parent)
    : QWidget(parent)
{
    const bool dark = DesignTokens::isDark();
    const QColor primary = DesignTokens::primary();
    setObjectName(QStringLiteral("TtsParameterSelector"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(
        QStringLiteral("#TtsParameterSelector { background: %1; border-radius: 16px; }")
            .arg(settingsui::css(dark ? Palette::withAlpha(Qt::white, 12) : Palette::withAlpha(Qt::white, 160))));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(6);
    // The slider sign also has a plain symbol form, which the fallback picks and draws as a broken
    // box: the emoji face is asked first.
    QFont heading = settingsui::font(13, QFont::DemiBold);
    heading.setFamilies(AppFont::emojiFamilies());
    QLabel *title = settingsui::label(QStringLiteral("🎚 语音参数"), heading, settingsui::titleColour(dark));
    title->setObjectName(QStringLiteral("ttsParameterHeading"));
    column->addWidget(title);
    // Labels, ranges, callbacks, the values in setValues and the two member arrays share one index
    // order: rate, volume, pitch, playback speed. A change to the order or the number has to be
    // made in all of them.
    const QString labels[4] = {QStringLiteral("语速"), QStringLiteral("音量"), QStringLiteral("音调（会影响发音准确性）"),
                               QStringLiteral("播放速度")};
    const int ranges[4][2] = {{0, 100}, {10, 100}, {50, 200}, {25, 200}};
    const Callback callbacks[4] = {std::move(onRateChanged), std::move(onVolumeChanged), std::move(onPitchChanged),
                                   std::move(onPlaybackSpeedChanged)};
    for (int k = 0; k < 4; ++k) {
        auto *head = new QHBoxLayout;
        head->addWidget(settingsui::label(labels[k], settingsui::font(13), settingsui::titleColour(dark)), 1);
        m_badges[k] = settingsui::label({}, settingsui::font(12, QFont::Bold), primary);
        m_badges[k]->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 8px; padding: 2px 8px;")
                                       .arg(settingsui::css(primary), settingsui::css(withOpacity(primary, 0.12))));
        head->addWidget(m_badges[k]);
        column->addLayout(head);
        m_sliders[k] = new QSlider(Qt::Horizontal);
        // Set before the connect below: a new slider stands at 0, so a range that starts at 10 %
        // moves it to 100 tenths and emits valueChanged, which would otherwise reach the callback
        // during construction.
        m_sliders[k]->setRange(ranges[k][0] * kScale, ranges[k][1] * kScale);
        m_sliders[k]->setStyleSheet(
            QStringLiteral("QSlider::groove:horizontal { height: 3px; background: %2; }"
                           "QSlider::sub-page:horizontal { background: %1; }"
                           "QSlider::handle:horizontal { background: %1; width: 16px; margin: -7px 0; border-radius: 8px; }")
                .arg(settingsui::css(primary), settingsui::css(withOpacity(primary, 0.2))));
        // Each lambda owns a copy of its callback, as the local array ends with the constructor.
        // For example, slider value 1234 becomes position 123.4: the badge reads 123% and the
        // callback gets 123.4.
        connect(m_sliders[k], &QSlider::valueChanged, this, [this, k, cb = callbacks[k]](int value) {
            const double position = value / double(kScale);
            m_badges[k]->setText(QString::number(std::lround(position)) + QLatin1Char('%'));
            if (cb)
                cb(position);
        });
        column->addWidget(m_sliders[k]);
    }
    // Needs all sliders and badges to exist, and gives the badges their first text.
    setValues(rate, volume, pitch, playbackSpeed);
}

// `which` must be 0 to 3; the index is not checked.
QString TtsParameterSelector::badge(int which) const
{
    return m_badges[which]->text();
}

void TtsParameterSelector::setValues(double rate, double volume, double pitch, double playbackSpeed)
{
    const double values[4] = {rate, volume, pitch, playbackSpeed};
    for (int k = 0; k < 4; ++k) {
        // Blocks valueChanged for this one step, so the callbacks stay silent. The lambda that
        // normally writes the badge is silenced too, hence the explicit setText below.
        const QSignalBlocker block(m_sliders[k]);
        // Rounds to the nearest tenth: 85.26 becomes 852.6 and is stored as 853, so the slider
        // stands at 85.3.
        m_sliders[k]->setValue(int(std::lround(values[k] * kScale)));
        m_badges[k]->setText(QString::number(std::lround(values[k])) + QLatin1Char('%'));
    }
}
