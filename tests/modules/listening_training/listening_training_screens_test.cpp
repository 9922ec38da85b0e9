/*
 * Drives the listening pages in a window with clicks and keys, and keeps screenshots in both
 * themes. A test shows the window, opens the fixture's controller, pushes the selection page and,
 * where it needs a run, starts one to reach the training page. Pages follow the controller a turn
 * of the loop after it changes, so widgets are looked up again after a rebuild and checks wait for
 * queued calls. Time moves by hand: the manual clock for delays, the animation clocks or
 * setCurrentTime for blends. Tests that open several controllers leave the pages and remove both
 * registrations after each round.
 */
#include "listening_fixture.h"
#include "support/frozen_animation_clock.h"
#include "support/shadow_look.h"

#include "config/routes.h"
#include "design/design_tokens.h"
#include "design/icons.h"
#include "framework/app_window.h"
#include "framework/modal_layer.h"
#include "framework/platform/haptics.h"
#include "modules/listening_training/pages/listening_training_page.h"
#include "modules/listening_training/pages/listening_wordbook_selection_page.h"
#include "modules/listening_training/views/letter_selection_input.h"
#include "modules/listening_training/views/listening_cards.h"
#include "modules/word_actions/word_query_bottom_sheet.h"
#include "utils/screen_utils.h"
#include "widgets/animated_size_box.h"
#include "widgets/fade_rise.h"
#include "widgets/glyph_icon.h"
#include "widgets/shadow_under.h"
#include "widgets/word_lookup/word_query_bottom_sheet_manager.h"

#include <QAbstractAnimation>
#include <QApplication>
#include <QGraphicsDropShadowEffect>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLineEdit>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QTest>
#include <QVariantAnimation>

namespace {

using listeningtest::ListeningFixture;

class ListeningScreensTest : public ListeningFixture {
protected:
    // Shows the window and brings the size class in line with it. The class settles only after a
    // wait on the manual clock, so each round reports the change, moves the clock past that wait
    // and turns the loop. Twenty rounds bound the effort; a class that is still wrong is left for
    // the test's own checks to find.
    void showAt(QSize size)
    {
        fw::RoutePage selection;
        selection.name = Routes::listeningTraining;
        selection.page = [](const fw::RouteContext &) -> QWidget * { return new ListeningWordbookSelectionPage; };
        showWindow({ selection }, size);
        window->resize(size);
        testsupport::spinEvents(0);
        ScreenUtils &screen = ScreenUtils::instance();
        const bool large = size.width() >= ScreenUtils::tabletMinWidth;
        for (int i = 0; i < 20 && screen.isLargeScreen() != large; ++i) {
            screen.didChangeMetrics();
            clock->clock.advance(ScreenUtils::metricsSettleMs + 10);
            testsupport::spinEvents(0);
        }
    }

    // Needs the controller to be open already. Gives null when another page is on top, so callers
    // assert on the result.
    ListeningWordbookSelectionPage *openSelection()
    {
        push(Routes::listeningTraining);
        testsupport::spinEvents(30);
        return currentPage<ListeningWordbookSelectionPage>();
    }

    /// Starts from the selection page and waits for the training page on top.
    ListeningTrainingPage *startRun(ListeningWordbookSelectionPage *selection, ListeningTrainingController &c)
    {
        c.selectWordbook(c.wordbooks()[0]);
        // The page takes the choice up on a later turn, so it gets one before the start is
        // pressed.
        testsupport::spinEvents(20);
        selection->startPressed();
        EXPECT_TRUE(testsupport::waitUntil([] { return currentPage<ListeningTrainingPage>() != nullptr; }));
        testsupport::spinEvents(40);
        return currentPage<ListeningTrainingPage>();
    }

    static QString theme(bool dark) { return dark ? QStringLiteral("_dark") : QStringLiteral("_light"); }

    /// Runs every animation under `root` to its end, so a shot shows the settled screen.
    static void finishAnimations(QWidget *root)
    {
        // Jumps each animation to its last moment, whatever the clock does. For one that loops for
        // ever Qt gives a total of -1, which setCurrentTime treats as 0, so that one goes to its
        // beginning instead.
        for (QAbstractAnimation *a : root->findChildren<QAbstractAnimation *>())
            a->setCurrentTime(a->totalDuration());
        testsupport::spinEvents(0);
    }

    /// Types a wrong answer into the field and enters it with Return.
    static void answerWrongWithEnter(ListeningTrainingPage *page)
    {
        testsupport::spinEvents(20);
        auto *field = page->findChild<QLineEdit *>(QStringLiteral("answerField"));
        // A failed ASSERT leaves only this helper; the calling test carries on and fails at its
        // next check.
        ASSERT_NE(field, nullptr);
        field->setFocus();
        QTest::keyClicks(field, QStringLiteral("zz"));
        QTest::keyClick(field, Qt::Key_Return);
    }

    // Counts exact matches that show whenever `root` shows, so labels hidden but still in the tree
    // are left out. A result of 1 also rules out a doubled text.
    static int labelsSaying(const QWidget *root, const QString &text)
    {
        int n = 0;
        for (const QLabel *l : root->findChildren<QLabel *>())
            if (l->isVisibleTo(root) && l->text() == text)
                ++n;
        return n;
    }

    // Finds a button by the label stored as its property; the first match is taken and null means
    // there is none.
    static QWidget *sheetButton(const QWidget *sheet, const QString &label)
    {
        for (QWidget *w : sheet->findChildren<QWidget *>(QStringLiteral("sheetButton")))
            if (w->property("buttonLabel") == label)
                return w;
        return nullptr;
    }

