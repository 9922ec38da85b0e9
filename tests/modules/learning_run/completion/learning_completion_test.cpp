/*
 * Tests the screen shown at the end of a learning or review run: its texts, buttons, animations,
 * haptics, layout and sharing. `completionRecord` turns a few counts into the data object, and
 * most tests hand that to a widget and drive it with a manual clock. Haptic requests and the
 * poster sharer are shared by the whole process, so the fixture resets them before each test.
 * Pulses are scheduled independently of the widget, which is why two tests destroy it halfway and
 * go on counting.
 */
#include "support/app_harness.h"

#include "framework/clock.h"
#include "framework/container.h"
#include "framework/platform/haptics.h"
#include "framework/toast_layer.h"
#include "global/services/haptic_feedback_service.h"
#include "modules/learning_run/completion/action_buttons_widget.h"
#include "modules/learning_run/completion/learning_completion_widget.h"
#include "modules/learning_run/completion/learning_share_service.h"
#include "modules/learning_run/completion/learning_stats_card.h"
#include "support/run_task.h"
#include "widgets/effects/full_screen_confetti_widget.h"
#include "widgets/toasts/app_snackbar.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTextLayout>

#include <stdexcept>
#include <tuple>

namespace {

using Kind = fw::Haptics::Kind;

// Kept outside the test so that the coroutine lambda using it needs no capture: captures live in
// the lambda object, not in the coroutine's frame.
QList<double> completionSharedAccuracies; // what the stand-in poster road was given

// Each callback adds its name to `calls`, so a test can read which ones ran and in what order. The
// list must outlive the data; with a null pointer the callbacks do nothing. Without `share` or
// `again` the matching callbacks stay empty, which the widget takes as a sign to leave those
// buttons out.
LearningCompletionData completionRecord(
    int total, int correct, bool review, QStringList *calls = nullptr, bool share = true, bool again = true)
{
    LearningCompletionData::Arguments a;
    a.totalWords = total;
    a.correctCount = correct;
    a.wrongCount = total - correct;
    // A run without words gets 0 instead of dividing zero by zero.
    a.accuracy = total ? correct * 100.0 / total : 0;
    a.isReview = review;
    a.onMainAction = [calls] { calls ? calls->append(QStringLiteral("main")) : void(); };
    a.onAdjustTarget = [calls] { calls ? calls->append(QStringLiteral("adjust")) : void(); };
    // Both callbacks are given in either mode, so the widget has to pick the one that fits the
    // run.
    if (again) {
        a.onReviewAgain = [calls] { calls ? calls->append(QStringLiteral("reviewAgain")) : void(); };
        a.onLearnAgain = [calls] { calls ? calls->append(QStringLiteral("learnAgain")) : void(); };
    }
    if (share)
        a.onShare = [calls] { calls ? calls->append(QStringLiteral("share")) : void(); };
    return LearningCompletionData::create(std::move(a));
}

TEST(LearningCompletionDataTest, EncouragementFollowsTheCountsByTierAndRunLength)
{
    struct Case {
        int total;
        int correct;
        bool review;
        const char *title;
        const char *subtitle;
    };
    // The share of correct answers picks the tier and the run length picks the wording. For new
    // words, 18 of 20 (90 %) reaches the top tier, 17 of 20 (85 %) and 3 of 4 (75 %) the second, 2
    // of 4 the third, and 1 of 4 the last. The two upper tiers have a longer-run text that names
    // the count: 19 words still get the short one, 20 the long one. An empty run falls into the
    // last tier. In reviews the top tier also changes the title.
    const Case cases[] = {
        { 19, 19, false, "学习完成", "真优秀！新单词学习效果超棒，继续保持💎" },
        { 20, 18, false, "学习完成", "太厉害了！20个新单词轻松掌握，你是语言天才🌟" }, // exactly 90 %
        { 20, 17, false, "学习完成", "真不错！完成了20个新单词的学习，表现很棒🎊" },
        { 4, 3, false, "学习完成", "做得很好！新单词掌握得不错，继续加油✨" },
        { 4, 2, false, "学习完成", "不错的开始！新单词有点难，但你已经迈出了重要一步💪，坚持就是胜利" },
        { 30, 15, false, "学习完成", "不错的开始！新单词有点难，但你已经迈出了重要一步💪，坚持就是胜利" },
        { 4, 1, false, "学习完成", "敢于挑战就很棒！学习新单词需要勇气，你已经做到了🌟，继续努力会越来越好" },
        { 0, 0, false, "学习完成", "敢于挑战就很棒！学习新单词需要勇气，你已经做到了🌟，继续努力会越来越好" },
        { 5, 5, true, "完美复习", "太棒了！复习单词几乎全对，继续保持这股冲劲💪" },
        { 25, 25, true, "完美复习", "太优秀了！25个单词复习全部掌握，你就是学习之星🌟" },
        { 8, 6, true, "复习完成", "做得很好！大部分单词都掌握了，继续加油✨" },
        { 40, 30, true, "复习完成", "真不错！完成了40个单词的复习，正确率很棒🎉" },
        { 10, 5, true, "复习完成", "不错的表现！有些单词需要再加强，但你已经很棒了💪，继续坚持就是胜利" },
        { 0, 0, true, "复习完成", "敢于挑战就很棒！每次复习都是进步，坚持下去你会越来越强" },
    };
    for (const Case &c : cases) {
        const LearningCompletionData data = completionRecord(c.total, c.correct, c.review);
        EXPECT_EQ(data.title, QString::fromUtf8(c.title)) << c.total << "/" << c.correct;
        EXPECT_EQ(data.subtitle, QString::fromUtf8(c.subtitle)) << c.total << "/" << c.correct;
    }
}

// The counts say 10 of 10 while the given accuracy says 12.5. The text must follow the counts, yet
// the accuracy is kept as it was handed in.
TEST(LearningCompletionDataTest, CountsNotTheCreatorsAccuracyDecideAndCopyWithOnlyReplacesShare)
{
    LearningCompletionData::Arguments a;
    a.totalWords = 10;
    a.correctCount = 10;
    a.wrongCount = 0;
    a.accuracy = 12.5;
    a.duration = std::chrono::minutes(20);
    a.onMainAction = [] {};
    a.onAdjustTarget = [] {};
    const LearningCompletionData data = LearningCompletionData::create(a);
    EXPECT_EQ(data.subtitle, QStringLiteral("真优秀！新单词学习效果超棒，继续保持💎"));
    EXPECT_DOUBLE_EQ(data.accuracy, 12.5);
    // An unset callback stays empty rather than becoming one that does nothing, so it can be
    // tested for presence.
    EXPECT_FALSE(data.onShare);

    int shared = 0;
    // Only the share callback is replaced; title, duration and counts must come over unchanged.
    const LearningCompletionData copy = data.copyWith([&shared] { ++shared; });
    ASSERT_TRUE(copy.onShare);
    copy.onShare();
    EXPECT_EQ(shared, 1);
    EXPECT_EQ(copy.title, data.title);
    EXPECT_EQ(copy.duration, std::chrono::minutes(20));
    EXPECT_EQ(copy.totalWords, 10);
}

class LearningCompletionWidgetTest : public testsupport::AppHarness {
protected:
    void SetUp() override
    {
        // The data root and the manual clock are set before the services start, so that these
        // start with both in place.
        useFreshDataRoot();
        useManualClock();
        startServices();
        quietUi();
        fw::Haptics::instance().clearRequests();
        LearningShareService::setPosterSharer({});
        // The sharer is a static setting, so without this a test's lambda would stay behind for
        // the tests after it.
        atTearDown([] { LearningShareService::setPosterSharer({}); });
    }

