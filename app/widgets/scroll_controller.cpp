#include "widgets/scroll_controller.h"

#include <QAbstractScrollArea>
#include <QScrollBar>

void ScrollController::attach(QAbstractScrollArea *area)
{
    disconnect(m_valueLink);
    disconnect(m_rangeLink);
    m_area = area;
    if (!area)
        return;
    QScrollBar *bar = area->verticalScrollBar();
    auto follow = [this, bar] { report(bar->value(), bar->maximum()); };
    m_valueLink = connect(bar, &QScrollBar::valueChanged, this, follow);
    // A new extent is no scroll: a list that is rebuilt collapses for a moment, and telling the
    // listeners would read as "at the end" and load the next page, then the next.
    m_rangeLink = connect(bar, &QScrollBar::rangeChanged, this, [this, bar] {
        m_offset = bar->value();
        m_maxExtent = bar->maximum();
    });
    report(bar->value(), bar->maximum());
}

QAbstractScrollArea *ScrollController::area() const
{
    return m_area.data();
}

void ScrollController::report(double offset, double maxScrollExtent)
{
    m_offset = offset;
    m_maxExtent = maxScrollExtent;
    Q_EMIT positionChanged();
}

void ScrollController::jumpTo(double offset)
{
    if (m_area)
        m_area->verticalScrollBar()->setValue(int(offset));
}
