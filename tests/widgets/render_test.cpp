/*
 * Builds small groups of the app's widgets, lays each over the app background and checks the
 * rendered pixels in light and dark mode. A table pairs a name and a page size with a function
 * that builds the widgets, and the first test walks that table once per theme, saving each picture
 * as a PNG. The second test samples single pixels of the standard app bar instead. Both switch the
 * theme before building widgets, so that constructors which read the theme see the right one.
 */
#include "widget_fixture.h"

#include "design/app_icon.h"
#include "widgets/app_background.h"
#include "widgets/app_bar_factory.h"
#include "widgets/app_card_background.h"
#include "widgets/custom_btn_widget.h"
#include "widgets/custom_loading.h"
#include "widgets/default_avatar_widget.h"
#include "widgets/favorite_category_skeleton.h"
#include "widgets/favorite_words_skeleton.h"
#include "widgets/learning_record_skeleton.h"
#include "widgets/loading_animation.h"
#include "widgets/optimized_frosted_glass.h"
#include "widgets/search_loading_widget.h"
#include "widgets/unified_app_bar_button.h"
#include "widgets/unified_search_bar.h"
#include "widgets/vip_glowing_avatar.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// The name becomes part of the PNG's file name, so two specimens with the same name would
// overwrite each other's picture. The function must return a new widget on each call, since it
// runs once per theme.
struct Specimen {
    const char *name;
    QSize size;
    std::function<QWidget *()> make;
};

// The layout makes the new widget the parent of those passed in, so deleting the row deletes them
// too. Centre alignment keeps a child near its own size hint instead of stretching it to fill its
// cell.
QWidget *row(std::initializer_list<QWidget *> widgets)
{
    auto *w = new QWidget;
    auto *l = new QHBoxLayout(w);
    l->setSpacing(16);
    for (QWidget *x : widgets)
        l->addWidget(x, 0, Qt::AlignCenter);
    return w;
}

// Unlike the row, the children fill the full width with no margins or gaps, and the last stretch
// takes the spare height so that they stay packed at the top.
QWidget *column(std::initializer_list<QWidget *> widgets)
{
    auto *w = new QWidget;
    auto *l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    for (QWidget *x : widgets)
        l->addWidget(x);
    l->addStretch(1);
    return w;
}

// No widget exists until a specimen's function is called, so building the list costs little and
// doesn't depend on the theme.
QList<Specimen> specimens()
{
    return {
        {"app_background", {1280, 720}, [] { return new QWidget; }},
        {"app_bar_standard", {640, 240},
         [] {
             return column({AppBarFactory::standard(
                                QStringLiteral("词典查询与学习记录，一个很长很长的标题需要省略"),
                                {new UnifiedAppBarButton(Icons::refresh, {}, QStringLiteral("刷新")),
                                 new UnifiedAppBarButton(Icons::settings, {}, std::nullopt, true)}),
                            AppBarFactory::home({}, {}), AppBarFactory::simple(QStringLiteral("开发者工具"))});
         }},
        {"search_bar", {640, 240},
         [] {
             UnifiedSearchBarOptions a;
             a.hintText = QStringLiteral("搜索单词、释义或例句");
             UnifiedSearchBarOptions b;
             b.showSearchButton = true;
             b.showRefreshButton = true;
             // Wrapped in a row further down, so the column stretches the row and not the loading
             // widget itself.
             auto *loading = new SearchLoadingWidget(QStringLiteral("正在查询..."), 220, std::nullopt, QMargins(16, 14, 16, 14));
             return column({new UnifiedSearchBar({}, a), new UnifiedSearchBar(QStringLiteral("привет 你好"), b),
                            row({loading})});
         }},
        {"loaders", {640, 320},
         [] {
             return row({new LoadingAnimation(LoadingType::gif, LoadingSize::small),
                         new LoadingAnimation(LoadingType::gif, LoadingSize::medium, QStringLiteral("加载更多...")),
                         new LoadingAnimation(LoadingType::gif, LoadingSize::large, QStringLiteral("正在加载精彩内容..."),
                                              std::nullopt, true),
                         new CustomLoading(true)});
         }},
        {"skeletons", {1280, 720},
         [] { return row({new FavoriteWordsSkeleton, new FavoriteCategorySkeleton, new LearningRecordSkeleton}); }},
        {"avatars", {640, 160},
         [] {
             // The third name is one visible character made of three emoji and two zero-width
             // joiners, which is eight UTF-16 units, so code that takes only the first unit or
             // code point would break it. The test asserts nothing about the drawn initials; they
             // can be judged only in the saved picture.
             return row({new DefaultAvatarWidget(64, QStringLiteral("李雷"), QStringLiteral("u1"), true),
                         new DefaultAvatarWidget(64, QStringLiteral("anna"), QStringLiteral("u2"), false,
                                                 DefaultAvatarStyle::solid),
                         new DefaultAvatarWidget(64, QStringLiteral("👨‍👩‍👧"), QStringLiteral("u3"), false,
                                                 DefaultAvatarStyle::pattern),
                         new DefaultAvatarWidget(64, std::nullopt, QStringLiteral("u4"), false, DefaultAvatarStyle::icon),
                         new DefaultAvatarWidget(88), new VipGlowingAvatar(40, new DefaultAvatarWidget(40, QStringLiteral("V"), QStringLiteral("v")))});
         }},
        {"surfaces", {800, 360},
         [] {
             auto label = [](const QString &t) {
                 auto *l = new QLabel(t);
                 l->setAlignment(Qt::AlignCenter);
                 return l;
             };
             // Read when the specimen is built, not when the table is, so it follows the theme the
             // test has just set.
             const bool dark = DesignTokens::isDark();
             return row({new AppCardBackground(label(QStringLiteral("打卡卡片")), dark, false, QMargins(16, 16, 16, 16),
                                               QMargins(24, 24, 24, 24)),
                         new AppCardBackground(label(QStringLiteral("渐变卡片")), dark, true, QMargins(16, 16, 16, 16),
                                               QMargins(24, 24, 24, 24)),
                         new OptimizedFrostedGlass(label(QStringLiteral("磨砂玻璃面板")), QSize(200, 120)),
                         new CustomBtnWidget(QStringLiteral("保存设置"), {})});
         }},
    };
}

