/*
 * Centres one child in itself and caps its width on wide layouts, placing it anew on each resize.
 */
#include "widgets/tablet_adaptive_container.h"

TabletAdaptiveContainer::TabletAdaptiveContainer(QWidget *child, int maxWidth, QWidget *parent)
    : QWidget(parent)
    , m_child(child)
    , m_maxWidth(maxWidth)
{
    if (m_child)
        m_child->setParent(this);
}

QSize TabletAdaptiveContainer::sizeHint() const
{
    return m_child ? m_child->sizeHint() : QSize();
}

void TabletAdaptiveContainer::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

void TabletAdaptiveContainer::place()
{
    if (!m_child)
        return;
    // With m_maxWidth 500, a width of 599 goes to the child whole, while 800 gives it 500 at x
    // 150.
    const int w = width();
    const int childWidth = w < tabletWidth ? w : qMin(w, m_maxWidth);
    m_child->setGeometry((w - childWidth) / 2, 0, childWidth, height());
}
