#include "widgets/list_skeleton.h"

#include "design/design_tokens.h"
#include "design/theme_watch.h"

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
    viewport()->setObjectName(QStringLiteral("skeletonViewport"));
    setStyleSheet(QStringLiteral("QScrollArea, QWidget#skeletonViewport, QWidget#skeletonContent { background: transparent; }"));
    ThemeWatch::onThemeChanged(this, [this] { build(); });
}

void ListSkeleton::build()
{
    const bool dark = DesignTokens::isDark();
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("skeletonContent"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(m_insets);
    column->setSpacing(0);
    for (int i = 0; i < m_rows; ++i)
        column->addWidget(makeRow(dark));
    column->addStretch(1);
    setWidget(content); // deletes the previous rows
}
