/*
 * Runs an overlay widget frame by frame. The first show sets up the subclass and starts a chain of
 * single-shot timers, in which each tick calls the subclass's step(), asks for a repaint and arms
 * the next tick. Exceptions from set-up or a step are logged and end there.
 */
#include "widgets/effects/effect_view.h"

#include "framework/clock.h"
#include "framework/log_sink.h"

#include <QEvent>
#include <QPainter>

EffectView::EffectView(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    followParent();
}

void EffectView::advanceFrame()
{
    try {
        ensureSetUp();
        step();
        ++m_frames;
        update();
    } catch (...) {
        fw::toolkitLog(QStringLiteral("EFFECT FRAME FAILED"), true);
    }
}

void EffectView::ensureSetUp()
{
    if (m_setUp)
        return;
    // Set before setUp() runs, so a set-up that throws is not tried again and later frames go
    // straight to step().
    m_setUp = true;
    setUp(size());
}

void EffectView::scheduleFrame()
{
    if (m_stopped)
        return;
    fw::Clock::instance().singleShot(frameMs, this, [this] {
        if (m_stopped)
            return;
        advanceFrame();
        // When step() has called stopFrames(), this call returns at once and the chain ends.
        scheduleFrame();
    });
}

void EffectView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    try {
        ensureSetUp();
    } catch (...) {
        fw::toolkitLog(QStringLiteral("EFFECT SET-UP FAILED"), true);
    }
    // Without this flag, hiding and showing the view again would start a second chain and double
    // the speed.
    if (!m_clockRunning) {
        m_clockRunning = true;
        scheduleFrame();
    }
}

void EffectView::paintEvent(QPaintEvent *)
{
    if (!m_setUp)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintEffect(painter);
}

bool EffectView::event(QEvent *event)
{
    if (event->type() == QEvent::ParentChange)
        followParent();
    return QWidget::event(event);
}

bool EffectView::eventFilter(QObject *watched, QEvent *event)
{
    // The filter on a former parent stays installed, so resizes of other widgets are ignored here.
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void EffectView::followParent()
{
    if (QWidget *host = parentWidget()) {
        host->installEventFilter(this);
        setGeometry(host->rect());
    }
}
