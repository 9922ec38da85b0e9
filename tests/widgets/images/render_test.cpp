// Screenshots of every widget of this area in light and dark mode, with pixel probes.
#include "widgets/themed_window_fixture.h"
#include "design/app_icon.h"

#include "support/test_env.h"
#include "widgets/app_background.h"
#include "widgets/audio_play_button.h"
#include "widgets/ebbinghaus_algorithm_widget.h"
#include "widgets/ex_image.h"
#include "widgets/favorite_category_dialog.h"
#include "widgets/favorite_category_row.h"
#include "widgets/network_status_floating_button.h"
#include "widgets/photo_browser.h"
#include "widgets/photo_page_view.h"
#include "widgets/settings_card.h"
#include "widgets/settings_card_widget.h"
#include "widgets/settings_icon_tile.h"
#include "widgets/zoomable_image_view.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// Pure white pixels in `area`: glyph shapes change with the icon font, their ink does not.
int whitePixelsIn(const QImage &image, const QRect &area)
{
    // Counts only full white; anti-aliased edge pixels, blended with what lies behind them, are
    // missed. The thresholds in the tests are therefore lower bounds on solid ink.
    int count = 0;
    // QRect::bottom() and right() name the last row and column inside the rectangle, hence <= in
    // both loops. QRect(30, 54, 20, 20) scans x 30 to 49 and y 54 to 73, 400 pixels.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixelColor(x, y).rgb() == QColor(Qt::white).rgb())
                ++count;
    return count;
}


// Network source that stays disconnected, so that the network button has a reason to show in a
// screenshot without a real probe.
class OfflineNetwork : public NetworkStatusSource {
public:
    // Hands out a reference to the member, so this object has to live as long as anyone reads or
    // observes the value.
    const fw::Observable<bool> &connected() const override { return flag; }
    // Has no co_await, so a manual check ends without waiting for anything and reports no
    // connection.
    QCoro::Task<bool> checkNetworkManually() override { co_return false; }
    fw::Observable<bool> flag{false};
};

/// A plain page in the theme's background colour.
class Page : public QWidget {
public:
    // The theme is fixed for the life of the page; the tests build a new page in each pass of
    // their theme loop.
    explicit Page(bool dark) : m_dark(dark) {}

protected:
    // Fills the whole rectangle with one flat colour, which lets the probes compare bare page
    // pixels with pageBackground() for exact equality.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), DesignTokens::pageBackground(m_dark));
    }

private:
    bool m_dark;
};

// The theme suffix keeps the two passes of a test from overwriting each other: "ex_images" becomes
// ex_images_light.png and ex_images_dark.png.
QString shotPath(const QString &name, bool dark)
{
    return QDir(testenv::artefactDir("widgets")).filePath(name + (dark ? "_dark.png" : "_light.png"));
}

// Grabs the widget, writes the PNG and returns the same image for the pixel probes. A failed write
// is an EXPECT, since ASSERT cannot be used in a function that returns a value; the probes still
// run on the image in memory.
QImage save(QWidget &widget, const QString &name, bool dark)
{
    // The image starts at the widget's own top left corner. Probes use widget coordinates as pixel
    // indexes, which match while the device pixel ratio is 1.
    const QImage image = widget.grab().toImage();
    EXPECT_TRUE(testenv::savePng(image, shotPath(name, dark))) << name.toStdString();
    return image;
}

// Largest difference in any one channel, not the sum; alpha is ignored. (10, 20, 30) against (12,
// 20, 25) gives 5.
int distance(const QColor &a, const QColor &b)
{
    return std::max({qAbs(a.red() - b.red()), qAbs(a.green() - b.green()), qAbs(a.blue() - b.blue())});
}

