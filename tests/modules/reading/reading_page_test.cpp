/*
 * Runs the reading tab and the article reader in a window against a scripted server, and checks
 * what is on screen together with the state of the controllers behind it. A test first sets the
 * server's answers, then opens a page through its route, waits for the load to end and acts
 * through widgets or the controller. Answers have to be in place before the page opens, because
 * opening it starts the requests. Many steps also take screenshots, often in both themes, and the
 * theme is put back to light afterwards.
 */
#include "reading_fixture.h"

#include "config/routes.h"
#include "framework/app_window.h"
#include "framework/modal_layer.h"
#include "global/services/theme_service.h"
#include "modules/reading/detail/reading_detail_binding.h"
#include "modules/reading/detail/reading_detail_controller.h"
#include "modules/reading/detail/reading_detail_page.h"
#include "modules/reading/reading_binding.h"
#include "modules/reading/reading_controller.h"
#include "modules/reading/reading_page.h"
#include "modules/reading/widgets/font_settings_dialog.h"
#include "modules/reading/widgets/optimized_article_card.h"
#include "support/frozen_animation_clock.h"
#include "widgets/epub_reader_color_picker_dialog.h"
#include "widgets/unified_search_bar.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

using testsupport::Response;
using testsupport::spinEvents;
using testsupport::waitUntil;

const QString kReadingRoute = QStringLiteral("/reading-tab");

// The binding travels with the route, so pushing it sets up the dependencies along with the page.
// controller() relies on this and can be used only once the tab has been opened.
fw::RoutePage readingTabRoute()
{
    fw::RoutePage page;
    page.name = kReadingRoute;
    page.page = [](const fw::RouteContext &) -> QWidget * { return new ReadingPage; };
    page.bindings = { &ReadingBinding::dependencies };
    return page;
}

// The content has three paragraphs separated by blank lines, and the translations below follow in
// the same order. Tests count on three, so text and translations have to be changed together.
QByteArray readerArticleBody()
{
    Json a = Json::object();
    a["articleId"] = "r1";
    a["title"] = "Москва — столица России";
    a["titleTranslation"] = "莫斯科——俄罗斯的首都";
    a["content"] = "Москва — самый большой город России. В Москве живут миллионы людей.\n\n"
                   "Красная площадь находится в центре города. Туристы любят гулять там.\n\n"
                   "Летом в парках много цветов.";
    // The translations are sent as a string that itself contains JSON, not as a nested array, so
    // the reader has to parse this field a second time.
    a["paragraphs"]
        = R"([{"translation":"莫斯科是俄罗斯最大的城市。"},{"translation":"红场位于市中心。"},{"translation":"夏天公园里有很多花。"}])";
    a["category"] = "culture";
    a["level"] = "intermediate";
    a["createdAt"] = "2023-11-12T08:00:00Z";
    Json body = Json::object();
    body["code"] = 2000;
    body["data"] = a;
    return QByteArray::fromStdString(body.dump());
}

class ReadingPageTest : public ReadingFixture {
protected:
    void SetUp() override
    {
        ReadingFixture::SetUp();
        startPrefs();
        startTheme();
        quietUi();
        // The container outlives a single test. Resetting it keeps one test's controllers from
        // being found by the next.
        atTearDown([] { fw::Container::instance().reset(); });
    }

    // Registers the reader's route too, so that choosing an article can open it. It returns
    // without waiting for the list, which lets a test look at the placeholders; the others wait
    // for the load themselves.
    ReadingPage *openTab(QSize size = QSize(420, 760))
    {
        showWindow({ readingTabRoute(), ReadingDetailBinding::route() }, size);
        push(kReadingRoute);
        spinEvents(20);
        return currentPage<ReadingPage>();
    }

    ReadingController &controller() { return find<ReadingController>(); }

    void shoot(const QString &name, QWidget *widget = nullptr)
    {
        screenshot(QStringLiteral("reading"), name, widget, 60);
    }

