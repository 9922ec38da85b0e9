/*
 * Drives the pronunciation screens in a test window with faked speech, audio and time, and
 * compares what the widgets show with the controller's state. The usual path is to open a route,
 * tap widgets found by object name on the current page, let the event loop turn, and look again.
 * Two clocks are moved by hand and independently: the manual clock runs out the delays of quiz and
 * playback, the stepped animation clock moves blends, arrows and growing boxes. The controller
 * sits in the container and outlives the pages, so tests can also change state through it directly
 * and then settle.
 */
#include "app_pages.h"
#include "design/design_tokens.h"
#include "framework/app_window.h"
#include "framework/container.h"
#include "framework/navigator.h"
#include "modules/pronunciation/pronunciation_controller.h"
#include "modules/pronunciation/pronunciation_panels.h"
#include "modules/pronunciation/services/pronunciation_service.h"
#include "support/app_harness.h"
#include "support/doubles/fake_asset_audio.h"
#include "support/doubles/fake_speech.h"
#include "support/frozen_animation_clock.h"
#include "support/run_task.h"
#include "widgets/animated_size_box.h"
#include "widgets/loading_animation.h"
#include "widgets/progress_spinner.h"
#include "widgets/selection_blend.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>

#include <memory>

namespace {

class PronunciationPagesTest : public testsupport::AppHarness {
protected:
    // The service and the controller go into the container before any test opens a pronunciation
    // route, because the pages work on the controller found there.
    void SetUp() override
    {
        useFreshDataRoot();
        useManualClock();
        startServices();
        quietUi();
        captureToastsWithoutWindow();
        showWindow(AppPages::pages(), QSize(1400, 900));
        fw::Container::instance().put<PronunciationService>(std::make_unique<PronunciationService>());
        fw::Container::instance().put<PronunciationController>(std::make_unique<PronunciationController>(speech));
    }

    PronunciationController &controller() { return fw::Container::instance().find<PronunciationController>(); }

    // Two turns are needed: work that the first turn posts, such as showing a freshly built
    // widget, gets its chance in the second.
    void settle()
    {
        testsupport::spinEvents(0);
        testsupport::spinEvents(0);
    }

    void open(const QString &location)
    {
        push(location);
        settle();
    }

    // Looks only below the page on top of the navigator and gives null when nothing matches. State
    // changes can rebuild widgets, so ask again after a tap instead of keeping the pointer, unless
    // the widget is known to stay.
    QWidget *named(const QString &name) const { return nav().currentPage()->findChild<QWidget *>(name); }
    QString labelText(const QString &name) const
    {
        auto *l = nav().currentPage()->findChild<QLabel *>(name);
        return l ? l->text() : QStringLiteral("<none>");
    }
    // A missing widget counts as not selected, so an EXPECT_FALSE on this also passes when the
    // name is wrong; pair it with a positive check.
    bool selected(const QString &name) const
    {
        QWidget *w = named(name);
        return w && w->property("selected").toBool();
    }
    // Matches by prefix: with ruleCard_2 and ruleCard_4 on the page, "ruleCard_" gives 2. Hidden
    // widgets count as well.
    int countNamed(const QString &prefix) const
    {
        int n = 0;
        for (QWidget *w : nav().currentPage()->findChildren<QWidget *>())
            n += w->objectName().startsWith(prefix) ? 1 : 0;
        return n;
    }

    // The ASSERT leaves this helper and not the calling test, which goes on after the failure is
    // recorded. The click may rebuild the page and destroy the widget, so it is not touched again
    // after the click.
    void tap(const QString &name)
    {
        QWidget *w = named(name);
        ASSERT_NE(w, nullptr) << name.toStdString();
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
        settle();
    }

