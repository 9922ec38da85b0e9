#pragma once

#include "modules/walkman/models/playback_types.h"

#include <QColor>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

class QVariantAnimation;
class WalkmanController;

/// The turntable of the walkman page: a vinyl disc turned by the controller's angle, a tonearm
/// on the record while playing, three rings pulsing behind the platter and a play/pause button
/// at the centre. Only the disc follows the angle; it draws a cached picture of itself rotated.
class RecordPlayer : public QWidget {
    Q_OBJECT
public:
    static constexpr int largeSize = 320;
    static constexpr int smallSize = 280;
    static constexpr int wavePeriodMs = 2400;
    static constexpr int armTurnMs = 300;

    explicit RecordPlayer(bool large, QWidget *parent = nullptr);

    int discSize() const { return m_size; }
    /// The groove radii of a disc of radius `r`: 0.35 r + 2 i below 0.94 r, at most 110.
    static QList<qreal> grooveRadii(qreal r);
    /// Paints the disc into a `side` square (the bench and the cache use it).
    static void paintDisc(QPainter &painter, qreal side, bool dark, const QColor &primary, const QColor &secondary);

    /// The arm's turn in degrees now (18 while playing, 54 otherwise, animated between).
    qreal armAngle() const { return m_armAngle; }
    bool wavesRunning() const;
    qreal wavePhase() const { return m_phase; }
    /// How many times the disc widget has painted.
    int discPaints() const;
    QWidget *centerButton() const { return m_button; }

private:
    class _VinylDiscPainter;
    class _TonearmPainter;
    class _PulsingWaves;
    class Disc;
    class Platter;
    class Tonearm;
    class CenterButton;

    void _applyState(PlaybackState state);

    QPointer<WalkmanController> m_controller;
    int m_size;
    bool m_dark;
    qreal m_armAngle = 54;
    qreal m_phase = 0;
    QWidget *m_waves = nullptr;
    QVariantAnimation *m_waveAnimation = nullptr;
    QVariantAnimation *m_armAnimation = nullptr;
    Disc *m_disc = nullptr;
    Tonearm *m_arm = nullptr;
    QWidget *m_button = nullptr;
};
