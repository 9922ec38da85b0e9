// Posters rendered off-screen through the whole share pipeline: size, layout colours, the
// avatar and QR fall-backs, and the text-only fall-back.
#include "posters_fixture.h"

#include "design/design_tokens.h"
#include "framework/app_paths.h"
#include "support/images.h"
#include "widgets/share_poster/invite_poster_components.h"
#include "widgets/share_poster/share_poster_widget.h"

#include <QDir>
#include <QRegularExpression>

using namespace postertest;
using testsupport::near;

namespace {

// Rectangles and probe points here are in logical units of the 375 × 600 poster; multiply by this
// ratio to get pixels. The expected 1125 × 1800 image means a factor of 3.
constexpr qreal kRatio = SharePosterService::posterPixelRatio;
// The user-info band of the standard and milestone layouts, and the QR box of their footer.
const QRectF kUserBand(20, 82, 335, 50);
// Centred on the poster: 145.5 + 84 / 2 is 187.5, half of 375. At 3 pixels per unit the box is 252
// × 252, or 63504 pixels, which puts the pixel thresholds below in proportion.
const QRectF kFooterQr(145.5, 455, 84, 84);

// Paints the widget directly, without the loading, file and share steps of the service. A null
// avatar or QR picture means that none was loaded beforehand, which leaves the choice of a
// fallback to the widget. The fixed pixel format keeps the colour checks independent of what the
// renderer returns.
QImage renderDirect(const SharePosterData &data, const QImage &avatar = {}, const QImage &qr = {})
{
    SharePosterWidget view(data, avatar, qr);
    return OffscreenRenderer::paint(view, QSize(375, 600), kRatio).convertToFormat(QImage::Format_ARGB32);
}

// Lists files by the poster name pattern, so that other files in the folder do not disturb a check
// that no poster was written.
QStringList posterFiles(const QString &dir)
{
    return QDir(dir).entryList({QStringLiteral("share_poster_*.png")}, QDir::Files);
}

} // namespace

class PosterRenderTest : public PosterTest {};

TEST_F(PosterRenderTest, LearningPosterIsAFullSizePngWithTheShareText)
{
    runTask(SharePosterService::shareLearningPoster(7, false, QStringLiteral("本课完成"), 8, 87.5));

    ASSERT_EQ(calls.size(), 1);
    const ShareCall &call = calls.first();
    ASSERT_TRUE(call.files);
    EXPECT_EQ(call.subject, QStringLiteral("本课完成"));
    // Compared as a whole, because blank lines and paragraph order are part of the text. This is
    // the full form: rows from the record, then the invitation with the user's code, then the
    // download line.
    EXPECT_EQ(call.text, QStringLiteral("🎉 本课完成\n"
                                        "\n"
                                        "📊 学习完成\n"
                                        "• 学习数量：8 个\n"
                                        "• 正确数量：7 个\n"
                                        "• 正确率：87.5%\n"
                                        "\n"
                                        "Zorvik｜一起高效学俄语！\n"
                                        "\n"
                                        "🎁 我的邀请码：ZV2024\n"
                                        "新用户注册时填写邀请码，一起领取学习奖励！\n"
                                        "\n"
                                        "下载体验：https://www.zorvik.app/download\n"));
    // For an empty list value(0) gives an empty string, so the checks below fail instead of
    // reading out of range.
    const QString path = call.paths.value(0);
    EXPECT_TRUE(path.startsWith(fw::AppPaths::tempDir() + QStringLiteral("/share_poster_")));
    EXPECT_TRUE(path.endsWith(QStringLiteral(".png")));

    const QImage poster = sharedPoster(QStringLiteral("learning.png"));
    ASSERT_EQ(poster.size(), QSize(1125, 1800));
    // Background starts at the theme primary colour in the top left corner; the card is white.
    EXPECT_TRUE(near(poster.pixelColor(2, 2), DesignTokens::primary(), 24)) << poster.pixelColor(2, 2).name().toStdString();
    // Logical point (30, 220) is pixel (90, 660).
    EXPECT_TRUE(near(poster.pixelColor(int(30 * kRatio), int(220 * kRatio)), Qt::white, 2));
    // The real QR asset is drawn in the footer.
    EXPECT_GT(countPixels(poster, kFooterQr, kRatio, isDark), 1000);
}