    // Takes the light picture first and then the dark one, under the same name with a suffix. The
    // optional settle step runs after the theme has been applied and before the shot. Light is
    // restored at the end so that later checks start from the usual colours.
    void bothThemes(const QString &name, const std::function<void()> &settle = {})
    {
        for (bool dark : { false, true }) {
            setDark(dark);
            spinEvents(30);
            if (settle)
                settle();
            shoot(name + (dark ? QStringLiteral("_dark") : QStringLiteral("_light")));
        }
        setDark(false);
    }

    // Opens the reader by id, so the article is fetched from the server, unlike a card tap that
    // brings the article along.
    ReadingDetailPage *openReader(QSize size)
    {
        server->on("POST", QStringLiteral("/api/articles/articleId"), Response::json(readerArticleBody()));
        servePage(3, 3, QStringLiteral("rel"));
        showWindow({ readingTabRoute(), ReadingDetailBinding::route() }, size);
        push(Routes::readingDetail + QStringLiteral("?id=r1"));
        // The article and its related list have to be loaded both, or the layout could still
        // change during a test. An EXPECT is used because an ASSERT cannot return from a function
        // with a result, so callers check the page for null themselves.
        EXPECT_TRUE(waitUntil([] {
            auto *page = currentPage<ReadingDetailPage>();
            return page && page->controller() && !page->controller()->isLoading()
                && page->controller()->relatedArticles.size() == 3;
        }));
        spinEvents(50);
        return currentPage<ReadingDetailPage>();
    }
};

TEST_F(ReadingPageTest, PlaceholdersThenListWithFooter)
{
    servePage(30, 30);
    // The delay of 1500 ms holds the tab in its placeholder state while it is checked and
    // photographed in both themes. The wait for the list below allows 5000 ms and so has room for
    // it.
    server->on("POST", QStringLiteral("/api/articles/page"), Response::json(pageBody(30, 30)).withDelay(1500));
    ReadingPage *page = openTab();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->listState(), ReadingPage::ListState::skeleton);
    EXPECT_EQ(page->findChildren<QWidget *>(QStringLiteral("readingSkeleton")).size(), ReadingPage::skeletonCount);
    bothThemes(QStringLiteral("tab_placeholders"));
    ASSERT_TRUE(waitUntil([&] { return page->listState() == ReadingPage::ListState::articles; }, 5000));
    spinEvents(30);
    const auto cards = page->findChildren<OptimizedArticleCard *>();
    EXPECT_EQ(cards.size(), 30);
    EXPECT_FALSE(cards[0]->isLargeScreen());
    EXPECT_EQ(OptimizedArticleCard::coverSize(false), QSize(90, 120));
    EXPECT_NE(page->findChild<QWidget *>(QStringLiteral("readingFooter")), nullptr);
    EXPECT_TRUE(controller().hasMore());
    bothThemes(QStringLiteral("tab_list"));

    // A card tap opens the reader with that article.
    const QString id = cards[0]->article().id;
    controller().selectArticle(cards[0]->article());
    ASSERT_TRUE(waitUntil([] { return currentPage<ReadingDetailPage>() != nullptr; }));
    EXPECT_EQ(currentPage<ReadingDetailPage>()->controller()->article()->id, id);
    // The list already holds the whole article and hands it on, so no request by id may be made.
    EXPECT_EQ(server->requestCount("POST", QStringLiteral("/api/articles/articleId")), 0);
}

TEST_F(ReadingPageTest, LargeWindowUsesLargeCards)
{
    servePage(5, 5);
    // At a width of 1000 the cards take their large form; the list test above, with the default
    // width of 420, expects the small one.
    ReadingPage *page = openTab(QSize(1000, 760));
    ASSERT_TRUE(waitUntil([&] { return page->listState() == ReadingPage::ListState::articles; }, 5000));
    spinEvents(30);
    const auto cards = page->findChildren<OptimizedArticleCard *>();
    ASSERT_FALSE(cards.isEmpty());
    EXPECT_TRUE(cards[0]->isLargeScreen());
    EXPECT_EQ(OptimizedArticleCard::summaryLines(true), 6);
    shoot(QStringLiteral("tab_list_large_light"));
}

