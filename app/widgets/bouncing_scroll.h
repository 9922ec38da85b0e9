#pragma once

#include <QObject>
#include <QPointer>
#include <QVariantAnimation>

class QScrollArea;
class QWheelEvent;
class QWidget;

/// Lets a scroll area's list be pulled past either end and spring back, as a list on a phone
/// does. A wheel step that the bar cannot take any further (and any step when everything fits, so
/// the list is always scrollable) moves the content by the step times a resistance that grows as
/// the pull nears the viewport's height; the content then springs back to its end on the kit's
/// animation clock. A pull is eased back without resistance by a step the other way, and only
/// then does the bar move again. A touchpad's pull is held while the fingers are down.
class BouncingScroll : public QObject {
    Q_OBJECT
public:
    /// The spring that brings a pull back (mass, stiffness, damping ratio), slightly overdamped so
    /// the list never swings past its end.
    static constexpr qreal springMass = 0.5;
    static constexpr qreal springStiffness = 100;
    static constexpr qreal springDampingRatio = 1.1;
    /// Long enough for the spring to come within half a pixel of rest from a full pull.
    static constexpr int springBackMs = 700;
    /// The share of a step a pull takes at its start.
    static constexpr qreal baseFriction = 0.52;

    /// Gives `area` the bounce (once; a second call returns the same helper). Owned by the area.
    static BouncingScroll *install(QScrollArea *area);
    /// The helper installed on `area`, or null.
    static BouncingScroll *of(const QScrollArea *area);

    /// How far the content is pulled now: positive past the top (content moved down), negative
    /// past the bottom.
    qreal overscroll() const { return m_overscroll; }
    bool isSpringingBack() const { return m_spring.state() == QAbstractAnimation::Running; }

    /// Applies a step of `delta` pixels (positive towards the top, as a wheel turned away from
    /// the user) the way a wheel step at an end does: it eases a pull back first, the bar takes
    /// what is left while it can, the rest pulls. `hold` keeps the pull where it is instead of
    /// letting it spring back.
    void pull(qreal delta, bool hold = false);
    /// Lets a held pull go.
    void release();

    /// Where a pull of `from` pixels stands `ms` after it was let go.
    static qreal springOffset(qreal from, qreal ms);
    /// The share of a step that a pull of `pulled` pixels takes in a viewport `extent` high.
    static qreal friction(qreal pulled, qreal extent);

Q_SIGNALS:
    void overscrollChanged(qreal overscroll);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit BouncingScroll(QScrollArea *area);
    bool handleWheel(QWheelEvent *event);
    void setOverscroll(qreal value);
    void place();

    QPointer<QScrollArea> m_area;
    qreal m_overscroll = 0;
    qreal m_releasedFrom = 0;
    QVariantAnimation m_spring;
};

/// A frameless, see-through scroll area around `content` (as `makeTransparentScrollArea`) whose
/// list bounces at its ends.
QScrollArea *makeBouncingScrollArea(QWidget *content);
