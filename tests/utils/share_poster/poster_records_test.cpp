// What each entry point puts on its poster and in its share text.
#include "posters_fixture.h"

#include "utils/share_poster/share_poster_type.h"

using namespace postertest;

// The invite code ZV2024 expected below is not set here; it comes with the PosterTest fixture.
class PosterRecordTest : public PosterTest {};

TEST_F(PosterRecordTest, DurationAndNumberTexts)
{
    // Below an hour only minutes are shown; from 60 on both parts appear, even a zero one. 135 is
    // 2 × 60 + 15 and gives 2小时15分钟, and a negative duration is shown as 0.
    const std::vector<std::pair<int, QString>> checkIn = {
        {0, QStringLiteral("0分钟")},         {59, QStringLiteral("59分钟")},       {60, QStringLiteral("1小时0分钟")},
        {120, QStringLiteral("2小时0分钟")}, {135, QStringLiteral("2小时15分钟")}, {-5, QStringLiteral("0分钟")},
    };
    for (const auto &[minutes, text] : checkIn)
        EXPECT_EQ(SharePosterService::checkInDurationText(minutes), text) << minutes;

    // Hours are a fraction with one decimal: 90 / 60 gives 1.5.
    const std::vector<std::pair<int, QString>> hours = {
        {0, QStringLiteral("0.0 小时")}, {90, QStringLiteral("1.5 小时")}, {600, QStringLiteral("10.0 小时")}};
    for (const auto &[minutes, text] : hours)
        EXPECT_EQ(SharePosterService::statisticsHoursText(minutes), text) << minutes;

    // NaN must not reach the poster as text, so it is shown as 0.0%. The function has no text
    // helper of its own here, so the value is read back from the accuracy row of a learning
    // record.
    const std::vector<std::pair<double, QString>> accuracy = {
        {87.5, QStringLiteral("87.5%")}, {100, QStringLiteral("100.0%")}, {0, QStringLiteral("0.0%")},
        {std::nan(""), QStringLiteral("0.0%")}};
    for (const auto &[value, text] : accuracy)
        EXPECT_EQ(SharePosterService::learningRecord(1, false, {}, 1, value).rowValue(QStringLiteral("正确率")), text);
}

TEST_F(PosterRecordTest, RecordsOfTheEntryPoints)
{
    // The first number is the correct count and the fourth argument the total, the reverse of the
    // row order. Both are int, so a swap would compile; 7 and 8 differ to expose it. The true flag
    // selects the review subtitle.
    const SharePosterData learning = SharePosterService::learningRecord(7, true, QStringLiteral("俄语学习成就"), 8, 87.5);
    EXPECT_EQ(learning.type, SharePosterType::learningAchievement);
    EXPECT_EQ(learning.subtitle, QStringLiteral("复习完成"));
    // The whole list is compared, so labels, units and order all count.
    const SharePosterData::Rows learningRows = {{QStringLiteral("学习数量"), QStringLiteral("8 个")},
                                                {QStringLiteral("正确数量"), QStringLiteral("7 个")},
                                                {QStringLiteral("正确率"), QStringLiteral("87.5%")}};
    EXPECT_EQ(learning.rows, learningRows);
    EXPECT_FALSE(learning.footerText);

    const SharePosterData stats =
        SharePosterService::statisticsRecord(QStringLiteral("进阶"), 12, 340, 25, 90, 1200);
    // The rows do not follow the argument order: the total of 1200 is passed last but listed
    // first. Each number is different, so a mixed-up argument shows, and the 90 minutes appear as
    // 1.5 hours.
    const SharePosterData::Rows statsRows = {
        {QStringLiteral("累计学习"), QStringLiteral("1200 个单词")}, {QStringLiteral("已掌握"), QStringLiteral("340 个单词")},
        {QStringLiteral("连续学习"), QStringLiteral("12 天")},       {QStringLiteral("待复习"), QStringLiteral("25 个单词")},
        {QStringLiteral("学习时长"), QStringLiteral("1.5 小时")},    {QStringLiteral("学习等级"), QStringLiteral("进阶")}};
    EXPECT_EQ(stats.rows, statsRows);
    EXPECT_EQ(stats.footerText, QStringLiteral("继续加油，一起进步！"));
    EXPECT_EQ(sharePosterTypeName(stats.type), QStringLiteral("SharePosterType.statistics"));

    const SharePosterData checkIn = SharePosterService::dailyCheckInRecord(7, 50, 30);
    EXPECT_EQ(checkIn.title, QStringLiteral("📚 今日学习打卡"));
    EXPECT_EQ(checkIn.subtitle, QStringLiteral("连续学习 7 天"));
    EXPECT_EQ(checkIn.rowValue(QStringLiteral("今日学习")), QStringLiteral("50 个单词"));
    // The same label as on the statistics poster, but here in the hour and minute form.
    EXPECT_EQ(checkIn.rowValue(QStringLiteral("学习时长")), QStringLiteral("30分钟"));
    EXPECT_EQ(checkIn.rowValue(QStringLiteral("邀请码")), QStringLiteral("ZV2024"));
    // Asserted first, because the next line dereferences the optional.
    ASSERT_TRUE(checkIn.footerText);
    // Just the opening line is fixed; the text after the line break may change without failing
    // this test.
    EXPECT_TRUE(checkIn.footerText->startsWith(QStringLiteral("和我一起学俄语吧！\n")));

    const SharePosterData invite = SharePosterService::inviteRecord();
    EXPECT_EQ(invite.type, SharePosterType::inviteFriend);
    EXPECT_EQ(invite.title, QStringLiteral("邀请好友一起学俄语"));
}

