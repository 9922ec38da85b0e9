#include "modules/mine/views/mine_skeleton_widgets.h"

#include "design/design_tokens.h"
#include "widgets/custom_shimmer_widget.h"
#include "widgets/settings/mine_palette.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {

class UserProfileCardSkeleton : public QWidget {
public:
    explicit UserProfileCardSkeleton(bool dark) : m_dark(dark)
    {
        setObjectName(QStringLiteral("UserProfileCardSkeleton"));
        setFixedHeight(220);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(24, 24, 24, 24);
        column->setSpacing(20);
        auto *row = new QHBoxLayout;
        row->setSpacing(16);
        row->addWidget(CustomShimmerWidget::skeletonBlock(dark, 80, 80, ShimmerShape::rounded(22)));
        auto *lines = new QVBoxLayout;
        lines->setSpacing(8);
        lines->addStretch(1);
        lines->addWidget(CustomShimmerWidget::skeletonBlock(dark, 140, 18, ShimmerShape::rounded(6)));
        lines->addWidget(CustomShimmerWidget::skeletonBlock(dark, 120, 24, ShimmerShape::rounded(12)));
        lines->addWidget(CustomShimmerWidget::skeletonBlock(dark, 180, 12, ShimmerShape::rounded(6)));
        lines->addStretch(1);
        row->addLayout(lines);
        row->addStretch(1);
        column->addLayout(row);
        auto *stats = new QHBoxLayout;
        stats->setSpacing(12);
        for (int i = 0; i < 3; ++i) {
            auto *cell = new QVBoxLayout;
            cell->setSpacing(6);
            cell->addWidget(CustomShimmerWidget::skeletonBlock(dark, 60, 18, ShimmerShape::rounded(6)));
            cell->addWidget(CustomShimmerWidget::skeletonBlock(dark, 50, 12, ShimmerShape::rounded(6)));
            stats->addLayout(cell, 1);
        }
        column->addLayout(stats);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(MinePalette::gridOutline(m_dark), 1));
        p.setBrush(MinePalette::promptFill(m_dark));
        p.drawRoundedRect(box, 32, 32);
    }

private:
    bool m_dark;
};

} // namespace

QWidget *MineSkeletonWidgets::buildUserCardSkeleton()
{
    return new UserProfileCardSkeleton(DesignTokens::isDark());
}
