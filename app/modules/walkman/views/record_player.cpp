/*
 * Draws a turntable from stacked child widgets: pulsing waves, a platter carrying the turning disc
 * and the centre button, and a tonearm on top. The controller's rotation value goes straight to
 * the disc, while its playback state passes through _applyState, which swings the arm, starts or
 * stops the waves and switches the button icon. Clicks on the button go back to the controller, so
 * the picture changes by way of its state. Disc and arm are each drawn once into a pixmap and then
 * copied, because the disc repaints often and the arm lies over it.
 */
#include "modules/walkman/views/record_player.h"

#include "design/app_icon.h"
#include "design/design_tokens.h"
#include "design/icons.h"
#include "framework/async.h"
#include "framework/container.h"
#include "modules/walkman/views/walkman_style.h"
#include "modules/walkman/walkman_controller.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QVariantAnimation>

#include <cmath>

namespace {
void discFill(QPainter &p, QPointF c, qreal radius, const QBrush &brush)
{
    p.setPen(Qt::NoPen);
    p.setBrush(brush);
    p.drawEllipse(c, radius, radius);
}
void discStroke(QPainter &p, QPointF c, qreal radius, const QColor &colour, qreal width)
{
    p.setPen(QPen(colour, width));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(c, radius, radius);
}
} // namespace

// ---- painters -------------------------------------------------------------------------------

class RecordPlayer::_VinylDiscPainter {
public:
    // Callers fill these three with a braced list, so their order is part of the interface.
    bool dark;
    QColor primary;
    QColor secondary;

    // Lets the disc widget tell whether its cached picture still matches the theme colours.
    bool shouldRepaint(const _VinylDiscPainter &old) const
    {
        return old.dark != dark || old.primary != primary || old.secondary != secondary;
    }

