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
/// The turntable's box is (S + 100) × S; above it the player keeps room for the arm swung off
/// the record, which rises over the box's top edge.
class RecordPlayer : public QWidget {
    Q_OBJECT
public:
    static constexpr int largeSize = 320;
    static constexpr int smallSize = 280;
    static constexpr int wavePeriodMs = 2400;
    static constexpr int armTurnMs = 300;
    static constexpr qreal playingArmAngle = 18;
    static constexpr qreal idleArmAngle = 54;

    explicit RecordPlayer(bool large, QWidget *parent = nullptr);

    int discSize() const { return m_size; }
    /// The groove radii of a disc of radius `r`: 0.35 r + 2 i below 0.94 r, at most 110.
    static QList<qreal> grooveRadii(qreal r);
    /// Paints the disc into a `side` square (the bench and the cache use it).
    static void paintDisc(QPainter &painter, qreal side, bool dark, const QColor &primary, const QColor &secondary);

    /// The arm's turn in degrees now (18 while playing, 54 otherwise, animated between).
    qreal armAngle() const { return m_armAngle; }
    /// Where the arm paints, in the player's coordinates, when turned by `degrees`.
    QRectF armRect(qreal degrees) const;
    /// The room kept above the turntable's box for the arm of a player of size `size`.
    static int headroom(int size);
    /// The platter's place in the player.
    QRect platterRect() const;
    bool wavesRunning() const;
    qreal wavePhase() const { return m_phase; }
    /// How many times the disc widget has painted.
    int discPaints() const;
    /// How many times the arm widget has painted, and how many of those drew the arm anew.
    int armPaints() const;
    int armRenders() const;
    /// The arm widget's place in the player: the box the arm sweeps between its two angles.
    QRect armWidgetRect() const;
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
    /// The arm's painted outline about its pivot (the arm box's top-right corner), turned.
    static QRectF _armBounds(int size, qreal degrees);

    QPointer<WalkmanController> m_controller;
    int m_size;
    bool m_dark;
    qreal m_armAngle = idleArmAngle;
    qreal m_phase = 0;
    int m_headroom = 0;
    QWidget *m_waves = nullptr;
    QWidget *m_platter = nullptr;
    QVariantAnimation *m_waveAnimation = nullptr;
    QVariantAnimation *m_armAnimation = nullptr;
    Disc *m_disc = nullptr;
    Tonearm *m_arm = nullptr;
    QWidget *m_button = nullptr;
};