    // Moves the clock in frames of 16 ms and lets events run after each, so animations pass
    // through their stages instead of jumping to the end. The last step takes the remainder: 100
    // ms is six steps of 16 and one of 4.
    void advance(qint64 ms)
    {
        for (qint64 done = 0; done < ms; done += 16) {
            clock->clock.advance(std::min<qint64>(16, ms - done));
            testsupport::spinEvents(0);
        }
    }

    static QStringList labels(const ActionButtonsWidget *buttons)
    {
        QStringList out;
        for (const QPushButton *b : buttons->buttons())
            out << b->text();
        return out;
    }
};

// A button exists only if its callback was given, and the mode decides between the two "again"
// actions. Clicking the buttons in order shows that each label is tied to its own callback.
TEST_F(LearningCompletionWidgetTest, ButtonsFollowTheModeAndTheGivenCallbacks)
{
    struct Case {
        bool review;
        bool share;
        bool again;
        QStringList labels;
        QStringList callbacks; // what clicking every button in order runs
    };
    const QList<Case> cases = {
        { false, true, true, { "先去复习", "分享我的学习成就  🎁", "调整目标", "再次学习" },
            { "main", "share", "adjust", "learnAgain" } },
        { true, true, true, { "完成学习", "分享我的学习成就  🎁", "调整目标", "再次复习" },
            { "main", "share", "adjust", "reviewAgain" } },
        { false, false, false, { "先去复习", "调整目标" }, { "main", "adjust" } },
        { true, false, false, { "完成学习", "调整目标" }, { "main", "adjust" } },
    };
    for (const Case &c : cases) {
        // Declared before the widget, so it is still alive whenever a callback writes to it.
        QStringList calls;
        LearningCompletionWidget widget(completionRecord(10, 7, c.review, &calls, c.share, c.again));
        widget.resize(420, 800);
        widget.show();
        // The buttons need their final geometry before they are clicked and measured.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
        EXPECT_EQ(labels(widget.actionButtons()), c.labels) << c.review << c.share << c.again;
        for (QPushButton *button : widget.actionButtons()->buttons())
            QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(calls, c.callbacks);
        if (!c.again) {
            // The adjust-target button alone takes the whole row.
            QPushButton *adjust = widget.actionButtons()->buttons().last();
            // The main button spans the full row, so equal widths mean the adjust button does too.
            EXPECT_EQ(adjust->width(), widget.actionButtons()->buttons().first()->width());
        }
    }
}

TEST_F(LearningCompletionWidgetTest, ATapGivesALightImpactAtOnceAndAMediumOne50msLater)
{
    auto haptics = std::make_unique<HapticFeedbackService>();
    fw::Container::instance().put<HapticFeedbackService>(std::move(haptics));
    atTearDown([] { fw::Container::instance().remove<HapticFeedbackService>({}, true); });
    testsupport::spinEvents(0);
    QStringList calls;
    auto widget = std::make_unique<LearningCompletionWidget>(completionRecord(3, 3, false, &calls));
    // The opening crescendo lasts about 2.4 s. Its pulses have to be finished before the list is
    // cleared, or they would mix with those of the tap.
    advance(3000); // the crescendo is over
    fw::Haptics::instance().clearRequests();
    QTest::mouseClick(widget->actionButtons()->buttons().first(), Qt::LeftButton);
    EXPECT_EQ(calls, QStringList{ "main" });
    EXPECT_EQ(fw::Haptics::instance().requests(), QList<Kind>{ Kind::lightImpact });
    // Stops one millisecond short of the 50: the second impact must not have come yet.
    clock->clock.advance(49);
    EXPECT_EQ(fw::Haptics::instance().requests().size(), 1);
    widget.reset(); // the medium impact does not depend on the screen
    clock->clock.advance(1);
    EXPECT_EQ(fw::Haptics::instance().requests(), (QList<Kind>{ Kind::lightImpact, Kind::mediumImpact }));
}

// Builds the full timetable of pulses first, then opens the screen and records each request with
// the millisecond it appears in. Comparing the two lists checks kinds, order and pauses at once.
TEST_F(LearningCompletionWidgetTest, TheHapticCrescendoFollowsItsPulsesAndPausesAndOutlivesTheScreen)
{
    // The expected road, pulse by pulse: (time after opening, kind).
    QList<QPair<qint64, Kind>> expected;
    qint64 at = 0;
    // Ten clicks with pauses shrinking from 100 to 55 ms, since the last one is 100 - 50 * 9 / 10.
    // The step takes 775 ms in all.
    for (int i = 0; i < 10; ++i) {
        expected.append({ at, Kind::selectionClick });
        at += 100 - std::lround(50.0 * i / 10);
    }
    // Twenty pulses, light on even and click on odd positions. The pauses shrink from 50 to 26 ms:
    // at i = 19, 23.75 rounds to 24.
    for (int i = 0; i < 20; ++i) {
        expected.append({ at, i % 2 ? Kind::selectionClick : Kind::lightImpact });
        at += 50 - std::lround(25.0 * i / 20);
    }
    // Forty pulses, the first of every three being medium. The pause ends at 25 - 17 = 8 ms, so
    // the lower limit of 5 is not reached with these figures.
    for (int i = 0; i < 40; ++i) {
        expected.append({ at, i % 3 ? Kind::lightImpact : Kind::mediumImpact });
        at += std::max<long>(25 - std::lround(17.0 * i / 40), 5);
    }
    // Comes on top of the last pause of step 3, so the first heavy impact follows 8 + 50 = 58 ms
    // after the pulse before it.
    at += 50;
    expected.append({ at, Kind::heavyImpact });
    at += 150;
    expected.append({ at, Kind::heavyImpact });
    ASSERT_EQ(expected.size(), 72);
    // Spot checks of the crescendo's figures: the first pause is 100, the last pauses of step 3 are 8.
    EXPECT_EQ(expected[1].first, 100);
    EXPECT_EQ(expected[10].first - expected[9].first, 55);
    // Entry 68 is i = 38 of the third step: 17 * 38 / 40 = 16.15 rounds to 16, which leaves 9.
    EXPECT_EQ(expected[69].first - expected[68].first, 9);

    auto widget = std::make_unique<LearningCompletionWidget>(completionRecord(5, 5, false));
    const qint64 opened = clock->clock.nowMs();
    QList<QPair<qint64, Kind>> seen;
    int known = 0;
    // Takes only the requests added since the last call and stamps them with the current time, so
    // it must run after every move of the clock.
    const auto collect = [&] {
        const QList<Kind> requests = fw::Haptics::instance().requests();
        for (; known < requests.size(); ++known)
            seen.append({ clock->clock.nowMs() - opened, requests.at(known) });
    };
    // The first pulse is due at 0 ms, when the widget is constructed and before the clock moves;
    // it does not need to be shown.
    collect();
    // Single milliseconds give each pulse its exact time. Running 10 ms past the last one would
    // reveal a surplus pulse.
    for (qint64 t = 0; t < at + 10; ++t) {
        // 500 ms lies within the first step, so most of the pulses are still to come when the
        // widget is destroyed.
        if (t == 500)
            widget.reset(); // closing the screen early does not stop it
        clock->clock.advance(1);
        collect();
    }
    EXPECT_EQ(seen, expected);
    EXPECT_GE(at, 2300);
    EXPECT_LE(at, 2500); // about 2.4 s
}

// Follows one opening along its timeline, with checks at 0, 100, 600, 1900 and 4300 ms. Each call
// to `advance` adds to the time already passed.
TEST_F(LearningCompletionWidgetTest, AnimationsRunInTheirWindowsAndTheCountReachesTheTotal)
{
    LearningCompletionWidget widget(completionRecord(37, 30, false));
    widget.resize(420, 800);
    widget.show();
    EXPECT_EQ(widget.fade(), 0);
    EXPECT_EQ(widget.statsCard()->countText(), QStringLiteral("0"));
    advance(100);
    EXPECT_EQ(widget.scale(), 0); // starts after 100 ms
    advance(500);
    EXPECT_GT(widget.fade(), 0.9);
    EXPECT_GT(widget.confetti(), 0);
    EXPECT_EQ(widget.stats(), 0);
    advance(1300); // 1.9 s: stats done
    EXPECT_DOUBLE_EQ(widget.stats(), 1);
    // The count ends at the total of 37, not at the 30 correct answers.
    EXPECT_EQ(widget.statsCard()->countText(), QStringLiteral("37"));
    advance(2400); // past 4.2 s: the medallion's particles are gone
    EXPECT_EQ(widget.confetti(), 0);
    EXPECT_DOUBLE_EQ(widget.fade(), 1);
}

// At 1280 the spare width is split evenly: (1280 - 600) / 2 = 340 on the left. 599 and 600 sit at
// the limit and use the full width. The confetti layer covers the whole window in each case, not
// just the content column.
TEST_F(LearningCompletionWidgetTest, LargeWindowsCentreTheContentAtMost600Wide)
{
    struct Case {
        QSize size;
        QRect content;
    };
    for (const Case &c : { Case{ { 1280, 720 }, { 340, 0, 600, 720 } }, Case{ { 599, 800 }, { 0, 0, 599, 800 } },
             Case{ { 600, 800 }, { 0, 0, 600, 800 } } }) {
        LearningCompletionWidget widget(completionRecord(10, 7, false));
        widget.resize(c.size);
        widget.show();
        EXPECT_EQ(widget.contentGeometry(), c.content) << c.size.width();
        EXPECT_EQ(widget.confettiLayer()->geometry(), QRect(QPoint(0, 0), c.size));
    }
}

// Lays the text out a second time, with the label's own font, wrap mode and width, to learn where
// its lines break; the label does not tell this itself.
TEST_F(LearningCompletionWidgetTest, AWrappedEncouragementNeverEndsInOneCharacterAlone)
{
    // The last line's length at the width the label lays its text out in.
    const auto lastLineLength = [](const QLabel *label) {
        QTextLayout layout(label->text(), label->font());
        QTextOption option(Qt::AlignCenter);
        option.setWrapMode(QTextOption::WordWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        int last = 0;
        int lines = 0;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // The width has to be set before the length is read, because it decides how many
            // characters fit on the line.
            line.setLineWidth(label->contentsRect().width());
            last = line.textLength();
            ++lines;
        }
        layout.endLayout();
        return std::make_pair(lines, last);
    };
    for (const auto &[total, correct, review] :
        { std::tuple{ 4, 2, false }, std::tuple{ 4, 1, false }, std::tuple{ 10, 5, true } }) {
        for (const QSize size : { QSize(1280, 720), QSize(700, 900), QSize(420, 800) }) {
            LearningCompletionWidget widget(completionRecord(total, correct, review));
            widget.resize(size);
            widget.show();
            testsupport::spinEvents(0);
            const auto *label = widget.findChild<QLabel *>(QStringLiteral("completionSubtitle"));
            ASSERT_NE(label, nullptr);
            const auto [lines, last] = lastLineLength(label);
            // A text that fits on one line has no last line to be left alone.
            if (lines > 1)
                EXPECT_GT(last, 1) << size.width() << ": " << label->text().toStdString();
            // All lines must also fit into the label's height, or the text would be cut off. Four
            // pixels are allowed for differences in measuring.
            EXPECT_LE(lines * label->fontMetrics().lineSpacing(), label->height() + 4) << size.width();
        }
    }
}

// The sharer is replaced twice: first by one that fails, then by one that records what it is
// given. The failure must end in a message on screen and must not escape from the task.
TEST_F(LearningCompletionWidgetTest, AFailedShareShowsTheRedSnackbarAndASuccessfulOneDoesNot)
{
    showBareWindow(QSize(600, 800));
    LearningShareService::setPosterSharer([](int, bool, QString, int, double) -> QCoro::Task<> {
        throw std::runtime_error("no share sheet");
        // Never reached, but its presence makes the lambda a coroutine, so the exception is kept
        // in the task and appears when that is awaited, not at the call.
        co_return;
    });
    runTask(LearningShareService::shareAchievement(completionRecord(10, 7, false)));
    const QList<QWidget *> shown = window->toastLayer()->toasts();
    ASSERT_EQ(shown.size(), 1);
    auto *bar = qobject_cast<AppSnackbar *>(shown.first());
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->options().title, QStringLiteral("分享失败"));
    EXPECT_EQ(bar->options().message, QStringLiteral("分享功能暂时不可用，请稍后重试"));
    EXPECT_EQ(bar->options().durationMs, 2000);
    EXPECT_EQ(bar->options().edge, fw::SnackbarEdge::Bottom);
    // Removed here so that the count of 0 at the end speaks for the second share alone.
    window->toastLayer()->dismiss(bar);

