/*
 * Supplies the rows of a loading placeholder: each is a rounded card filled with shimmer blocks
 * that imitate a record's layout. The base class owns the scrolling list and calls makeRow for
 * each row, both at construction and again after a theme change, so a row is built for one
 * brightness and replaced rather than restyled.
 */
#include "widgets/learning_record_skeleton.h"

#include "design/design_tokens.h"
#include "design/palette.h"
#include "widgets/custom_shimmer_widget.h"
#include "widgets/rounded_panel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

LearningRecordSkeleton::LearningRecordSkeleton(QWidget *parent)
    : ListSkeleton(4, QMargins(16, 8, 16, 8), parent)
{
    // Called here and not in the base constructor, where a virtual call to makeRow would not yet
    // reach this class.
    build();
}

QWidget *LearningRecordSkeleton::makeRow(bool dark) const
{
    auto block = [dark](qreal w, qreal h, ShimmerShape shape) {
        return CustomShimmerWidget::skeletonBlock(dark, w, h, shape);
    };
    // Created without a parent: the list's layout adopts it when the base class adds the returned
    // row.
    auto *card = new RoundedPanel;
    RoundedPanel::Style style;
    style.fill = withOpacity(Qt::white, dark ? 0.05 : 0.9);
    style.border = dark ? withOpacity(Qt::white, 0.1) : withOpacity(QColor(Palette::grey500), 0.15);
    style.borderWidth = 1;
    style.radius = 16;
    card->setPanelStyle(style);
    card->setOuterMargins(QMargins(0, 0, 0, 12));

    auto *column = new QVBoxLayout(card);
    // The bottom margin of 28 is the 16 of inner padding plus the 12 of outer margin set above,
    // which separates one card from the next because the list itself has no spacing.
    column->setContentsMargins(16, 16, 16, 16 + 12);
    column->setSpacing(12);

    auto *first = new QHBoxLayout;
    first->setSpacing(0);
    first->addWidget(block(4, 40, ShimmerShape::rounded(2)));
    first->addSpacing(12);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addWidget(block(140, 20, ShimmerShape::rounded(4)));
    texts->addSpacing(8);
    texts->addWidget(block(200, 16, ShimmerShape::rounded(4)));
    // The stretch keeps the round block at the right edge.
    first->addLayout(texts, 1);
    first->addWidget(block(40, 40, ShimmerShape::oval()));
    column->addLayout(first);

    auto *tags = new QHBoxLayout;
    tags->setSpacing(8);
    tags->addWidget(block(60, 24, ShimmerShape::rounded(12)));
    tags->addWidget(block(70, 24, ShimmerShape::rounded(12)));
    tags->addWidget(block(50, 24, ShimmerShape::rounded(12)));
    tags->addStretch(1);
    column->addLayout(tags);
    return card;
}
