/*
 * Builds the placeholder rows shown in the shape of the word list. The constructor passes the row
 * count and page margins to ListSkeleton and starts the build, and makeRow lays out one row for
 * the given theme.
 */
#include "widgets/favorite_words_skeleton.h"

#include "design/design_tokens.h"
#include "design/palette.h"
#include "widgets/custom_shimmer_widget.h"
#include "widgets/rounded_panel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

FavoriteWordsSkeleton::FavoriteWordsSkeleton(QWidget *parent)
    : ListSkeleton(4, QMargins(12, 8, 12, 12), parent)
{
    build();
}

QWidget *FavoriteWordsSkeleton::makeRow(bool dark) const
{
    auto block = [dark](qreal w, qreal h, qreal r) {
        return CustomShimmerWidget::skeletonBlock(dark, w, h, ShimmerShape::rounded(r));
    };
    auto *row = new RoundedPanel;
    RoundedPanel::Style style;
    style.fill = withOpacity(Qt::white, dark ? 0.03 : 0.5);
    style.border = dark ? withOpacity(Qt::white, 0.08) : withOpacity(QColor(Palette::grey500), 0.1);
    style.borderWidth = 1;
    style.radius = 12;
    row->setPanelStyle(style);
    row->setOuterMargins(QMargins(0, 0, 0, 8));

    auto *line = new QHBoxLayout(row);
    // The panel keeps 8 px free below itself as the gap between rows, so the bottom padding adds 8
    // to leave 12 inside the border.
    line->setContentsMargins(12, 12, 12, 12 + 8);
    line->setSpacing(0);
    line->addWidget(block(4, 48, 2));
    // Layout spacing is 0, so the gaps are exactly those added by hand; the text column comes to
    // 18 + 8 + 14 = 40, less than the 48 of the bar.
    line->addSpacing(12);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addWidget(block(120, 18, 4));
    texts->addSpacing(8);
    texts->addWidget(block(180, 14, 4));
    line->addLayout(texts, 1);
    line->addSpacing(8);
    line->addWidget(block(32, 32, 8));
    line->addSpacing(6);
    line->addWidget(block(32, 32, 8));
    return row;
}
