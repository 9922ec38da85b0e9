#include "framework/page_transition.h"

#include "framework/picture.h"

#include <QEasingCurve>
#include <QLabel>
#include <QLayout>
#include <QPainter>
#include <QPixmap>
#include <QPropertyAnimation>
#include <QStackedWidget>

namespace fw {

namespace {

// The first frame of a change already shows its first step: a frame the same as the one before
// would keep the learner waiting one more frame for the change to show.
constexpr int firstStepMs = 16;

// A picture of the screen that fades by drawing itself at its opacity. An opacity effect would
// first render the picture into a pixmap of its own on every frame, a full window of pixels more
// before the fade's first frame reaches the screen.
class FadingPicture : public QLabel {
    Q_OBJECT
    Q_PROPERTY(qreal opacity READ opacity WRITE setOpacity)
public:
    using QLabel::QLabel;

    qreal opacity() const { return m_opacity; }
    void setOpacity(qreal opacity)
    {
        if (opacity == m_opacity)
            return;
        m_opacity = opacity;
        update();
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter painter(this);
        painter.setClipRegion(event->region());
        painter.setOpacity(m_opacity);
        painter.drawPixmap(0, 0, pixmap());
    }

private:
    qreal m_opacity = 1;
};

QLabel *placed(QStackedWidget *host, QLabel *label, const QPixmap &pixmap)
{
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setPixmap(pixmap);
    label->setGeometry(host->rect());
    label->show();
    label->raise();
    return label;
}

QLabel *overlay(QStackedWidget *host, const QPixmap &pixmap)
{
    auto *label = new QLabel(host);
    // A picture of the screen covers all below it: what it covers is not painted each frame.
    label->setAttribute(
        Qt::WA_OpaquePaintEvent, !pixmap.hasAlphaChannel() && pixmap.deviceIndependentSize().toSize() == host->size());
    return placed(host, label, pixmap);
}

QAbstractAnimation *animate(QObject *target, const QByteArray &property, const QVariant &from, const QVariant &to,
                            int ms, QEasingCurve::Type curve, QObject *deleteAfter)
{
    auto *animation = new QPropertyAnimation(target, property, deleteAfter);
    animation->setDuration(ms);
    animation->setStartValue(from);
    animation->setEndValue(to);
    animation->setEasingCurve(curve);
    QObject::connect(animation, &QPropertyAnimation::finished, deleteAfter, &QObject::deleteLater);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
    animation->setCurrentTime(qMin(firstStepMs, ms));
    return animation;
}

} // namespace

namespace {

const char *const kStyleMs = "fw.transition.ms";
const char *const kStyleCurve = "fw.transition.curve";
const char *const kLeaveKind = "fw.transition.leaveKind";
const char *const kLeaveMs = "fw.transition.leaveMs";
const char *const kLeaveCurve = "fw.transition.leaveCurve";

struct Timing {
    Transition kind;
    int ms = 0;
    QEasingCurve::Type curve = PageTransition::defaultCurve;
};

Timing timingFor(QStackedWidget *host, Transition transition, bool isBack, QWidget *leavingPage)
{
    Timing timing{transition};
    if (leavingPage && leavingPage->property(kLeaveKind).isValid()) {
        timing.kind = static_cast<Transition>(leavingPage->property(kLeaveKind).toInt());
        timing.ms = leavingPage->property(kLeaveMs).toInt();
        timing.curve = static_cast<QEasingCurve::Type>(leavingPage->property(kLeaveCurve).toInt());
        return timing;
    }
    // A push is timed by the page that comes in, a pop by the page that goes.
    QWidget *styled = isBack ? leavingPage : host->currentWidget();
    if (styled && styled->property(kStyleMs).isValid()) {
        timing.ms = styled->property(kStyleMs).toInt();
        timing.curve = static_cast<QEasingCurve::Type>(styled->property(kStyleCurve).toInt());
    }
    return timing;
}

} // namespace

void PageTransition::setStyle(QWidget *page, int durationMs, QEasingCurve::Type curve)
{
    if (!page)
        return;
    page->setProperty(kStyleMs, durationMs);
    page->setProperty(kStyleCurve, int(curve));
}

void PageTransition::setLeaveStyle(QWidget *page, Transition kind, int durationMs, QEasingCurve::Type curve)
{
    if (!page)
        return;
    page->setProperty(kLeaveKind, int(kind));
    page->setProperty(kLeaveMs, durationMs);
    page->setProperty(kLeaveCurve, int(curve));
}

namespace {

// Puts the change's first frame on the screen now: work the new page queues for the next turns
// (its loads, its services) would otherwise come before it.
QAbstractAnimation *shownAtOnce(QStackedWidget *host, QAbstractAnimation *animation)
{
    if (animation && host->isVisible())
        host->repaint();
    return animation;
}

} // namespace

QAbstractAnimation *PageTransition::play(QStackedWidget *host, const QPixmap &leaving, Transition transition,
                                         bool isBack, QWidget *leavingPage)
{
    if (!host || leaving.isNull())
        return nullptr;
    const Timing timing = timingFor(host, transition, isBack, leavingPage);
    if (timing.kind == Transition::None)
        return nullptr;
    const int width = host->width();
    if (timing.kind == Transition::Slide) {
        const int ms = timing.ms > 0 ? timing.ms : defaultSlideMs;
        if (isBack) {
            QLabel *old = overlay(host, leaving);
            return shownAtOnce(host, animate(old, "pos", QPoint(0, 0), QPoint(width, 0), ms, timing.curve, old));
        }
        QWidget *page = host->currentWidget();
        if (!page)
            return nullptr;
        if (host->layout())
            host->layout()->activate(); // the new page gets its final size before it is grabbed
        QLabel *under = overlay(host, leaving);
        QLabel *incoming = overlay(host, fw::grabPicture(page));
        incoming->setParent(under);
        incoming->show();
        return shownAtOnce(host, animate(incoming, "pos", QPoint(width, 0), QPoint(0, 0), ms, timing.curve, under));
    }
    const int ms = timing.ms > 0 ? timing.ms : defaultFadeMs;
    QLabel *old = placed(host, new FadingPicture(host), leaving);
    return shownAtOnce(host, animate(old, "opacity", 1.0, 0.0, ms, timing.curve, old));
}

} // namespace fw

#include "page_transition.moc"
