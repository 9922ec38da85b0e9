/*
 * Drives the favourites screens against canned server replies and checks chips, cards, sheets and
 * the category page, taking screenshots in both themes. The first fixture serves three categories
 * and three words and opens a window with the favourites route. The second builds on it and puts a
 * single card into a frame of its own, where font steps, hiding modes and the hide block's fade
 * can be measured. Most checks follow one pattern: change the controller or card, let events run,
 * then read the widgets back. The fade tests replace running time with a stepped animation clock,
 * so the halfway frames are repeatable.
 */
#include "favorites_fixture.h"

#include "support/frozen_animation_clock.h"

#include "config/routes.h"
#include "global/services/font_size_service.h"
#include "modules/favorites/controllers/favorite_category_controller.h"
#include "modules/favorites/controllers/favorite_words_controller.h"
#include "modules/favorites/favorites_binding.h"
#include "modules/favorites/pages/favorite_category_management_page.h"
#include "modules/favorites/pages/favorite_words_page.h"
#include "modules/favorites/services/favorite_words_brainwash_service.h"
#include "modules/favorites/widgets/favorite_word_card.h"
#include "widgets/brainwash_word_selector_sheet.h"
#include "widgets/elided_text.h"
#include "widgets/word_lookup/word_query_bottom_sheet_manager.h"

#include <QVBoxLayout>

