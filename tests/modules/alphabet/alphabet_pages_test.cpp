/*
 * Runs the alphabet's grid page, its detail page and its settings card in a real window, with fake
 * speech, fake audio and a hand-driven clock behind them. Tests find widgets by object name or
 * accessible name, click, drag or press keys, and then compare what the page shows with the
 * controller, the preferences store and the list of played files. A controller is registered on
 * first use and shared by the pages and the test, so it has to exist before a page is opened.
 * After an action the event loop is turned before anything is checked, because pages rebuild on
 * later turns.
 */
#include "app_pages.h"
#include "design/contrast.h"
#include "design/handwriting_fonts.h"
#include "framework/app_window.h"
#include "framework/container.h"
#include "framework/modal_layer.h"
#include "framework/navigator.h"
#include "modules/alphabet/alphabet_controller.h"
#include "modules/alphabet/alphabet_detail_page.h"
#include "modules/alphabet/alphabet_page.h"
#include "modules/alphabet/widgets/alphabet_settings_widget.h"
#include "support/app_harness.h"
#include "support/doubles/fake_asset_audio.h"
#include "support/doubles/fake_speech.h"
#include "support/log_capture.h"
#include "support/run_task.h"
#include "utils/sp_service.h"
#include "widgets/aspect_ratio_box.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QFile>
#include <QFontInfo>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Ё and the other letters are addressed through the cards' accessible names, so these helpers work
// for any filter or column count. Widgets they return belong to the page and may be replaced when
// it rebuilds: look them up again after a change instead of keeping the pointer.
class AlphabetPagesTest : public testsupport::AppHarness {
protected:
    void SetUp() override
    {
        // The data root and the clock are replaced before the services start, and animations are
        // off before the window shows its first page. The fresh root is what lets a test expect
        // nothing learned and the default choices.
        useFreshDataRoot();
        useManualClock();
        startServices();
        quietUi();
        fw::Navigator::instance().setAnimationsEnabled(false);
        showWindow(AppPages::pages(), QSize(1280, 800));
    }

    // Registers a controller with the fixture's fake speech if none is there, otherwise returns
    // the registered one. A test that removes the controller therefore gets a newly built one from
    // the next call, with the same fake speech but nothing else carried over in memory.
    AlphabetController &controller()
    {
        if (!fw::Container::instance().isRegistered<AlphabetController>())
            fw::Container::instance().put<AlphabetController>(std::make_unique<AlphabetController>(speech));
        return fw::Container::instance().find<AlphabetController>();
    }

    // Turns the event loop twice after the resize, so that work queued by the first turn, such as
    // a rebuild for a new width class, has also run before the caller looks.
    void resizeTo(int width, int height = 800)
    {
        window->resize(width, height);
        testsupport::spinEvents(0);
        testsupport::spinEvents(0);
    }

    // Registering the controller comes first, so the page finds the one that speaks through the
    // fake. The result is what currentPage finds after one turn of the event loop; callers check
    // it for null.
    AlphabetPage *openAlphabet()
    {
        controller();
        push(QStringLiteral("/alphabet"));
        testsupport::spinEvents(0);
        return currentPage<AlphabetPage>();
    }

    /// The letters of the grid's cards, in order.
    static QString cardLetters(QWidget *page)
    {
        QString out;
        for (QWidget *w : page->findChildren<QWidget *>(QStringLiteral("alphabetLetterCard")))
            out += w->accessibleName();
        return out;
    }

    // Gives nullptr when no card carries the letter, for instance a consonant under the vowel
    // filter; tap() then reports that as a failure.
    static QWidget *card(QWidget *page, const QString &letter)
    {
        for (QWidget *w : page->findChildren<QWidget *>(QStringLiteral("alphabetLetterCard")))
            if (w->accessibleName() == letter)
                return w;
        return nullptr;
    }

    static QStringList texts(QWidget *page)
    {
        QStringList out;
        for (QLabel *l : page->findChildren<QLabel *>())
            out << l->text();
        return out;
    }

    static QString labelText(QWidget *page, const QString &name)
    {
        QLabel *l = page->findChild<QLabel *>(name);
        return l ? l->text() : QStringLiteral("<none>");
    }