// Draws a small landscape, stores it as a file and returns its path, because the image widgets
// under test are given a path. Its colours are known, so the probes can tell a shown picture from
// a placeholder.
QString samplePicture()
{
    const QString path = QDir(testenv::artefactDir("widgets")).filePath("sample_picture.png");
    // A QImage made from a size has undefined pixels; the gradient below covers all of them before
    // the shapes are drawn.
    QImage image(320, 200, QImage::Format_ARGB32);
    QPainter p(&image);
    // Both ends share x = 0, so the colour depends on the height alone.
    QLinearGradient sky(0, 0, 0, 200);
    sky.setColorAt(0, QColor(0x4F, 0xAC, 0xFE));
    sky.setColorAt(1, QColor(0x00, 0xF2, 0xFE));
    p.fillRect(image.rect(), sky);
    p.setBrush(QColor(0xFF, 0xD8, 0x9B));
    // Without a pen the sun and the hill get no dark outline.
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(240, 60), 30, 30);
    p.setBrush(QColor(0x43, 0xA0, 0x47));
    p.drawPolygon(QPolygonF({QPointF(0, 200), QPointF(110, 90), QPointF(220, 200)}));
    // Painting has to be finished before the image is saved, and the painter would otherwise stay
    // active until the function returns.
    p.end();
    image.save(path);
    return path;
}

class Render : public ThemedWindowFixture {};

} // namespace

// Shows one avatar with a real picture, one with a path that cannot be loaded and one with no path
// at all, then a photo browser on a good page and on an empty one.
TEST_F(Render, ImagesAndPhotoBrowser)
{
    const QString picture = samplePicture();
    for (bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        setDark(dark);
        Page page(dark);
        page.resize(520, 160);
        auto *row = new QHBoxLayout(&page);
        row->setContentsMargins(20, 20, 20, 20);
        row->setSpacing(40);
        auto *loaded = new ExImage(ExImageType::bigAvatar, picture, {});
        auto *failed = new ExImage(ExImageType::bigAvatar, QStringLiteral("/missing.png"), {});
        auto *avatar = new ExImage(ExImageType::bigAvatar, {}, {});
        // Adding a widget to the row makes it a child of the page, which deletes it at the end of
        // the pass.
        for (ExImage *image : {loaded, failed, avatar})
            row->addWidget(image);
        page.show();
        // Loading ends at some later time, so the screenshot waits for both outcomes. The avatar
        // without a path is not waited for.
        ASSERT_TRUE(testsupport::waitUntil([&] {
            return loaded->loadState() == ExImage::LoadState::loaded && failed->loadState() == ExImage::LoadState::failed;
        }));
        const QImage shot = save(page, "ex_images", dark);
        const QColor sky = shot.pixelColor(loaded->geometry().center());
        // At the picture's centre, y 100 of 200, the gradient is halfway: red about 40 and blue
        // 254. The sun and the hill do not reach that point, so these bounds hold for sky alone.
        EXPECT_GT(sky.blue(), 200);
        EXPECT_LT(sky.red(), 60);
        // Circle corner shows the page; the sign is dark grey on the failed one.
        EXPECT_EQ(shot.pixelColor(loaded->x() + 4, loaded->y() + 4), DesignTokens::pageBackground(dark));
        EXPECT_EQ(shot.pixelColor(failed->x() + 60, failed->y() + 85).rgb(), 0xFF363636u);

        // Two items without a picture follow the good one; the second page is what shows the
        // broken-picture sign later.
        PhotoBrowser browser({PhotoItem{{}, picture}, PhotoItem{}, PhotoItem{}}, 0);
        browser.resize(640, 480);
        browser.show();
        ASSERT_TRUE(testsupport::waitUntil(
            [&] { return browser.pageAt(0)->loadState() == ZoomableImageView::LoadState::loaded; }));
        const QImage first = save(browser, "photo_browser", dark);
        // Fitted to the width of 640, the 320 by 200 picture is 400 high, which leaves bars of 40
        // above and below; y 5 lies in the upper one.
        EXPECT_EQ(first.pixelColor(5, 5), QColor(Qt::black)); // letterbox above the picture
        // The back arrow's glyph is white ink around its button's centre.
        EXPECT_GE(whitePixelsIn(first, QRect(30, 54, 20, 20)), 12);
        browser.pageView()->setCurrentPage(1, false);
        const QImage second = save(browser, "photo_browser_broken", dark);
        // The broken-picture sign is white ink at the page's centre, above the middle.
        EXPECT_GE(whitePixelsIn(second, QRect(300, 200, 40, 40)), 40);
    }
}