    // Paints from the back to the front, so the order of the blocks matters. Most lengths are
    // fractions of the radius, taken from the width, so the area is expected to be square; pen
    // widths and small marks are in fixed pixels.
    void paint(QPainter &p, QSizeF size) const
    {
        p.setRenderHint(QPainter::Antialiasing);
        const qreal r = size.width() / 2;
        const QPointF c(size.width() / 2, size.height() / 2);

        QRadialGradient base(c, r);
        base.setColorAt(0, QColor(dark ? WalkmanStyle::vinylCentreDark : WalkmanStyle::vinylCentreLight));
        base.setColorAt(1, QColor(dark ? WalkmanStyle::vinylEdgeDark : WalkmanStyle::vinylEdgeLight));
        discFill(p, c, r, base);

        // The light sits up and to the left: with r = 100 its centre is 20 left of and 20 above
        // the middle, and it fades out 80 away from there.
        const QPointF sheenCentre = c + QPointF(-0.2 * r, -0.2 * r);
        QRadialGradient sheen(sheenCentre, 0.8 * r);
        sheen.setColorAt(0, WalkmanStyle::withAlpha(Qt::white, 0.12));
        sheen.setColorAt(1, WalkmanStyle::withAlpha(Qt::white, 0));
        discFill(p, c, 0.95 * r, sheen);

        // Half of the 2 wide pen falls outside its path, so a radius of r - 1 makes the rim end
        // exactly at r.
        discStroke(p, c, r - 1, WalkmanStyle::withAlpha(Qt::black, 0.6), 2);

        const QList<qreal> grooves = grooveRadii(r);
        const QColor groove = dark ? QColor(Qt::white) : QColor(Qt::black);
        // Two rhythms overlap to keep the grooves uneven: each fourth is stronger and each third
        // is wider, so the pattern repeats after 12. Groove 0 is both, groove 3 just wide, groove
        // 4 just strong.
        for (int i = 0; i < grooves.size(); ++i)
            discStroke(
                p, c, grooves[i], WalkmanStyle::withAlpha(groove, i % 4 == 0 ? 0.16 : 0.10), i % 3 == 0 ? 1.2 : 0.6);

        QRadialGradient label(c, 0.22 * r);
        label.setColorAt(0, WalkmanStyle::withAlpha(secondary, 0.95));
        label.setColorAt(1, WalkmanStyle::withAlpha(primary, 0.95));
        discFill(p, c, 0.22 * r, label);
        discStroke(p, c, 0.19 * r, WalkmanStyle::withAlpha(QColor(WalkmanStyle::gold), 0.6), 1.5);
        QRadialGradient highlight(c, 0.12 * r);
        highlight.setColorAt(0, WalkmanStyle::withAlpha(Qt::white, 0.85));
        highlight.setColorAt(1, WalkmanStyle::withAlpha(Qt::white, 0.65));
        discFill(p, c, 0.12 * r, highlight);

        p.setPen(QPen(WalkmanStyle::withAlpha(primary, 0.08), 0.5));
        // 24 faint spokes, 15° apart, run from 0.4 r to 0.88 r, clear of both the label and the
        // rim.
        for (int k = 0; k < 24; ++k) {
            const qreal a = qDegreesToRadians(15.0 * k);
            const QPointF d(std::cos(a), std::sin(a));
            p.drawLine(c + d * 0.4 * r, c + d * 0.88 * r);
        }
        // Pairs of radius fraction and opacity: the coloured rings get slightly stronger towards
        // the edge.
        const qreal tones[3][2] = { { 0.55, 0.03 }, { 0.70, 0.04 }, { 0.85, 0.05 } };
        for (const auto &t : tones)
            discStroke(p, c, t[0] * r, WalkmanStyle::withAlpha(primary, t[1]), 2);
        // Four dots at right, bottom, left and top, in that order, since y grows downwards.
        for (int k = 0; k < 4; ++k) {
            const qreal a = qDegreesToRadians(90.0 * k);
            discFill(p, c + QPointF(std::cos(a), std::sin(a)) * 0.92 * r, 3, WalkmanStyle::withAlpha(primary, 0.6));
        }
        // Qt's angles grow anticlockwise: -45° clockwise on screen is +45° here, sweeping -90°.
        p.setPen(QPen(WalkmanStyle::withAlpha(Qt::white, 0.5), 2));
        p.setBrush(Qt::NoBrush);
        const qreal hr = 0.16 * r;
        // drawArc counts in sixteenths of a degree, hence the factor 16. The arc runs from 45°
        // above the horizontal to 45° below it, on the right side.
        p.drawArc(QRectF(c.x() - hr, c.y() - hr, 2 * hr, 2 * hr), 45 * 16, -90 * 16);

        QPainterPath pointer;
        // With r = 100 the tip is 18 above the centre and the base 12 above it, 8 wide. Being on
        // one side, the triangle makes the turning visible on a nearly symmetric disc.
        const qreal tipY = c.y() - 0.18 * r;
        pointer.moveTo(c.x(), tipY);
        pointer.lineTo(c.x() - 4, tipY + 6);
        pointer.lineTo(c.x() + 4, tipY + 6);
        pointer.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(primary);
        p.drawPath(pointer);

        QRadialGradient spindle(c, 0.03 * r);
        spindle.setColorAt(0, QColor(WalkmanStyle::spindleCentre));
        spindle.setColorAt(1, QColor(WalkmanStyle::spindleEdge));
        discFill(p, c, 0.03 * r, spindle);
    }
};

class RecordPlayer::_TonearmPainter {
public:
    QColor armColor;
    bool dark;

    bool shouldRepaint(const _TonearmPainter &) const { return false; }

    static constexpr qreal armWidth = 4;
    static constexpr qreal pivotRadius = 8;
    static constexpr qreal headRadius = 6;
    // Both end points are fractions of the arm box. A box of 90 by 120 puts the pivot at (72, 0)
    // and the head at (18, 96), with the curve's control point at (45, 36).
    static QPointF pivot(QSizeF size) { return { 0.8 * size.width(), 0 }; }
    static QPointF head(QSizeF size) { return { 0.2 * size.width(), 0.8 * size.height() }; }
    static QPainterPath arm(QSizeF size)
    {
        QPainterPath path;
        path.moveTo(pivot(size));
        path.quadTo(0.5 * size.width(), 0.3 * size.height(), head(size).x(), head(size).y());
        return path;
    }
    /// Everything the painter covers: the stroked arm and the two discs.
    static QPainterPath outline(QSizeF size)
    {
        // Width and cap must match the pen in paint, because the arm's widget bounds are computed
        // from this outline; a thicker pen there would be cut off.
        QPainterPathStroker stroker;
        stroker.setWidth(armWidth);
        stroker.setCapStyle(Qt::RoundCap);
        QPainterPath all = stroker.createStroke(arm(size));
        all.addEllipse(pivot(size), pivotRadius, pivotRadius);
        all.addEllipse(head(size), headRadius, headRadius);
        return all;
    }