namespace {

using favtest::envelope;
using favtest::Response;

// Serves a fixed set of categories and words and shows a phone-sized window; the tests push the
// favourites page themselves, so each can choose what to wait for.
class FavoritesScreensTest : public favtest::FavoritesFixture {
protected:
    void SetUp() override
    {
        // Runs first because it creates the fake server that the replies below are registered on.
        FavoritesFixture::SetUp();
        quietUi();
        // The third category is written out by hand because category() has no description field;
        // it also leaves out `isDefault`, so a reply without that key is covered too.
        server->on("POST", FavoriteWordApi::categoriesPath,
            Response::json(
                envelope(Json::array({ favtest::category(1, "默认", 3, true), favtest::category(2, "考试必备", 2),
                    Json{ { "id", 3 }, { "categoryName", "旅行" }, { "description", "出门常用的词" },
                        { "wordCount", 0 } } }))));
        Json records = Json::array(
            { favtest::word(1, "w1", "книга", "书", 1, "名词"), favtest::word(2, "w2", "читать", "读，阅读", 1, "动词"),
                favtest::word(3, "w3", "красивый", "美丽的", 2, "形容词") });
        // word() takes no notes, so they are added afterwards; the second word is the one record
        // that has them.
        records[1]["notes"] = "闪卡学习收藏";
        server->on("POST", FavoriteWordApi::listPath, Response::json(envelope(favtest::page(records, 1, 1, 3))));
        fw::RoutePage favorites;
        favorites.name = Routes::favorites;
        favorites.page = [](const fw::RouteContext &) -> QWidget * { return new FavoriteWordsPage; };
        favorites.bindings = { &FavoritesBinding::dependencies };
        showWindow({ favorites }, QSize(420, 760));
        // The container is shared by the whole process, so what the page's binding registers is
        // removed here and does not carry over into the next test.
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
    // Four chips: the "全部" chip, then the three categories served in SetUp.
    ASSERT_TRUE(testsupport::waitUntil([&] { return page->chipLabels().size() == 4; }));
    testsupport::spinEvents(10);
    EXPECT_EQ(page->chipSelections(), (QList<qreal>{ 1, 0, 0, 0 }));

    // Put in place before the selection changes, so that the blend starts under this clock and
    // moves on by step() rather than by elapsed time.
    testsupport::SteppedAnimationClock animations;
    runTask(c.selectCategory(2));
    testsupport::spinEvents(10);
    // Halfway through the 200 ms. The bounds below are wide because an easing curve need not give
    // exactly 0.5 at half time.
    animations.step(100);
    const QList<qreal> halfway = page->chipSelections();
    ASSERT_EQ(halfway.size(), 4);
    EXPECT_GT(halfway[0], 0.2);
    EXPECT_LT(halfway[0], 0.8);
    // Category 2 is chip 2, since chip 0 is "全部" and category 1 is chip 1. The chip being left and
    // the one being chosen share one blend, so their parts add up to one: 0.4 on one means 0.6 on
    // the other. Chip 1 takes no part and stays at 0.
    EXPECT_NEAR(halfway[0] + halfway[2], 1.0, 1e-6);
    EXPECT_EQ(halfway[1], 0);
    // 100 + 120 = 220 ms, just past the end, so the final values are exact and can be compared
    // without a tolerance.
    animations.step(120);
    EXPECT_EQ(page->chipSelections(), (QList<qreal>{ 0, 0, 1, 0 }));
    for (const bool dark : { false, true }) {
        setDark(dark);
        testsupport::spinEvents(20);
        screenshot(QStringLiteral("favorites"),
            dark ? QStringLiteral("chip_selected_dark") : QStringLiteral("chip_selected_light"));
    }
    // Back to light, so the dark pass does not colour what follows.
    setDark(false);
}

TEST_F(FavoritesScreensTest, PageModesCategoryPageAndSheetsInBothThemes)
{
    push(Routes::favorites);
    auto *page = currentPage<FavoriteWordsPage>();
    ASSERT_NE(page, nullptr);
    FavoriteWordsController &c = find<FavoriteWordsController>();
    // Words and categories come from two separate requests that may finish in either order, so the
    // wait covers both.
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
    // The card is fetched from the page again instead of reusing `first`, so the check also holds
    // if the mode change rebuilt the cards.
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
        // The task is held, not run to its end: it finishes when the sheet is confirmed, and the
        // test has to work on the open sheet in between. Entry 0 starts out selected, and the
        // third entry is marked as not selectable.
        QCoro::Task<std::optional<QSet<int>>> choosing = showBrainwashWordSelectorSheet({ 0 },
            { { QStringLiteral("книга"), QStringLiteral("书"), true }, { QStringLiteral("читать"), QString(), true },
                { QString(), QString(), false } },
            QStringLiteral("选择要洗脑的收藏单词"));
        testsupport::spinEvents(30);
        auto *sheet = qobject_cast<_BrainwashWordSelectorSheet *>(window->modalLayer()->topContent());
        ASSERT_NE(sheet, nullptr);
        // The total counts the selectable entries, two of three, and one of them is selected at
        // the start.
        EXPECT_EQ(sheet->countText(), QStringLiteral("已选择 1/2"));
        screenshot(QStringLiteral("favorites"), QStringLiteral("selector_sheet") + theme);
        // Selecting all takes in entries 0 and 1; the unselectable entry 2 must stay out of the
        // result.
        sheet->selectAll();
        sheet->confirm();
        // confirm() has given the sheet its answer, so the held task can now run to its end. An
        // empty optional would mean that the sheet closed without a choice.
        const std::optional<QSet<int>> chosen = runTask(std::move(choosing));
        ASSERT_TRUE(chosen);
        EXPECT_EQ(*chosen, (QSet<int>{ 0, 1 }));

        // An empty word opens the lookup sheet in its initial state, with nothing searched yet.
        WordQueryBottomSheetManager::instance().openWordQueryBottomSheet(QString());
        testsupport::spinEvents(30);
        screenshot(QStringLiteral("favorites"), QStringLiteral("lookup_initial") + theme);
        // Closed before the next pass, whose page shots would otherwise be taken with the sheet on
        // top.
        window->modalLayer()->close(window->modalLayer()->topContent());
        testsupport::spinEvents(10);
    }
    setDark(false);
    c.openCategoryManagement();
    ASSERT_TRUE(testsupport::waitUntil([&] { return currentPage<FavoriteCategoryManagementPage>() != nullptr; }));
    auto *management = currentPage<FavoriteCategoryManagementPage>();
    // Three cards, not four: the page lists the served categories and has no entry for "全部".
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

namespace {

// Tests one card at a time, outside the page's list but with the page's own controller, so the
// text, the notes, the width and the font step are all chosen by the test.
class FavoriteCardTest : public FavoritesScreensTest {
protected:
    void SetUp() override
    {
        FavoritesScreensTest::SetUp();
        // The container owns the service; the pointer kept here is good until the teardown step
        // below removes it.
        fonts = &fw::Container::instance().put<FontSizeService>(std::make_unique<FontSizeService>());
        testsupport::spinEvents(0);
        // The page is opened for the sake of its binding: the controller is looked up only once
        // the route has been pushed.
        push(Routes::favorites);
        ASSERT_NE(currentPage<FavoriteWordsPage>(), nullptr);
        controller = &find<FavoriteWordsController>();
        atTearDown([] { fw::Container::instance().remove<FontSizeService>({}, true); });
    }

    void setScale(qreal scale)
    {
        // Runs the change to its end and then lets events through, so cards already on show have
        // taken the new size before they are measured.
        runTask(fonts->setFontSizeValue(scale));
        testsupport::spinEvents(5);
    }

