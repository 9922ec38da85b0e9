/*
 * Places children line by line and reports the height they take. One pass, arrange(), serves both
 * jobs, so the height given to a parent layout breaks lines just as the placing does. A resize
 * places the children at the new width; adding a child or changing the limit places them at once,
 * since neither need change the widget's size.
 */
#include "widgets/wrap_row.h"

#include <QResizeEvent>

namespace {

// A child's size hint within its own limits: a child of fixed size takes that size whatever its
// hint says, so lines are spaced by what is really shown.
QSize wrapRowItemSize(const QWidget *item)
{
    return item->sizeHint().expandedTo(item->minimumSize()).boundedTo(item->maximumSize());
}

} // namespace

WrapRow::WrapRow(int horizontalSpacing, int verticalSpacing, QWidget *parent)
    : QWidget(parent), m_hSpacing(horizontalSpacing), m_vSpacing(verticalSpacing)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void WrapRow::addWidget(QWidget *child)
{
    child->setParent(this);
    m_items.append(child);
    child->show();
    updateGeometry();
    arrange(width(), true);
}

void WrapRow::setMaxPerLine(int count)
{
    m_maxPerLine = std::max(0, count);
    updateGeometry();
    arrange(width(), true);
}

int WrapRow::arrange(int width, bool apply) const
{
    int x = 0;
    int y = 0;
    int lineHeight = 0;
    int onLine = 0;
    for (QWidget *item : m_items) {
        const QSize hint = wrapRowItemSize(item);
        const bool lineFull = m_maxPerLine > 0 && onLine == m_maxPerLine;
        // The spacing after the previous child is already in x. At width 100 and spacing 8, a
        // child of 60 leaves x at 68, so one of 32 still fits (100) and one of 33 wraps. With x at
        // 0 nothing wraps, so a child wider than the row gets no empty line before it; its width
        // is cut when placed.
        if (x > 0 && (lineFull || x + hint.width() > width)) {
            x = 0;
            y += lineHeight + m_vSpacing;
            lineHeight = 0;
            onLine = 0;
        }
        if (apply)
            item->setGeometry(x, y, std::min(hint.width(), std::max(1, width)), hint.height());
        x += hint.width() + m_hSpacing;
        lineHeight = std::max(lineHeight, hint.height());
        ++onLine;
    }
    return m_items.isEmpty() ? 0 : y + lineHeight;
}

int WrapRow::heightForWidth(int width) const
{
    return arrange(width, false);
}

QSize WrapRow::sizeHint() const
{
    // The longest line when nothing but the count per line breaks it.
    int w = 0;
    int line = 0;
    int onLine = 0;
    for (QWidget *item : m_items) {
        if (m_maxPerLine > 0 && onLine == m_maxPerLine) {
            line = 0;
            onLine = 0;
        }
        line += wrapRowItemSize(item).width() + (onLine > 0 ? m_hSpacing : 0);
        ++onLine;
        w = std::max(w, line);
    }
    // The height is asked for the capped width, so it counts the lines the cap adds.
    const int shown = std::min(w, 560);
    return {shown, heightForWidth(shown)};
}

QSize WrapRow::minimumSizeHint() const
{
    int w = 0;
    for (QWidget *item : m_items)
        w = std::max(w, wrapRowItemSize(item).width());
    return {w, 0};
}

void WrapRow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    arrange(event->size().width(), true);
}