TEST_F(ReadingPageTest, EmptyAndOfflineStates)
{
    servePage(0, 0);
    ReadingPage *page = openTab();
    ASSERT_TRUE(waitUntil([&] { return page->listState() == ReadingPage::ListState::empty; }, 5000));
    bothThemes(QStringLiteral("tab_empty"));

    // Offline is simulated through the probe and not through a server error. The refresh then has
    // to replace the empty state with the error state.
    readingProbeOnline() = false;
    runTask(controller().refreshArticles());
    spinEvents(30);
    ASSERT_EQ(page->listState(), ReadingPage::ListState::error);
    EXPECT_TRUE(page->findChildren<OptimizedArticleCard *>().isEmpty()) << "the failure is not shown as an article";
    auto *message = page->findChild<QLabel *>(QStringLiteral("readingErrorMessage"));
    ASSERT_TRUE(message);
    EXPECT_EQ(message->text(), QStringLiteral("网络环境差或者服务器连接失败，请检查网络设置或稍后重试。"));
    // Guards against a second hint to retry being added to a message that already ends with one.
    EXPECT_EQ(message->text().count(QStringLiteral("重试")), 1) << "the advice is given once";
    bothThemes(QStringLiteral("tab_offline"));

    // The retry button loads again and shows the list once the network is back.
    readingProbeOnline() = true;
    servePage(3, 3);
    auto *retry = page->findChild<QAbstractButton *>(QStringLiteral("readingRetry"));
    ASSERT_TRUE(retry);
    retry->click();
    ASSERT_TRUE(waitUntil([&] { return page->listState() == ReadingPage::ListState::articles; }, 5000));
    EXPECT_EQ(page->findChildren<OptimizedArticleCard *>().size(), 3);
}

TEST_F(ReadingPageTest, SearchFieldAndTabsDriveTheController)
{
    servePage(3, 3);
    server->on("POST", QStringLiteral("/api/articles/search"), Response::json(pageBody(1, 1, QStringLiteral("q"))));
    ReadingPage *page = openTab();
    // The first load has to be over before typing, so that the searches are not mixed up with it.
    ASSERT_TRUE(waitUntil([&] { return !controller().isLoading(); }));
    // Every keystroke searches; the letters typed during a load are searched when it ends.
    QTest::keyClicks(page->searchBar()->field(), QStringLiteral("mir"));
    // Both conditions are needed. Loading can end after the search for the first letter while the
    // rest is still to come, and the query alone says nothing about its results having arrived.
    ASSERT_TRUE(
        waitUntil([&] { return !controller().isLoading() && controller().searchQuery() == QStringLiteral("mir"); }));
    EXPECT_EQ(controller().articles.size(), 1);
    // An empty query goes back to the normal list, which the count shows: one search hit before,
    // the three served articles after.
    page->searchBar()->clearText();
    ASSERT_TRUE(waitUntil([&] { return !controller().isLoading() && controller().searchQuery().isEmpty(); }));
    EXPECT_EQ(controller().articles.size(), 3);
    page->categoryTab(QStringLiteral("故事"))->click();
    ASSERT_TRUE(waitUntil([&] { return !controller().isLoading(); }));
    EXPECT_EQ(controller().selectedCategory(), ArticleCategory::story);
    spinEvents(20);
    EXPECT_TRUE(page->categoryTab(QStringLiteral("故事"))->isChecked());
    EXPECT_FALSE(page->categoryTab(QStringLiteral("全部"))->isChecked());
    EXPECT_EQ(page->categoryTab(QStringLiteral("新闻")), nullptr) << "news has no tab";
}