class RenderTest : public WidgetFixture {};

TEST_F(RenderTest, EveryWidgetRendersInLightAndDark)
{
    const QString dir = testenv::artefactDir("widgets");
    for (bool dark : {false, true}) {
        // Has to come before the specimens are built, because some of them take the dark flag as a
        // constructor argument and keep what they were given.
        setDark(dark);
        for (const Specimen &s : specimens()) {
            SCOPED_TRACE(std::string(s.name) + (dark ? " dark" : " light"));
            // A fresh page for each specimen and theme, destroyed at the end of the pass, so no
            // widget is carried over from light to dark.
            AppBackground page(s.make());
            page.resize(s.size);
            page.show();
            const QImage image = render(page);
            // Stops the whole test, because the save and the pixel check below need a real image.
            ASSERT_FALSE(image.isNull());
            // For example, the skeletons in dark mode go to skeletons_dark.png.
            const QString file = QDir(dir).filePath(QStringLiteral("%1_%2.png").arg(s.name, dark ? "dark" : "light"));
            EXPECT_TRUE(testenv::savePng(image, file));
            // The page colour shows in the top-left corner, under the pattern.
            const QColor corner = image.pixelColor(2, 2);
            // Lightness runs from 0 to 255, so a mid grey of 128 fails in both modes, as does a
            // page left in the other theme's colour. A new specimen must leave pixel (2, 2)
            // uncovered to pass.
            if (dark)
                EXPECT_LT(corner.lightness(), 40);
            else
                EXPECT_GT(corner.lightness(), 215);
        }
    }
}

// The sampled positions are fixed, so a change to the column's zero margins, the page size or the
// bar's own geometry can move them off the leading box or the panel.
TEST_F(RenderTest, StandardBarPanelAndTitleColours)
{
    for (bool dark : {false, true}) {
        setDark(dark);
        AppBackground page(column({AppBarFactory::standard(QStringLiteral("标题"))}));
        page.resize(400, 120);
        page.show();
        const QImage image = render(page);
        // Leading box: the primary colour at its top-left, white arrow inside.
        EXPECT_TRUE(near(image.pixelColor(31, 24), DesignTokens::primary(), 8));
        // Panel: white at 85% over the light page, or slate at 85% over the dark page.
        const QColor panel = image.pixelColor(300, 40);
        // The dark value is red 29, green 39, blue 57 at full alpha: the already blended result,
        // since a rendered pixel no longer shows the panel's own 85%.
        if (dark)
            EXPECT_TRUE(near(panel, QColor::fromRgba(0xFF1D2739), 10)) << panel.name().toStdString();
        else
            EXPECT_GT(panel.lightness(), 240);
    }
}

} // namespace
