/*
 * Builds the loading widgets directly and compares their geometry, colours or grabbed pixels with
 * fixed numbers. The sweep tests that read pixels at set phases put a manual clock in place before
 * they create a shimmer, so the band moves by the time they advance. Theme tests switch to dark on
 * live widgets and read them again, while the shimmer tests pass in their own colours. The GIF
 * source is a static setting shared by loaders, so the test that sets it also clears it.
 */
#include "widgets/widget_fixture.h"

#include "framework/clock.h"
#include "support/images.h"
#include "widgets/custom_loading.h"
#include "widgets/custom_shimmer_widget.h"
#include "widgets/favorite_category_skeleton.h"
#include "widgets/favorite_words_skeleton.h"
#include "widgets/learning_record_skeleton.h"
#include "widgets/loading_animation.h"

#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QVBoxLayout>

namespace {

using LoaderTest = WidgetFixture;

TEST_F(LoaderTest, EveryTypeDrawsTheSameLoaderSizedByTheTable)
{
    // Pixel values per size: the loader's square side, the spinner's line width and the message's
    // font size.
    struct SizeRow {
        LoadingSize size;
        int side, stroke, text;
    };
    for (const SizeRow &row : {SizeRow{LoadingSize::small, 24, 2, 12}, SizeRow{LoadingSize::medium, 32, 3, 14},
                               SizeRow{LoadingSize::large, 48, 4, 16}}) {
        for (LoadingType type : {LoadingType::circular, LoadingType::gif, LoadingType::spinner, LoadingType::wave}) {
            // Twelve combinations (four types by three sizes) run the same checks, so each failure
            // has to name its own.
            SCOPED_TRACE((loadingTypeText(type) + " " + loadingSizeText(row.size)).toStdString());
            LoadingAnimation loading(type, row.size, QStringLiteral("正在加载文章..."));
            EXPECT_EQ(loading.loader()->size(), QSize(row.side, row.side));
            // No GIF is packaged here: the spinner stands in, with the size's stroke.
            ASSERT_FALSE(loading.showsGif());
            // ASSERT ends the test here on null, before the next check dereferences the spinner.
            ASSERT_NE(loading.spinner(), nullptr);
            EXPECT_EQ(loading.spinner()->strokeWidth(), row.stroke);
            EXPECT_EQ(loading.messageLabel()->font().pixelSize(), row.text);
        }
    }
}

TEST_F(LoaderTest, ACallersColourDoesNotChangeTheSpinnerThemeColour)
{
    // White is passed in, yet the arc stays the theme's primary colour and the track is that same
    // colour at 0.2 opacity.
    LoadingAnimation coloured(LoadingType::circular, LoadingSize::small, std::nullopt, QColor(Qt::white));
    EXPECT_EQ(coloured.spinner()->arcColor(), DesignTokens::primary());
    EXPECT_EQ(coloured.spinner()->trackColor(), withOpacity(DesignTokens::primary(), 0.2));
    // The same widget is read again after the switch, so a colour fixed at construction would fail
    // here.
    setDark(true);
    EXPECT_EQ(coloured.spinner()->arcColor(), QColor::fromRgba(0xFFF8FAFC));
}

TEST_F(LoaderTest, AReadableGifIsPlayedInsteadOfTheSpinner)
{
    // Qt reads GIFs but cannot write them: a minimal 1×1 GIF.
    const QByteArray gif = QByteArray::fromHex(
        "47494638396101000100800000000000ffffff21f90401000000002c00000000010001000002024401003b");
    const QString path = QDir(testenv::sandboxRoot()).filePath("loading.gif");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(gif);
    // Closing flushes the buffered bytes, so the loader finds the whole file when it opens the
    // path.
    f.close();
    // The source applies to loaders built afterwards. The checks up to the reset are EXPECTs, so a
    // failing one still lets the test reach it and later tests don't inherit this path.
    LoadingAnimation::setGifSource(path);
    LoadingAnimation loading;
    EXPECT_TRUE(loading.showsGif());
    EXPECT_EQ(loading.spinner(), nullptr);
    LoadingAnimation::setGifSource({});
    LoadingAnimation fallback;
    EXPECT_FALSE(fallback.showsGif());
}

TEST_F(LoaderTest, MessageAndLoaderSitInsideTheCard)
{
    LoadingAnimation loading(LoadingType::gif, LoadingSize::medium, QStringLiteral("正在加载书架..."), std::nullopt, true);
    loading.resize(400, 300);
    // Showing the widget runs its layouts; before that the child positions checked below are not
    // settled.
    loading.show();
    ASSERT_NE(loading.card(), nullptr);
    EXPECT_EQ(loading.messageLabel()->parentWidget(), loading.card());
    EXPECT_EQ(loading.loader()->parentWidget(), loading.card());
    // 32 of inner space, the loader, 24 of gap.
    EXPECT_EQ(loading.loader()->y(), 32);
    // The label's top is 88: 32 of padding, the medium loader's 32 and the gap of 24.
    EXPECT_EQ(loading.messageLabel()->y(), 32 + 32 + 24);
}

TEST_F(LoaderTest, HiddenOverlayLoaderTakesNoSpace)
{
    CustomLoading overlay(false);
    // A layout asks for the size hint, so an empty one keeps a hidden loader from reserving room.
    EXPECT_EQ(overlay.sizeHint(), QSize(0, 0));
    EXPECT_FALSE(overlay.isVisibleTo(nullptr));
    overlay.setLoadingVisible(true);
    EXPECT_EQ(overlay.size(), QSize(120, 120));
}

TEST(Shimmer, SweepCrossesFromLeftToRightOncePerCycle)
{
    fw::ScopedManualClock manual;
    CustomShimmerWidget block(100, 20, Qt::black, Qt::white);
    block.show();
    // Four steps of 300 ms make one 1200 ms cycle, and the value then wraps to 0. The band's
    // centre runs from half a width before the block to half a width after it: at 0.25 it is at x
    // = 0, at 0.5 at 50, and at 0.75 at 100, just past the last pixel, 99.
    struct Phase {
        qint64 advanceMs;
        qreal value;
        int brightestX; // where the highlight is on a 100-wide block (-1: off the block)
    };
    qint64 at = 0;
    for (const Phase &p : {Phase{0, 0.0, -1}, Phase{300, 0.25, 0}, Phase{300, 0.5, 50}, Phase{300, 0.75, 99},
                           Phase{300, 0.0, -1}}) {
        // Each advance is relative to the phase before; the running total in `at` is there for the
        // trace.
        manual.clock.advance(p.advanceMs);
        at += p.advanceMs;
        SCOPED_TRACE(at);
        EXPECT_DOUBLE_EQ(block.value(), p.value);
        const QImage image = block.grab().toImage();
        // Scans the middle row for the lightest pixel. A new best must win by more than 2, so
        // rounding ripples near the peak don't move it, and an all-black row leaves -1.
        int brightest = -1, best = 0;
        for (int x = 0; x < image.width(); ++x) {
            const int l = image.pixelColor(x, 10).lightness();
            if (l > best + 2) {
                best = l;
                brightest = x;
            }
        }
        // Off the block there is no meaningful peak position, so the check is that the row stays
        // dark.
        if (p.brightestX < 0) {
            EXPECT_LT(best, 30) << "the band is off the block";
        } else {
            EXPECT_NEAR(brightest, p.brightestX, 3);
        }
    }
}

TEST(Shimmer, ChildKeepsItsShapeAndTheTimerRunsOnlyWhileShown)
{
    auto *child = new QLabel;
    child->setFixedSize(60, 30);
    CustomShimmerWidget shimmer(child, Qt::black, Qt::black);
    EXPECT_EQ(shimmer.view(), child);
    EXPECT_FALSE(shimmer.isAnimating());
    shimmer.show();
    EXPECT_TRUE(shimmer.isAnimating());
    EXPECT_EQ(shimmer.sizeHint(), QSize(60, 30));
    // Hiding has to stop the timer as well, or an unseen shimmer would go on waking the event
    // loop.
    shimmer.hide();
    EXPECT_FALSE(shimmer.isAnimating());
}

// A page whose background is plain white, to tell what a shimmer paints from what it leaves.
void paintWhite(QWidget &page)
{
    page.setAutoFillBackground(true);
    // palette() returns a const reference, so a copy is changed and set back.
    QPalette palette = page.palette();
    palette.setColor(QPalette::Window, Qt::white);
    page.setPalette(palette);
}

// A styled child keeps its own shape under the sweep: its rounded corners stay the page's, its
// body takes the sweep's colours instead of its own.
TEST(Shimmer, AStyledChildKeepsItsRoundedShapeAndTakesTheSweepsColours)
{
    fw::ScopedManualClock manual;
    QWidget page;
    paintWhite(page);
    auto *block = new QWidget;
    block->setFixedSize(200, 100);
    block->setStyleSheet(QStringLiteral("background: #808080; border-radius: 24px;"));
    // Base and highlight are the same red, so the result doesn't depend on where the sweep stands.
    auto *shimmer = new CustomShimmerWidget(block, QColor(255, 0, 0), QColor(255, 0, 0), &page);
    shimmer->move(0, 0);
    page.resize(200, 100);
    page.show();
    const QImage shot = page.grab().toImage();
    // With a radius of 24, the centre of pixel (2, 2) lies about 30 from the arc's centre at (24,
    // 24), so it falls outside the curve.
    EXPECT_EQ(shot.pixelColor(2, 2), QColor(Qt::white)) << "the corner is outside the rounded block";
    const QColor body = shot.pixelColor(100, 50);
    // Limits rather than an exact red. The block's own grey has 128 in each channel, so a green
    // below 60 rules it out.
    EXPECT_GT(body.red(), 200) << body.name().toStdString();
    EXPECT_LT(body.green(), 60) << "the block's own grey shows through: " << body.name().toStdString();
}

// The kit's blocks take the sweep straight onto the screen, other views through a picture of
// the frame: the two give the same pixels for the same shape (the antialiased rim aside).
TEST(Shimmer, AKitBlockLooksAsAnyViewOfItsShapeDoes)
{
    fw::ScopedManualClock manual;
    // Paints the kit block's rounded rectangle and fill itself, so the shimmer has to treat it as
    // an ordinary view.
    class SameShape : public QWidget {
    protected:
        void paintEvent(QPaintEvent *) override
        {
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            QPainterPath path;
            path.addRoundedRect(QRectF(rect()), 24, 24);
            p.fillPath(path, QColor(0xE5, 0xE7, 0xEB));
        }
    };
    // The two colours differ in alpha alone, about 0.1 and 0.2, so the band shows as a slight
    // change in strength.
    const QColor base(0x6b, 0x72, 0x80, 26), highlight(0x6b, 0x72, 0x80, 51);
    // Adding the shimmer to the layout makes the local page its parent, and the page deletes it on
    // return. Each shimmer can therefore be shot once; the returned image stays valid.
    const auto shot = [](CustomShimmerWidget *shimmer) {
        QWidget page;
        paintWhite(page);
        auto *layout = new QVBoxLayout(&page);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(shimmer);
        page.resize(300, 120);
        page.show();
        return page.grab().toImage().convertToFormat(QImage::Format_RGB32);
    };
    auto *other = new SameShape;
    other->setAttribute(Qt::WA_TranslucentBackground);
    auto *viaPicture = new CustomShimmerWidget(other, base, highlight);
    auto *kitBlock = CustomShimmerWidget::fillingBlock(QColor(0xE5, 0xE7, 0xEB), ShimmerShape::rounded(24), base, highlight);
    // 450 of 1200 ms is a value of 0.375, which puts the band's centre a quarter of the way
    // across, near x = 75 of 300. One advance serves both blocks, so they are shot at the same
    // phase.
    manual.clock.advance(450); // the band over the block's left part
    const QImage throughPicture = shot(viaPicture);
    const QImage direct = shot(kitBlock);
    // Cuts 26 from each side, just more than the radius of 24, which leaves 248 by 68 pixels
    // without the rim.
    const QRect inner = throughPicture.rect().adjusted(26, 26, -26, -26);
    EXPECT_LE(testsupport::largestChannelDifference(throughPicture.copy(inner), direct.copy(inner)), 1);
    EXPECT_EQ(direct.pixelColor(1, 1), QColor(Qt::white)) << "outside the rounded corner";
    // The band is somewhere on the block: the row is not one colour.
    int lightest = 0, darkest = 255;
    // Without this check the comparison above would also pass if neither picture had a band. The
    // range stays clear of the rounded ends.
    for (int x = 30; x < 270; ++x) {
        lightest = std::max(lightest, direct.pixelColor(x, 60).lightness());
        darkest = std::min(darkest, direct.pixelColor(x, 60).lightness());
    }
    EXPECT_GT(lightest - darkest, 2);
}

TEST_F(LoaderTest, SkeletonsRebuildInTheOtherColoursOnThemeChange)
{
    FavoriteWordsSkeleton words;
    FavoriteCategorySkeleton categories;
    LearningRecordSkeleton records;
    // Base-class pointers let one loop check all three skeletons, each paired with its expected
    // row count.
    const QList<QPair<ListSkeleton *, int>> skeletons = {{&words, 4}, {&categories, 3}, {&records, 4}};
    for (const auto &[skeleton, rows] : skeletons) {
        EXPECT_EQ(skeleton->rowCount(), rows);
        const auto blocks = skeleton->findChildren<CustomShimmerWidget *>();
        ASSERT_FALSE(blocks.isEmpty());
        EXPECT_EQ(blocks.first()->baseColor(), CustomShimmerWidget::skeletonBase(false));
    }
    setDark(true);
    for (const auto &[skeleton, rows] : skeletons) {
        // Looked up afresh, because a rebuild may replace the blocks found before the theme change
        // and leave old pointers dangling.
        const auto blocks = skeleton->findChildren<CustomShimmerWidget *>();
        // An empty list would let the loop below pass without checking anything.
        ASSERT_FALSE(blocks.isEmpty());
        for (CustomShimmerWidget *b : blocks) {
            EXPECT_EQ(b->baseColor(), withOpacity(Qt::white, 0.05));
            EXPECT_EQ(b->highlightColor(), withOpacity(Qt::white, 0.1));
        }
    }
}

} // namespace
