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

    /// Until the page it fades into is there, the picture fades over `colour` (none: over the page).
    void setUnderlay(const QColor &colour)
    {
        m_underlay = colour;
        // Over a colour it covers all below it: the leaving page is not painted again beneath.
        setAttribute(Qt::WA_OpaquePaintEvent, colour.isValid() && colour.alpha() == 255);
        update();
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter painter(this);
        painter.setClipRegion(event->region());
        if (m_underlay.isValid())
            painter.fillRect(event->rect(), m_underlay);
        painter.setOpacity(m_opacity);
        painter.drawPixmap(0, 0, pixmap());
    }

private:
    qreal m_opacity = 1;
    QColor m_underlay;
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
// On a begun change: whether the page it brings in may still time it.
const char *const kTimedByEntering = "fw.transition.timedByEntering";

struct Timing {
    Transition kind;
    int ms = 0;
    QEasingCurve::Type curve = PageTransition::defaultCurve;
};

bool leaveStyled(const QWidget *leavingPage)
{
    return leavingPage && leavingPage->property(kLeaveKind).isValid();
}

// `entering` is the page a change brings in, null while it is not built yet.
Timing timingFor(Transition transition, bool isBack, QWidget *leavingPage, QWidget *entering)
{
    Timing timing{transition};
    if (leaveStyled(leavingPage)) {
        timing.kind = static_cast<Transition>(leavingPage->property(kLeaveKind).toInt());
        timing.ms = leavingPage->property(kLeaveMs).toInt();
        timing.curve = static_cast<QEasingCurve::Type>(leavingPage->property(kLeaveCurve).toInt());
        return timing;
    }
    // A push is timed by the page that comes in, a pop by the page that goes.
    QWidget *styled = isBack ? leavingPage : entering;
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
    const Timing timing = timingFor(transition, isBack, leavingPage, host->currentWidget());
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

QAbstractAnimation *PageTransition::begin(
    QStackedWidget *host, const QPixmap &leaving, Transition transition, QWidget *leavingPage)
{
    if (!host || leaving.isNull() || !host->isVisible())
        return nullptr;
    const Timing timing = timingFor(transition, false, leavingPage, nullptr);
    if (timing.kind == Transition::None)
        return nullptr;
    const QColor background = host->palette().color(QPalette::Window);
    QAbstractAnimation *animation = nullptr;
    if (timing.kind == Transition::Slide) {
        QLabel *under = overlay(host, leaving);
        // Where the page will be, its background slides in ahead of it.
        auto *incoming = new QLabel(under);
        incoming->setAttribute(Qt::WA_TransparentForMouseEvents);
        QPalette palette = incoming->palette();
        palette.setColor(QPalette::Window, background);
        incoming->setPalette(palette);
        incoming->setAutoFillBackground(true);
        incoming->setGeometry(host->rect());
        incoming->show();
        const int ms = timing.ms > 0 ? timing.ms : defaultSlideMs;
        animation = animate(incoming, "pos", QPoint(host->width(), 0), QPoint(0, 0), ms, timing.curve, under);
    } else {
        auto *old = new FadingPicture(host);
        old->setUnderlay(background);
        placed(host, old, leaving);
        const int ms = timing.ms > 0 ? timing.ms : defaultFadeMs;
        animation = animate(old, "opacity", 1.0, 0.0, ms, timing.curve, old);
    }
    animation->setProperty(kTimedByEntering, !leaveStyled(leavingPage));
    return shownAtOnce(host, animation);
}

void PageTransition::join(QAbstractAnimation *begun, QStackedWidget *host)
{
    auto *animation = qobject_cast<QPropertyAnimation *>(begun);
    QWidget *page = host ? host->currentWidget() : nullptr;
    if (!animation || !page)
        return;
    // Showing the page raised it above the change.
    if (auto *overlay = qobject_cast<QWidget *>(animation->parent()))
        overlay->raise();
    if (animation->property(kTimedByEntering).toBool()) {
        // Begun with the defaults of its form: a styled page without a duration keeps them, as in `play`.
        const Timing timing = timingFor(Transition::Default, false, nullptr, page);
        if (timing.ms > 0)
            animation->setDuration(timing.ms);
        animation->setEasingCurve(timing.curve);
    }
    if (auto *fading = qobject_cast<FadingPicture *>(animation->targetObject())) {
        fading->setUnderlay(QColor());
        return;
    }
    auto *incoming = qobject_cast<QLabel *>(animation->targetObject());
    if (!incoming)
        return;
    if (host->layout())
        host->layout()->activate(); // the new page gets its final size before it is grabbed
    const QPixmap picture = fw::grabPicture(page);
    incoming->setAutoFillBackground(false);
    incoming->setAttribute(Qt::WA_OpaquePaintEvent,
        !picture.hasAlphaChannel() && picture.deviceIndependentSize().toSize() == host->size());
    incoming->setPixmap(picture);
}

void PageTransition::cancel(QAbstractAnimation *begun)
{
    if (begun)
        delete begun->parent(); // the overlay, and the animation with it
}

} // namespace fw

#include "page_transition.moc"
