/*
 * Builds the placeholder cards shown in the shape of the category list. The constructor hands the
 * row count and page margins to ListSkeleton and starts the build; makeRow supplies one card for
 * the given theme.
 */
#include "widgets/favorite_category_skeleton.h"

#include "design/design_tokens.h"
#include "design/palette.h"
#include "widgets/custom_shimmer_widget.h"
#include "widgets/rounded_panel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

FavoriteCategorySkeleton::FavoriteCategorySkeleton(QWidget *parent)
    : ListSkeleton(3, QMargins(16, 12, 16, 24), parent)
{
    // Called from this constructor because a virtual call made in the base constructor would not
    // reach this class's makeRow.
    build();
}

QWidget *FavoriteCategorySkeleton::makeRow(bool dark) const
{
    auto block = [dark](qreal w, qreal h, ShimmerShape shape) {
        return CustomShimmerWidget::skeletonBlock(dark, w, h, shape);
    };
    auto *card = new RoundedPanel;
    RoundedPanel::Style style;
    style.fill = dark ? QColor(Palette::darkSkeleton) : QColor(Qt::white);
    style.radius = 20;
    style.shadows = {BoxShadow{withOpacity(Qt::black, dark ? 0.3 : 0.04), 16, {0, 4}, 0}};
    card->setPanelStyle(style);
    card->setOuterMargins(QMargins(0, 0, 0, 12));

    auto *line = new QHBoxLayout(card);
    // The extra 12 matches the panel's outer bottom margin, so the padding inside the visible card
    // stays 20 on each side.
    line->setContentsMargins(20, 20, 20, 20 + 12);
    line->setSpacing(0);
    line->addWidget(block(56, 56, ShimmerShape::rounded(16)));
    line->addSpacing(16);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addWidget(block(100, 20, ShimmerShape::rounded(4)));
    texts->addSpacing(8);
    texts->addWidget(block(200, 14, ShimmerShape::rounded(4)));
    texts->addSpacing(10);
    texts->addWidget(block(80, 12, ShimmerShape::rounded(4)));
    // The stretch gives spare width to the text column and keeps the dot at the right edge.
    line->addLayout(texts, 1);
    line->addWidget(block(24, 24, ShimmerShape::oval()));
    return card;
}