// The selection value runs from 0 for a plain tab to 1 for a highlighted one, and the test reads
// it at rest, midway and at the end.
TEST_F(ReadingPageTest, CategoryTabsBlendTheirHighlightOverTwoHundredMilliseconds)
{
    servePage(3, 3);
    ReadingPage *page = openTab();
    ASSERT_TRUE(waitUntil([&] { return !controller().isLoading(); }));
    spinEvents(10);
    EXPECT_EQ(page->categoryTabSelection(QStringLiteral("全部")), 1);
    EXPECT_EQ(page->categoryTabSelection(QStringLiteral("文化")), 0);

    // Created after the first load and before the click, so the blend starts on a clock that moves
    // only by step().
    testsupport::SteppedAnimationClock animations;
    page->categoryTab(QStringLiteral("文化"))->click();
    ASSERT_TRUE(waitUntil([&] { return page->categoryTab(QStringLiteral("文化"))->isChecked(); }));
    // Half of the 200 ms. The limits of 0.2 and 0.8 are wide so that an easing curve fits as well
    // as a straight line.
    animations.step(100);
    const qreal all = page->categoryTabSelection(QStringLiteral("全部"));
    const qreal culture = page->categoryTabSelection(QStringLiteral("文化"));
    EXPECT_GT(culture, 0.2);
    EXPECT_LT(culture, 0.8);
    // The old tab fades by exactly as much as the new one gains, so the two always add up to one.
    // A tab that takes no part stays at 0.
    EXPECT_NEAR(all + culture, 1.0, 1e-6);
    EXPECT_EQ(page->categoryTabSelection(QStringLiteral("故事")), 0);
    // Together with the first step this makes 220 ms, just past the end, so both values must be
    // exact and no longer near.
    animations.step(120);
    EXPECT_EQ(page->categoryTabSelection(QStringLiteral("文化")), 1);
    EXPECT_EQ(page->categoryTabSelection(QStringLiteral("全部")), 0);
    // The click also started a load for the category, and the screenshots should show its result.
    ASSERT_TRUE(waitUntil([&] { return !controller().isLoading(); }));
    bothThemes(QStringLiteral("tab_culture_selected"));
}

TEST_F(ReadingPageTest, ReaderPhoneLayout)
{
    ReadingDetailPage *page = openReader(QSize(420, 800));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->layout(), ReadingDetailPage::Layout::phone);
    EXPECT_TRUE(page->hasFloatingButton());
    EXPECT_EQ(page->floatingText(), QStringLiteral("朗读全文"));
    EXPECT_EQ(page->controller()->paragraphs.size(), 3);
    page->controller()->toggleParagraphTranslation(0);
    spinEvents(30);
    bothThemes(QStringLiteral("reader_phone"));
    // The player's flag is set directly, without opening the player, as only its effect on the
    // floating button is checked.
    page->controller()->isIntensivePlayerOpen.set(true);
    spinEvents(10);
    EXPECT_FALSE(page->hasFloatingButton());
}

TEST_F(ReadingPageTest, ReaderTabletLayoutAndItsSwitches)
{
    ReadingDetailPage *page = openReader(QSize(1280, 720));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->layout(), ReadingDetailPage::Layout::tablet);
    EXPECT_FALSE(page->hasFloatingButton());
    page->controller()->toggleChineseTranslation();
    spinEvents(30);
    bothThemes(QStringLiteral("reader_tablet"));
    // 760 × 780: the body below the app bar is wider than high, the whole page is not.
    window->resize(760, 780);
    spinEvents(50);
    // The two decisions use different measures. The layout looks at the body, which is wider than
    // high and stays tablet, while the button looks at the whole page, which at 760 × 780 is
    // higher than wide and so gets it back.
    EXPECT_EQ(page->layout(), ReadingDetailPage::Layout::tablet);
    EXPECT_TRUE(page->hasFloatingButton());
}