    static QWidget *answerBox(const QWidget *sheet, const QString &label)
    {
        for (QWidget *w : sheet->findChildren<QWidget *>(QStringLiteral("answerBox")))
            if (w->property("boxLabel") == label)
                return w;
        return nullptr;
    }
    static QLabel *boxLabel(const QWidget *sheet, const QString &label)
    {
        QWidget *box = answerBox(sheet, label);
        return box ? box->findChild<QLabel *>(QStringLiteral("answerBoxText")) : nullptr;
    }
    // A missing box gives an empty text, so a comparison with the expected answer fails instead of
    // crashing.
    static QString boxText(const QWidget *sheet, const QString &label)
    {
        QLabel *l = boxLabel(sheet, label);
        return l ? l->text() : QString();
    }
    // A missing box counts as not struck out. A false result therefore proves something only next
    // to a boxText check on the same label.
    static bool boxStruckOut(const QWidget *sheet, const QString &label)
    {
        QLabel *l = boxLabel(sheet, label);
        return l && l->font().strikeOut();
    }
};

TEST_F(ListeningScreensTest, SelectionPageOnPhoneAndLargeInBothThemes)
{
    for (const bool dark : { false, true }) {
        for (const QSize size : { QSize(420, 860), QSize(1280, 760) }) {
            setDark(dark);
            showAt(size);
            ListeningTrainingController &c = open(words({ QStringLiteral(u"дом") }));
            ListeningWordbookSelectionPage *page = openSelection();
            ASSERT_NE(page, nullptr);
            EXPECT_EQ(page->isLarge(), size.width() >= 600);
            // The start stays unusable until a wordbook is chosen, which the clicks below do.
            EXPECT_FALSE(page->control(QStringLiteral("开始训练"))->property("enabledAction").toBool());
            // The review source shows the replay icon, the daily one a book.
            for (const auto &[label, icon] : { std::pair{ QStringLiteral("待复习"), Icons::replay },
                     std::pair{ QStringLiteral("每日学习"), Icons::book } }) {
                auto *glyph = page->control(label)->findChild<GlyphIcon *>();
                ASSERT_NE(glyph, nullptr);
                EXPECT_EQ(glyph->glyph(), icon) << label.toStdString();
            }
            QTest::mouseClick(page->control(QStringLiteral("基础词汇")), Qt::LeftButton, {}, QPoint(5, 5));
            QTest::mouseClick(page->control(QStringLiteral("句子听写")), Qt::LeftButton, {}, QPoint(5, 5));
            testsupport::spinEvents(40);
            // The page rebuilds on the turn after the choices change; on a loaded machine that
            // can take longer than the spins above.
            testsupport::waitUntil(
                [&] { return page->control(QStringLiteral("开始训练"))->property("enabledAction").toBool(); });
            EXPECT_EQ(c.questionType(), ListeningQuestionType::sentence);
            EXPECT_TRUE(page->control(QStringLiteral("开始训练"))->property("enabledAction").toBool());
            screenshot(QStringLiteral("listening_training"),
                QStringLiteral("selection_") + (page->isLarge() ? QStringLiteral("large") : QStringLiteral("phone"))
                    + theme(dark));
            nav().back();
            testsupport::spinEvents(20);
            // The teardown runs once, but each of the four rounds registers its own controller and
            // service. The page is left first, so nothing on screen still works with them when
            // they go.
            fw::Container::instance().remove<ListeningTrainingController>({}, true);
            fw::Container::instance().remove<ListeningTrainingService>({}, true);
        }
    }
}

/// How far the colour near the left edge of `box` has gone from `plain` to `selected` (0 to 1).
double selectionShown(QWidget *box, const QColor &plain, const QColor &selected)
{
    const QColor now = box->grab().toImage().pixelColor(6, box->height() / 2);
    const auto sum = [](const QColor &a, const QColor &b) {
        return a.redF() - b.redF() + a.greenF() - b.greenF() + a.blueF() - b.blueF();
    };
    // Adds up the differences of the three channels and divides by the whole way. With plain (1,
    // 1, 1) and selected (0.8, 0.9, 1) the whole way is -0.3; a pixel at (0.9, 0.95, 1) has gone
    // -0.15, which gives 0.5. The two colours must differ in that sum, or there is nothing to
    // divide by.
    return sum(now, plain) / sum(selected, plain);
}

// A choice and a wordbook card change their look over 200 ms when chosen, though the page is
// built again on the change: the new ones run on from how the old ones looked.
TEST_F(ListeningScreensTest, ChoicesAndCardsBlendTheirSelectionOverTwoHundredMilliseconds)
{
    setDark(false);
    showAt(QSize(420, 860));
    ListeningTrainingController &c = open(words({ QStringLiteral(u"дом") }));
    ListeningWordbookSelectionPage *page = openSelection();
    ASSERT_NE(page, nullptr);
    // Whatever an earlier run stored: word dictation chosen, no wordbook; the phone layout, which
    // the window's size class gives once it settles.
    c.setQuestionType(ListeningQuestionType::word);
    testsupport::spinEvents(20);
    ASSERT_FALSE(c.selectedWordbook().has_value());
    const QColor selectedChoice = page->control(QStringLiteral("单词听写"))
                                      ->grab()
                                      .toImage()
                                      .pixelColor(6, page->control(QStringLiteral("单词听写"))->height() / 2);
    const QColor plainChoice = page->control(QStringLiteral("句子听写"))
                                   ->grab()
                                   .toImage()
                                   .pixelColor(6, page->control(QStringLiteral("句子听写"))->height() / 2);
    const QColor plainCard = page->control(QStringLiteral("基础词汇"))
                                 ->grab()
                                 .toImage()
                                 .pixelColor(6, page->control(QStringLiteral("基础词汇"))->height() / 2);
    ASSERT_NE(selectedChoice, plainChoice);

    // In place before the choices change, so both blends begin under it and move only with step().
    // Halfway is then the same moment on a slow machine as on a fast one.
    testsupport::SteppedAnimationClock animations;
    c.setQuestionType(ListeningQuestionType::sentence);
    ASSERT_FALSE(c.wordbooks().isEmpty());
    c.selectedWordbook.set(c.wordbooks().first());
    // The page is built again here and its old boxes are replaced, so the checks below ask
    // page->control() each time instead of keeping pointers.
    testsupport::spinEvents(10);
    animations.step(100);
    // At 100 of 200 ms one choice is on its way in and the other on its way out. The wide band
    // from 0.2 to 0.8 leaves the easing curve free and still catches a look that jumped or never
    // moved.
    const double sentence = selectionShown(page->control(QStringLiteral("句子听写")), plainChoice, selectedChoice);
    const double word = selectionShown(page->control(QStringLiteral("单词听写")), plainChoice, selectedChoice);
    EXPECT_GT(sentence, 0.2);
    EXPECT_LT(sentence, 0.8);
    EXPECT_GT(word, 0.2);
    EXPECT_LT(word, 0.8);
    const QColor cardHalfway = page->control(QStringLiteral("基础词汇"))
                                   ->grab()
                                   .toImage()
                                   .pixelColor(6, page->control(QStringLiteral("基础词汇"))->height() / 2);
    // Brings the total to 220 ms, past the end of the blend, so both choices must have arrived.
    animations.step(120);
    EXPECT_NEAR(selectionShown(page->control(QStringLiteral("句子听写")), plainChoice, selectedChoice), 1.0, 0.02);
    EXPECT_NEAR(selectionShown(page->control(QStringLiteral("单词听写")), plainChoice, selectedChoice), 0.0, 0.02);
    const QColor cardEnd = page->control(QStringLiteral("基础词汇"))
                               ->grab()
                               .toImage()
                               .pixelColor(6, page->control(QStringLiteral("基础词汇"))->height() / 2);
    EXPECT_NE(cardEnd, plainCard);
    // No selected card could be sampled before the change, so the card's halfway colour is
    // measured afterwards against the colour it ended with.
    const auto sum = [](const QColor &a, const QColor &b) {
        return a.redF() - b.redF() + a.greenF() - b.greenF() + a.blueF() - b.blueF();
    };
    const double card = sum(cardHalfway, plainCard) / sum(cardEnd, plainCard);
    EXPECT_GT(card, 0.2) << cardHalfway.name().toStdString();
    EXPECT_LT(card, 0.8) << cardHalfway.name().toStdString();
    fw::Container::instance().remove<ListeningTrainingController>({}, true);
    fw::Container::instance().remove<ListeningTrainingService>({}, true);
}

// The selected choice casts a shadow in the primary colour and the selected card a stronger one;
// each comes in and goes with its selection's blend, painted where the row and list leave room.
TEST_F(ListeningScreensTest, SelectedChoicesAndCardsCastAPrimaryShadowThatBlends)
{
    setDark(false);
    showAt(QSize(420, 860));
    ListeningTrainingController &c = open(words({ QStringLiteral(u"дом") }));
    ListeningWordbookSelectionPage *page = openSelection();
    ASSERT_NE(page, nullptr);
    c.setQuestionType(ListeningQuestionType::word);
    testsupport::spinEvents(20);
    ASSERT_FALSE(c.selectedWordbook().has_value());
    // A missing box or shadow gives -1, which fails the comparisons with 0 as well as the lower
    // bounds. An unselected box must therefore have a shadow, of strength 0, for its check to
    // pass.
    const auto strength = [page](const char *label) {
        QWidget *box = page->control(QString::fromUtf8(label));
        ShadowUnder *shadow = box ? ShadowUnder::of(box) : nullptr;
        return shadow ? testsupport::shadowLook(shadow) : testsupport::ShadowLook{ -1, {} };
    };
    const testsupport::ShadowLook selectedChoice = strength("单词听写");
    EXPECT_GT(selectedChoice.strength, 0.05);
    EXPECT_TRUE(testsupport::sameHue(selectedChoice.colour, DesignTokens::primary()))
        << selectedChoice.colour.name().toStdString();
    EXPECT_EQ(strength("句子听写").strength, 0);
    EXPECT_EQ(strength("基础词汇").strength, 0);
    {
        QWidget *box = page->control(QStringLiteral("单词听写"));
        ShadowUnder *shadow = ShadowUnder::of(box);
        ASSERT_NE(shadow, nullptr);
        // A child widget is clipped to its parent, so a shadow placed in the row would be cut off
        // at the row's edge. It has to sit in a widget with room for all of it.
        EXPECT_NE(shadow->parentWidget(), box->parentWidget()) << "painted above the row, which leaves no room";
        EXPECT_TRUE(shadow->parentWidget()->rect().contains(testsupport::shadowLook(shadow).shown))
            << "the shadow shows whole";
    }

    testsupport::SteppedAnimationClock animations;
    c.setQuestionType(ListeningQuestionType::sentence);
    c.selectedWordbook.set(c.wordbooks().first());
    testsupport::spinEvents(10);
    animations.step(100);
    // Kept in variables, because the strengths they are judged against are only known after the
    // second step.
    const double sentenceHalfway = strength("句子听写").strength;
    const double wordHalfway = strength("单词听写").strength;
    const double cardHalfway = strength("基础词汇").strength;
    animations.step(120);
    const testsupport::ShadowLook card = strength("基础词汇");
    EXPECT_NEAR(strength("句子听写").strength, selectedChoice.strength, 0.02);
    EXPECT_EQ(strength("单词听写").strength, 0);
    EXPECT_GT(card.strength, selectedChoice.strength) << "the card's shadow is the stronger";
    EXPECT_TRUE(testsupport::sameHue(card.colour, DesignTokens::primary())) << card.colour.name().toStdString();
    // One shadow is rising and the other fading, yet at half time both lie between 20% and 80% of
    // a selected choice's strength. The card is held to its own final strength, which is greater.
    for (const double halfway : { sentenceHalfway, wordHalfway }) {
        EXPECT_GT(halfway, 0.2 * selectedChoice.strength);
        EXPECT_LT(halfway, 0.8 * selectedChoice.strength);
    }
    EXPECT_GT(cardHalfway, 0.2 * card.strength);
    EXPECT_LT(cardHalfway, 0.8 * card.strength);
    fw::Container::instance().remove<ListeningTrainingController>({}, true);
    fw::Container::instance().remove<ListeningTrainingService>({}, true);
}

// Offline the wordbooks could not be had: the page says so and retries, instead of sending a
// learner who has wordbooks to add some.
TEST_F(ListeningScreensTest, AWordbookListThatCouldNotLoadOffersARetryNotTheStore)
{
    struct Case {
        const char *name;
        Response answer;
        QString shown;
        QString notShown;
    };
    // Both answers leave the page without a single wordbook; only the kind of answer tells a
    // failed load from a learner who has none.
    const Case cases[] = {
        { "offline", Response::json(503, R"({"message":"unavailable"})"), QStringLiteral("词书加载失败"),
            QStringLiteral("暂无可用词书") },
        { "no wordbooks", Response::json(R"({"code":2000,"success":true,"data":[]})"), QStringLiteral("暂无可用词书"),
            QStringLiteral("词书加载失败") },
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        showAt(QSize(420, 860));
        // Replaces the fixture's answer before open(), whose controller loads the wordbooks. The
        // expected count of 0 fits both cases.
        server->on("POST", QStringLiteral("/api/wordbooks/userWordbooks"), k.answer);
        ListeningTrainingController &c = open(words({ QStringLiteral(u"дом") }), 0);
        ListeningWordbookSelectionPage *page = openSelection();
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(testsupport::waitUntil([&] { return page->control(k.shown) != nullptr; }));
        EXPECT_EQ(page->control(k.notShown), nullptr);
        const auto shownButtons = [page] {
            QStringList buttons;
            for (QPushButton *b : page->findChildren<QPushButton *>())
                if (b->isVisible())
                    buttons << b->text();
            return buttons;
        };
        // The state's button shows a turn after its text.
        const bool retry = k.shown == QStringLiteral("词书加载失败");
        EXPECT_TRUE(testsupport::waitUntil([&] {
            // Compares each button with whether it is expected, so the wait also goes on while the
            // other state's button is showing. When the load failed, the retry must be there and
            // the button for adding books must not.
            const QStringList buttons = shownButtons();
            return buttons.contains(QStringLiteral("重试")) == retry
                && buttons.contains(QStringLiteral("去添加词书")) == !retry;
        })) << shownButtons().join(u'|').toStdString();
        if (k.shown == QStringLiteral("词书加载失败")) {
            // Back online, the retry brings the learner's wordbooks.
            server->on("POST", QStringLiteral("/api/wordbooks/userWordbooks"), Response::json(listeningtest::kBooks));
            for (QPushButton *b : page->findChildren<QPushButton *>())
                if (b->isVisible() && b->text() == QStringLiteral("重试"))
                    QTest::mouseClick(b, Qt::LeftButton);
            ASSERT_TRUE(testsupport::waitUntil([&] { return page->control(QStringLiteral("基础词汇")) != nullptr; }));
            EXPECT_EQ(page->control(QStringLiteral("词书加载失败")), nullptr);
            // A good load has to clear the mark left by the failed one, or the page would go on
            // offering the retry.
            EXPECT_FALSE(c.wordbooksLoadFailed());
        }
        nav().back();
        testsupport::spinEvents(20);
        fw::Container::instance().remove<ListeningTrainingController>({}, true);
        fw::Container::instance().remove<ListeningTrainingService>({}, true);
    }
}

TEST_F(ListeningScreensTest, EnterAfterARightAnswerGoesOnToTheNextQuestion)
{
    showAt(QSize(420, 860));
    ListeningTrainingController &c = open(words({ QStringLiteral(u"книга"), QStringLiteral(u"дом") }));
    ListeningTrainingPage *page = startRun(openSelection(), c);
    ASSERT_NE(page, nullptr);
    auto *field = page->findChild<QLineEdit *>(QStringLiteral("answerField"));
    ASSERT_NE(field, nullptr);
    field->setFocus();
    c.setAnswerText(c.currentQuestion()->text); // typed (Cyrillic keys are beyond QTest's)
    // The text went to the controller and not through the field, so the page gets a turn to take
    // it up before Return is pressed.
    testsupport::spinEvents(10);
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(c.isAnswered());
    ASSERT_EQ(c.answerStatus(), ListeningAnswerStatus::correct);
    testsupport::spinEvents(20);
    // Asks the window where the focus is instead of using `field` again: answering may have moved
    // it, and the second Enter has to work from wherever it went.
    QWidget *focused = window->focusWidget();
    ASSERT_NE(focused, nullptr) << "the keys still reach the page";
    QTest::keyClick(focused, Qt::Key_Return);
    testsupport::spinEvents(20);
    EXPECT_EQ(c.currentQuestionNumber(), 2);
    EXPECT_FALSE(c.isAnswered());
}

TEST_F(ListeningScreensTest, TrainingPageKeyboardTilesAndTablet)
{
    for (const bool dark : { false, true }) {
        setDark(dark);
        showAt(QSize(420, 860));
        ListeningTrainingController &c = open(words({ QStringLiteral(u"книга"), QStringLiteral(u"дом") }));
        ListeningTrainingPage *page = startRun(openSelection(), c);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->state(), QStringLiteral("phone"));
        EXPECT_EQ(page->bottomGap(), 32);
        // With 300 taken up at the bottom, as by a keyboard on the screen, the gap shrinks from 32
        // to 10. The inset is put back to 0 before the picture.
        page->setBottomInset(300);
        EXPECT_EQ(page->bottomGap(), 10);
        page->setBottomInset(0);
        testsupport::spinEvents(30);
        screenshot(QStringLiteral("listening_training"), QStringLiteral("training_keyboard") + theme(dark));

        // A wrong typed answer, entered with Enter.
        const QString text0 = c.currentQuestion()->text;
        auto *field = page->findChild<QLineEdit *>(QStringLiteral("answerField"));
        ASSERT_NE(field, nullptr);
        QTest::keyClicks(field, QStringLiteral("zz"));
        EXPECT_EQ(c.userAnswer(), QStringLiteral("zz"));
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_TRUE(c.canRetry());
        testsupport::spinEvents(10);
        c.nextQuestion();
        testsupport::spinEvents(30);
        EXPECT_EQ(c.currentQuestionNumber(), 2);
        // Compares the whole list, so a second toast, from the typing or from moving on, would
        // fail as well.
        EXPECT_EQ(takeToastsFromWindow(false), QStringList{ QStringLiteral("正确答案: ") + text0 });

        // Tiles: tapping every tile in the order of the text builds the answer.
        c.toggleInputMode();
        testsupport::spinEvents(40);
        auto *tiles = page->findChild<LetterSelectionInput *>();
        ASSERT_NE(tiles, nullptr);
        const QString text = c.currentQuestion()->text;
        fw::Haptics::instance().clearRequests();
        tiles->_removeLastLetter(); // nothing selected: nothing, no haptic
        EXPECT_TRUE(fw::Haptics::instance().requests().isEmpty());
        // For each letter the first tile that carries it and is still unused is tapped. A text
        // with the same letter twice therefore needs two tiles: the second search passes over the
        // index already taken.
        for (const QChar ch : text) {
            for (int i = 0; i < tiles->pool().size(); ++i)
                if (tiles->pool()[i] == QString(ch) && !tiles->selectedIndices().contains(i)) {
                    tiles->_selectLetter(i);
                    break;
                }
        }
        EXPECT_EQ(c.userAnswer(), text);
        // One request for each tap. The removal before the loop asked for none, and the list was
        // cleared ahead of it.
        EXPECT_EQ(fw::Haptics::instance().requests().size(), text.size());
        // The tiles change in queued calls, and their animations start there. Finishing the
        // animations first would miss these and the picture would show tiles half faded.
        ASSERT_TRUE(testsupport::runQueuedCalls());
        finishAnimations(page);
        screenshot(QStringLiteral("listening_training"), QStringLiteral("training_tiles") + theme(dark));
        c.submitAnswer();
        EXPECT_EQ(c.answerStatus(), ListeningAnswerStatus::correct);
        // Removes what the answer put on screen, so that it is neither in the next picture nor in
        // the next round's list.
        takeToastsFromWindow(false);

        // The tablet layout from a landscape window whose body is wider than 700.
        window->resize(1280, 760);
        testsupport::spinEvents(60);
        EXPECT_EQ(page->state(), QStringLiteral("tablet"));
        screenshot(QStringLiteral("listening_training"), QStringLiteral("training_tablet") + theme(dark));
        // Returns to typing, so that a remembered choice cannot leave the next round without its
        // answer field. The two steps back leave the training page and then the selection page.
        c.toggleInputMode();
        nav().back();
        nav().back();
        testsupport::spinEvents(30);
        fw::Container::instance().remove<ListeningTrainingController>({}, true);
        fw::Container::instance().remove<ListeningTrainingService>({}, true);
    }
}