TEST_F(PosterRecordTest, MilestoneSubtitleByType)
{
    struct Case {
        QString type;
        QString subtitle;
    };
    // The type picks the sentence around the value 30. An unknown type falls back to the
    // description, so the poster still has a subtitle.
    const std::vector<Case> cases = {
        {QStringLiteral("continuousDays"), QStringLiteral("连续学习 30 天")},
        {QStringLiteral("totalWords"), QStringLiteral("累计学习 30 个单词")},
        {QStringLiteral("masteryRate"), QStringLiteral("掌握率达到 30%")},
        {QStringLiteral("somethingNew"), QStringLiteral("一个月不间断")},
    };
    for (const Case &c : cases) {
        const SharePosterData data = SharePosterService::milestoneRecord(
            0xFF112233, 0xFF445566, QStringLiteral("一个月不间断"), QStringLiteral("star"), QStringLiteral("月度达人"),
            c.type, 30);
        EXPECT_EQ(data.subtitle, c.subtitle) << c.type.toStdString();
        EXPECT_EQ(data.rowValue(QStringLiteral("成就描述")), QStringLiteral("一个月不间断"));
        EXPECT_EQ(data.primaryColor, 0xFF112233u);
        EXPECT_EQ(data.iconName, QStringLiteral("star"));
        EXPECT_EQ(data.footerText, QStringLiteral("🎉 解锁新成就，继续加油！"));
    }
}

TEST_F(PosterRecordTest, EmptyInviteCodeLeavesOutTheInvitation)
{
    // Takes the invite code away from the user for the rest of the test. The check-in row stays
    // and shows 暂无, while the share text drops its invitation paragraph altogether.
    setUser(QStringLiteral("anna"), {});
    EXPECT_EQ(SharePosterService::dailyCheckInRecord(1, 1, 1).rowValue(QStringLiteral("邀请码")), QStringLiteral("暂无"));
    // Only learning posters list their rows in the text.
    for (const SharePosterData &data :
         {SharePosterService::statisticsRecord(QStringLiteral("初学"), 1, 1, 1, 1, 1),
          SharePosterService::dailyCheckInRecord(1, 1, 1), SharePosterService::inviteRecord(),
          SharePosterService::milestoneRecord(0, 0, QStringLiteral("d"), {}, QStringLiteral("标题"), {}, 1)}) {
        // The three line breaks come from an empty row section: two follow the title and one
        // precedes the slogan, with nothing in between. A learning poster has its heading and rows
        // there. The slogan is followed directly by the download line, where a user with a code
        // would have the invitation.
        EXPECT_EQ(SharePosterService::shareText(data), QStringLiteral("🎉 ") + data.title +
                                                           QStringLiteral("\n\n\nZorvik｜一起高效学俄语！\n\n"
                                                                          "下载体验：https://www.zorvik.app/download\n"));
    }
}