    // The assertion guards against a null widget, but being fatal it only leaves this helper: the
    // calling test carries on after a failed tap. The click is sent to the widget itself, so a
    // card scrolled out of view can be tapped as well.
    void tap(QWidget *w)
    {
        ASSERT_NE(w, nullptr);
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
        testsupport::spinEvents(0);
        testsupport::spinEvents(0);
    }

    // Shared with the controller, so the test can still read what was spoken after a controller
    // has been removed.
    std::shared_ptr<FakeSpeech> speech = std::make_shared<FakeSpeech>();
    FakeAssetAudio audio;
};

TEST_F(AlphabetPagesTest, ADamagedLetterTableIsLoggedAndShowsTheAlphabetEmpty)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The resource path is static and outlives the fixture. Resetting it at tear-down, registered
    // before the first change, also covers a test that leaves early through a fatal assertion.
    atTearDown([] { AlphabetController::setLettersResource({}); });
    const struct Case {
        const char *what;
        const char *file;
        QByteArray bytes;
    } cases[] = {
        { "missing", "missing.json", {} },
        { "not JSON", "garbage.json", QByteArray("{\"letters\": [") },
        { "incomplete", "short.json",
            QByteArray(R"({"letters":[{"letter":"А а","upperCase":"А","lowerCase":"а","isVowel":true}]})") },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = folder.filePath(QString::fromLatin1(c.file));
        // The "missing" case has no bytes, so its file is never created and the path points at
        // nothing. "incomplete" is well-formed JSON with one entry, which shows that parsing alone
        // is not enough for a table to be accepted.
        if (!c.bytes.isEmpty()) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.bytes);
        }
        // The order matters: the path is set before openAlphabet() builds the controller that
        // loads it, and the log capture starts before that too, or the message would be missed.
        // Exactly one message is expected, although the page and the test both use the controller
        // afterwards.
        AlphabetController::setLettersResource(path);
        LogCapture log;
        AlphabetPage *page = openAlphabet();
        ASSERT_NE(page, nullptr) << "the page opens";
        EXPECT_TRUE(controller().letters().isEmpty());
        EXPECT_TRUE(cardLetters(page).isEmpty());
        EXPECT_TRUE(texts(page).contains(QStringLiteral("字母表不可用")));
        EXPECT_EQ(log.countStartingWith(QStringLiteral("加载字母表失败: ")), 1);
        if (QByteArray(c.file) == "short.json") {
            for (const bool dark : { false, true }) {
                setDark(dark);
                testsupport::spinEvents(20);
                screenshot(QStringLiteral("alphabet"),
                    QStringLiteral("alphabet_damaged_table_")
                        + (dark ? QStringLiteral("dark") : QStringLiteral("light")));
            }
            setDark(false);
        }
        fw::Navigator::instance().back();
        testsupport::spinEvents(0);
        // Each case needs a controller that loads its own file, so the old one has to be gone
        // before the next round. The check allows for it having already left with the page.
        if (fw::Container::instance().isRegistered<AlphabetController>())
            fw::Container::instance().remove<AlphabetController>({}, true);
    }
}

