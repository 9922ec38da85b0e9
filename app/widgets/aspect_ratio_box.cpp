/*
 * Ties a widget's height to its width twice over: by answering height-for-width queries, and by
 * fixing the height after a resize.
 */
#include "widgets/aspect_ratio_box.h"

#include <QResizeEvent>
#include <QVBoxLayout>

#include <cmath>

// A ratio of zero or less becomes 1, which keeps heightForWidth from dividing by zero. The child
// must not be null: it is used at once.
AspectRatioBox::AspectRatioBox(QWidget *child, qreal ratio, QWidget *parent)
    : QWidget(parent), m_child(child), m_ratio(ratio > 0 ? ratio : 1)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    child->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
}

int AspectRatioBox::heightForWidth(int width) const
{
    // A width of 300 at ratio 1.5 gives a height of 200.
    return int(std::lround(width / m_ratio));
}

QSize AspectRatioBox::sizeHint() const
{
    const int width = m_child->sizeHint().width();
    return { width, heightForWidth(width) };
}

QSize AspectRatioBox::minimumSizeHint() const
{
    // The height comes from the width alone; the child's content never stretches the cell.
    return { m_child->minimumSizeHint().width(), 0 };
}

void AspectRatioBox::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int wanted = heightForWidth(event->size().width());
    // Fixing the height can cause another resize. The width is then the same, so this check ends
    // the loop.
    if (minimumHeight() != wanted || maximumHeight() != wanted)
        setFixedHeight(wanted);
}
