/*
 * Paints a target's shadow in a separate widget that lies under it and is larger by the shadow's
 * reach. under() creates that widget at once or leaves a helper on the target that waits for a
 * parent or a first showing. After that, event filters on the target and on the widgets between it
 * and the host pass changes to _follow(), which alone sets position, visibility and stacking.
 */
#include "widgets/shadow_under.h"

#include "design/theme_watch.h"

#include <QEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

ShadowUnder::ShadowUnder(QWidget *target, qreal radius, std::function<QList<BoxShadow>()> shadows, QWidget *host)
    : QWidget(host ? host : target->parentWidget()), m_target(target), m_radius(radius), m_shadows(std::move(shadows))
{
    // Empty when the host is the target's parent; for a target in A in B in the host, A and B are
    // watched.
    for (QWidget *up = target->parentWidget(); up && up != parentWidget(); up = up->parentWidget()) {
        m_between << up;
        up->installEventFilter(this);
    }
    setObjectName(target->objectName() + QStringLiteral("Shadow"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    target->installEventFilter(this);
    // The shadow is a child of the host, not of the target, so it would outlive the target without
    // this.
    connect(target, &QObject::destroyed, this, &QObject::deleteLater);
    ThemeWatch::onThemeChanged(this, [this] { _follow(); });
    _follow();
}

namespace {

constexpr const char *kShadow = "_shadowUnder";

// Waits for the target's first parent (or its first showing), then puts the shadow beside it.
class PlaceWhenParented : public QObject {
public:
    // As a child of the target, the helper is deleted with it if the target is never placed.
    PlaceWhenParented(QWidget *target, qreal radius, std::function<QList<BoxShadow>()> shadows, int levelsUp)
        : QObject(target), m_radius(radius), m_shadows(std::move(shadows)), m_levelsUp(levelsUp)
    {
        target->installEventFilter(this);
    }

    static void place(QWidget *target, qreal radius, std::function<QList<BoxShadow>()> shadows, int levelsUp)
    {
        // Both callers check that the target has a parent before they come here.
        QWidget *host = target->parentWidget();
        // Stops at the top-level widget when there are fewer ancestors than levelsUp asks for.
        for (int i = 0; i < levelsUp && host->parentWidget(); ++i)
            host = host->parentWidget();
        auto *shadow = new ShadowUnder(target, radius, std::move(shadows), host);
        // of() reads the property back as a QObject pointer, so it must be stored as that type.
        target->setProperty(kShadow, QVariant::fromValue<QObject *>(shadow));
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *target = static_cast<QWidget *>(watched);
        // A host above the parent is known once the target shows: its ancestors are placed then.
        const QEvent::Type placed = m_levelsUp == 0 ? QEvent::ParentChange : QEvent::Show;
        // ParentChange also arrives when a parent is taken away; the helper then keeps waiting.
        if (event->type() == placed && target->parentWidget()) {
            // Removed first so that placing happens once: m_shadows is moved out below and cannot
            // serve a second time.
            target->removeEventFilter(this);
            place(target, m_radius, std::move(m_shadows), m_levelsUp);
            // Deferred, since this object is still running its own event filter.
            deleteLater();
        }
        return false;
    }

private:
    qreal m_radius;
    std::function<QList<BoxShadow>()> m_shadows;
    int m_levelsUp;
};

} // namespace

void ShadowUnder::under(QWidget *target, qreal radius, std::function<QList<BoxShadow>()> shadows, int levelsUp)
{
    // A target placed under a parent that is not yet placed itself waits for that one too.
    if (target->parentWidget() && levelsUp == 0)
        PlaceWhenParented::place(target, radius, std::move(shadows), 0);
    else
        new PlaceWhenParented(target, radius, std::move(shadows), levelsUp);
}

ShadowUnder *ShadowUnder::of(const QWidget *target)
{
    return qobject_cast<ShadowUnder *>(target->property(kShadow).value<QObject *>());
}

void ShadowUnder::_follow()
{
    // mapTo() below needs the parent to be an ancestor of the target, so a target that is gone or
    // was moved elsewhere only hides the shadow.
    if (!m_target || !parentWidget() || !parentWidget()->isAncestorOf(m_target)) {
        hide();
        return;
    }
    m_reach = int(std::ceil(BoxShadowPainter::reach(m_shadows())));
    const QRect box(m_target->mapTo(parentWidget(), QPoint(0, 0)), m_target->size());
    // With a reach of 20, a 100 × 40 target at (10, 10) gives a 140 × 80 shadow at (-10, -10).
    setGeometry(box.adjusted(-m_reach, -m_reach, m_reach, m_reach));
    // Asked relative to the host, so a host that is not shown yet does not count as a hidden
    // target.
    setVisible(m_target->isVisibleTo(parentWidget()));
    // stackUnder() works between siblings only; in a higher host the shadow goes to the bottom
    // instead.
    if (m_target->parentWidget() == parentWidget())
        stackUnder(m_target);
    else
        lower();
    update();
}

bool ShadowUnder::eventFilter(QObject *watched, QEvent *event)
{
    const bool between = std::any_of(
        m_between.cbegin(), m_between.cend(), [watched](const QPointer<QWidget> &w) { return w == watched; });
    // The target gets no event of its own when a widget around it moves, although its place in the
    // host changes.
    if (between && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        _follow();
    if (watched == m_target) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::ParentChange:
        case QEvent::ZOrderChange:
            _follow();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ShadowUnder::paintEvent(QPaintEvent *)
{
    if (!m_target)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Undoes the outset made in _follow(); the stored reach is used so that both steps agree on
    // the target's box.
    const QRectF box = QRectF(rect()).adjusted(m_reach, m_reach, -m_reach, -m_reach);
    BoxShadowPainter::paint(p, box, m_radius, m_shadows());
}