TEST_F(AlphabetPagesTest, TheGridFollowsTheWidthClassAndTheFilter)
{
    const struct {
        // The pairs sit on the edges of the width classes: 1200 still has 8 columns, and 600 still
        // has the side panel and 6 columns while 599 drops to 4 columns without it. The letters
        // stay the same 33 at each width.
        int width;
        int columns;
        bool panel;
    } cases[] = { { 1280, 8, true }, { 1200, 8, true }, { 900, 6, true }, { 600, 6, true }, { 599, 4, false },
        { 500, 4, false } };
    AlphabetPage *page = openAlphabet();
    ASSERT_NE(page, nullptr);
    for (const auto &k : cases) {
        SCOPED_TRACE(k.width);
        resizeTo(k.width);
        EXPECT_EQ(page->columnCount(), k.columns);
        EXPECT_EQ(page->showsSidePanel(), k.panel);
        // Looks for the panel in the widget tree and not for its visibility: on a narrow window it
        // must not exist at all.
        EXPECT_EQ(page->findChild<QWidget *>(QStringLiteral("alphabetSidePanel")) != nullptr, k.panel);
        EXPECT_EQ(cardLetters(page), QStringLiteral("АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ"));
    }
    resizeTo(1280);
    EXPECT_EQ(page->findChild<QWidget *>(QStringLiteral("alphabetSidePanel"))->width(), 320);
    resizeTo(900);
    EXPECT_EQ(page->findChild<QWidget *>(QStringLiteral("alphabetSidePanel"))->width(), 280);
    EXPECT_TRUE(page->findChild<QWidget *>(QStringLiteral("alphabetFilter_all"))->property("selected").toBool());

    tap(page->findChild<QWidget *>(QStringLiteral("alphabetFilter_vowel")));
    EXPECT_EQ(cardLetters(page), QStringLiteral("АЕЁИОУЫЭЮЯ"));
    EXPECT_TRUE(page->findChild<QWidget *>(QStringLiteral("alphabetFilter_vowel"))->property("selected").toBool());
    EXPECT_FALSE(page->findChild<QWidget *>(QStringLiteral("alphabetFilter_all"))->property("selected").toBool());
    tap(page->findChild<QWidget *>(QStringLiteral("alphabetFilter_consonant")));
    EXPECT_EQ(cardLetters(page).left(5), QStringLiteral("БВГДЖ"));
    // 33 letters less the 10 vowels leave 23, so the signs Ъ and Ь are counted among the
    // consonants. The string's length equals the number of cards because each name is a single
    // UTF-16 unit.
    EXPECT_EQ(cardLetters(page).size(), 23);
    // The statistics count the whole table whatever the filter; nothing is learned yet.
    const QStringList shown = texts(page);
    // contains() compares whole label texts, so "0" is not satisfied by the "10" of the vowels or
    // by "0%".
    for (const char *stat : { "33", "10", "23", "0", "总字母", "元音", "辅音", "已学习", "0%" })
        EXPECT_TRUE(shown.contains(QString::fromUtf8(stat))) << stat;
}

TEST_F(AlphabetPagesTest, LearnedCountsTheLettersWhoseDetailWasOpenedAndIsKept)
{
    auto learned = [](QWidget *page) {
        QWidget *card = page->findChild<QWidget *>(QStringLiteral("alphabetStatLearned"));
        QLabel *value = card ? card->findChild<QLabel *>(QStringLiteral("alphabetStatValue")) : nullptr;
        return value ? value->text() : QStringLiteral("<none>");
    };
    AlphabetPage *page = openAlphabet();
    EXPECT_EQ(learned(page), QStringLiteral("0")) << "a first visit has learned nothing";
    EXPECT_EQ(labelText(page, QStringLiteral("alphabetProgressPercent")), QStringLiteral("0%"));
    // isVisibleTo(page) asks whether the bar itself is hidden within the page, whatever the state
    // of the window around it.
    EXPECT_FALSE(page->findChild<QWidget *>(QStringLiteral("alphabetProgressBar"))->isVisibleTo(page));
    screenshot(QStringLiteral("alphabet"), QStringLiteral("first_visit_stats_light"));

    tap(card(page, QStringLiteral("Ё")));
    auto *detail = currentPage<AlphabetDetailPage>();
    ASSERT_NE(detail, nullptr);
    detail->dragEnded(-800); // on to Ж
    testsupport::spinEvents(0);
    detail->dragEnded(800); // back to Ё: counted once
    testsupport::spinEvents(0);
    nav().back();
    testsupport::spinEvents(0);
    testsupport::spinEvents(0);
    page = currentPage<AlphabetPage>();
    ASSERT_NE(page, nullptr);
    // Ё was opened by the tap and Ж by the swipe; the return to Ё adds no duplicate. 2 of 33 is
    // 6.06 %, shown as 6%.
    EXPECT_EQ(learned(page), QStringLiteral("2"));
    EXPECT_EQ(labelText(page, QStringLiteral("alphabetProgressPercent")), QStringLiteral("6%"));
    EXPECT_TRUE(page->findChild<QWidget *>(QStringLiteral("alphabetProgressBar"))->isVisibleTo(page));
    EXPECT_EQ(SpService::ready()->getList(AlphabetController::learnedLettersKey),
        (QStringList{ QStringLiteral("Ё"), QStringLiteral("Ж") }));
    setDark(true);
    testsupport::spinEvents(0);
    testsupport::spinEvents(0);
    screenshot(QStringLiteral("alphabet"), QStringLiteral("learned_stats_dark"));

    // A later visit starts from what was learned.
    nav().back();
    testsupport::spinEvents(0);
    // Removing the controller drops its list from memory, so the 2 seen by the next visit can only
    // come from the store.
    fw::Container::instance().remove<AlphabetController>({}, true);
    page = openAlphabet();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(learned(page), QStringLiteral("2"));
}

