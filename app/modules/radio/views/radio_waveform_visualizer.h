#pragma once

#include "modules/radio/models/radio_station.h"

#include <QPointer>
#include <QWidget>

class QVariantAnimation;
class RadioController;

/// Twenty animated bars for a station, drawn only while that station plays; the animation is
/// stopped and reset otherwise.
class RadioWaveformVisualizer : public QWidget {
    Q_OBJECT
public:
    static constexpr int barCount = 20;

    RadioWaveformVisualizer(RadioStation station, QColor color, bool isLarge, QWidget *parent = nullptr);

    bool isActive() const { return m_active; }
    /// Height of bar `i` at animation value `t` for a box of height `boxHeight`.
    static qreal barHeight(int i, qreal t, qreal boxHeight);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();

    RadioStation m_station;
    QColor m_color;
    bool m_isLarge;
    bool m_active = false;
    QPointer<RadioController> m_controller;
    QVariantAnimation *_animationController = nullptr;
};