    // The controller is built on this same object, which lets a test read back what it asked to be
    // spoken.
    std::shared_ptr<FakeSpeech> speech = std::make_shared<FakeSpeech>();
    FakeAssetAudio audio;
};

TEST_F(PronunciationPagesTest, TheHubShowsThePanelOfItsTabAndKeepsStateAcrossTabs)
{
    open(QStringLiteral("/pronunciation"));
    ASSERT_NE(currentPage<PronunciationPage>(), nullptr);
    EXPECT_TRUE(selected(QStringLiteral("hubTab_0")));
    EXPECT_NE(nav().currentPage()->findChild<PronunciationCombinationPage *>(), nullptr);
    tap(QStringLiteral("hubTab_2"));
    EXPECT_NE(nav().currentPage()->findChild<PronunciationPracticePage *>(), nullptr);
    tap(QStringLiteral("difficulty_3"));
    EXPECT_TRUE(selected(QStringLiteral("difficulty_3")));
    tap(QStringLiteral("hubTab_1"));
    EXPECT_NE(nav().currentPage()->findChild<PronunciationRulesPage *>(), nullptr);
    // The quiz's difficulty filters the rule list by level.
    EXPECT_EQ(countNamed(QStringLiteral("ruleCard_")), 2);
    tap(QStringLiteral("hubTab_2"));
    EXPECT_TRUE(selected(QStringLiteral("difficulty_3")));
    EXPECT_EQ(labelText(QStringLiteral("questionText")), QStringLiteral("以下哪个字母组合的发音是[pa]?"));

    // The reset action works from any tab.
    controller().selectAnswer(QStringLiteral("A"));
    controller().submitAnswer();
    clock->clock.advance(PronunciationController::resultShowMs);
    settle();
    EXPECT_EQ(labelText(QStringLiteral("progressCount")), QStringLiteral("2/20"));
    tap(QStringLiteral("hubTab_0"));
    tap(QStringLiteral("resetPracticeButton"));
    // The reset was tapped on the syllable tab, with the quiz not showing. The count goes from 2
    // of 20 back to 1 of 20, and the two remaining counters are zero.
    EXPECT_EQ(controller().practiceProgress(), (PracticeProgress{ 1, 20, 0, 0 }));
}

TEST_F(PronunciationPagesTest, TabsChipsAndCellsBlendTheirLooksOverTwoHundredMilliseconds)
{
    // The blend hangs on the widget as a QObject pointer in its "selection" property. A missing
    // widget or blend gives -1, which lies outside 0 to 1 and so can't pass for a real value.
    const auto selection = [this](const QString &name) -> qreal {
        QWidget *w = named(name);
        auto *blend = w ? qobject_cast<SelectionBlend *>(w->property("selection").value<QObject *>()) : nullptr;
        return blend ? blend->value() : -1;
    };
    struct Step {
        const char *tap;
        const char *from;
        const char *to;
    };
    open(QStringLiteral("/pronunciation"));
    EXPECT_EQ(selection(QStringLiteral("hubTab_0")), 1);
    testsupport::SteppedAnimationClock animations;
    // The order matters: the first step opens the rules tab, and the second taps a chip that is on
    // it.
    for (const Step &step :
        { Step{ "hubTab_1", "hubTab_0", "hubTab_1" }, Step{ "ruleChip_进阶", "ruleChip_基础", "ruleChip_进阶" } }) {
        SCOPED_TRACE(step.tap);
        tap(QString::fromUtf8(step.tap));
        // 100 ms is half of the 200 ms blend. The range of 0.2 to 0.8 leaves room for an easing
        // curve, while the sum of 1 demands that the old and new choice move in mirror image, such
        // as 0.4 and 0.6.
        animations.step(100);
        const qreal from = selection(QString::fromUtf8(step.from));
        const qreal to = selection(QString::fromUtf8(step.to));
        EXPECT_GT(to, 0.2);
        EXPECT_LT(to, 0.8);
        EXPECT_NEAR(from + to, 1.0, 1e-6);
        // 100 + 120 = 220 ms is past the end of the blend, so exact values can be expected.
        animations.step(120);
        EXPECT_EQ(selection(QString::fromUtf8(step.from)), 0);
        EXPECT_EQ(selection(QString::fromUtf8(step.to)), 1);
    }

    // A syllable cell takes its playing colours over 200 ms and gives them back when it stops.
    audio.allAssetsExist = true;
    tap(QStringLiteral("hubTab_0"));
    // Lets the 200 ms tab change run out, so that it can't mix with the cell's own blend.
    animations.step(250);
    QWidget *cell = nullptr;
    // The cells share one object name; the syllable property tells them apart. The cell and its
    // blend are held until the test ends, so this part relies on playback updating the cells in
    // place and not rebuilding the table.
    for (QWidget *w : nav().currentPage()->findChildren<QWidget *>(QStringLiteral("syllableCell")))
        if (w->property("syllable").toString() == QStringLiteral("ща"))
            cell = w;
    ASSERT_NE(cell, nullptr);
    auto *cellBlend = qobject_cast<SelectionBlend *>(cell->property("selection").value<QObject *>());
    ASSERT_NE(cellBlend, nullptr);
    QTest::mouseClick(cell, Qt::LeftButton, {}, cell->rect().center());
    settle();
    ASSERT_TRUE(cell->property("playing").toBool());
    animations.step(100);
    EXPECT_GT(cellBlend->value(), 0.2);
    EXPECT_LT(cellBlend->value(), 0.8);
    animations.step(120);
    EXPECT_EQ(cellBlend->value(), 1);
    // The fake keeps the sound playing until it is told to finish, which is what holds the cell in
    // its playing look during the steps above.
    audio.finish();
    settle();
    animations.step(250);
    EXPECT_EQ(cellBlend->value(), 0);
}

TEST_F(PronunciationPagesTest, ARuleCardTurnsItsArrowAndGrowsItsOpenPart)
{
    open(QStringLiteral("/pronunciation/rules"));
    QString id;
    for (QWidget *w : nav().currentPage()->findChildren<QWidget *>())
        if (w->objectName().startsWith(QStringLiteral("ruleCard_"))) {
            // "ruleCard_" has nine characters, so mid(9) leaves the bare rule id, as in
            // "ruleCard_2" giving "2".
            id = w->objectName().mid(9);
            break;
        }
    ASSERT_FALSE(id.isEmpty());
    // Finds the card and its arrow afresh on every call, because opening or closing a card can
    // rebuild them. -1 means there is no arrow.
    const auto arrowAngle = [&]() -> qreal {
        QWidget *card = named(QStringLiteral("ruleCard_") + id);
        QWidget *arrow = card ? card->findChild<QWidget *>(QStringLiteral("ruleArrow")) : nullptr;
        return arrow ? arrow->property("angle").toReal() : -1;
    };
    EXPECT_EQ(arrowAngle(), 0);
    testsupport::SteppedAnimationClock animations;
    tap(QStringLiteral("ruleHeader_") + id);
    ASSERT_EQ(controller().expandedRuleId(), std::optional<QString>(id));
    animations.step(150);
    // The wide range only asks that the arrow is on its way between 0 and 180 degrees, whatever
    // its easing.
    EXPECT_GT(arrowAngle(), 20);
    EXPECT_LT(arrowAngle(), 160);
    auto *grow = qobject_cast<AnimatedSizeBox *>(named(QStringLiteral("ruleOpenPart")));
    ASSERT_NE(grow, nullptr);
    // The content's size hint is the height the box grows towards; heightForWidth reports the
    // height it has at the moment. The check for more than 40 pixels makes sure there is enough to
    // grow for the comparison to mean something.
    const int full = grow->content()->sizeHint().height();
    ASSERT_GT(full, 40);
    EXPECT_GT(grow->heightForWidth(grow->width()), 0);
    EXPECT_LT(grow->heightForWidth(grow->width()), full) << "still growing at 150 of 400 ms";
    // 150 + 300 = 450 ms, past the 400 ms of the growing part.
    animations.step(300);
    EXPECT_EQ(arrowAngle(), 180);
    // A finished animation may be gone or merely stopped; either will do.
    EXPECT_TRUE(!grow->animation() || grow->animation()->state() == QAbstractAnimation::Stopped);
    EXPECT_EQ(grow->heightForWidth(grow->width()), full);

    tap(QStringLiteral("ruleHeader_") + id);
    EXPECT_FALSE(controller().expandedRuleId().has_value());
    animations.step(150);
    EXPECT_GT(arrowAngle(), 20);
    EXPECT_LT(arrowAngle(), 160);
    // 150 + 200 = 350 ms is enough for the arrow to be back at 0. The closing part takes 400 ms
    // and is not looked at here.
    animations.step(200);
    EXPECT_EQ(arrowAngle(), 0);
}

TEST_F(PronunciationPagesTest, AClosingRuleCardShrinksItsOpenPartOverFourHundredMillisecondsAcrossRebuilds)
{
    // On the hub's rules tab, where the list scrolls as in the app.
    open(QStringLiteral("/pronunciation"));
    tap(QStringLiteral("hubTab_1"));
    ASSERT_NE(nav().currentPage()->findChild<PronunciationRulesPage *>(), nullptr);
    QStringList ids;
    for (QWidget *w : nav().currentPage()->findChildren<QWidget *>())
        if (w->objectName().startsWith(QStringLiteral("ruleCard_")))
            ids << w->objectName().mid(9);
    ASSERT_GE(ids.size(), 2);
    const QString a = ids.at(0);
    const QString b = ids.at(1);
    const auto card = [this](const QString &id) { return named(QStringLiteral("ruleCard_") + id); };
    // Searches inside one card, because two cards can hold parts at the same time: one closing
    // while the other opens.
    const auto part = [&](const QString &id, const char *name) -> AnimatedSizeBox * {
        QWidget *c = card(id);
        return c ? c->findChild<AnimatedSizeBox *>(QString::fromUtf8(name)) : nullptr;
    };
    // The height the box takes up at its present width, or -1 without a box, so a missing part
    // fails the checks for more than 0.
    const auto shown = [](AnimatedSizeBox *box) { return box ? box->heightForWidth(box->width()) : -1; };
    testsupport::SteppedAnimationClock animations;
    // Both rounds use the same page and controller, so a round has to end with both cards closed.
    // The closed height is measured anew under each theme.
    for (bool dark : { false, true }) {
        SCOPED_TRACE(dark ? "dark" : "light");
        setDark(dark);
        settle();
        const int closedHeight = card(a)->sizeHint().height();
        tap(QStringLiteral("ruleHeader_") + a);
        animations.step(PronunciationRulesPage::openMs + 50);
        const int full = shown(part(a, "ruleOpenPart"));
        ASSERT_GT(full, 40);

        tap(QStringLiteral("ruleHeader_") + a);
        EXPECT_FALSE(controller().expandedRuleId().has_value());
        // After the collapse the rebuilt card holds its part under another name: ruleOpenPart is
        // gone and ruleClosingPart carries on the shrinking.
        EXPECT_EQ(part(a, "ruleOpenPart"), nullptr);
        ASSERT_NE(part(a, "ruleClosingPart"), nullptr) << "the closing part outlives the rebuild";
        animations.step(150);
        const int closing = shown(part(a, "ruleClosingPart"));
        EXPECT_GT(closing, 0);
        EXPECT_LT(closing, full) << "still shrinking at 150 of 400 ms";

        // Opening another card draws the panel again: the closing one goes on from where it was.
        tap(QStringLiteral("ruleHeader_") + b);
        ASSERT_NE(part(a, "ruleClosingPart"), nullptr);
        // No animation time has passed since the last measurement, so the rebuild must neither
        // throw the part back to full height nor drop it to 0.
        EXPECT_LE(shown(part(a, "ruleClosingPart")), closing);
        EXPECT_GT(shown(part(a, "ruleClosingPart")), 0);
        // Card a is now 250 ms into closing and card b 100 ms into opening, so both are caught
        // midway in the same frame.
        animations.step(100);
        EXPECT_LT(shown(part(a, "ruleClosingPart")), closing);
        ASSERT_NE(part(b, "ruleOpenPart"), nullptr);
        EXPECT_GT(shown(part(b, "ruleOpenPart")), 0);
        EXPECT_LT(shown(part(b, "ruleOpenPart")), part(b, "ruleOpenPart")->content()->sizeHint().height());
        screenshot(QStringLiteral("pronunciation"),
            QStringLiteral("rules_closing_and_opening_1400_") + (dark ? "dark" : "light"), nullptr, 0);
        // Brings a to 250 + openMs and b to 100 + openMs, so both have come to rest.
        animations.step(PronunciationRulesPage::openMs);
        // The part may be deleted or just hidden at this point. What counts is that it takes no
        // room, which the card's height check confirms.
        AnimatedSizeBox *gone = part(a, "ruleClosingPart");
        EXPECT_TRUE(!gone || !gone->isVisible()) << "closed all the way, the part leaves the card";
        EXPECT_EQ(card(a)->sizeHint().height(), closedHeight);
        AnimatedSizeBox *opened = part(b, "ruleOpenPart");
        ASSERT_NE(opened, nullptr);
        EXPECT_EQ(shown(opened), opened->content()->sizeHint().height());

        // A later rebuild (closing the other card) builds no part for the closed one.
        tap(QStringLiteral("ruleHeader_") + b);
        ASSERT_NE(part(b, "ruleClosingPart"), nullptr);
        EXPECT_EQ(part(a, "ruleClosingPart"), nullptr);
        EXPECT_EQ(card(a)->sizeHint().height(), closedHeight);
        // Lets b finish closing, so the next theme starts with no part still moving.
        animations.step(PronunciationRulesPage::openMs + 50);
    }
}

TEST_F(PronunciationPagesTest, QuizOptionsBlendIntoTheirChosenAndJudgedLooksOverTwoHundredMilliseconds)
{
    open(QStringLiteral("/pronunciation/practice"));
    // Null is a result in its own right here: the option has no blend because its look did not
    // change.
    const auto blendOf = [this](const QString &id) -> SelectionBlend * {
        QWidget *w = named(QStringLiteral("option_") + id);
        return w ? qobject_cast<SelectionBlend *>(w->property("selection").value<QObject *>()) : nullptr;
    };
    ASSERT_TRUE(controller().currentQuestion().has_value());
    // Copied, so the loops before and after the judgement go through the same options.
    const PronunciationQuestion q = *controller().currentQuestion();
    ASSERT_GE(q.options.size(), 3);
    testsupport::SteppedAnimationClock animations;
    tap(QStringLiteral("option_B"));
    for (const QuestionOption &o : q.options) {
        SCOPED_TRACE(o.id.toStdString());
        if (o.id == QStringLiteral("B"))
            continue;
        EXPECT_EQ(blendOf(o.id), nullptr) << "an option whose look stays shows it at once";
    }
    ASSERT_NE(blendOf(QStringLiteral("B")), nullptr);
    animations.step(100);
    EXPECT_GT(blendOf(QStringLiteral("B"))->value(), 0.2);
    EXPECT_LT(blendOf(QStringLiteral("B"))->value(), 0.8);
    animations.step(120);
    EXPECT_EQ(blendOf(QStringLiteral("B"))->value(), 1);

    // The judgement: the right option and the chosen one take their new looks, the rest stay.
    clock->clock.advance(PronunciationPracticePage::submitDelayMs);
    settle();
    ASSERT_TRUE(controller().showResult());
    animations.step(100);
    screenshot(QStringLiteral("pronunciation"), QStringLiteral("practice_judging_1400_light"), nullptr, 0);
    for (const QuestionOption &o : q.options) {
        SCOPED_TRACE(o.id.toStdString());
        SelectionBlend *blend = blendOf(o.id);
        // If B were itself the right option, the two conditions would meet in one option and just
        // that one would blend.
        if (o.isCorrect || o.id == QStringLiteral("B")) {
            ASSERT_NE(blend, nullptr);
            EXPECT_GT(blend->value(), 0.2);
            EXPECT_LT(blend->value(), 0.8);
        } else {
            EXPECT_EQ(blend, nullptr);
        }
    }
    animations.step(120);
    for (const QuestionOption &o : q.options)
        if (SelectionBlend *blend = blendOf(o.id))
            EXPECT_EQ(blend->value(), 1) << o.id.toStdString();

    // The next question shows its plain options at once.
    clock->clock.advance(PronunciationController::resultShowMs);
    settle();
    ASSERT_TRUE(controller().currentQuestion().has_value());
    for (const QuestionOption &o : controller().currentQuestion()->options)
        EXPECT_EQ(blendOf(o.id), nullptr) << o.id.toStdString();
}

TEST_F(PronunciationPagesTest, TheRuleChipsFilterAndOneCardOpensAtATime)
{
    open(QStringLiteral("/pronunciation/rules"));
    ASSERT_NE(currentPage<PronunciationRulesPage>(), nullptr);
    // Two chips are marked at the start, and tapping the second one leaves the list at ten cards.
    EXPECT_TRUE(selected(QStringLiteral("ruleChip_全部")));
    EXPECT_TRUE(selected(QStringLiteral("ruleChip_基础")));
    EXPECT_EQ(countNamed(QStringLiteral("ruleCard_")), 10);
    tap(QStringLiteral("ruleChip_基础"));
    EXPECT_EQ(countNamed(QStringLiteral("ruleCard_")), 10);
    tap(QStringLiteral("ruleChip_进阶"));
    EXPECT_EQ(countNamed(QStringLiteral("ruleCard_")), 3);
    EXPECT_FALSE(selected(QStringLiteral("ruleChip_全部")));
    EXPECT_TRUE(selected(QStringLiteral("ruleChip_进阶")));
    // The chip and the quiz difficulty narrow the list together: under 进阶, difficulty 5 leaves no
    // card and the noRules view stands in, while 全部 at the same difficulty finds one.
    controller().switchDifficulty(5);
    settle();
    EXPECT_NE(named(QStringLiteral("noRules")), nullptr);
    tap(QStringLiteral("ruleChip_全部"));
    EXPECT_EQ(countNamed(QStringLiteral("ruleCard_")), 1);
    // Back to difficulty 0, so that the cards tapped next are in the list again.
    controller().switchDifficulty(0);
    settle();

    tap(QStringLiteral("ruleHeader_2"));
    EXPECT_TRUE(named(QStringLiteral("ruleCard_2"))->property("expanded").toBool());
    // Opening card 4 closes card 2 without a tap on it, since the controller holds a single
    // expanded id. A second tap on the same header clears that id.
    tap(QStringLiteral("ruleHeader_4"));
    EXPECT_FALSE(named(QStringLiteral("ruleCard_2"))->property("expanded").toBool());
    EXPECT_TRUE(named(QStringLiteral("ruleCard_4"))->property("expanded").toBool());
    EXPECT_TRUE(labelText(QStringLiteral("ruleContent"))
                    .startsWith(QStringLiteral("硬音符(ъ)和软音符(ь)是俄语中的特殊符号：")));
    tap(QStringLiteral("ruleHeader_4"));
    EXPECT_FALSE(controller().expandedRuleId());

    tap(QStringLiteral("ruleHeader_4"));
    tap(QStringLiteral("ruleMore_4"));
    EXPECT_EQ(nav().currentRoute(), QStringLiteral("/pronunciation/rule/4"));
    ASSERT_NE(currentPage<PronunciationRuleDetailPage>(), nullptr);
    // The sub-page works on the same controller.
    EXPECT_EQ(&controller(), currentPage<PronunciationRuleDetailPage>()->controller());
}

TEST_F(PronunciationPagesTest, RuleDetailShowsExamplesOnlyWhereThereAreAndUnknownIdsSaySo)
{
    // Covers a rule with examples, a rule without them, and two ids that match no rule. An unknown
    // id still opens the detail page, which then shows ruleMissing.
    const struct {
        const char *location;
        bool found;
        bool examples;
    } cases[] = {
        { "/pronunciation/rule/3", true, true },
        { "/pronunciation/rule/9", true, false },
        { "/pronunciation/rule/42", false, false },
        { "/pronunciation/rule/0", false, false },
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.location);
        open(QString::fromUtf8(k.location));
        ASSERT_NE(currentPage<PronunciationRuleDetailPage>(), nullptr);
        EXPECT_EQ(named(QStringLiteral("ruleMissing")) != nullptr, !k.found);
        EXPECT_EQ(named(QStringLiteral("examplesHeading")) != nullptr, k.examples);
        // Opening pushes a page, so going back keeps the stack from growing from case to case.
        nav().back();
        settle();
    }
    // Built directly, without the navigator: a null id ends in the same missing view as an unknown
    // one.
    PronunciationRuleDetailPage empty{ QString() };
    EXPECT_NE(empty.findChild<QWidget *>(QStringLiteral("ruleMissing")), nullptr);
}