TEST_F(ListeningScreensTest, AfterARestartTheEndedStateSendsBackToTheSelectionPage)
{
    showAt(QSize(420, 860));
    for (const bool dark : { false, true }) {
        setDark(dark);
        ListeningTrainingController &c = open(words({ QStringLiteral(u"дом") }));
        ListeningWordbookSelectionPage *selection = openSelection();
        ASSERT_NE(selection, nullptr);
        ListeningTrainingPage *page = startRun(selection, c);
        ASSERT_NE(page, nullptr);
        // Taken with the training page on top, so the way back can be checked as this list without
        // its last entry.
        const QStringList stack = nav().stackLocations();

        // The last question skipped, the summary's "重新开始": the run is gone, the page stays.
        summaryChoice = ListeningSummaryDialog::restart;
        c.skipCurrentQuestion();
        testsupport::spinEvents(40);
        ASSERT_EQ(summaries.size(), 1);
        EXPECT_EQ(page->state(), QStringLiteral("ended"));
        EXPECT_EQ(currentPage<ListeningTrainingPage>(), page);
        EXPECT_EQ(labelsSaying(page, QStringLiteral("训练会话已结束")), 1);
        EXPECT_EQ(labelsSaying(page, QStringLiteral("请返回重新开始训练")), 1);
        takeToastsFromWindow(false);
        screenshot(QStringLiteral("listening_training"), QStringLiteral("training_ended") + theme(dark));

        QPushButton *back = nullptr;
        for (QPushButton *b : page->findChildren<QPushButton *>())
            if (b->isVisibleTo(page) && b->text() == QStringLiteral("返回"))
                back = b;
        ASSERT_NE(back, nullptr);
        QTest::mouseClick(back, Qt::LeftButton);
        testsupport::spinEvents(40);
        // The very same page object has to come back; a new selection page pushed on top would
        // look alike but fail here and in the stack check.
        EXPECT_EQ(currentPage<ListeningWordbookSelectionPage>(), selection);
        // Guards the shortened list below: a stack of one entry would leave nothing under the
        // training page.
        ASSERT_GE(stack.size(), 2);
        EXPECT_EQ(nav().stackLocations(), stack.mid(0, stack.size() - 1));
        EXPECT_EQ(nav().currentRoute(), Routes::listeningTraining);
        EXPECT_EQ(&find<ListeningTrainingController>(), &c); // the route's controller stays

        // The next round expects exactly one summary again, and the list belongs to the fixture,
        // which lives through both rounds.
        summaries.clear();
        nav().back();
        testsupport::spinEvents(30);
        fw::Container::instance().remove<ListeningTrainingController>({}, true);
        fw::Container::instance().remove<ListeningTrainingService>({}, true);
    }
}