TEST_F(AlphabetPagesTest, ALetterNewlyCountedKeepsTheGridWhereTheLearnerScrolledIt)
{
    resizeTo(420, 700);
    AlphabetPage *page = openAlphabet();
    ASSERT_NE(page, nullptr);
    // A lookup rather than a pointer, because a change in the learned letters replaces the scroll
    // area. For the same reason the bar taken from the first grid is not touched after that
    // change.
    auto grid = [page] { return page->findChild<QScrollArea *>(QStringLiteral("alphabetGrid")); };
    ASSERT_TRUE(grid());
    QScrollBar *bar = grid()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 200) << "a phone's grid scrolls";
    // Near the end but not on it. With a maximum above 200 the place is above 190, far enough from
    // 0 to tell a kept position from a jump to the top.
    bar->setValue(bar->maximum() - 10);
    const int place = bar->value();
    QStringList learned = controller().learnedLetters();
    learned << QStringLiteral("Я");
    // Sets the list directly, which rebuilds the grid while the page stays open; going through a
    // detail page would mix in navigation.
    controller().learnedLetters.set(learned);
    testsupport::spinEvents(0);
    testsupport::spinEvents(0);
    // The new grid takes its place once it is laid out, on the next turns.
    EXPECT_TRUE(testsupport::waitUntil(
        [&] { return grid() && grid()->isVisible() && grid()->verticalScrollBar()->value() == place; }, 2000))
        << "the grid jumped back to А: " << (grid() ? grid()->verticalScrollBar()->value() : -1);

    // Another filter opens at its top.
    QPointer<QScrollArea> before = grid();
    controller().currentFilter.set(QStringLiteral("vowel"));
    // The old grid must be destroyed first, otherwise the lookup could still return it and the
    // scroll value would belong to the previous filter.
    ASSERT_TRUE(testsupport::waitUntil([&] { return before.isNull() && grid() && grid()->isVisible(); }, 2000));
    testsupport::spinEvents(0);
    EXPECT_EQ(grid()->verticalScrollBar()->value(), 0);
}

TEST_F(AlphabetPagesTest, TappingALetterInTheVowelViewOpensItsDetailAtItsPlaceInTheAlphabet)
{
    AlphabetPage *page = openAlphabet();
    tap(page->findChild<QWidget *>(QStringLiteral("alphabetFilter_vowel")));
    tap(card(page, QStringLiteral("Ё")));
    auto *detail = currentPage<AlphabetDetailPage>();
    ASSERT_NE(detail, nullptr);
    // Ё is third among the vowels, index 2 in the filtered view, but index 6 in the whole
    // alphabet. The detail must use the latter and shows it counted from one, as 7 of 33.
    EXPECT_EQ(controller().currentIndex(), 6);
    EXPECT_EQ(labelText(detail, QStringLiteral("detailUpper")), QStringLiteral("Ё"));
    EXPECT_EQ(labelText(detail, QStringLiteral("swipePosition")), QStringLiteral("7"));
    EXPECT_EQ(labelText(detail, QStringLiteral("swipeTotal")), QStringLiteral(" / 33"));
    // The letter plays about 300 ms after the tap, and its words are preloaded.
    audio.allAssetsExist = true;
    // Time stands still until the test moves it, so the sound is due exactly here. The files have
    // to be marked as existing before that moment.
    clock->clock.advance(AlphabetController::autoPlayDelayMs);
    testsupport::spinEvents(0);
    EXPECT_EQ(audio.played, QStringList{ QStringLiteral("audio/fayingtwo/E_diaeresis.m4a") });

    // Swiping ignores the filter: the next letter is a consonant.
    detail->dragEnded(-800);
    testsupport::spinEvents(0);
    EXPECT_EQ(labelText(detail, QStringLiteral("detailUpper")), QStringLiteral("Ж"));
    nav().back();
    testsupport::spinEvents(0);
    EXPECT_EQ(controller().currentIndex(), 7);
}