    void paint(QPainter &p, QSizeF size) const
    {
        p.setRenderHint(QPainter::Antialiasing);
        QPen pen(WalkmanStyle::withAlpha(armColor, dark ? 0.8 : 0.7), armWidth);
        pen.setCapStyle(Qt::RoundCap);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawPath(arm(size));
        // The discs come after the arm so that they cover its round ends.
        discFill(p, pivot(size), pivotRadius, WalkmanStyle::withAlpha(armColor, dark ? 0.9 : 0.8));
        discFill(p, head(size), headRadius, armColor);
    }
};

// Grooves start at 0.35 r and follow every 2 pixels while below 0.94 r. For r = 100 that gives 35,
// 37 and so on to 93, 30 in all. The limit of 110 takes effect for radii above roughly 373, where
// the outer part stays without grooves.
QList<qreal> RecordPlayer::grooveRadii(qreal r)
{
    QList<qreal> radii;
    for (int i = 0; i < 110; ++i) {
        const qreal d = 0.35 * r + 2 * i;
        if (d >= 0.94 * r)
            break;
        radii.append(d);
    }
    return radii;
}

// Draws the disc unrotated, with its top-left corner at the painter's origin, without needing a
// widget.
void RecordPlayer::paintDisc(QPainter &painter, qreal side, bool dark, const QColor &primary, const QColor &secondary)
{
    _VinylDiscPainter{ dark, primary, secondary }.paint(painter, QSizeF(side, side));
}

// ---- parts ----------------------------------------------------------------------------------

class RecordPlayer::_PulsingWaves : public QWidget {
public:
    // The size is the platter side, not this widget's own side, which is larger to leave room for
    // the rings to grow. Mouse events pass through.
    _PulsingWaves(RecordPlayer *owner, int size, bool dark) : QWidget(owner), m_owner(owner), m_size(size), m_dark(dark)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const qreal diameter = 0.98 * m_size;
        const QPointF c(width() / 2.0, height() / 2.0);
        const QColor ring = WalkmanStyle::withAlpha(m_dark ? QColor(Qt::white) : QColor(Qt::black), 0.08);
        const qreal t = m_owner->m_phase;
        // Three rings share one phase, about a third apart. At 0.5 they stand at 0.5, 0.83 and
        // 0.16, as fmod wraps the last one back to the start.
        for (qreal shift : { 0.0, 0.33, 0.66 }) {
            const qreal phase = std::fmod(t + shift, 1.0);
            const qreal fade = qBound(0.0, 1 - phase, 1.0);
            // A ring grows from its base radius to 1.25 times that; the constructor sizes the
            // widget by the same factor, so change both together.
            const qreal radius = diameter / 2 * (1 + 0.25 * phase);
            // The painter's opacity multiplies the fading colour set below, so the fill fades
            // faster than the outline. At phase 0.5 the fill has 0.275 × 0.05, about 0.014.
            p.setOpacity(0.55 * fade);
            QRadialGradient fill(c, radius);
            fill.setColorAt(0.6, WalkmanStyle::withAlpha(DesignTokens::primary(), 0.1 * fade));
            fill.setColorAt(1.0, WalkmanStyle::withAlpha(DesignTokens::primary(), 0));
            p.setBrush(fill);
            p.setPen(QPen(ring, 1));
            p.drawEllipse(c, radius, radius);
        }
    }

private:
    RecordPlayer *m_owner;
    int m_size;
    bool m_dark;
};

class RecordPlayer::Disc : public QWidget {
public:
    Disc(QWidget *parent, int side, bool dark)
        : QWidget(parent), m_painter{ dark, DesignTokens::primary(), DesignTokens::secondary() }
    {
        setFixedSize(side, side);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setObjectName(QStringLiteral("recordDisc"));
    }
    // An unchanged angle causes no repaint; a new one just turns the cached picture.
    void setAngle(qreal degrees)
    {
        if (degrees == m_angle)
            return;
        m_angle = degrees;
        update();
    }
    int paints = 0;

protected:
    void paintEvent(QPaintEvent *) override
    {
        ++paints;
        // Built anew on each paint to pick up changed theme colours. The dark flag is carried over
        // from construction.
        const _VinylDiscPainter current{ m_painter.dark, DesignTokens::primary(), DesignTokens::secondary() };
        const qreal dpr = devicePixelRatioF();
        if (m_cache.isNull() || current.shouldRepaint(m_painter) || m_cache.devicePixelRatio() != dpr) {
            m_painter = current;
            // The pixmap is sized in device pixels and then told its ratio, so the painter below
            // can work in logical units and the result stays sharp on scaled screens.
            m_cache = QPixmap(QSize(width(), height()) * dpr);
            m_cache.setDevicePixelRatio(dpr);
            m_cache.fill(Qt::transparent);
            QPainter cp(&m_cache);
            m_painter.paint(cp, QSizeF(width(), height()));
        }
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // Moves the origin to the centre, turns, and moves back, so the picture rotates about its
        // middle and not its corner.
        p.translate(width() / 2.0, height() / 2.0);
        p.rotate(m_angle);
        p.translate(-width() / 2.0, -height() / 2.0);
        p.drawPixmap(0, 0, m_cache);
    }

private:
    _VinylDiscPainter m_painter;
    QPixmap m_cache;
    qreal m_angle = 0;
};