// The three categories cover a default one, one whose long description has to be cut, and one
// without a description.
TEST_F(Render, FavouriteCategoryDialog)
{
    QList<FavoriteCategoryResponse> categories;
    FavoriteCategoryResponse a;
    a.id = 1;
    a.categoryName = QStringLiteral("默认收藏");
    a.isDefault = true;
    a.wordCount = 128;
    FavoriteCategoryResponse b;
    b.id = 2;
    b.categoryName = QStringLiteral("旅行用语");
    b.description = QStringLiteral("出门在外最常用的问路、点餐和住宿表达，一行放不下时用省略号");
    b.wordCount = 36;
    FavoriteCategoryResponse c;
    c.id = 3;
    c.categoryName = QStringLiteral("动词变位");
    c.wordCount = 7;
    categories = {a, b, c};
    for (bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        setDark(dark);
        Page page(dark);
        // Declared after its parent page, so it is destroyed first and takes itself off the page's
        // child list. In the other order the page would delete an object on the stack.
        FavoriteCategoryDialog dialog(categories, &page);
        // Id 2 belongs to the second category, which is why row 1 is probed below.
        dialog.selectedId.set(2);
        // Pending events run before the size hint is read, so the hint reflects the selection just
        // made.
        testsupport::spinEvents(0);
        const QSize size = dialog.sizeHint();
        // With 40 added to each dimension and the dialog at (20, 20), a margin of 20 stays free on
        // all four sides.
        page.resize(size + QSize(40, 40));
        dialog.setGeometry(20, 20, size.width(), size.height());
        page.show();
        testsupport::spinEvents(0);
        const QImage shot = save(page, "favorite_category_dialog", dark);
        EXPECT_EQ(shot.pixelColor(20 + size.width() / 2, 30), dark ? QColor::fromRgba(0xFF1E293B) : QColor(Qt::white));
        // The selected row's tile is filled with the primary colour.
        QWidget *selected = dialog.rows().at(1);
        // The shot is taken of the page, so a point given in the row's coordinates has to be
        // mapped to the page first.
        const QPoint tile = selected->mapTo(&page, QPoint(16, 32));
        EXPECT_LE(distance(shot.pixelColor(tile), DesignTokens::primary()), 2);
    }
}