TEST_F(PronunciationPagesTest, AnEmptySyllableTableShowsTheSpinnerWithItsText)
{
    open(QStringLiteral("/pronunciation/combination"));
    auto *page = currentPage<PronunciationCombinationPage>();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->findChild<ProgressSpinner *>(QStringLiteral("tableLoading")), nullptr);
    // Emptying the list on the controller is enough to make the open page swap its table for the
    // loading card.
    page->controller()->combinations.set({});
    settle();
    settle(); // the new card is shown a turn after it is built
    EXPECT_EQ(countNamed(QStringLiteral("syllableCell")), 0);
    auto *spinner = page->findChild<ProgressSpinner *>(QStringLiteral("tableLoading"));
    ASSERT_NE(spinner, nullptr);
    EXPECT_TRUE(spinner->isVisible());
    EXPECT_TRUE(spinner->isSpinning());
    EXPECT_EQ(spinner->arcColor(), DesignTokens::primary());
    // The text is searched among the labels and must be visible, so a hidden label with the same
    // words doesn't count.
    bool text = false;
    for (QLabel *label : page->findChildren<QLabel *>())
        text = text || (label->text() == QStringLiteral("加载中...") && label->isVisible());
    EXPECT_TRUE(text);
}

TEST_F(PronunciationPagesTest, TheSyllableTablePlaysCellsHeadingsAndAll)
{
    audio.allAssetsExist = true;
    open(QStringLiteral("/pronunciation/combination"));
    ASSERT_NE(currentPage<PronunciationCombinationPage>(), nullptr);
    EXPECT_EQ(countNamed(QStringLiteral("syllableCell")), 130);
    EXPECT_EQ(labelText(QStringLiteral("playAllLabel")), QStringLiteral("播放所有组合"));

    QWidget *cell = nullptr;
    for (QWidget *w : nav().currentPage()->findChildren<QWidget *>(QStringLiteral("syllableCell")))
        if (w->property("syllable").toString() == QStringLiteral("ща"))
            cell = w;
    ASSERT_NE(cell, nullptr);
    QTest::mouseClick(cell, Qt::LeftButton, {}, cell->rect().center());
    settle();
    EXPECT_EQ(audio.played, QStringList{ QStringLiteral("rupd/щ/shcha.wav") });
    // Counts over the whole table, so a second cell lighting up along with the tapped one would be
    // caught.
    int playing = 0;
    for (QWidget *w : nav().currentPage()->findChildren<QWidget *>(QStringLiteral("syllableCell")))
        playing += w->property("playing").toBool() ? 1 : 0;
    EXPECT_EQ(playing, 1);
    audio.finish();
    settle();

    const auto loader
        = [] { return nav().currentPage()->findChild<LoadingAnimation *>(QStringLiteral("playAllLoader")); };
    ASSERT_NE(loader(), nullptr);
    // The loader exists while nothing plays but is hidden. isVisibleTo judges this relative to the
    // page, whether or not the page itself is on screen.
    EXPECT_FALSE(loader()->isVisibleTo(nav().currentPage()));
    tap(QStringLiteral("playAllButton"));
    EXPECT_EQ(labelText(QStringLiteral("playAllLabel")), QStringLiteral("停止播放 (1/130)"));
    // The count is followed by the small animated loader while the table plays.
    EXPECT_TRUE(loader()->isVisibleTo(nav().currentPage()));
    EXPECT_EQ(loader()->type(), LoadingType::gif);
    // The next syllable needs two things in this order: the current sound has to finish, and then
    // playAllPauseMs has to pass. The label counts from one, so it goes from 1/130 to 2/130.
    audio.finish();
    settle();
    clock->clock.advance(PronunciationController::playAllPauseMs);
    settle();
    EXPECT_EQ(labelText(QStringLiteral("playAllLabel")), QStringLiteral("停止播放 (2/130)"));
    screenshot(QStringLiteral("pronunciation"), QStringLiteral("combination_playing_1400_light"));
    tap(QStringLiteral("playAllButton"));
    EXPECT_EQ(labelText(QStringLiteral("playAllLabel")), QStringLiteral("播放所有组合"));
    EXPECT_FALSE(controller().isPlayingAll());
    EXPECT_FALSE(loader()->isVisibleTo(nav().currentPage()));
}