TEST_F(ListeningScreensTest, TilesFollowTheTextOneEachAndAResetReshuffles)
{
    showAt(QSize(420, 860));
    ListeningTrainingController &c = open(words({ QStringLiteral(u"мама") }));
    c.toggleInputMode();
    c.selectWordbook(c.wordbooks()[0]);
    ASSERT_TRUE(runTask(c.startTraining()));
    // Stands on its own, without a page. As a local it is destroyed before the teardown removes
    // the controller it was given.
    LetterSelectionInput tiles(&c, false);
    EXPECT_EQ(tiles.pool().size(), 4);
    // The order in the pool is shuffled, so a sorted copy is compared: "мама" has to give а, а, м,
    // м, one tile for each letter, repeats included.
    QStringList sorted = tiles.pool();
    sorted.sort();
    EXPECT_EQ(sorted,
        (QStringList{ QStringLiteral(u"а"), QStringLiteral(u"а"), QStringLiteral(u"м"), QStringLiteral(u"м") }));
    tiles._selectLetter(0);
    tiles._selectLetter(0); // used: nothing
    tiles._selectLetter(1);
    EXPECT_EQ(tiles.selectedIndices(), (QList<int>{ 0, 1 }));
    tiles._removeLastLetter();
    // The answer follows the selected tiles. With 0 and 1 chosen and the last taken back, only the
    // letter on tile 0 is left.
    EXPECT_EQ(c.userAnswer(), tiles.pool()[0]);
    tiles._selectLetter(1); // freed again
    EXPECT_EQ(tiles.selectedLetters().size(), 2);
    // The taps above asked for haptics too; without this the check for exactly one medium request
    // would count them.
    fw::Haptics::instance().clearRequests();
    tiles._clearAllSelections();
    EXPECT_EQ(fw::Haptics::instance().requests(), QList<fw::Haptics::Kind>{ fw::Haptics::Kind::mediumImpact });
    EXPECT_TRUE(c.userAnswer().isEmpty());

    // A wrong answer, then a retry: a new shuffle with nothing selected.
    tiles._selectLetter(2);
    // One letter of a four-letter word is wrong whichever letter tile 2 happens to carry, so the
    // shuffle does not matter.
    c.submitAnswer();
    c.retryAnswer();
    testsupport::spinEvents(20);
    EXPECT_TRUE(tiles.selectedIndices().isEmpty());
    EXPECT_EQ(tiles.pool().size(), 4);
}