class RecordPlayer::Platter : public QWidget {
public:
    Platter(QWidget *parent, int side) : QWidget(parent) { setFixedSize(side, side); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QPointF c(width() / 2.0, height() / 2.0);
        QRadialGradient tint(c, width() / 2.0);
        tint.setColorAt(0, WalkmanStyle::withAlpha(DesignTokens::primary(), 0.10));
        tint.setColorAt(1, WalkmanStyle::withAlpha(DesignTokens::secondary(), 0.18));
        p.setBrush(tint);
        p.setPen(QPen(WalkmanStyle::withAlpha(DesignTokens::primary(), 0.3), 2));
        // Inset by 1 so that the 2 wide outline is not clipped at the widget's edge.
        p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
};

class RecordPlayer::Tonearm : public QWidget {
public:
    Tonearm(RecordPlayer *owner, QSize box, QPointF pivot, bool dark)
        : QWidget(owner), m_owner(owner), m_box(box), m_pivot(pivot), m_painter{ DesignTokens::primary(), dark }
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setObjectName(QStringLiteral("recordTonearm"));
    }
    int paints = 0;
    // Counts actual redraws of the cached picture, while paints counts paint events; the gap
    // between them shows the cache at work.
    int renders = 0;

protected:
    void paintEvent(QPaintEvent *) override
    {
        ++paints;
        // The disc below repaints 30 times a second and Qt composites the arm over it each time:
        // that must stay a blit of a picture drawn once per angle and theme.
        const QColor primary = DesignTokens::primary();
        const qreal angle = m_owner->m_armAngle;
        const qreal dpr = devicePixelRatioF();
        // Angle, colour and pixel ratio make up the cache key. Position and size are not in it,
        // which holds because the constructor sets the geometry once.
        if (m_cache.isNull() || angle != m_cachedAngle || primary != m_painter.armColor
            || m_cache.devicePixelRatio() != dpr) {
            ++renders;
            m_painter.armColor = primary;
            m_cachedAngle = angle;
            m_cache = QPixmap(size() * dpr);
            m_cache.setDevicePixelRatio(dpr);
            m_cache.fill(Qt::transparent);
            QPainter cp(&m_cache);
            // Turned clockwise about the arm box's top-right corner: the turntable box's top
            // edge, 10 from its right.
            cp.translate(m_pivot - QPointF(pos()));
            // The origin is now the pivot corner in this widget's own coordinates. The shift after
            // the turn moves the box left by its width, so its top-right corner lies on that
            // origin.
            cp.rotate(angle);
            cp.translate(-m_box.width(), 0);
            m_painter.paint(cp, QSizeF(m_box));
        }
        QPainter p(this);
        p.drawPixmap(0, 0, m_cache);
    }

private:
    // The owner is also the parent widget, so it outlives this one. Its m_armAngle is read at
    // paint time, and changing it therefore needs an update() call.
    RecordPlayer *m_owner;
    QSize m_box;
    QPointF m_pivot;
    _TonearmPainter m_painter;
    QPixmap m_cache;
    qreal m_cachedAngle = -1;
};

