/*
 * Reports a height that glides from an old value to the content's natural one and leaves the
 * resizing to the parent layout. Each animation step calls updateGeometry, which makes the layout
 * ask for the height again, while the content keeps its natural height and is clipped by the box.
 * The owner has to note the old height before changing the content, then call animateFrom.
 */
#include "widgets/animated_size_box.h"

#include <QEvent>
#include <QResizeEvent>

#include <algorithm>

AnimatedSizeBox::AnimatedSizeBox(QWidget *content, int durationMs, QWidget *parent)
    : QWidget(parent), m_content(content), m_durationMs(durationMs)
{
    content->setParent(this);
    content->installEventFilter(this);
    content->show();
}

int AnimatedSizeBox::_natural(int width) const
{
    const int forWidth = m_content->heightForWidth(width);
    // A negative heightForWidth means the content's height does not depend on its width.
    const int natural = forWidth >= 0 ? forWidth : m_content->sizeHint().height();
    return std::max(natural, m_content->minimumSizeHint().height());
}

int AnimatedSizeBox::heightForWidth(int width) const
{
    const int natural = _natural(width);
    // Halfway from 100 to 200 this gives 150. The target is read afresh on each call, so content
    // that has meanwhile grown to 300 gives 200 without a restart.
    const int moved = m_progress >= 1 ? natural : m_from + qRound((natural - m_from) * m_progress);
    return m_fraction >= 1 ? moved : qRound(moved * std::max<qreal>(m_fraction, 0));
}

void AnimatedSizeBox::setShownFraction(qreal fraction)
{
    if (qFuzzyCompare(fraction, m_fraction))
        return;
    m_fraction = fraction;
    updateGeometry();
}

QSize AnimatedSizeBox::sizeHint() const
{
    const int width = m_content->sizeHint().width();
    return QSize(width, heightForWidth(this->width() > 0 ? this->width() : width));
}

QSize AnimatedSizeBox::minimumSizeHint() const
{
    // Zero height lets a layout close the box fully, below the content's own minimum.
    return QSize(m_content->minimumSizeHint().width(), 0);
}

void AnimatedSizeBox::animateFrom(int fromHeight)
{
    // The QPointer is null once a finished run has deleted itself, so this only ends a move still
    // under way.
    delete m_animation;
    m_from = fromHeight;
    m_progress = 0;
    m_animation = new QVariantAnimation(this);
    m_animation->setDuration(m_durationMs);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setEasingCurve(QEasingCurve::InOutCubic);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_progress = v.toReal();
        updateGeometry();
    });
    m_animation->start(QAbstractAnimation::DeleteWhenStopped);
    updateGeometry();
}

void AnimatedSizeBox::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_content->setGeometry(0, 0, width(), _natural(width()));
}

bool AnimatedSizeBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_content && event->type() == QEvent::LayoutRequest) {
        // The content changed its mind about its size: take it in at once or as the move goes on.
        m_content->setGeometry(0, 0, width(), _natural(width()));
        updateGeometry();
    }
    return QWidget::eventFilter(watched, event);
}