TEST_F(AlphabetPagesTest, SwipesAndArrowKeysMoveWithinTheAlphabetAndStopAtItsEnds)
{
    audio.allAssetsExist = true;
    AlphabetPage *page = openAlphabet();
    tap(card(page, QStringLiteral("А")));
    clock->clock.advance(AlphabetController::autoPlayDelayMs);
    testsupport::spinEvents(0);
    auto *detail = currentPage<AlphabetDetailPage>();
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->findChild<QWidget *>(QStringLiteral("swipeLeftArrow")), nullptr);
    EXPECT_NE(detail->findChild<QWidget *>(QStringLiteral("swipeRightArrow")), nullptr);
    QWidget *track = detail->findChild<QWidget *>(QStringLiteral("swipeTrackFill"));
    ASSERT_NE(track, nullptr);
    // The track is 120 pixels wide and filled by position: the first of 33 letters gives 120 / 33
    // = 3.64, rounded to 4.
    EXPECT_EQ(track->width(), qRound(120.0 / 33));

    detail->dragEnded(600); // towards the right on А: nothing
    detail->dragEnded(0);
    testsupport::spinEvents(0);
    EXPECT_EQ(controller().currentIndex(), 0);

    // A real drag to the left with the mouse.
    QWidget *body = detail->findChild<QWidget *>(QStringLiteral("alphabetDetailBody"));
    // QTest delivers events to the widget it is given, so the press goes to the child lying under
    // the middle of the body, as a user's would. childAt() gives null where no child lies, and
    // then the body takes the events itself.
    QWidget *target = body->childAt(body->rect().center()) ? body->childAt(body->rect().center()) : body;
    const QPoint start = target->rect().center();
    QTest::mousePress(target, Qt::LeftButton, {}, start);
    // Ten moves of 20 pixels each bring the pointer 200 pixels to the left, where the button is
    // then released. The coordinates are relative to the pressed widget throughout.
    for (int dx = 20; dx <= 200; dx += 20)
        QTest::mouseMove(target, start - QPoint(dx, 0), 2);
    QTest::mouseRelease(target, Qt::LeftButton, {}, start - QPoint(200, 0));
    testsupport::spinEvents(0);
    testsupport::spinEvents(0);
    EXPECT_EQ(controller().currentIndex(), 1);
    clock->clock.advance(AlphabetController::autoPlayDelayMs);
    testsupport::spinEvents(0);
    // One sound for each letter reached: the two drags that led nowhere on А did not play it
    // again.
    EXPECT_EQ(audio.played,
        (QStringList{ QStringLiteral("audio/fayingtwo/А.m4a"), QStringLiteral("audio/fayingtwo/Б.m4a") }));

    QTest::keyClick(detail, Qt::Key_Right);
    testsupport::spinEvents(0);
    EXPECT_EQ(controller().currentIndex(), 2);
    QTest::keyClick(detail, Qt::Key_Left);
    testsupport::spinEvents(0);
    EXPECT_EQ(controller().currentIndex(), 1);

    // Mouse drags that rest before the button is let go: the way they went decides, once far
    // enough and more sideways than up or down.
    struct Rested {
        QPoint travel;
        int index; // after the drag, from Б
    };
    // Starting from Б, 120 left goes on to index 2 and 120 right goes back to 0. A travel of 30 is
    // too short, and one of 70 left but 120 down is more vertical than sideways, so both stay at
    // 1.
    for (const Rested &drag :
        { Rested{ { -120, 10 }, 2 }, Rested{ { 120, -10 }, 0 }, Rested{ { -30, 0 }, 1 }, Rested{ { -70, 120 }, 1 } }) {
        SCOPED_TRACE(drag.travel.x());
        QWidget *on = body->childAt(body->rect().center()) ? body->childAt(body->rect().center()) : body;
        const QPoint from = on->rect().center();
        QTest::mousePress(on, Qt::LeftButton, {}, from);
        // Multiplying before dividing puts the fourth move exactly on the full travel: -120
        // becomes -30, -60, -90, -120. The release then happens where the pointer already rests,
        // after 400 ms on the manual clock.
        for (int step = 1; step <= 4; ++step)
            QTest::mouseMove(on, from + drag.travel * step / 4);
        clock->clock.advance(400);
        QTest::mouseRelease(on, Qt::LeftButton, {}, from + drag.travel);
        testsupport::spinEvents(0);
        testsupport::spinEvents(0);
        EXPECT_EQ(controller().currentIndex(), drag.index);
        // Puts the page back on Б, so that a case does not depend on where the one before it
        // ended. Setting the index is followed by updated() to refresh the page, and the body is
        // looked up again because the refresh may have replaced it.
        controller().currentIndex.set(1);
        Q_EMIT controller().updated();
        testsupport::spinEvents(0);
        body = detail->findChild<QWidget *>(QStringLiteral("alphabetDetailBody"));
    }

    // Index 32 is Я, the last of 33. A swipe onwards must leave it there, and the right arrow must
    // be gone from the tree, not merely disabled.
    controller().currentIndex.set(32);
    detail->dragEnded(-600);
    Q_EMIT controller().updated();
    testsupport::spinEvents(0);
    EXPECT_EQ(controller().currentIndex(), 32);
    EXPECT_EQ(detail->findChild<QWidget *>(QStringLiteral("swipeRightArrow")), nullptr);
    EXPECT_EQ(labelText(detail, QStringLiteral("swipePosition")), QStringLiteral("33"));
}