class RecordPlayer::CenterButton : public QWidget {
public:
    CenterButton(QWidget *parent, int side, QPointer<WalkmanController> controller)
        : QWidget(parent), m_controller(std::move(controller))
    {
        // Leaves 8 pixels on each side of the button for its glow. With a side of 50 the widget is
        // 66 wide and the glow shows between radius 25 and 33.
        setFixedSize(side + 16, side + 16);
        setCursor(Qt::PointingHandCursor);
        setObjectName(QStringLiteral("recordCenterButton"));
        m_side = side;
    }
    void setPlaying(bool playing)
    {
        if (playing == m_playing)
            return;
        m_playing = playing;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QPointF c(width() / 2.0, height() / 2.0);
        QRadialGradient glow(c, width() / 2.0);
        glow.setColorAt(0.6, WalkmanStyle::withAlpha(DesignTokens::primary(), 0.45));
        glow.setColorAt(1, WalkmanStyle::withAlpha(DesignTokens::primary(), 0));
        discFill(p, c, width() / 2.0, glow);
        discFill(p, c, m_side / 2.0, DesignTokens::primary());
        const qreal icon = m_side * 0.6;
        AppIcon::paint(p, m_playing ? Icons::pause : Icons::play_arrow,
            QRectF(c.x() - icon / 2, c.y() - icon / 2, icon, icon), Qt::white);
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // A release outside the widget cancels the click, as with ordinary buttons. The test uses
        // the whole square, glow and corners included, and without a controller nothing happens.
        if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()) || !m_controller)
            return;
        WalkmanController *c = m_controller;
        // Playing pauses and paused resumes; in any other state playback starts afresh. The icon
        // is not touched here but follows through setPlaying once the state changes.
        if (c->playbackState.value() == PlaybackState::playing)
            c->pausePlayback();
        else if (c->playbackState.value() == PlaybackState::paused)
            c->resumePlayback();
        else
            fw::fireAndForget(c->startPlayback(), QStringLiteral("RecordPlayer.start"));
    }

private:
    // Becomes null when the controller is destroyed, which the click handler checks before use.
    QPointer<WalkmanController> m_controller;
    int m_side = 0;
    bool m_playing = false;
};

// ---- the player -----------------------------------------------------------------------------

RecordPlayer::RecordPlayer(bool large, QWidget *parent)
    : QWidget(parent), m_controller(fw::Container::instance().tryFind<WalkmanController>()),
      m_size(large ? largeSize : smallSize), m_dark(DesignTokens::isDark())
{
    setObjectName(QStringLiteral("recordPlayer"));
    const int s = m_size;
    // Has to be known before the size is fixed, and both before the arm is placed, because armRect
    // reads m_headroom and width().
    m_headroom = headroom(s);
    setFixedSize(s + 100, m_headroom + s);
    const QPoint centre((s + 100) / 2, m_headroom + s / 2);

    // Siblings stack in the order they are created: waves at the back, then the platter, the arm
    // in front.
    auto *waves = new _PulsingWaves(this, s, m_dark);
    // With s = 200 a ring grows from 196 to 245 across; the box of 249 leaves a small margin for
    // the outline.
    const int waveBox = int(s * 0.98 * 1.25) + 4;
    waves->setGeometry(centre.x() - waveBox / 2, centre.y() - waveBox / 2, waveBox, waveBox);
    m_waves = waves;

    auto *platter = new Platter(this, s);
    platter->move(centre.x() - s / 2, m_headroom);
    m_platter = platter;
    // The disc takes 0.9 of the side, so a rim of the platter stays visible around it.
    const int discSide = int(0.9 * s);
    m_disc = new Disc(platter, discSide, m_dark);
    m_disc->move((s - discSide) / 2, (s - discSide) / 2);
    auto *button = new CenterButton(platter, int(0.25 * s), m_controller);
    button->move((s - button->width()) / 2, (s - button->height()) / 2);
    m_button = button;

    // _armBounds computes the same box from the size, so both must change together or the arm
    // would leave its widget.
    const QSize armBox(int(0.45 * s), int(0.6 * s));
    m_arm = new Tonearm(this, armBox, QPointF(width() - 10, m_headroom), m_dark);
    // Only the box the arm sweeps: the disc's repaints then reach as little of the arm as can be.
    QRectF swept;
    for (qreal a = playingArmAngle; a < idleArmAngle; a += 1)
        swept |= armRect(a);
    // Added on its own so that the end angle is included even when whole-degree steps do not land
    // on it.
    swept |= armRect(idleArmAngle);
    // The extra pixel on each side takes in smoothed edges, and the intersection keeps the widget
    // inside the player.
    m_arm->setGeometry(swept.toAlignedRect().adjusted(-1, -1, 1, 1) & rect());

    m_waveAnimation = new QVariantAnimation(this);
    m_waveAnimation->setStartValue(0.0);
    m_waveAnimation->setEndValue(1.0);
    m_waveAnimation->setDuration(wavePeriodMs);
    // Loops until stopped. The wrap from 1 to 0 does not show, because the phases are taken modulo
    // 1.
    m_waveAnimation->setLoopCount(-1);
    connect(m_waveAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_phase = v.toReal();
        m_waves->update();
    });
    // Start and end values are missing here on purpose of use: _applyState sets them for each
    // turn.
    m_armAnimation = new QVariantAnimation(this);
    m_armAnimation->setDuration(armTurnMs);
    connect(m_armAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_armAngle = v.toReal();
        m_arm->update();
    });

    if (m_controller) {
        m_disc->setAngle(m_controller->recordRotation.value());
        const bool playing = m_controller->playbackState.value() == PlaybackState::playing;
        // The arm is put straight into its place, without a swing, when the player opens during
        // playback.
        m_armAngle = playing ? playingArmAngle : idleArmAngle;
        button->setPlaying(playing);
        if (playing)
            m_waveAnimation->start();
        // The disc alone follows the angle; the rest follows the state.
        fw::ever(m_controller->recordRotation, this, [this](double angle) { m_disc->setAngle(angle); });
        fw::ever(m_controller->playbackState, this, [this](PlaybackState s) { _applyState(s); });
    }
}