TEST_F(ListeningScreensTest, AWrongAnswerOpensTheSheetWhichStaysUntilNextIsClicked)
{
    showAt(QSize(420, 860));
    // The layer belongs to the window, which serves both rounds, so each round has to leave it
    // without an open sheet.
    fw::ModalLayer *modals = window->modalLayer();
    for (const bool dark : { false, true }) {
        setDark(dark);
        ListeningTrainingController &c = open(words({ QStringLiteral(u"книга"), QStringLiteral(u"дом") }));
        ListeningTrainingPage *page = startRun(openSelection(), c);
        ASSERT_NE(page, nullptr);
        // Copied, because the last steps move the controller on while the checks still need this
        // question's text and translation.
        const ListeningQuestion question = *c.currentQuestion();
        answerWrongWithEnter(page);
        // Stops 10 ms short of the delay, where no sheet may be open; the next 10 ms make it due.
        // This pins the wait from both sides.
        clock->clock.advance(ListeningTrainingPage::sheetDelayMs - 10);
        testsupport::spinEvents(10);
        EXPECT_FALSE(modals->hasOpen());
        clock->clock.advance(10);
        testsupport::spinEvents(10);
        ASSERT_TRUE(modals->hasOpen());
        QWidget *sheet = modals->topContent();
        EXPECT_EQ(sheet->property("role").toString(), QStringLiteral("errorAnswerSheet"));
        EXPECT_TRUE(page->isErrorSheetOpen());
        EXPECT_EQ(labelsSaying(sheet, QStringLiteral("还需要再努力一下")), 1);
        EXPECT_EQ(boxText(sheet, QStringLiteral("您的输入")), QStringLiteral("zz"));
        EXPECT_TRUE(boxStruckOut(sheet, QStringLiteral("您的输入")));
        EXPECT_EQ(boxText(sheet, QStringLiteral("正确答案")), question.text);
        EXPECT_FALSE(boxStruckOut(sheet, QStringLiteral("正确答案")));
        EXPECT_EQ(labelsSaying(sheet, QStringLiteral("翻译: ") + *question.translation), 1);

        // Neither an Enter still held from the answer, a release left from an earlier tap nor
        // time passing closes it.
        QWidget *next = sheetButton(sheet, QStringLiteral("下一题"));
        ASSERT_NE(next, nullptr);
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // A release with no press before it, as when the finger went down before the sheet came
        // up. A button acting on the release alone would move on to question 2 here.
        QTest::mouseRelease(next, Qt::LeftButton, {}, QPoint(10, 10));
        QWidget *correctBox = answerBox(sheet, QStringLiteral("正确答案"));
        ASSERT_NE(correctBox, nullptr);
        QTest::mouseRelease(correctBox, Qt::LeftButton, {}, QPoint(10, 10));
        clock->clock.advance(5000);
        testsupport::spinEvents(30);
        // The same pointer on top means the sheet was neither closed nor replaced by a new one.
        // The check after it shows that the lone release on the answer box looked nothing up.
        EXPECT_EQ(modals->topContent(), sheet);
        EXPECT_EQ(wordQueryBottomSheetManager().openSheet(), nullptr);
        EXPECT_EQ(c.currentQuestionNumber(), 1);
        screenshot(QStringLiteral("listening_training"), QStringLiteral("training_wrong_sheet") + theme(dark));

        // A whole click on the box looks the correct text up, over the sheet.
        QTest::mouseClick(correctBox, Qt::LeftButton, {}, QPoint(10, 10));
        testsupport::spinEvents(20);
        ASSERT_NE(wordQueryBottomSheetManager().openSheet(), nullptr);
        EXPECT_EQ(wordQueryBottomSheetManager().lastWord(), question.text);
        // Closes just the lookup, which lies on top. The answer sheet under it has to be the top
        // one again, and `next` still belongs to it.
        modals->dismissTop();
        testsupport::spinEvents(20);
        EXPECT_EQ(modals->topContent(), sheet);

        QTest::mouseClick(next, Qt::LeftButton, {}, QPoint(10, 10));
        testsupport::spinEvents(20);
        EXPECT_FALSE(modals->hasOpen());
        EXPECT_FALSE(page->isErrorSheetOpen());
        EXPECT_EQ(c.currentQuestionNumber(), 2);
        EXPECT_FALSE(c.isAnswered());
        nav().back();
        nav().back();
        testsupport::spinEvents(30);
        fw::Container::instance().remove<ListeningTrainingController>({}, true);
        fw::Container::instance().remove<ListeningTrainingService>({}, true);
    }
}