// Places play buttons of three sizes next to each other and the offline button over the same page,
// then probes the largest circle, its shadow and the offline button's place and colour.
TEST_F(Render, PlayButtonsAndNetworkButton)
{
    for (bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        setDark(dark);
        Page page(dark);
        page.resize(420, 260);
        auto *row = new QHBoxLayout;
        row->setContentsMargins(24, 24, 24, 24);
        row->setSpacing(32);
        QList<AudioPlayButton *> buttons;
        for (qreal size : {28.0, 48.0, 72.0}) {
            // Fresh parameters for each size: 28 gets its own gradient, 72 gets a label, and 48
            // shows the defaults.
            AudioPlayButton::Params params;
            params.size = size;
            if (size == 72)
                params.label = QStringLiteral("播放发音");
            if (size == 28)
                params.gradientColors = {QColor::fromRgba(0xFFFF6B6B), QColor::fromRgba(0xFFFF8E53)};
            auto *button = new AudioPlayButton(params);
            buttons.append(button);
            row->addWidget(button, 0, Qt::AlignTop);
        }
        row->addStretch(1);
        auto *column = new QVBoxLayout(&page);
        column->setContentsMargins(0, 0, 0, 0);
        column->addLayout(row);
        column->addStretch(1);
        OfflineNetwork network;
        auto *offline = new NetworkStatusFloatingButton(&network, &page);
        page.show();
        testsupport::spinEvents(0);
        const QImage shot = save(page, "play_and_network_buttons", dark);

        // circleRect() is in the button's coordinates; adding the button's position gives page
        // coordinates, since the page is its parent.
        const QRect big = buttons[2]->circleRect().translated(buttons[2]->pos());
        EXPECT_LE(distance(shot.pixelColor(big.left() + 12, big.center().y()), DesignTokens::primary()), 3);
        // Soft shadow under the circle, lighter than the circle itself.
        const QColor below = shot.pixelColor(big.center().x(), big.bottom() + 4);
        EXPECT_NE(below, DesignTokens::pageBackground(dark));
        // The layout does not manage this button. Its right edge is 16 from the page's and its
        // bottom 100 above the page's, which puts it at (348, 104).
        EXPECT_EQ(offline->geometry(), QRect(420 - 16 - 56, 260 - 100 - 56, 56, 56));
        EXPECT_EQ(shot.pixelColor(offline->x() + 6, offline->y() + 28).rgb(), 0xFFF44336u);
    }
}

// Stacks two settings cards and the memory panel over the app background and probes the panel's
// card and icon tile.
TEST_F(Render, SettingsCardsAndMemoryPanel)
{
    for (bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        setDark(dark);
        auto *content = new QWidget;
        auto *column = new QVBoxLayout(content);
        column->setContentsMargins(24, 24, 24, 12);
        column->setSpacing(0);
        struct Tile {
            IconName icon;
            const char *title;
        };
        for (const Tile &t : {Tile{Icons::schedule, "学习提醒"}, Tile{Icons::volume_up, "发音设置"}}) {
            auto *inner = new QWidget;
            auto *line = new QHBoxLayout(inner);
            line->setContentsMargins(0, 0, 0, 0);
            line->setSpacing(16);
            line->addWidget(SettingsCardWidget::buildIconContainer(t.icon));
            auto *label = new QLabel(QString::fromUtf8(t.title));
            QFont f = label->font();
            f.setPixelSize(15);
            f.setWeight(QFont::DemiBold);
            label->setFont(f);
            // The colour is written into the style sheet for one theme, so the labels are built
            // anew in each pass.
            label->setStyleSheet(QStringLiteral("color: %1;").arg(DesignTokens::mainText(dark).name()));
            line->addWidget(label, 1);
            column->addWidget(SettingsCardWidget::buildCard(inner, [] {}));
        }
        auto *panel = new EbbinghausAlgorithmWidget;
        column->addWidget(panel);
        column->addStretch(1);
        AppBackground background(content, dark);
        background.resize(600, 760);
        background.show();
        testsupport::spinEvents(0);
        const QImage shot = save(background, "settings_cards", dark);

        SettingsCard *card = panel->card();
        EXPECT_TRUE(card->hasBackdrop());
        // Inside the card the fill lies over the page: lighter than the page in light mode, a
        // dark blue-grey in dark mode.
        const QPoint inside = card->mapTo(&background, QPoint(card->width() - 30, 60));
        const QColor fill = shot.pixelColor(inside);
        if (dark)
            EXPECT_LT(qGray(fill.rgb()), 90);
        else
            EXPECT_GT(qGray(fill.rgb()), 225);
        // The search starts at the panel, so tiles in the two cards above it cannot be found by
        // mistake.
        auto *tile = panel->findChild<SettingsIconTile *>();
        const QPoint tileCorner = tile->mapTo(&background, QPoint(6, 6));
        EXPECT_LE(distance(shot.pixelColor(tileCorner), DesignTokens::primary()), 8);
    }
}