TEST_F(AlphabetPagesTest, ExampleCardsKeepTheirAspectOnDesktopAndInOneColumn)
{
    // The detail is opened straight from a route builder, without the grid, so the controller must
    // be registered and hold the letter before the page is built.
    controller().currentIndex.set(0);
    fw::fireAndForget(
        nav().to([](const fw::RouteContext &) -> QWidget * { return new AlphabetDetailPage; }), QStringLiteral("test"));
    testsupport::spinEvents(0);
    struct Case {
        int width;
        qreal ratio;
        int columns;
    };
    for (const Case &c : { Case{ 1400, 3.5, 2 }, Case{ 700, 4.0, 1 } }) {
        SCOPED_TRACE(c.width);
        resizeTo(c.width);
        testsupport::spinEvents(0);
        auto *detail = currentPage<AlphabetDetailPage>();
        ASSERT_NE(detail, nullptr);
        const QList<AspectRatioBox *> cells = detail->findChildren<AspectRatioBox *>();
        ASSERT_GE(cells.size(), 2);
        // Collects the distinct left edges of the visible cells: two different x positions mean
        // two columns, a single one means one column, however many rows there are.
        QSet<int> lefts;
        for (AspectRatioBox *cell : cells) {
            if (!cell->isVisible())
                continue;
            EXPECT_EQ(cell->ratio(), c.ratio);
            ASSERT_GT(cell->height(), 0);
            // Widths and heights are whole pixels, so the ratio is only near: a cell 500 wide at
            // 3.5 would be 143 high, giving 3.497. The height is checked first because it is the
            // divisor.
            EXPECT_NEAR(qreal(cell->width()) / cell->height(), c.ratio, 0.1);
            EXPECT_GE(cell->child()->height(), cell->height() - 1) << "the card fills its cell";
            lefts.insert(cell->mapTo(detail, QPoint()).x());
        }
        EXPECT_EQ(lefts.size(), c.columns);
        screenshot(QStringLiteral("alphabet"), QStringLiteral("detail_examples_%1").arg(c.width));
    }
}