TEST_F(PosterRenderTest, EveryLayoutRendersAtTheSameSize)
{
    struct Case {
        const char *file;
        SharePosterData data;
        QPoint probe;      // logical point of the background
        QColor background; // expected colour there
    };
    // Check-in posters have a background colour of their own, not the theme's.
    const QColor checkIn = QColor::fromRgba(0xFF6C5CE7);
    // Equal to the first colour passed to milestoneRecord below: that layout takes its background
    // from the record.
    const QColor fire = QColor::fromRgba(0xFFFF5722);
    const std::vector<Case> cases = {
        {"statistics.png", SharePosterService::statisticsRecord(QStringLiteral("进阶学习者"), 12, 340, 25, 90, 800),
         {1, 1}, DesignTokens::primary()},
        {"checkin.png", SharePosterService::dailyCheckInRecord(7, 50, 135), {1, 1}, checkIn},
        {"milestone.png",
         SharePosterService::milestoneRecord(0xFFFF5722, 0xFFFF9800, QStringLiteral("连续学习30天，习惯已养成"),
                                             QStringLiteral("local_fire_department"), QStringLiteral("坚持不懈"),
                                             QStringLiteral("continuousDays"), 30),
         {1, 1}, fire},
        {"invite.png", SharePosterService::inviteRecord(), {187, 1}, DesignTokens::primary()},
    };
    const QImage qr = PosterAssets::image(PosterAssets::Asset::qr);
    // The picture is saved before anything is checked, so a failing layout can still be looked at.
    // The size is asserted before a pixel is read; a wrong size ends the test and skips the
    // remaining layouts.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        const QImage image = renderDirect(c.data, {}, qr);
        testenv::savePng(image, testenv::artefactDir(QStringLiteral("posters")) + QLatin1Char('/') + QString::fromLatin1(c.file));
        ASSERT_EQ(image.size(), QSize(1125, 1800));
        // The probe is scaled to pixels: (1, 1) becomes (3, 3), and the middle of the top edge for
        // the invite layout, (187, 1), becomes (561, 3).
        const QColor at = image.pixelColor(c.probe * kRatio);
        EXPECT_TRUE(near(at, c.background, 24)) << at.name().toStdString();
    }
}

TEST(InvitePosterTexts, ThePosterPromisesTheRewardTheInvitationRulesGive)
{
    // Every "N 天" the poster names must be the rules' reward, and the poster names it.
    const QRegularExpression days(QStringLiteral("(\\d+)\\s*天"));
    // The captured number is the reference for the poster texts. It stays a string, so the
    // comparison is by digits, not by value.
    const QRegularExpressionMatch rule = days.match(InvitePosterComponents::rewardRule);
    ASSERT_TRUE(rule.hasMatch());
    // Counts the day numbers found. If the wording changed so that none matched, the loop would
    // check nothing and pass, which the final count prevents.
    int named = 0;
    for (const QString &text : { InvitePosterComponents::rewardHeading, InvitePosterComponents::rewardHeadline,
             InvitePosterComponents::rewardNote }) {
        SCOPED_TRACE(text.toStdString());
        for (QRegularExpressionMatchIterator it = days.globalMatch(text); it.hasNext(); ++named)
            EXPECT_EQ(it.next().captured(1), rule.captured(1));
    }
    EXPECT_GE(named, 1);
    // The rules give it for registering and signing in, as a VIP membership, to both sides.
    for (const char *condition : { "注册", "登录", "VIP" })
        EXPECT_TRUE(InvitePosterComponents::rewardHeadline.contains(QString::fromUtf8(condition))) << condition;
    EXPECT_TRUE(InvitePosterComponents::rewardNote.contains(QStringLiteral("双方")));
}

