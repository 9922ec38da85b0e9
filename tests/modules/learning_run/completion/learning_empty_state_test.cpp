/*
 * Checks the empty-state view of a learning run in three ways: the defaults it derives from its
 * type, the buttons it offers, and the callbacks those buttons run. The first two tests walk a
 * table and build a fresh view per row, so no row depends on another. The last one checks
 * overrides, where an icon and colours replace the tile's defaults only when both are given.
 * Expected texts are literals and are compared as UTF-8.
 */
#include "support/app_harness.h"

#include "design/design_tokens.h"
#include "design/icons.h"
#include "modules/learning_run/learning_empty_state.h"
#include "modules/learning_run/learning_empty_state_palette.h"
#include "widgets/unified_app_bar.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {

class LearningEmptyStateTest : public testsupport::AppHarness {
protected:
    void SetUp() override
    {
        useFreshDataRoot();
        useManualClock();
        startServices();
        quietUi();
    }

    // Returns object names in the order the view lists its buttons, so comparing with an expected
    // list checks order as well as presence.
    static QStringList names(const LearningEmptyState &view)
    {
        QStringList out;
        for (const QPushButton *b : view.buttons())
            out << b->objectName();
        return out;
    }
};

TEST_F(LearningEmptyStateTest, DefaultsByType)
{
    struct Case {
        EmptyStateType type;
        bool review;
        const char *title;
        const char *subtitle;
        IconName icon;
        QColor colour;
        const char *appBar;
    };
    // The completed type appears twice because the review flag changes one word of its subtitle,
    // 学习 becoming 复习, while title, icon, colour and bar title stay the same.
    const Case cases[] = {
        { EmptyStateType::completed, false, "🎉 学习完成！",
            "恭喜你完成了本次学习！\n\n继续保持，可以进行复习巩固记忆哦~", Icons::flag, DesignTokens::primary(),
            "学习完成" },
        { EmptyStateType::completed, true, "🎉 学习完成！",
            "恭喜你完成了本次复习！\n\n继续保持，可以进行复习巩固记忆哦~", Icons::flag, DesignTokens::primary(),
            "学习完成" },
        { EmptyStateType::noContent, false, "📚 暂无学习内容",
            "当前词书暂时没有新的学习内容\n\n你可以学习其它词书，或者复习已学内容", Icons::menu_book,
            EmptyStatePalette::coral(), "暂无内容" },
        { EmptyStateType::noReview, true, "✨ 暂无复习内容",
            "目前没有需要复习的单词\n\n所有单词都记得很牢固，继续保持！", Icons::check_circle_outline,
            EmptyStatePalette::teal(), "暂无复习" },
    };
    for (const Case &c : cases) {
        LearningEmptyState view({ .type = c.type, .isReview = c.review, .onBack = [] {}, .showAppBar = true });
        EXPECT_EQ(view.titleText(), QString::fromUtf8(c.title));
        EXPECT_EQ(view.subtitleText(), QString::fromUtf8(c.subtitle));
        EXPECT_EQ(view.tileIcon(), c.icon);
        EXPECT_EQ(view.tileColour(), c.colour);
        EXPECT_EQ(view.appBarTitleText(), QString::fromUtf8(c.appBar));
        // The accessor above could be right while the label shows something else, so the label
        // itself is looked up by object name. The assertion stops the test before a missing label
        // is dereferenced.
        const auto *title = view.findChild<QLabel *>(QStringLiteral("emptyTitle"));
        ASSERT_TRUE(title);
        EXPECT_EQ(title->text(), QString::fromUtf8(c.title));
        EXPECT_TRUE(view.findChild<UnifiedAppBar *>());
    }
}