TEST_F(ReadingPageTest, FontSheetShowsAndChangesTheSettings)
{
    ReadingDetailPage *page = openReader(QSize(420, 800));
    ASSERT_NE(page, nullptr);
    ReadingDetailController *c = page->controller();
    // Called directly instead of through a button. The sheet is then picked up as the top content
    // of the modal layer.
    page->_showFontSettingsDialog();
    spinEvents(50);
    auto *sheet = qobject_cast<FontSettingsSheet *>(window->modalLayer()->topContent());
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->selectedBackgroundTheme(), 0);
    EXPECT_EQ(sheet->selectedTextColor(), 0);
    EXPECT_FALSE(sheet->chinesePreviewShown());
    shoot(QStringLiteral("font_sheet_light"));

    sheet->tapBackgroundTheme(1);
    sheet->tapTextColor(2);
    sheet->tapFontFamily(QStringLiteral("MarckScript"));
    // Toggled on the controller while the sheet is open, so the Chinese preview has to appear by
    // following the controller and not by being opened anew.
    c->toggleChineseTranslation();
    spinEvents(30);
    // The value includes the alpha byte, so FF in front stands for a fully opaque colour.
    EXPECT_EQ(c->fontSettings().backgroundColor.rgba(), 0xFFFAF3E0);
    EXPECT_EQ(c->fontSettings().fontFamily, QStringLiteral("MarckScript"));
    EXPECT_TRUE(sheet->chinesePreviewShown());
    shoot(QStringLiteral("font_sheet_changed_light"));
    // The reset has to undo the background and the font family chosen above. The size was not
    // touched and must come out as 18.
    sheet->reset();
    spinEvents(20);
    EXPECT_EQ(c->fontSettings().fontSize, 18);
    EXPECT_EQ(c->fontSettings().fontFamily, FontSettings::defaultFamily);
    EXPECT_EQ(c->fontSettings().backgroundColor.rgba(), 0xFFFFFFFF);

    // After the reset the settings hold the light default, so the change of theme can swap in its
    // dark counterpart. The index -1 means that none of the offered backgrounds is selected.
    setDark(true);
    spinEvents(40);
    EXPECT_EQ(c->fontSettings().backgroundColor.rgba(), 0xFF1C1C1E);
    EXPECT_EQ(sheet->selectedBackgroundTheme(), -1) << "no theme matches the dark background";
    EXPECT_EQ(sheet->selectedTextColor(), 7);
    shoot(QStringLiteral("font_sheet_dark"));
    setDark(false);
}

TEST_F(ReadingPageTest, TheFontSheetsCustomColoursOpenTheThirtyEightColourPicker)
{
    ReadingDetailPage *page = openReader(QSize(420, 800));
    ASSERT_NE(page, nullptr);
    ReadingDetailController *c = page->controller();
    page->_showFontSettingsDialog();
    spinEvents(50);
    auto *sheet = qobject_cast<FontSettingsSheet *>(window->modalLayer()->topContent());
    ASSERT_NE(sheet, nullptr);
    auto *custom = sheet->findChild<QAbstractButton *>(QStringLiteral("customBackground"));
    ASSERT_NE(custom, nullptr);
    custom->click();
    spinEvents(20);
    auto *picker = qobject_cast<EpubReaderColorPickerDialog *>(window->modalLayer()->topContent());
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->circles().size(), 38);
    EXPECT_EQ(picker->previewText(), QStringLiteral("#FFFFFF")) << "the hex bar shows the current background";
    // Counts the marks instead of stopping at the first, so a second circle marked by mistake
    // would be noticed as well.
    int marked = 0;
    for (EpubColorPresetCircle *circle : picker->circles())
        marked += circle->marked() ? 1 : 0;
    EXPECT_EQ(marked, 1);
    QPushButton *cancel = nullptr;
    for (QPushButton *b : picker->findChildren<QPushButton *>())
        if (b->text() == QStringLiteral("取消"))
            cancel = b;
    ASSERT_NE(cancel, nullptr);
    // A preset goes to the background; the sheet stays open under the closed picker.
    EpubColorPresetCircle *grey = picker->circles().at(3);
    // The colour is read before the click, because choosing a preset closes the picker and the
    // circle may not outlive it.
    const QRgb picked = grey->colour().rgba();
    grey->click();
    spinEvents(20);
    EXPECT_EQ(c->fontSettings().backgroundColor.rgba(), picked);
    // The picker was stacked on the sheet, so once it closes the very same sheet has to be on top
    // again, not a new one.
    EXPECT_EQ(window->modalLayer()->topContent(), sheet);
}

} // namespace