TEST_F(PronunciationPagesTest, TheQuizLocksOptionsWhileAResultShowsAndEndsWithTheCompletionView)
{
    open(QStringLiteral("/pronunciation/practice"));
    ASSERT_NE(currentPage<PronunciationPracticePage>(), nullptr);
    EXPECT_EQ(labelText(QStringLiteral("accuracy")), QStringLiteral("正确率: 0.0%"));
    tap(QStringLiteral("option_B"));
    // The tap only selects; the page submits the answer once submitDelayMs has passed.
    EXPECT_EQ(controller().selectedAnswer(), std::optional<QString>(QStringLiteral("B")));
    EXPECT_FALSE(controller().showResult());
    clock->clock.advance(PronunciationPracticePage::submitDelayMs);
    settle();
    EXPECT_TRUE(controller().showResult());
    screenshot(QStringLiteral("pronunciation"), QStringLiteral("practice_result_1400_light"));
    // A tap while the result shows must neither replace B nor queue another submission, so the
    // submit delay is run out again before looking.
    tap(QStringLiteral("option_A"));
    clock->clock.advance(PronunciationPracticePage::submitDelayMs);
    settle();
    EXPECT_EQ(controller().selectedAnswer(), std::optional<QString>(QStringLiteral("B")));
    // Part of the result's time has already gone by in the previous advance, so this one surely
    // ends it. The count of 2/20 shows that the quiz moved on by exactly one question.
    clock->clock.advance(PronunciationController::resultShowMs);
    settle();
    EXPECT_EQ(labelText(QStringLiteral("progressCount")), QStringLiteral("2/20"));
    tap(QStringLiteral("option_A"));
    // One advance covers the delay before submitting and the time the result shows. One right
    // answer out of two makes 50.0%.
    clock->clock.advance(PronunciationPracticePage::submitDelayMs + PronunciationController::resultShowMs);
    settle();
    EXPECT_EQ(labelText(QStringLiteral("accuracy")), QStringLiteral("正确率: 50.0%"));

    // The play button speaks the question's Reroror target and then shows the stop state.
    tap(QStringLiteral("questionPlay"));
    EXPECT_EQ(speech->spokenTexts(), QStringList{ QStringLiteral("да") });
    EXPECT_TRUE(named(QStringLiteral("questionPlay"))->property("playing").toBool());
    EXPECT_NE(named(QStringLiteral("playbackStatus")), nullptr);
    tap(QStringLiteral("playbackStop"));
    EXPECT_EQ(named(QStringLiteral("playbackStatus")), nullptr);

    // Questions 1 and 2 are answered, so this runs the remaining eighteen. No settling is needed
    // in between, as advancing the clock moves the controller on; the page catches up once after
    // the loop.
    for (int i = 3; i <= 20; ++i) {
        controller().selectAnswer(QStringLiteral("A"));
        controller().submitAnswer();
        clock->clock.advance(PronunciationController::resultShowMs);
    }
    settle();
    EXPECT_NE(named(QStringLiteral("practiceComplete")), nullptr);
    screenshot(QStringLiteral("pronunciation"), QStringLiteral("practice_complete_1400_light"));
    tap(QStringLiteral("restartButton"));
    // The restart returns to the first question and also clears the accuracy.
    EXPECT_EQ(labelText(QStringLiteral("questionText")), QStringLiteral("以下哪个字母组合的发音是[pa]?"));
    EXPECT_EQ(labelText(QStringLiteral("accuracy")), QStringLiteral("正确率: 0.0%"));
}

