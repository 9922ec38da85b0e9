/*
 * Provides a see-through scroll area with a fixed number of placeholder rows, whose look comes
 * from the subclass's makeRow. The subclass must call build() once from its own constructor; after
 * that each theme change rebuilds the rows.
 */
#include "widgets/list_skeleton.h"

#include "design/design_tokens.h"
#include "design/theme_watch.h"
#include "widgets/transparent_scroll_area.h"

#include <QVBoxLayout>

ListSkeleton::ListSkeleton(int rows, QMargins listInsets, QWidget *parent)
    : QScrollArea(parent)
    , m_rows(rows)
    , m_insets(listInsets)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The page background shows through the list.
    makeSeeThrough(this);
    // By the time a theme change calls this, the subclass is constructed, so makeRow reaches its
    // version.
    ThemeWatch::onThemeChanged(this, [this] { build(); });
}

void ListSkeleton::build()
{
    const bool dark = DesignTokens::isDark();
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(m_insets);
    column->setSpacing(0);
    for (int i = 0; i < m_rows; ++i)
        column->addWidget(makeRow(dark));
    // Takes the leftover height, so the rows stay at the top when the area is taller than they
    // are.
    column->addStretch(1);
    setWidget(content); // deletes the previous rows
    // Must follow setWidget(), which turns automatic background filling on and would cover the
    // page behind.
    content->setAutoFillBackground(false);
}