    /// A card of `translation` and `notes` alone in a phone-wide frame.
    FavoriteWordCard *card(const QString &translation, const QString &notes)
    {
        FavoriteWordResponse favorite{ .id = 9,
            .categoryId = 1,
            .wordId = QStringLiteral("w9"),
            .wordText = QStringLiteral("достопримечательность"),
            .translation = translation,
            .notes = notes };
        // Replacing the frame deletes the previous one together with its card, so a card pointer
        // from an earlier call must not be used after this.
        frame = std::make_unique<QWidget>();
        auto *column = new QVBoxLayout(frame.get());
        auto *c = new FavoriteWordCard(favorite, controller, frame.get());
        column->addWidget(c);
        // The stretch takes up the spare height of the frame; without it the card could be drawn
        // out towards 600 px and its height would say nothing about its content.
        column->addStretch(1);
        frame->resize(360, 600);
        frame->show();
        testsupport::spinEvents(5);
        return c;
    }

    // Both pointers are borrowed from the container; the frame below is the fixture's own.
    FontSizeService *fonts = nullptr;
    FavoriteWordsController *controller = nullptr;
    std::unique_ptr<QWidget> frame;
};

// The translation and the notes keep to two lines, the second cut with an ellipsis, at the size of
// the step in use: built at 100 % and moved to 160 % while shown, and back.
TEST_F(FavoriteCardTest, TwoLineTextsElideAtEveryFontStep)
{
    const QString longText
        = QStringLiteral("名胜古迹；值得参观的地方，风景名胜，旅游景点，观光胜地，著名建筑物和历史遗迹的统称")
              .repeated(2);
    runTask(controller->setHideMode(QStringLiteral("none")));
    setScale(1.0);
    FavoriteWordCard *c = card(longText, longText);
    // The first step repeats the size the card was built at, the second enlarges it while it is
    // shown, and the third checks that shrinking leaves nothing behind from 160 %.
    for (qreal step : { 1.0, 1.6, 1.0 }) {
        SCOPED_TRACE(step);
        setScale(step);
        auto *translation = c->findChild<ElidedText *>(QStringLiteral("favoriteTranslation"));
        QWidget *notesBox = c->findChild<QWidget *>(QStringLiteral("favoriteNotes"));
        ASSERT_NE(translation, nullptr);
        ASSERT_NE(notesBox, nullptr);
        const QList<ElidedText *> inNotes = notesBox->findChildren<ElidedText *>();
        ASSERT_EQ(inNotes.size(), 1);
        // `px` is the size at 100 %. At 1.6 the translation comes to 15 × 1.6 = 24 px and the
        // notes to 12 × 1.6 = 19.2, rounded to 19.
        const struct {
            const char *what;
            ElidedText *text;
            qreal px;
        } shown[] = { { "translation", translation, 15 }, { "notes", inNotes.first(), 12 } };
        for (const auto &s : shown) {
            SCOPED_TRACE(s.what);
            EXPECT_EQ(s.text->textFont().pixelSize(), qRound(s.px * step));
            // Asks for the lines at the width the text really has, so the count is the one the
            // card shows.
            const QStringList lines = s.text->linesAt(s.text->width());
            ASSERT_EQ(lines.size(), 2);
            EXPECT_TRUE(lines.last().endsWith(QChar(0x2026))) << lines.last().toStdString();
            EXPECT_TRUE(s.text->isElided());
            // The box holds both lines whole.
            EXPECT_GE(s.text->height(), 2 * QFontMetrics(s.text->textFont()).height());
        }
    }
}

// In every hiding mode, the translation shown (under the title, inside a revealed box, under the
// box) and the notes keep to two lines cut with an ellipsis, at the step in use, and the box or
// panel that holds them shows both lines whole.
TEST_F(FavoriteCardTest, TwoLineTextsFitTheirBoxesInEveryHidingModeAtEveryStep)
{
    const QString longText
        = QStringLiteral("名胜古迹；值得参观的地方，风景名胜，旅游景点，观光胜地，著名建筑物和历史遗迹").repeated(2);
    // Only the "chinese" mode needs a reveal, because there the translation sits inside the hide
    // block; in the other two it is readable from the start.
    const struct {
        const char *mode;
        bool reveal;
    } modes[] = { { "none", false }, { "chinese", true }, { "reroror", false } };
    for (const auto &m : modes) {
        SCOPED_TRACE(m.mode);
        // The previous round ended at 1.6, so the scale is put back to have every card built at
        // 100 %.
        setScale(1.0);
        runTask(controller->setHideMode(QString::fromLatin1(m.mode)));
        FavoriteWordCard *c = card(longText, longText);
        if (m.reveal) {
            c->toggleReveal();
            takeToastsFromWindow(false);
        }
        // Starts with the larger step, so the card has to grow after being built, shrink, and then
        // grow a second time.
        for (qreal step : { 1.6, 1.0, 1.6 }) {
            SCOPED_TRACE(step);
            setScale(step);
            takeToastsFromWindow(false);
            const QList<ElidedText *> texts = c->findChildren<ElidedText *>();
            // findChildren also returns hidden widgets, so a second translation left over from
            // another mode would be counted here.
            ASSERT_EQ(texts.size(), 2) << "the translation and the notes";
            for (ElidedText *text : texts) {
                SCOPED_TRACE(text->parentWidget()->objectName().toStdString());
                // The notes are known by the name of the box that directly holds them; the other
                // text is the translation, whatever its parent is in this mode.
                const qreal px = text->parentWidget()->objectName() == QStringLiteral("favoriteNotes") ? 12 : 15;
                EXPECT_EQ(text->textFont().pixelSize(), qRound(px * step));
                const QStringList lines = text->linesAt(text->width());
                ASSERT_EQ(lines.size(), 2);
                EXPECT_TRUE(lines.last().endsWith(QChar(0x2026))) << lines.last().toStdString();
                EXPECT_GE(text->height(), 2 * QFontMetrics(text->textFont()).height());
                // The two checks use different coordinates: geometry() is already relative to the
                // parent box, while the card's rect needs the position mapped up to the card.
                const QRect inCard(text->mapTo(c, QPoint(0, 0)), text->size());
                EXPECT_TRUE(text->parentWidget()->rect().contains(text->geometry())) << "cut by its box";
                EXPECT_TRUE(c->rect().contains(inCard)) << "cut by the card";
            }
        }
    }
    setScale(1.0);
}

/// The colour the card shows inside its hide block, near the block's left edge.
QColor blockFill(FavoriteWordCard *card)
{
    // Gives an invalid colour when the card has no hide block. The block's point is used directly
    // as an image pixel, which fits a device pixel ratio of 1.
    auto *block = card->findChild<QWidget *>(QStringLiteral("favoriteHideBlock"));
    if (!block)
        return {};
    const QImage picture = card->grab().toImage();
    return picture.pixelColor(block->mapTo(card, QPoint(3, block->height() / 2)));
}

// Revealing fades the block's tint out over 200 ms, hiding again fades it back; a tap while it
// fades turns it from where it is.
TEST_F(FavoriteCardTest, TheHideBlockFadesItsTintOverTwoHundredMilliseconds)
{
    runTask(controller->setHideMode(QStringLiteral("chinese")));
    FavoriteWordCard *c = card(QStringLiteral("名胜"), QString());
    takeToastsFromWindow(false);
    // Taken before the stepped clock exists, as the resting colour that the first frame of the
    // fade must equal.
    const QColor tinted = blockFill(c);
    testsupport::SteppedAnimationClock animations;
    c->toggleReveal();
    takeToastsFromWindow(false);
    // A step of zero draws the first frame without moving time, which shows that the fade starts
    // from the tint and does not jump.
    animations.step(0);
    const QColor start = blockFill(c);
    animations.step(100);
    const QColor halfway = blockFill(c);
    animations.step(120);
    const QColor revealed = blockFill(c);
    EXPECT_EQ(start, tinted);
    EXPECT_NE(revealed, tinted);
    const auto between = [](const QColor &a, const QColor &m, const QColor &b) {
        // True when y lies strictly between x and z, in either direction: for 200, 220, 240 the
        // product is -20 × 20 = -400. A value equal to an end gives 0 and fails. One channel is
        // enough, since the two colours may agree in the others.
        const auto in = [](int x, int y, int z) { return (x - y) * (z - y) < 0; };
        return in(a.red(), m.red(), b.red()) || in(a.green(), m.green(), b.green()) || in(a.blue(), m.blue(), b.blue());
    };
    EXPECT_TRUE(between(tinted, halfway, revealed))
        << tinted.name().toStdString() << " " << halfway.name().toStdString() << " " << revealed.name().toStdString();

    // Hidden again halfway back, then revealed again: it turns from where it is, never jumping.
    c->toggleReveal();
    // Half of the way back towards the tint, so the block is caught between its two resting
    // colours when it is tapped again.
    animations.step(100);
    const QColor turning = blockFill(c);
    EXPECT_TRUE(between(tinted, turning, revealed)) << turning.name().toStdString();
    c->toggleReveal();
    takeToastsFromWindow(false);
    // Again a first frame with no time passed: a fade that restarted from the full tint would
    // differ from `turning` here.
    animations.step(0);
    EXPECT_EQ(blockFill(c), turning);
    // A full 200 ms is enough to arrive, wherever the fade turned round.
    animations.step(200);
    EXPECT_EQ(blockFill(c), revealed);
}

} // namespace
