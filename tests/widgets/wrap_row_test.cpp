// The wrapping row: lines follow the width and the count cap, and children of fixed size are
// spaced by the size they show, not by their hint.
#include "widgets/wrap_row.h"

#include <gtest/gtest.h>

#include <QPushButton>

#include <memory>
#include <vector>

namespace {

/// `count` round buttons of 48 × 48, whose own hint is smaller than that.
WrapRow *wrapRowOfCircles(int count, int maxPerLine)
{
    auto *row = new WrapRow(10, 10);
    row->setMaxPerLine(maxPerLine);
    for (int i = 0; i < count; ++i) {
        auto *b = new QPushButton(QStringLiteral("🎨"));
        b->setFixedSize(48, 48);
        row->addWidget(b);
    }
    return row;
}

/// The children's lines, top to bottom, as counts.
std::vector<int> wrapRowLineCounts(const WrapRow &row)
{
    std::vector<int> counts;
    int lastTop = -1;
    for (QWidget *item : row.items()) {
        if (item->y() != lastTop) {
            counts.push_back(0);
            lastTop = item->y();
        }
        ++counts.back();
    }
    return counts;
}

} // namespace

TEST(WrapRow, LinesFollowTheWidthAndTheCapWithoutOverlapping)
{
    struct Case {
        int width;
        int maxPerLine;
        std::vector<int> lines;
    };
    const Case cases[] = {
        { 338, 6, { 6, 6, 1 } }, // six fit exactly: 6 × 48 + 5 × 10
        { 337, 6, { 5, 5, 3 } },
        { 800, 6, { 6, 6, 1 } }, // the cap holds on a wide row
        { 800, 0, { 13 } },
        { 100, 6, { 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1 } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " px, cap " << c.maxPerLine);
        std::unique_ptr<WrapRow> row(wrapRowOfCircles(13, c.maxPerLine));
        row->show();
        const int height = row->heightForWidth(c.width);
        row->resize(c.width, height);
        EXPECT_EQ(wrapRowLineCounts(*row), c.lines);
        const int lines = int(c.lines.size());
        EXPECT_EQ(height, lines * 48 + (lines - 1) * 10);
        const QList<QWidget *> items = row->items();
        for (int i = 0; i < items.size(); ++i) {
            EXPECT_EQ(items[i]->size(), QSize(48, 48)) << i;
            EXPECT_LE(items[i]->geometry().right(), c.width - 1) << i;
            for (int j = i + 1; j < items.size(); ++j)
                EXPECT_FALSE(items[i]->geometry().intersects(items[j]->geometry())) << i << " and " << j;
        }
    }
    // The hint is the longest capped line; the minimum is one child.
    std::unique_ptr<WrapRow> row(wrapRowOfCircles(13, 6));
    EXPECT_EQ(row->sizeHint().width(), 338);
    EXPECT_EQ(row->minimumSizeHint().width(), 48);
}
