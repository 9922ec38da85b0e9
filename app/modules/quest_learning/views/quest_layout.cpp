/*
 * Derives sizes from a window's width and height: two flags for the level views, a full geometry
 * for the map. Both use the width tests below, so a view and the map agree on what counts as wide.
 */
#include "modules/quest_learning/views/quest_layout.h"

#include "framework/app_window.h"
#include "utils/screen_utils.h"

#include <QWidget>

#include <cmath>

namespace {

bool questTabletWidth(int w)
{
    return w >= ScreenUtils::tabletMinWidth && w < ScreenUtils::desktopMinWidth;
}

bool questLargeWidth(int w)
{
    return w >= ScreenUtils::tabletMinWidth;
}

} // namespace

QuestLayout QuestLayout::forWindow(QSize window)
{
    QuestLayout layout;
    layout.large = questLargeWidth(window.width()) && window.width() > window.height();
    // A portrait window of 1300 by 1400 is neither large nor tablet-wide, so it gets the smaller
    // metrics.
    layout.largerMetrics = layout.large || questTabletWidth(window.width());
    return layout;
}

QuestLayout QuestLayout::forWidget(const QWidget *widget)
{
    // A page is built before the navigator places it: then the app's window gives the size.
    const QWidget *top = widget ? widget->window() : nullptr;
    if (!top || !top->isVisible()) {
        if (const fw::AppWindow *window = fw::AppWindow::current())
            return forWindow(window->size());
    }
    // With no app window, a null widget counts as 1280 by 720, which is large.
    return forWindow(top ? top->size() : QSize(1280, 720));
}

QuestMapLayout QuestMapLayout::compute(QSize window, double contentWidth)
{
    QuestMapLayout m;
    const int w = window.width();
    const bool tablet = questTabletWidth(w);
    m.wide = questLargeWidth(w) && w > window.height();
    m.nodeSize = m.wide ? 110 : (tablet ? 100 : 80);
    const double gap = m.wide ? 35 : (tablet ? 40 : 30);
    m.itemHeight = m.nodeSize + gap;
    m.amplitude = m.wide ? 200 : 0.25 * contentWidth;
    m.centerX = m.wide ? 400 : contentWidth / 2;
    m.areaWidth = m.wide ? 800 : contentWidth;
    return m;
}

double QuestMapLayout::nodeCenterX(int i) const
{
    // The sine runs 0, 1, 0, -1, so nodes go centre, right, centre, left. QuestPathPainter::center
    // repeats this formula; change both together.
    return centerX + std::sin(i * M_PI / 2) * amplitude;
}

double QuestMapLayout::nodeCenterY(int i) const
{
    return i * itemHeight + 20 + nodeSize / 2;
}