TEST_F(PosterRenderTest, MissingAvatarShowsTheDefaultOne)
{
    const QColor red(220, 20, 20);
    const auto isRed = [&](QColor c) { return near(c, red, 30); };
    // The default avatar: the primary and secondary colours at 30% over white.
    const QColor tint = QColor::fromRgbF(0.7 + 0.3 * DesignTokens::primary().redF(),
                                         0.7 + 0.3 * DesignTokens::primary().greenF(),
                                         0.7 + 0.3 * DesignTokens::primary().blueF());
    // Each channel of the tint is 0.7 + 0.3 × the primary channel, so a channel of 0 becomes about
    // 179 of 255 and a full one stays full. The tolerance of 16 allows for blending.
    const auto isDefaultFill = [&](QColor c) { return near(c, tint, 16); };
    struct Case {
        const char *name;
        std::optional<QByteArray> avatar;
        bool showsPicture;
    };
    // Bytes that do not decode must end like a missing avatar, not in an empty circle or a failed
    // share.
    const std::vector<Case> cases = {
        {"avatar", testsupport::pngBytes(red, QSize(40, 40)), true},
        {"no avatar", std::nullopt, false},
        {"bytes that do not decode", QByteArray("not a picture"), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each row starts with no recorded share, so the poster checked below belongs to this row.
        calls.clear();
        serveAvatar(c.avatar);
        runTask(SharePosterService::shareLearningPoster(1, true, QStringLiteral("复习"), 1, 100));
        // The flag is formatted as 1 or 0, so the two rows without a picture use the same name,
        // avatar_0.png.
        const QImage poster = sharedPoster(QStringLiteral("avatar_%1.png").arg(c.showsPicture));
        ASSERT_FALSE(poster.isNull());
        // Both colours are counted in every row: where one passes 500 pixels the other must not,
        // so the picture and the default avatar cannot both be showing. The band covers 1005 × 150
        // pixels.
        EXPECT_EQ(countPixels(poster, kUserBand, kRatio, isRed) > 500, c.showsPicture);
        EXPECT_EQ(countPixels(poster, kUserBand, kRatio, isDefaultFill) > 500, !c.showsPicture);
    }
}

TEST_F(PosterRenderTest, DefaultAvatarLetterAndUserName)
{
    struct Case {
        QString nickname;
        QString letter;
        QString name;
    };
    // The letter is the first character of the displayed name, upper-cased for the avatar only:
    // anna gives A but stays anna as a name. Without a nickname both come from the default name
    // 俄语学习者.
    const std::vector<Case> cases = {
        {QStringLiteral("anna"), QStringLiteral("A"), QStringLiteral("anna")},
        {QString(), QStringLiteral("俄"), QStringLiteral("俄语学习者")},
        {QStringLiteral("小明"), QStringLiteral("小"), QStringLiteral("小明")},
    };
    for (const Case &c : cases) {
        setUser(c.nickname, {});
        EXPECT_EQ(SharePosterWidget::defaultAvatarLetter(), c.letter);
        EXPECT_EQ(SharePosterWidget::userName(), c.name);
    }
}

TEST_F(PosterRenderTest, MissingQrFallsBackToTheAssetThenToThePlaceholder)
{
    const QImage qr = PosterAssets::image(PosterAssets::Asset::qr);
    // Without the asset the first two renderings would prove nothing, so the test stops here.
    ASSERT_FALSE(qr.isNull());
    const SharePosterData data = SharePosterService::learningRecord(3, false, QStringLiteral("学习"), 4, 75);
    const auto isPlaceholderGrey = [](QColor c) { return near(c, QColor::fromRgba(0xFFEEEEEE), 3); };

    const QImage withQr = renderDirect(data, {}, qr);
    const QImage fromAsset = renderDirect(data); // no ready picture: the asset is drawn
    // The override stays in force for everything below, including the shared poster, so both
    // renderings that need the real asset have to come before it.
    PosterAssets::overridePath(PosterAssets::Asset::qr, home + QStringLiteral("/missing.png"));
    const QImage placeholder = renderDirect(data);
    testenv::savePng(placeholder, testenv::artefactDir(QStringLiteral("posters")) + QStringLiteral("/qr_placeholder.png"));

    EXPECT_GT(countPixels(withQr, kFooterQr, kRatio, isDark), 1000);
    EXPECT_GT(countPixels(fromAsset, kFooterQr, kRatio, isDark), 1000);
    // Exactly zero dark pixels, so no part of a QR code is left. The grey count on the next line
    // shows that the placeholder is drawn and the box is not just blank; 10000 is about a sixth of
    // its pixels.
    EXPECT_EQ(countPixels(placeholder, kFooterQr, kRatio, isDark), 0);
    EXPECT_GT(countPixels(placeholder, kFooterQr, kRatio, isPlaceholderGrey), 10000);

    // Through the pipeline: the QR load fails, is logged, and the poster is still shared.
    LogCapture log(SharePosterService::tag);
    runTask(SharePosterService::shareInvitePoster());
    // Matched by prefix, as the rest of the line holds the details of the error.
    EXPECT_EQ(log.countStartingWith(QStringLiteral("加载二维码异常: ")), 1);
    // No avatar is served in this test, so both pictures are null and the pipeline still goes on
    // to render.
    EXPECT_EQ(log.countStartingWith(QStringLiteral("资源加载完成 - 头像: null, 二维码: null")), 1);
    EXPECT_FALSE(sharedPoster(QStringLiteral("invite_no_qr.png")).isNull());
}

// Unlike the footer of the learning poster, this layout neither draws the asset by itself nor
// shows a placeholder when no QR picture is passed in.
TEST_F(PosterRenderTest, CheckInLayoutShowsNoQrBoxWithoutAQrPicture)
{
    const SharePosterData data = SharePosterService::dailyCheckInRecord(3, 20, 45);
    const QImage qr = PosterAssets::image(PosterAssets::Asset::qr);
    // Centred as well: 137.5 + 60 is 187.5.
    const QRectF qrBox(137.5, 460, 120, 120);
    const auto isWhite = [](QColor c) { return near(c, Qt::white, 4); };
    // With a QR picture the bottom of the poster holds a white box; without, the card runs on.
    EXPECT_GT(countPixels(renderDirect(data, {}, qr), qrBox, kRatio, isDark), 1000);
    EXPECT_EQ(countPixels(renderDirect(data), qrBox, kRatio, isDark), 0);
    // This strip lies within the lower part of the QR box, from 560 to 570, and holds 360 × 30 =
    // 10800 pixels.
    EXPECT_GT(countPixels(renderDirect(data), QRectF(137.5, 560, 120, 10), kRatio, isWhite), 1000);
}

TEST_F(PosterRenderTest, RenderingFailureSharesTheTextAloneAndWritesNoFile)
{
    struct Case {
        const char *name;
        OffscreenRenderer::Encoder encoder;
        const char *logged;
    };
    // Two ways to fail, each with its own log line: an encoder that returns nothing and one that
    // throws. The second lambda needs its return type written out, since it has no return
    // statement to deduce it from.
    const std::vector<Case> cases = {
        {"no bytes", [](const QImage &) { return QByteArray(); }, "图片字节数据为空"},
        {"encoder throws", [](const QImage &) -> QByteArray { throw std::runtime_error("编码失败"); },
         "Widget转图片失败: 编码失败"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        calls.clear();
        LogCapture log(SharePosterService::tag);
        // Replaces the encoder for the whole renderer, so it has to be set before the share
        // starts.
        OffscreenRenderer::setEncoder(c.encoder);
        runTask(SharePosterService::shareStatisticsPoster(QStringLiteral("初学者"), 1, 2, 3, 60, 10));
        // A single call without files: the service goes straight to text and does not try a
        // picture share first.
        ASSERT_EQ(calls.size(), 1);
        EXPECT_FALSE(calls[0].files);
        EXPECT_EQ(calls[0].subject, QStringLiteral("我的学习统计"));
        EXPECT_TRUE(calls[0].text.startsWith(QStringLiteral("🎉 我的学习统计\n")));
        // Two lines are expected, the cause here and then the switch to text, so the log tells why
        // a user received no picture.
        EXPECT_EQ(log.countStartingWith(QString::fromUtf8(c.logged)), 1);
        EXPECT_EQ(log.countStartingWith(QStringLiteral("海报图片生成失败，使用文本分享")), 1);
        EXPECT_TRUE(posterFiles(fw::AppPaths::tempDir()).isEmpty());
    }
}

TEST_F(PosterRenderTest, UnwritableTempFolderFallsBackToText)
{
    // A regular file where the temporary folder should be: the save fails (root ignores modes).
    const QString temp = fw::AppPaths::tempDir();
    // The folder has to go first, since a file cannot be created under the name of an existing
    // directory.
    QDir(temp).removeRecursively();
    QFile blocker(temp);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    LogCapture log(SharePosterService::tag);
    runTask(SharePosterService::shareInvitePoster());
    // Removed before the checks, because a failing assertion leaves the test early and would leave
    // the file in the folder's place.
    QFile::remove(temp);
    ASSERT_EQ(calls.size(), 1);
    EXPECT_FALSE(calls[0].files);
    EXPECT_EQ(calls[0].subject, QStringLiteral("邀请好友一起学俄语"));
    // The failed save is logged as an exception in making the poster, and the share still goes out
    // as text.
    EXPECT_EQ(log.countStartingWith(QStringLiteral("生成海报异常: ")), 1);
}

TEST_F(PosterRenderTest, FailedPictureShareHasNoTextFallback)
{
    // With true the recording backend notes the call and then fails. It keeps a plain pointer to
    // calls, which has to outlive it.
    ShareUtils::setBackend(std::make_unique<RecordingShare>(&calls, true));
    LogCapture log(SharePosterService::tag);
    runTask(SharePosterService::shareDailyCheckInPoster(2, 10, 5));
    // One call, with files: once a picture share was attempted, its failure is logged and no
    // second, text-only share follows.
    ASSERT_EQ(calls.size(), 1);
    EXPECT_TRUE(calls[0].files);
    EXPECT_EQ(log.countStartingWith(QStringLiteral("海报分享失败: 分享面板不可用")), 1);
    EXPECT_EQ(log.countStartingWith(QStringLiteral("海报分享成功")), 0);
}