TEST_F(PronunciationPagesTest, ScreensLookRightWideAndNarrowInLightAndDark)
{
    for (bool dark : { false, true }) {
        setDark(dark);
        const QString mode = dark ? QStringLiteral("dark") : QStringLiteral("light");
        for (int width : { 1400, 700 }) {
            // Resized before the page is opened, so the page is built and laid out at the width
            // being captured.
            window->resize(width, 1000);
            settle();
            open(QStringLiteral("/pronunciation"));
            for (int tab = 0; tab < 3; ++tab) {
                controller().switchTab(tab);
                settle();
                screenshot(
                    QStringLiteral("pronunciation"), QStringLiteral("hub_tab%1_%2_%3").arg(tab).arg(width).arg(mode));
            }
            controller().switchTab(1);
            controller().expandRule(QStringLiteral("1"));
            settle();
            screenshot(QStringLiteral("pronunciation"), QStringLiteral("hub_rules_open_%1_%2").arg(width).arg(mode));
            // The controller outlives the page, so a rule left open would show up in the next
            // round's picture of the rules tab.
            controller().collapseRule();
            open(QStringLiteral("/pronunciation/rule/6"));
            screenshot(QStringLiteral("pronunciation"), QStringLiteral("rule_detail_%1_%2").arg(width).arg(mode));
            // Clears the pages pushed in this round before the next size or theme.
            replaceAll(QStringLiteral("/blank"));
        }
    }
    // The loop ends in dark mode, so the theme is put back to light.
    setDark(false);
}

} // namespace