TEST_F(AlphabetPagesTest, TheDetailShowsHintsExamplesAndTheChosenHandwritingFace)
{
    // Must come before the faces are checked: a family that is not registered would be silently
    // replaced by a fallback font.
    EXPECT_TRUE(HandwritingFonts::ensureRegistered().isEmpty());
    controller().currentIndex.set(6);
    fw::fireAndForget(
        nav().to([](const fw::RouteContext &) -> QWidget * { return new AlphabetDetailPage; }), QStringLiteral("test"));
    testsupport::spinEvents(0);
    auto *detail = currentPage<AlphabetDetailPage>();
    ASSERT_NE(detail, nullptr);
    QWidget *example = detail->findChild<QWidget *>(QStringLiteral("exampleItem"));
    ASSERT_NE(example, nullptr);
    EXPECT_EQ(example->property("word").toString(), QStringLiteral("ёлка"));
    EXPECT_TRUE(texts(example).contains(QStringLiteral("圣诞树")));
    tap(example);
    EXPECT_EQ(speech->spokenTexts(), QStringList{ QStringLiteral("ёлка") });

    const struct {
        const char *font;
        const char *family;
    } faces[] = { { "MarckScript", "Marck Script" }, { "GreatVibes", "Great Vibes" } };
    for (const auto &f : faces) {
        controller().setHandwritingFont(QString::fromUtf8(f.font));
        testsupport::spinEvents(0);
        testsupport::spinEvents(0);
        const QList<QLabel *> hand = detail->findChildren<QLabel *>(QStringLiteral("handForm"));
        ASSERT_EQ(hand.size(), 2);
        // QFontInfo reports the font really in use, whereas the label's own font would merely
        // repeat the family asked for. The printed forms must not follow the choice.
        EXPECT_EQ(QFontInfo(hand.at(0)->font()).family(), QString::fromUtf8(f.family));
        for (QLabel *print : detail->findChildren<QLabel *>(QStringLiteral("printForm")))
            EXPECT_NE(QFontInfo(print->font()).family(), QString::fromUtf8(f.family));
    }
    // Index 27 is Ъ, a letter without a sound of its own, so its hint explains the sign instead.
    controller().currentIndex.set(27);
    Q_EMIT controller().updated();
    testsupport::spinEvents(0);
    EXPECT_EQ(labelText(detail, QStringLiteral("pronunciationHint")), QStringLiteral("硬音符，不发音，用于分隔音节"));
}

TEST_F(AlphabetPagesTest, TheDrawerAppliesAChoiceToTheControllerAndTheStore)
{
    AlphabetPage *page = openAlphabet();
    tap(page->findChild<QWidget *>(QStringLiteral("alphabetSettingsButton")));
    // Searched from the window, since the drawer is not taken to be part of the page's own
    // widgets.
    auto *card = window->findChild<AlphabetSettingsWidget *>();
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(card->hasController());
    EXPECT_TRUE(card->option(QStringLiteral("human"))->isChecked());
    EXPECT_FALSE(card->option(QStringLiteral("machine"))->isChecked());
    screenshot(QStringLiteral("alphabet"), QStringLiteral("alphabet_drawer_light"));
    tap(card->option(QStringLiteral("machine")));
    EXPECT_EQ(controller().pronunciationType(), QStringLiteral("machine"));
    EXPECT_TRUE(card->option(QStringLiteral("machine"))->isChecked());
    EXPECT_FALSE(card->option(QStringLiteral("human"))->isChecked());
    // The controller is checked at once, but the store is polled, so the write may finish on a
    // later turn of the event loop.
    ASSERT_TRUE(testsupport::waitUntil([] {
        return SpService::ready()->getString(AlphabetController::pronunciationTypeKey) == QStringLiteral("machine");
    }));
    audio.allAssetsExist = true;
    // No letter was opened, so the controller is still at А. The path shows that the new choice
    // decides which recording is played, without building the page again.
    runTask(controller().playLetterPronunciation());
    EXPECT_EQ(audio.played, QStringList{ QStringLiteral("audio/zimump3/А.mp3") });
}

TEST_F(AlphabetPagesTest, WithoutAControllerTheCardWorksOnThePreferences)
{
    // Nothing here may call controller(): that would register one, and the card would no longer be
    // working on the preferences alone.
    AlphabetSettingsWidget card;
    card.resize(400, 200);
    card.show();
    EXPECT_FALSE(card.hasController());
    EXPECT_TRUE(card.option(QStringLiteral("MarckScript"))->isChecked());
    tap(card.option(QStringLiteral("GreatVibes")));
    EXPECT_TRUE(card.option(QStringLiteral("GreatVibes"))->isChecked());
    EXPECT_FALSE(card.option(QStringLiteral("MarckScript"))->isChecked());
    ASSERT_TRUE(testsupport::waitUntil([] {
        return SpService::ready()->getString(AlphabetController::handwritingFontKey) == QStringLiteral("GreatVibes");
    }));
}

// A letter's fill, and the most contrasting pixel on it: its text.
struct CardInk {
    QColor fill;
    double textContrast = 0;
};