TEST_F(LearningEmptyStateTest, ButtonsByTypeAndWhatTheyRun)
{
    struct Case {
        EmptyStateType type;
        bool adjust;
        QStringList buttons;
        QStringList runs;
    };
    // Names and runs pair up by position. For noContent with an adjust callback, three buttons
    // give back, adjust, back, since the primary and the return button both run onBack.
    const QList<Case> cases = {
        { EmptyStateType::completed, true, { "emptyPrimary", "emptyAdjust" }, { "back", "adjust" } },
        { EmptyStateType::completed, false, { "emptyPrimary" }, { "back" } },
        { EmptyStateType::noContent, true, { "emptyPrimary", "emptyAdjust", "emptyReturn" },
            { "back", "adjust", "back" } },
        { EmptyStateType::noContent, false, { "emptyPrimary", "emptyReturn" }, { "back", "back" } },
        { EmptyStateType::noReview, true, { "emptyReturn" }, { "back" } }, // no adjust-target button here
        { EmptyStateType::noReview, false, { "emptyReturn" }, { "back" } },
    };
    for (const Case &c : cases) {
        // Declared before the view because the callbacks hold a reference to it; it must outlive
        // the view that can call them.
        QStringList runs;
        LearningEmptyState::Params params;
        params.type = c.type;
        params.onBack = [&runs] { runs << QStringLiteral("back"); };
        // Left unset otherwise. The missing callback is what takes the adjust button out of the
        // expected lists.
        if (c.adjust)
            params.onAdjustTarget = [&runs] { runs << QStringLiteral("adjust"); };
        LearningEmptyState view(params);
        // The view gets a size and is shown before the clicks, so that the buttons are laid out
        // and visible when the mouse events reach them.
        view.resize(420, 800);
        view.show();
        EXPECT_EQ(names(view), c.buttons) << int(c.type) << c.adjust;
        for (QPushButton *b : view.buttons())
            QTest::mouseClick(b, Qt::LeftButton);
        EXPECT_EQ(runs, c.runs) << int(c.type) << c.adjust;
        EXPECT_FALSE(view.findChild<UnifiedAppBar *>()); // showAppBar false
    }
}

TEST_F(LearningEmptyStateTest, CustomIconAndColoursGoTogetherAndTheAppBarUsesTheIconAlone)
{
    // An icon without colours leaves the tile at its type's defaults, but the app bar still takes
    // it: the tile stays check_circle_outline in teal while the bar shows calendar_today.
    LearningEmptyState iconOnly(
        { .type = EmptyStateType::noReview, .onBack = [] {}, .icon = Icons::calendar_today, .showAppBar = true });
    EXPECT_EQ(iconOnly.tileIcon(), Icons::check_circle_outline);
    EXPECT_EQ(iconOnly.tileColour(), EmptyStatePalette::teal());
    EXPECT_EQ(iconOnly.appBarIcon(), Icons::calendar_today);

    // With both icon and colours given, the tile follows them, and its colour is the first of the
    // two. The noReview type lists just emptyReturn in the button table, so the primary text
    // passed here has no button to appear on.
    LearningEmptyState both({ .type = EmptyStateType::noReview,
        .onBack = [] {},
        .title = QStringLiteral("当前没有需要复习的内容"),
        .icon = Icons::calendar_today,
        .colors = { DesignTokens::primary(), DesignTokens::secondary() },
        .primaryButtonText = QStringLiteral("不显示"),
        .showAppBar = false });
    EXPECT_EQ(both.tileIcon(), Icons::calendar_today);
    EXPECT_EQ(both.tileColour(), DesignTokens::primary());
    EXPECT_EQ(both.titleText(), QStringLiteral("当前没有需要复习的内容"));

    int back = 0;
    LearningEmptyState withBar(
        { .type = EmptyStateType::completed, .onBack = [&back] { ++back; }, .showAppBar = true });
    // The bar's tile is a second way to reach onBack, apart from the buttons in the body. One
    // click must count exactly once.
    auto *tile = withBar.findChild<QPushButton *>(QStringLiteral("emptyAppBarTile"));
    ASSERT_TRUE(tile);
    withBar.resize(420, 800);
    withBar.show();
    QTest::mouseClick(tile, Qt::LeftButton);
    EXPECT_EQ(back, 1);
}

} // namespace
