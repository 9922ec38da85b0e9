// The paper and cover painters: where they put ink, and the layers that must not take input.
#include "widgets/books/book_decorations.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

QImage paint(QSize size, const std::function<void(QPainter &)> &draw)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    draw(painter);
    return image;
}

int alphaAt(const QImage &image, int x, int y)
{
    return qAlpha(image.pixel(x, y));
}

} // namespace

TEST(BookDecorationsTest, TheFoldedCornerFillsTheLowerRightHalfOfTheShorterSquare)
{
    struct Case {
        QSize size;
        QPoint inked;
        QPoint clear;
    };
    const Case cases[] = {
        {{42, 42}, {40, 40}, {5, 5}},   // whole square, below and above the diagonal
        {{42, 42}, {40, 10}, {10, 20}}, // either side of the diagonal, away from it
        {{60, 20}, {18, 18}, {40, 18}}, // non-square: only the 20 × 20 square is drawn
        {{20, 60}, {18, 18}, {18, 40}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.size.width() << "x" << c.size.height());
        const QImage image = paint(c.size, [&](QPainter &p) { BookDecorations::paintDogEar(p, c.size); });
        EXPECT_GT(alphaAt(image, c.inked.x(), c.inked.y()), 0);
        EXPECT_EQ(alphaAt(image, c.clear.x(), c.clear.y()), 0);
    }
    // The fill darkens towards the bottom-right.
    const QImage square = paint({42, 42}, [](QPainter &p) { BookDecorations::paintDogEar(p, {42, 42}); });
    EXPECT_LT(alphaAt(square, 30, 20), alphaAt(square, 38, 38));
}

TEST(BookDecorationsTest, StripesAreTenWideEveryTwentySlantingDownToTheLeft)
{
    const QSize size(100, 40);
    const QColor ink(255, 255, 255);
    const QImage image
        = paint(size, [&](QPainter &p) { BookDecorations::paintDiagonalStripes(p, QSizeF(size), ink); });
    int checked = 0;
    for (int y = 0; y < size.height(); y += 3) {
        for (int x = 0; x < size.width(); x += 1) {
            // A pixel centre (cx, cy) lies on the stripe starting at x0 when x0 <= cx + cy <= x0 + 10.
            const double phase = std::fmod(x + 0.5 + y + 0.5 + size.height(), 20.0);
            if (phase < 1 || (phase > 9 && phase < 11) || phase > 19)
                continue; // antialiased edge
            SCOPED_TRACE(testing::Message() << "(" << x << ", " << y << ")");
            EXPECT_EQ(alphaAt(image, x, y) > 128, phase < 10);
            ++checked;
        }
    }
    EXPECT_GT(checked, 1000);
    // Out to the bottom-left corner and the top-right corner alike.
    EXPECT_GT(alphaAt(image, 4, 39) + alphaAt(image, 5, 39), 0);
}

TEST(BookDecorationsTest, RingsCircleTheUpperCentreAndTheCurveRunsLow)
{
    const QSize size(160, 220);
    const QImage image = paint(
        size, [&](QPainter &p) { BookDecorations::paintRingsAndCurve(p, QSizeF(size), QColor(255, 255, 255)); });
    const QPoint centre(80, 66);
    EXPECT_EQ(alphaAt(image, centre.x(), centre.y()), 0);
    for (const int r : {20, 35, 50}) {
        SCOPED_TRACE(r);
        EXPECT_GT(alphaAt(image, centre.x() + r, centre.y()) + alphaAt(image, centre.x() + r - 1, centre.y()), 0);
        EXPECT_GT(alphaAt(image, centre.x(), centre.y() - r) + alphaAt(image, centre.x(), centre.y() - r - 1), 0);
    }
    // The curve starts at (0.2 W, 0.8 H) and nothing is drawn in the empty band between.
    EXPECT_GT(alphaAt(image, 32, 176) + alphaAt(image, 33, 176) + alphaAt(image, 32, 175), 0);
    EXPECT_EQ(alphaAt(image, 80, 140), 0);
}

TEST(BookDecorationsTest, OverlaysCoverTheirParentAndLetInputThrough)
{
    QWidget page;
    page.resize(300, 400);
    auto *shadow = new InnerShadow(&page);
    auto *pattern = new BookPatternView(BookPatternView::Kind::diagonalStripes, &page);
    auto *corner = new DogEarCorner(&page);
    EXPECT_EQ(shadow->geometry(), page.rect());
    page.show();
    page.resize(500, 200);
    QApplication::processEvents();
    EXPECT_EQ(shadow->geometry(), page.rect());
    EXPECT_EQ(pattern->geometry(), page.rect());
    EXPECT_EQ(corner->size(), QSize(42, 42));
    for (QWidget *w : {static_cast<QWidget *>(shadow), static_cast<QWidget *>(pattern), static_cast<QWidget *>(corner)})
        EXPECT_TRUE(w->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(pattern->color(), QColor(255, 255, 255, 15));

    // The shadow darkens the bottom-left edge more than the top-right and leaves the middle clear.
    const QImage image = paint({300, 400}, [](QPainter &p) { BookDecorations::paintInnerShadow(p, {300, 400}); });
    EXPECT_EQ(alphaAt(image, 180, 160), 0);
    EXPECT_GT(alphaAt(image, 4, 390), alphaAt(image, 295, 10));
}