// Takes the pixel 12 in from the left at mid-height as the fill, then keeps the highest contrast
// against it over the image, leaving out 12 columns at each side: a 100-pixel-wide image is
// scanned from x = 12 to 87. It needs a widget wider than that margin whose fill, not its letter,
// lies at the sampled point.
CardInk inkOf(QWidget *w)
{
    const QImage image = w->grab().toImage();
    CardInk out;
    out.fill = image.pixelColor(12, image.height() / 2);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 12; x < image.width() - 12; ++x)
            out.textContrast = std::max(out.textContrast, Contrast::ratio(image.pixelColor(x, y), out.fill));
    return out;
}

TEST_F(AlphabetPagesTest, LetterCardsAreCalmInDarkModeAndStayReadable)
{
    // The letters are large and bold: WCAG asks 3 : 1 of such text; the dark tones keep 4.5.
    constexpr double kLargeText = 3.0;
    for (bool dark : { false, true }) {
        setDark(dark);
        AlphabetPage *page = openAlphabet();
        ASSERT_NE(page, nullptr);
        // One vowel and one consonant, so both kinds of card are measured in each mode.
        for (const QString &letter : { QStringLiteral("А"), QStringLiteral("Б") }) {
            SCOPED_TRACE((dark ? "dark " : "light ") + letter.toStdString());
            QWidget *c = card(page, letter);
            ASSERT_NE(c, nullptr);
            const CardInk ink = inkOf(c);
            if (dark)
                EXPECT_LT(Contrast::luminance(ink.fill), 0.1) << "a glaring card " << ink.fill.name().toStdString();
            else
                EXPECT_GT(Contrast::luminance(ink.fill), 0.4) << "the light card keeps its pastel";
            EXPECT_GE(ink.textContrast, dark ? Contrast::minimumText : kLargeText);
        }
        tap(card(page, QStringLiteral("А")));
        auto *detail = currentPage<AlphabetDetailPage>();
        ASSERT_NE(detail, nullptr);
        QWidget *display = detail->findChild<QWidget *>(QStringLiteral("alphabetLetterDisplay"));
        ASSERT_NE(display, nullptr);
        const CardInk ink = inkOf(display);
        // Comparing with the mode covers both directions: the fill must be below 0.1 in dark mode
        // and must not be in light mode.
        EXPECT_EQ(Contrast::luminance(ink.fill) < 0.1, dark) << "the detail's letter " << ink.fill.name().toStdString();
        EXPECT_GE(ink.textContrast, dark ? Contrast::minimumText : kLargeText);
        // Clears the page stack, so the next round builds its pages anew under the other theme.
        replaceAll(QStringLiteral("/blank"));
    }
    setDark(false);
}

TEST_F(AlphabetPagesTest, ScreensLookRightAtEachWidthInLightAndDark)
{
    HandwritingFonts::ensureRegistered();
    for (bool dark : { false, true }) {
        setDark(dark);
        const QString mode = dark ? QStringLiteral("dark") : QStringLiteral("light");
        for (int width : { 1280, 900, 500 }) {
            resizeTo(width, width == 500 ? 900 : 800);
            AlphabetPage *page = openAlphabet();
            ASSERT_NE(page, nullptr);
            EXPECT_EQ(cardLetters(page).size(), 33);
            screenshot(QStringLiteral("alphabet"), QStringLiteral("grid_%1_%2").arg(width).arg(mode));
            for (const auto &[index, font] : { std::pair{ 0, "MarckScript" }, std::pair{ 27, "GreatVibes" } }) {
                // The middle width gets a picture of the grid only. The details are taken at 1280
                // and 500, which makes 6 grid and 8 detail pictures over both modes.
                if (width == 900)
                    continue;
                controller().setHandwritingFont(QString::fromUtf8(font));
                // The card is looked up in each round, because opening a letter for the first time
                // changes the learned count and rebuilds the grid. Index 27 may lie below the
                // visible part at width 500; the tap still reaches it.
                tap(card(page, controller().letters().at(index).upperCase));
                ASSERT_NE(currentPage<AlphabetDetailPage>(), nullptr);
                screenshot(QStringLiteral("alphabet"),
                    QStringLiteral("detail_%1_%2_%3_%4").arg(index).arg(QString::fromUtf8(font)).arg(width).arg(mode));
                nav().back();
                testsupport::spinEvents(0);
            }
            replaceAll(QStringLiteral("/blank"));
        }
    }
    setDark(false);
}

} // namespace
