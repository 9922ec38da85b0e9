#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QSlider;

/// The four speech sliders (语速 0–100, 音量 10–100, 音调 50–200, 播放速度 25–200), each with a
/// badge of its rounded position and "%". Every movement is reported at once.
class TtsParameterSelector : public QWidget {
    Q_OBJECT
public:
    using Callback = std::function<void(double)>;
    TtsParameterSelector(double rate, double volume, double pitch, double playbackSpeed, Callback onRateChanged,
                         Callback onVolumeChanged, Callback onPitchChanged, Callback onPlaybackSpeedChanged,
                         QWidget *parent = nullptr);

    /// 0 rate, 1 volume, 2 pitch, 3 playback speed.
    QSlider *slider(int which) const { return m_sliders[which]; }
    QString badge(int which) const;
    void setValues(double rate, double volume, double pitch, double playbackSpeed);

private:
    QSlider *m_sliders[4] = {};
    QLabel *m_badges[4] = {};
};
