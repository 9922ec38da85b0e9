#include "favorites_fixture.h"

#include "support/frozen_animation_clock.h"

#include "config/routes.h"
#include "modules/favorites/controllers/favorite_category_controller.h"
#include "modules/favorites/controllers/favorite_words_controller.h"
#include "modules/favorites/favorites_binding.h"
#include "modules/favorites/pages/favorite_category_management_page.h"
#include "modules/favorites/pages/favorite_words_page.h"
#include "modules/favorites/services/favorite_words_brainwash_service.h"
#include "modules/favorites/widgets/favorite_word_card.h"
#include "widgets/brainwash_word_selector_sheet.h"
#include "widgets/word_lookup/word_query_bottom_sheet_manager.h"

namespace {

using favtest::envelope;
using favtest::Response;

class FavoritesScreensTest : public favtest::FavoritesFixture {
protected:
    void SetUp() override
    {
        FavoritesFixture::SetUp();
        quietUi();
        server->on("POST", FavoriteWordApi::categoriesPath,
            Response::json(
                envelope(Json::array({ favtest::category(1, "默认", 3, true), favtest::category(2, "考试必备", 2),
                    Json{ { "id", 3 }, { "categoryName", "旅行" }, { "description", "出门常用的词" },
                        { "wordCount", 0 } } }))));
        Json records = Json::array(
            { favtest::word(1, "w1", "книга", "书", 1, "名词"), favtest::word(2, "w2", "читать", "读，阅读", 1, "动词"),
                favtest::word(3, "w3", "красивый", "美丽的", 2, "形容词") });
        records[1]["notes"] = "闪卡学习收藏";
        server->on("POST", FavoriteWordApi::listPath, Response::json(envelope(favtest::page(records, 1, 1, 3))));
        fw::RoutePage favorites;
        favorites.name = Routes::favorites;
        favorites.page = [](const fw::RouteContext &) -> QWidget * { return new FavoriteWordsPage; };
        favorites.bindings = { &FavoritesBinding::dependencies };
        showWindow({ favorites }, QSize(420, 760));
        atTearDown([] {
            fw::Container &c = fw::Container::instance();
            c.remove<FavoriteCategoryController>({}, true);
            c.remove<FavoriteWordsController>({}, true);
            c.remove<FavoriteWordsBrainwashService>({}, true);
        });
    }
};

TEST_F(FavoritesScreensTest, CategoryChipsBlendTheirSelectionOverTwoHundredMilliseconds)
{
    push(Routes::favorites);
    auto *page = currentPage<FavoriteWordsPage>();
    ASSERT_NE(page, nullptr);
    FavoriteWordsController &c = find<FavoriteWordsController>();
    ASSERT_TRUE(testsupport::waitUntil([&] { return page->chipLabels().size() == 4; }));
    testsupport::spinEvents(10);
    EXPECT_EQ(page->chipSelections(), (QList<qreal>{ 1, 0, 0, 0 }));

    testsupport::SteppedAnimationClock animations;
    runTask(c.selectCategory(2));
    testsupport::spinEvents(10);
    animations.step(100);
    const QList<qreal> halfway = page->chipSelections();
    ASSERT_EQ(halfway.size(), 4);
    EXPECT_GT(halfway[0], 0.2);
    EXPECT_LT(halfway[0], 0.8);
    EXPECT_NEAR(halfway[0] + halfway[2], 1.0, 1e-6);
    EXPECT_EQ(halfway[1], 0);
    animations.step(120);
    EXPECT_EQ(page->chipSelections(), (QList<qreal>{ 0, 0, 1, 0 }));
    for (const bool dark : { false, true }) {
        setDark(dark);
        testsupport::spinEvents(20);
        screenshot(QStringLiteral("favorites"), dark ? QStringLiteral("chip_selected_dark") : QStringLiteral("chip_selected_light"));
    }
    setDark(false);
}

TEST_F(FavoritesScreensTest, PageModesCategoryPageAndSheetsInBothThemes)
{
    push(Routes::favorites);
    auto *page = currentPage<FavoriteWordsPage>();
    ASSERT_NE(page, nullptr);
    FavoriteWordsController &c = find<FavoriteWordsController>();
    ASSERT_TRUE(testsupport::waitUntil([&] { return page->cards().size() == 3 && page->chipLabels().size() == 4; }));
    EXPECT_EQ(page->chipLabels().first(), QStringLiteral("全部"));

    // Revealed state stays with its card across a mode change.
    runTask(c.setHideMode(QStringLiteral("chinese")));
    testsupport::spinEvents(20);
    FavoriteWordCard *first = page->cards().first();
    first->toggleReveal();
    testsupport::spinEvents(10);
    // Revealing speaks the word; this test has no speech, and its toast would cover every shot.
    takeToastsFromWindow(false);
    runTask(c.setHideMode(QStringLiteral("reroror")));
    testsupport::spinEvents(20);
    EXPECT_TRUE(page->cards().first()->isRevealed());
    EXPECT_FALSE(page->cards().at(1)->isRevealed());

    for (const bool dark : { false, true }) {
        setDark(dark);
        const QString theme = dark ? QStringLiteral("_dark") : QStringLiteral("_light");
        for (const char *mode : { "none", "chinese", "reroror" }) {
            runTask(c.setHideMode(QString::fromUtf8(mode)));
            testsupport::spinEvents(30);
            screenshot(QStringLiteral("favorites"), QStringLiteral("page_") + QString::fromUtf8(mode) + theme);
        }
        QCoro::Task<std::optional<QSet<int>>> choosing = showBrainwashWordSelectorSheet({ 0 },
            { { QStringLiteral("книга"), QStringLiteral("书"), true }, { QStringLiteral("читать"), QString(), true },
                { QString(), QString(), false } },
            QStringLiteral("选择要洗脑的收藏单词"));
        testsupport::spinEvents(30);
        auto *sheet = qobject_cast<_BrainwashWordSelectorSheet *>(window->modalLayer()->topContent());
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(sheet->countText(), QStringLiteral("已选择 1/2"));
        screenshot(QStringLiteral("favorites"), QStringLiteral("selector_sheet") + theme);
        sheet->selectAll();
        sheet->confirm();
        const std::optional<QSet<int>> chosen = runTask(std::move(choosing));
        ASSERT_TRUE(chosen);
        EXPECT_EQ(*chosen, (QSet<int>{ 0, 1 }));

        WordQueryBottomSheetManager::instance().openWordQueryBottomSheet(QString());
        testsupport::spinEvents(30);
        screenshot(QStringLiteral("favorites"), QStringLiteral("lookup_initial") + theme);
        window->modalLayer()->close(window->modalLayer()->topContent());
        testsupport::spinEvents(10);
    }
    setDark(false);
    c.openCategoryManagement();
    ASSERT_TRUE(testsupport::waitUntil([&] { return currentPage<FavoriteCategoryManagementPage>() != nullptr; }));
    auto *management = currentPage<FavoriteCategoryManagementPage>();
    ASSERT_TRUE(testsupport::waitUntil([&] { return management->cardCount() == 3; }));
    for (const bool dark : { false, true }) {
        setDark(dark);
        testsupport::spinEvents(30);
        screenshot(
            QStringLiteral("favorites"), dark ? QStringLiteral("categories_dark") : QStringLiteral("categories_light"));
    }
    setDark(false);
    nav().back();
    testsupport::spinEvents(20);
}

} // namespace