void RecordPlayer::_applyState(PlaybackState state)
{
    const bool playing = state == PlaybackState::playing;
    static_cast<CenterButton *>(m_button)->setPlaying(playing);
    const qreal target = playing ? playingArmAngle : idleArmAngle;
    // The swing starts from the current angle, not from the opposite rest position, so a quick
    // pause and resume turns the arm around midway without a jump.
    if (target != m_armAngle) {
        m_armAnimation->stop();
        m_armAnimation->setStartValue(m_armAngle);
        m_armAnimation->setEndValue(target);
        m_armAnimation->start();
    }
    // The running check keeps a repeated playing state from restarting the waves at phase 0.
    if (playing && m_waveAnimation->state() != QAbstractAnimation::Running) {
        m_waveAnimation->start();
    } else if (!playing && m_waveAnimation->state() == QAbstractAnimation::Running) {
        m_waveAnimation->stop();
        // Stopping leaves the last phase in place, so it is set back by hand and the rings come to
        // rest in their starting positions.
        m_phase = 0;
        m_waves->update();
    }
}

// The result is relative to the pivot corner: x runs left into negative values and a negative y
// lies above the platter's top edge. The outline itself is turned before its bounds are taken,
// which gives a tighter box than turning a rectangle.
QRectF RecordPlayer::_armBounds(int size, qreal degrees)
{
    const QSizeF box(int(0.45 * size), int(0.6 * size));
    QTransform turn;
    turn.rotate(degrees);
    // Transform calls apply to points in reverse order: the box is first shifted left by its width
    // and then rotated about the origin.
    turn.translate(-box.width(), 0);
    return turn.map(_TonearmPainter::outline(box)).boundingRect();
}

int RecordPlayer::headroom(int size)
{
    // The arm rises highest where it swings furthest; keep room for every angle it passes.
    qreal top = 0;
    for (qreal a = playingArmAngle; a <= idleArmAngle; a += 1)
        top = qMin(top, _armBounds(size, a).top());
    // top is zero or negative. A highest point of -23.4 becomes 24, plus 1 spare pixel, so 25; an
    // arm that never rises still gets 1.
    return int(std::ceil(-top)) + 1;
}

QRectF RecordPlayer::armRect(qreal degrees) const
{
    // Moves the pivot-relative bounds to the pivot's place in the player, 10 from the right edge
    // and level with the platter's top.
    return _armBounds(m_size, degrees).translated(width() - 10, m_headroom);
}

QRect RecordPlayer::platterRect() const
{
    return m_platter->geometry();
}

bool RecordPlayer::wavesRunning() const
{
    return m_waveAnimation->state() == QAbstractAnimation::Running;
}

int RecordPlayer::discPaints() const
{
    return m_disc->paints;
}

int RecordPlayer::armPaints() const
{
    return m_arm->paints;
}

int RecordPlayer::armRenders() const
{
    return m_arm->renders;
}

// Covers the arm's whole swing, unlike armRect, which gives the bounds at one angle.
QRect RecordPlayer::armWidgetRect() const
{
    return m_arm->geometry();
}
