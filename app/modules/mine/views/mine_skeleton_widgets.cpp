/*
 * Builds the loading page out of shimmer blocks laid out on hand-painted panels. The public
 * functions read the dark mode and pass it to file-local builders, which make one panel each; the
 * full page reads it once and stacks the three panels under a pull-to-refresh control. Block and
 * panel colours are fixed at that moment, so a mode change needs new placeholders. Widgets are
 * made without a parent and get one when their layout is attached to a panel or page, while the
 * outermost widget is returned for the caller to place.
 */
#include "modules/mine/views/mine_skeleton_widgets.h"

#include "design/design_tokens.h"
#include "modules/mine/views/mine_cards_palette.h"
#include "widgets/custom_shimmer_widget.h"
#include "widgets/settings/settings_text.h"
#include "widgets/transparent_scroll_area.h"
#include "widgets/unified_sliver_refresh_control.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

/// A white rounded block under the tab's shimmer colours.
QWidget *skeletonLine(bool dark, qreal width, qreal height, qreal radius = 6)
{
    // Made without a parent; the layout it is added to hands it to the widget that owns that
    // layout.
    return new CustomShimmerWidget(width, height, MineCardsPalette::shimmerBase(dark),
        MineCardsPalette::shimmerHighlight(dark), ShimmerShape::rounded(radius));
}

/// A panel of one fill (or a diagonal gradient) and outline that the placeholder blocks sit on.
class SkeletonPanel : public QWidget {
public:
    SkeletonPanel(QColor fillStart, QColor fillEnd, QColor outline, qreal radius)
        : m_start(fillStart), m_end(fillEnd), m_outline(outline), m_radius(radius)
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        // Runs corner to corner. Passing the same colour for start and end gives a flat fill, as
        // the statistics and grid panels do.
        QLinearGradient fill(box.topLeft(), box.bottomRight());
        fill.setColorAt(0, m_start);
        fill.setColorAt(1, m_end);
        p.setPen(QPen(m_outline, 1));
        p.setBrush(fill);
        p.drawRoundedRect(box, m_radius, m_radius);
    }

private:
    QColor m_start, m_end, m_outline;
    qreal m_radius;
};

/// The accent bar of a panel header: a fully rounded 4 × 20 gradient from the primary colour.
class SkeletonAccent : public QWidget {
public:
    SkeletonAccent(bool vertical, qreal endOpacity) : m_vertical(vertical), m_end(endOpacity) { setFixedSize(4, 20); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box(rect());
        // Fades from top to bottom when vertical, otherwise across the bar's 4 pixels from left to
        // right.
        QLinearGradient g(box.topLeft(), m_vertical ? box.bottomLeft() : box.topRight());
        // Read at each paint, so unlike the shimmer blocks this bar follows a new primary colour
        // at its next repaint.
        g.setColorAt(0, DesignTokens::primary());
        g.setColorAt(1, withOpacity(DesignTokens::primary(), m_end));
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawRoundedRect(box, 2, 2);
    }

private:
    bool m_vertical;
    qreal m_end;
};

// Stacks two centred blocks, an upper one for an icon or number and a lower one for its label. The
// radius applies to the upper block only; the lower keeps the default of 6. Sizes of 48 × 48 and
// 56 × 12 make a column 48 + 6 + 12 = 66 high.
QWidget *skeletonColumnOf(bool dark, QSizeF top, QSizeF bottom, qreal topRadius = 6)
{
    auto *w = new QWidget;
    auto *column = new QVBoxLayout(w);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(skeletonLine(dark, top.width(), top.height(), topRadius), 0, Qt::AlignHCenter);
    column->addWidget(skeletonLine(dark, bottom.width(), bottom.height()), 0, Qt::AlignHCenter);
    return w;
}

QWidget *userCardSkeleton(bool dark)
{
    auto *panel = new SkeletonPanel(MineCardsPalette::userSkeletonStart(dark), MineCardsPalette::userSkeletonEnd(dark),
        MineCardsPalette::userSkeletonOutline(dark), 32);
    panel->setObjectName(QStringLiteral("UserProfileCardSkeleton"));
    // The content has to fit this height: margins take 48, the avatar row 80, the gap 20 and the
    // figures 18 + 6 + 12 = 36, which is 184 of 220. Taller blocks need a larger value here.
    panel->setFixedHeight(220);
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(20);
    auto *row = new QHBoxLayout;
    row->setSpacing(16);
    row->addWidget(new CustomShimmerWidget(80, 80, MineCardsPalette::skeletonAvatar(),
        MineCardsPalette::shimmerHighlight(dark), ShimmerShape::rounded(22)));
    auto *lines = new QVBoxLayout;
    lines->setSpacing(8);
    // The stretches above and below keep the three lines centred against the taller avatar.
    lines->addStretch(1);
    lines->addWidget(skeletonLine(dark, 140, 18));
    lines->addWidget(skeletonLine(dark, 120, 24, 12));
    lines->addWidget(skeletonLine(dark, 180, 12));
    lines->addStretch(1);
    row->addLayout(lines);
    row->addStretch(1);
    auto *badges = new QVBoxLayout;
    badges->setSpacing(8);
    badges->addWidget(skeletonLine(dark, 54, 18, 10));
    badges->addWidget(skeletonLine(dark, 54, 18, 10));
    row->addLayout(badges);
    // Until this call the row belongs to no widget and its blocks have no parent; adding it gives
    // them all to the panel.
    column->addLayout(row);
    auto *stats = new QHBoxLayout;
    stats->setSpacing(12);
    for (int i = 0; i < 3; ++i)
        stats->addWidget(skeletonColumnOf(dark, { 60, 18 }, { 50, 12 }), 1);
    column->addLayout(stats);
    return panel;
}

