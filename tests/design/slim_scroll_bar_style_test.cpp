/*
 * Checks the geometry and painting of a slim scroll bar style without showing a widget. A helper
 * fills in the style option a scroll bar would pass, and the tests hand it straight to the style:
 * one asks for the rectangles of the bar's parts, the other paints into an image and samples
 * pixels.
 */
#include "design/slim_scroll_bar_style.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionSlider>

namespace {

// The longer side decides the orientation, and a square counts as vertical. With upsideDown false,
// the minimum value is at the top.
QStyleOptionSlider barOption(int minimum, int maximum, int page, int value, QSize size)
{
    QStyleOptionSlider o;
    o.rect = QRect(QPoint(0, 0), size);
    o.orientation = size.width() > size.height() ? Qt::Horizontal : Qt::Vertical;
    o.minimum = minimum;
    o.maximum = maximum;
    o.pageStep = page;
    o.sliderPosition = value;
    o.sliderValue = value;
    o.upsideDown = false;
    return o;
}

TEST(SlimScrollBarStyleTest, ThinBarWithoutArrowsAndAHandleThatFollowsTheValue)
{
    SlimScrollBarStyle style(QStringLiteral("fusion"));
    EXPECT_EQ(style.pixelMetric(QStyle::PM_ScrollBarExtent), SlimScrollBarStyle::extent);

    // The expected length is track * page / (range + page): 400 * 100 / 200 = 200. For a maximum
    // of 9900 that would give only 4, so the minimum of 32 applies.
    struct Case {
        int maximum, page, value;
        int expectedTop, expectedLength;
    } cases[] = {
        {100, 100, 0, 0, 200},   // half the content shows: half the track
        {100, 100, 100, 200, 200}, // at the end: the handle touches the bottom
        {9900, 100, 0, 0, 32},   // long content: never below the minimum length
        {0, 100, 0, 0, 400},     // nothing to scroll: the whole track
    };
    for (const Case &c : cases) {
        // Joins both numbers into one label, so the two cases with maximum 100 read 100000 and
        // 100100.
        SCOPED_TRACE(c.maximum * 1000 + c.value);
        const QStyleOptionSlider o = barOption(0, c.maximum, c.page, c.value, QSize(8, 400));
        EXPECT_TRUE(style.subControlRect(QStyle::CC_ScrollBar, &o, QStyle::SC_ScrollBarAddLine).isEmpty());
        EXPECT_TRUE(style.subControlRect(QStyle::CC_ScrollBar, &o, QStyle::SC_ScrollBarSubLine).isEmpty());
        const QRect handle = style.subControlRect(QStyle::CC_ScrollBar, &o, QStyle::SC_ScrollBarSlider);
        EXPECT_EQ(handle.top(), c.expectedTop);
        EXPECT_EQ(handle.height(), c.expectedLength);
        // The pages either side of the handle cover the rest of the track.
        const QRect above = style.subControlRect(QStyle::CC_ScrollBar, &o, QStyle::SC_ScrollBarSubPage);
        const QRect below = style.subControlRect(QStyle::CC_ScrollBar, &o, QStyle::SC_ScrollBarAddPage);
        EXPECT_EQ(above.height() + handle.height() + below.height(), 400);
    }
}

TEST(SlimScrollBarStyleTest, PaintsOnlyTheHandleInTheMutedColour)
{
    SlimScrollBarStyle style(QStringLiteral("fusion"));
    // Half the content shows, so the handle covers the upper 100 of 200 rows: row 50 samples the
    // handle and row 150 the bare track.
    QStyleOptionSlider o = barOption(0, 100, 100, 0, QSize(8, 200));
    // Pure blue marks the palette role the handle must use. The check compares channels rather
    // than the exact colour, so a translucent handle passes too.
    o.palette.setColor(QPalette::PlaceholderText, QColor(0, 0, 255));
    QImage image(8, 200, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        style.drawComplexControl(QStyle::CC_ScrollBar, &o, &p);
    }
    EXPECT_GT(qAlpha(image.pixel(4, 50)), 0) << "the handle is drawn";
    EXPECT_GT(qBlue(image.pixel(4, 50)), qRed(image.pixel(4, 50)));
    EXPECT_EQ(qAlpha(image.pixel(4, 150)), 0) << "the track stays clear";

    // Nothing to scroll: nothing drawn at all.
    o = barOption(0, 0, 100, 0, QSize(8, 200));
    // Wipes the handle painted above, which would otherwise still be found at row 50.
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        style.drawComplexControl(QStyle::CC_ScrollBar, &o, &p);
    }
    EXPECT_EQ(qAlpha(image.pixel(4, 50)), 0);
}

} // namespace