TEST_F(ListeningScreensTest, TheSheetWaitsForTheSameQuestionStillWrongAndADismissKeepsItAnswered)
{
    showAt(QSize(420, 860));
    fw::ModalLayer *modals = window->modalLayer();
    // Three words, because the test moves on twice and still needs a current question at the end.
    ListeningTrainingController &c
        = open(words({ QStringLiteral(u"книга"), QStringLiteral(u"дом"), QStringLiteral(u"кот") }));
    ListeningTrainingPage *page = startRun(openSelection(), c);
    ASSERT_NE(page, nullptr);

    // A retry within the wait: the question is open again, so no sheet.
    answerWrongWithEnter(page);
    c.retryAnswer();
    // Passes the moment at which the first wrong answer's sheet was due. The retry has made the
    // question unanswered, so that sheet must not open.
    clock->clock.advance(ListeningTrainingPage::sheetDelayMs + 10);
    testsupport::spinEvents(10);
    EXPECT_FALSE(modals->hasOpen());

    // Wrong again after the retry: a new sheet; dismissing it calls neither button's action.
    answerWrongWithEnter(page);
    clock->clock.advance(ListeningTrainingPage::sheetDelayMs + 10);
    testsupport::spinEvents(10);
    ASSERT_TRUE(modals->hasOpen());
    modals->dismissTop();
    testsupport::spinEvents(20);
    EXPECT_FALSE(page->isErrorSheetOpen());
    EXPECT_TRUE(c.isAnswered());
    EXPECT_EQ(c.currentQuestionNumber(), 1);
    // The sheet is gone with the question still answered, so the page itself must offer the way
    // on, or the learner would be stuck.
    ASSERT_NE(page->actionButtons()->button(QStringLiteral("继续训练")), nullptr);

    // "重新填写" in the sheet reopens the question.
    c.nextQuestion();
    testsupport::spinEvents(30);
    answerWrongWithEnter(page);
    clock->clock.advance(ListeningTrainingPage::sheetDelayMs + 10);
    testsupport::spinEvents(10);
    ASSERT_TRUE(modals->hasOpen());
    // Unlike the retry above, this goes through the sheet's own button. It closes the sheet,
    // empties the answer and stays on question 2.
    QTest::mouseClick(
        sheetButton(modals->topContent(), QStringLiteral("重新填写")), Qt::LeftButton, {}, QPoint(10, 10));
    testsupport::spinEvents(20);
    EXPECT_FALSE(modals->hasOpen());
    EXPECT_FALSE(c.isAnswered());
    EXPECT_TRUE(c.userAnswer().isEmpty());
    EXPECT_EQ(c.currentQuestionNumber(), 2);

    // Moving on within the wait: another question is current, so no sheet.
    answerWrongWithEnter(page);
    // The wait begun for question 2 now ends while question 3 is current. A sheet opened then
    // would talk about an answer the learner has left behind.
    c.nextQuestion();
    testsupport::spinEvents(30);
    clock->clock.advance(ListeningTrainingPage::sheetDelayMs + 10);
    testsupport::spinEvents(10);
    EXPECT_FALSE(modals->hasOpen());
    EXPECT_EQ(c.currentQuestionNumber(), 3);
}