    completionSharedAccuracies.clear();
    LearningShareService::setPosterSharer([](int, bool, QString, int, double accuracy) -> QCoro::Task<> {
        completionSharedAccuracies.append(accuracy);
        co_return;
    });
    LearningCompletionData record = completionRecord(10, 7, false);
    // The counts would give 70, so 66.6 can only arrive if the field is passed on without being
    // worked out again.
    record.accuracy = 66.6; // the poster shows the creator's figure
    runTask(LearningShareService::shareAchievement(record));
    EXPECT_EQ(completionSharedAccuracies, QList<double>{ 66.6 });
    EXPECT_EQ(window->toastLayer()->count(), 0);
}

} // namespace

// Equal ids are counted once, but an empty id cannot be matched with another, so each empty one
// adds a word. For w1, "", w1, "" that is 1 + 2 = 3, and an empty list gives 0.
TEST(LearningCompletionWords, AWordAskedAgainCountsOnceAndAnItemWithoutAnIdOnItsOwn)
{
    const struct {
        QList<QString> ids;
        int words;
    } cases[] = {
        { {}, 0 },
        { { "w1", "w2", "w3" }, 3 },
        { { "w1", "w2", "w3", "w1" }, 3 },
        { { "w1", "w2", "w1", "w2", "w1" }, 2 },
        { { "", "" }, 2 },
        { { "w1", "", "w1", "" }, 3 },
    };
    for (const auto &c : cases)
        EXPECT_EQ(LearningCompletionData::wordsStudied(c.ids), c.words) << c.ids.join(',').toStdString();
}