QWidget *statisticsSkeleton(bool dark)
{
    auto *panel = new SkeletonPanel(MineCardsPalette::panelSkeletonFill(dark),
        MineCardsPalette::panelSkeletonFill(dark), MineCardsPalette::panelSkeletonOutline(dark), 24);
    panel->setObjectName(QStringLiteral("LearningStatisticsCardSkeleton"));
    panel->setFixedHeight(190);
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(20, 18, 20, 18);
    column->setSpacing(14);
    auto *title = new QHBoxLayout;
    title->setSpacing(10);
    title->addWidget(new SkeletonAccent(false, 0.4));
    title->addWidget(skeletonLine(dark, 90, 18));
    title->addStretch(1);
    title->addWidget(skeletonLine(dark, 64, 16, 10));
    column->addLayout(title);
    auto *items = new QHBoxLayout;
    for (int i = 0; i < 4; ++i) {
        // Skipping the first round puts dividers only between items, three for four items. They
        // have no stretch, so the items share the remaining width equally.
        if (i > 0) {
            auto *divider = new QWidget;
            divider->setFixedSize(1, 44);
            // Lets the style sheet background be painted on this bare QWidget.
            divider->setAttribute(Qt::WA_StyledBackground);
            divider->setStyleSheet(
                QStringLiteral("background: %1;").arg(settingsui::css(MineCardsPalette::skeletonDivider())));
            items->addWidget(divider);
        }
        items->addWidget(skeletonColumnOf(dark, { 44, 24 }, { 54, 12 }), 1);
    }
    column->addLayout(items);
    column->addWidget(skeletonLine(dark, 240, 10));
    column->addWidget(skeletonLine(dark, 180, 8));
    return panel;
}

QWidget *gridSkeleton(bool dark)
{
    auto *panel = new SkeletonPanel(MineCardsPalette::panelSkeletonFill(dark),
        MineCardsPalette::panelSkeletonFill(dark), MineCardsPalette::panelSkeletonOutline(dark), 24);
    panel->setObjectName(QStringLiteral("FeatureServicesGridSkeleton"));
    // No fixed height here, so the layout decides: margins 36, header 20, two rows of 66 and two
    // gaps of 14 come to 216.
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(20, 18, 20, 18);
    column->setSpacing(14);
    auto *header = new QHBoxLayout;
    header->setSpacing(10);
    header->addWidget(new SkeletonAccent(true, 0.5));
    header->addWidget(skeletonLine(dark, 90, 18));
    header->addStretch(1);
    column->addLayout(header);
    for (int r = 0; r < 2; ++r) {
        auto *row = new QHBoxLayout;
        for (int c = 0; c < 4; ++c)
            row->addWidget(skeletonColumnOf(dark, { 48, 48 }, { 56, 12 }, 14), 1);
        column->addLayout(row);
    }
    return panel;
}

} // namespace

QWidget *MineSkeletonWidgets::buildUserCardSkeleton()
{
    return userCardSkeleton(DesignTokens::isDark());
}

QWidget *MineSkeletonWidgets::buildLearningStatisticsCardSkeleton()
{
    return statisticsSkeleton(DesignTokens::isDark());
}

QWidget *MineSkeletonWidgets::buildFeatureServicesGridSkeleton()
{
    return gridSkeleton(DesignTokens::isDark());
}

QWidget *MineSkeletonWidgets::buildFullPageSkeleton(std::function<QCoro::Task<>()> onRefresh)
{
    // Read once for the whole page, so the three panels cannot end up in different modes.
    const bool dark = DesignTokens::isDark();
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(24, 8, 24, 0);
    // The pull control sits directly on the cards with no gap of its own; the spacing of 16
    // applies only inside the inner block.
    column->setSpacing(0);
    auto *pull = new UnifiedSliverRefreshControl(std::move(onRefresh));
    column->addWidget(pull);
    auto *block = new QVBoxLayout;
    block->setSpacing(16);
    block->addWidget(userCardSkeleton(dark));
    block->addWidget(statisticsSkeleton(dark));
    block->addWidget(gridSkeleton(dark));
    block->addSpacing(20);
    column->addLayout(block);
    // Takes up spare height on a tall window, so the cards stay at the top and are not spread out.
    column->addStretch(1);
    QScrollArea *scroll = makeTransparentScrollArea(content);
    scroll->setObjectName(QStringLiteral("MineFullPageSkeleton"));
    // Comes last because the control needs the scroll area, which can only be made once the
    // content exists.
    pull->attach(scroll);
    return scroll;
}