TEST_F(ListeningScreensTest, CardsFadeNewContentInAndTilesMoveToTheirOpacity)
{
    showAt(QSize(420, 860));
    ListeningTrainingController &c = open(words({ QStringLiteral(u"мама"), QStringLiteral(u"дом") }));
    ListeningTrainingPage *page = startRun(openSelection(), c);
    ASSERT_NE(page, nullptr);
    auto *card = page->findChild<QuestionCard *>();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->contentKey(), QStringLiteral("audio"));
    EXPECT_EQ(FadeRise::running(card->content()), nullptr); // the first content just shows

    // Another kind of content fades in, growing from 0.98; the test alone moves its time.
    testsupport::FrozenAnimationClock frozen;
    c.toggleWordDetails();
    // The card changes its content in a queued call. Checked before that call, it would still hold
    // the first content and no fade.
    ASSERT_TRUE(testsupport::runQueuedCalls());
    EXPECT_EQ(card->contentKey(), QStringLiteral("details"));
    QVariantAnimation *fade = FadeRise::running(card->content());
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(fade->duration(), QuestionCard::contentFadeMs);
    auto *effect = qobject_cast<FadeRiseEffect *>(card->content()->graphicsEffect());
    ASSERT_NE(effect, nullptr);
    EXPECT_DOUBLE_EQ(effect->scale(), QuestionCard::contentFromScale);
    fade->setCurrentTime(QuestionCard::contentFadeMs);
    // A finished fade must take its effect off, so the settled content is painted without one.
    EXPECT_EQ(card->content()->graphicsEffect(), nullptr);

    // The details' panel closes and opens again by moving the height of its box.
    testsupport::spinEvents(20);
    auto *box = card->findChild<AnimatedSizeBox *>(QStringLiteral("detailsPanelBox"));
    auto *toggle = card->findChild<QWidget *>(QStringLiteral("detailsToggle"));
    ASSERT_TRUE(box && toggle);
    // The full height, measured before the first click. Both halfway checks compare with it, and
    // the opening must end at exactly this value.
    const int open = box->height();
    EXPECT_GT(open, 0);
    for (const bool closing : { true, false }) {
        QTest::mouseClick(toggle, Qt::LeftButton, {}, QPoint(5, 5));
        ASSERT_NE(box->animation(), nullptr);
        EXPECT_EQ(box->animation()->duration(), QuestionCard::detailsPanelMs);
        // The animation clock is frozen, so the test sets the time itself. At half time the box
        // must be between closed and full in both directions; at the end it is 0 after closing and
        // the full height after opening.
        box->animation()->setCurrentTime(QuestionCard::detailsPanelMs / 2);
        testsupport::spinEvents(10);
        EXPECT_GT(box->height(), 0);
        EXPECT_LT(box->height(), open);
        box->animation()->setCurrentTime(QuestionCard::detailsPanelMs);
        testsupport::spinEvents(10);
        EXPECT_EQ(box->height(), closing ? 0 : open);
    }

    // The main button's glow comes up as it turns usable, and moves on as it changes.
    QWidget *check = page->actionButtons()->button(QStringLiteral("检查答案"));
    ASSERT_NE(check, nullptr);
    // With no answer the button cannot be used yet. Its shadow effect is already there, but with
    // an alpha of 0, and no change is running.
    EXPECT_EQ(check->findChild<QPropertyAnimation *>(QStringLiteral("glowChange")), nullptr);
    EXPECT_EQ(static_cast<QGraphicsDropShadowEffect *>(check->graphicsEffect())->color().alpha(), 0);
    c.setAnswerText(QStringLiteral("x"));
    ASSERT_TRUE(testsupport::runQueuedCalls());
    // Looked up again, because the button seen before may have been replaced when the queued calls
    // ran. The new glow still has to start from alpha 0, where the old one stood.
    check = page->actionButtons()->button(QStringLiteral("检查答案"));
    auto *glow = check->findChild<QPropertyAnimation *>(QStringLiteral("glowChange"));
    ASSERT_NE(glow, nullptr);
    EXPECT_EQ(glow->duration(), ActionButtons::glowChangeMs);
    EXPECT_EQ(glow->startValue().value<QColor>().alpha(), 0);
    glow->setCurrentTime(ActionButtons::glowChangeMs);
    EXPECT_GT(static_cast<QGraphicsDropShadowEffect *>(check->graphicsEffect())->color().alpha(), 0);
    // Emptied before the switch to tiles, so that part starts without an answer.
    c.setAnswerText(QString());
    testsupport::spinEvents(20);

    // A tapped tile fades to 0.2 and a freed one back; the slot it fills fades in.
    c.toggleInputMode();
    testsupport::spinEvents(30);
    auto *tiles = page->findChild<LetterSelectionInput *>();
    ASSERT_NE(tiles, nullptr);
    // Passes over tiles that are hidden but still in the tree, so a position finds the tile now on
    // screen, or null when there is none.
    const auto tileAt = [tiles](int position) -> QWidget * {
        for (QWidget *t : tiles->findChildren<QWidget *>(QStringLiteral("letterTile")))
            if (t->isVisibleTo(tiles) && t->property("position") == position)
                return t;
        return nullptr;
    };
    tiles->_selectLetter(1);
    ASSERT_TRUE(testsupport::runQueuedCalls());
    QWidget *used = tileAt(1);
    ASSERT_NE(used, nullptr);
    auto *move = used->findChild<QPropertyAnimation *>(QStringLiteral("tileFade"));
    ASSERT_NE(move, nullptr);
    EXPECT_EQ(move->duration(), LetterSelectionInput::changeMs);
    move->setCurrentTime(LetterSelectionInput::changeMs);
    EXPECT_DOUBLE_EQ(
        static_cast<QGraphicsOpacityEffect *>(used->graphicsEffect())->opacity(), LetterSelectionInput::usedOpacity);
    // Only the tapped tile may move; a neighbour that fades along would mean the whole pool was
    // animated anew.
    EXPECT_EQ(tileAt(0)->findChild<QPropertyAnimation *>(QStringLiteral("tileFade")), nullptr);
    QWidget *slot = nullptr;
    // Keeps the first visible slot, the one filled by the single letter chosen so far.
    for (QWidget *w : tiles->findChildren<QWidget *>(QStringLiteral("letterSlot")))
        if (w->isVisibleTo(tiles) && !slot)
            slot = w;
    ASSERT_NE(slot, nullptr);
    ASSERT_NE(FadeRise::running(slot), nullptr);
    EXPECT_EQ(FadeRise::running(slot)->duration(), LetterSelectionInput::changeMs);

    tiles->_removeLastLetter();
    ASSERT_TRUE(testsupport::runQueuedCalls());
    // Asked for again by position, since the change may have put another widget in its place.
    QWidget *freed = tileAt(1);
    move = freed->findChild<QPropertyAnimation *>(QStringLiteral("tileFade"));
    ASSERT_NE(move, nullptr);
    // The way back begins at the opacity the used tile was showing. A start from 0 or from 1 would
    // be seen as a jump.
    EXPECT_DOUBLE_EQ(move->startValue().toDouble(), LetterSelectionInput::usedOpacity);
    move->setCurrentTime(LetterSelectionInput::changeMs);
    testsupport::spinEvents(10);
    EXPECT_EQ(freed->graphicsEffect(), nullptr); // fully back: no effect left
    c.toggleInputMode();
}

} // namespace
