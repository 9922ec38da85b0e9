/*
 * Turns learning results, check-ins, statistics, milestones and invitations into a poster image
 * and passes it to the system share, with plain text as the fallback. The record builders fill a
 * `SharePosterData`; the entry points hand it to `_generateAndSharePoster`, which loads and
 * decodes the avatar and QR code, renders the poster widget to PNG, saves it in the temp folder
 * and shares the file. A lost avatar or QR code leaves a gap in the data but does not stop the
 * poster, while a failed render or an exception leads to the text share. The shared state is the
 * replaceable avatar loader and the signed-in user, whose invite code is read when a text is
 * built. Saved posters stay on disk until `removeStalePosterFiles` clears them, which depends on
 * the file names `_savePoster` gives.
 */
#include "widgets/share_poster/share_poster_service.h"

#include "base/image_utils.h"

#include "base/http_utils.h"
#include "config/api.h"
#include "framework/app_paths.h"
#include "framework/async.h"
#include "framework/clock.h"
#include "framework/worker.h"
#include "global/user_manager.h"
#include "utils/log_utils.h"
#include "utils/share_poster/offscreen_renderer.h"
#include "utils/share_poster/poster_assets.h"
#include "utils/share_utils.h"
#include "widgets/share_poster/share_poster_widget.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUrl>
#include <QUrlQuery>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>

#include <cmath>
#include <stdexcept>

namespace {

// `step` is read as Latin-1, so Chinese text belongs in `message`, not in the step name.
void sharePosterServiceLog(const QString &message, const char *step, LogLevel level = LogLevel::debug)
{
    LogUtils::printLog(SharePosterService::tag, message, QString::fromLatin1(step), level);
}

// Keeps "nothing loaded" apart from "loaded but empty" in the log: no value gives "null", an empty
// array gives "0 bytes".
QString sizeText(const std::optional<QByteArray> &bytes)
{
    return bytes ? QStringLiteral("%1 bytes").arg(bytes->size()) : QStringLiteral("null");
}

// A user without a code gives an empty string. Both callers test for that: the check-in record
// prints 暂无 and the share text drops its invite lines.
QString currentInviteCode()
{
    return UserManager::instance().userInfo.value().inviteCode.value_or(QString());
}

// Holds the replacement loader in a function-local static, built on first use, so
// `setAvatarLoader` works however early it is called. It starts empty, which means the normal
// download.
SharePosterService::AvatarLoader &avatarLoader()
{
    static SharePosterService::AvatarLoader loader;
    return loader;
}

// `url` is taken by value because a coroutine copies its value parameters into its frame; a
// reference could dangle once the download suspends.
QCoro::Task<std::optional<QByteArray>> downloadImage(QString url)
{
    if (url.trimmed().isEmpty())
        co_return std::nullopt; // the default avatar shows; nothing to ask the server
    auto downloading = ImageUtils::getImageUint8ListFromUrl(url);
    co_return co_await std::move(downloading);
}

// Runs on a worker thread, so it works on its own copy of the bytes. The buffer points at that
// parameter and must not outlive this call.
QImage decodeFirstFrame(QByteArray bytes)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // There is no file name to tell the format from, so the reader goes by the data itself.
    reader.setDecideFormatFromContent(true);
    QImage image = reader.read();
    // `read` reports failure with a null image. Throwing instead carries the reader's message to
    // `_decodeImageToUiImage`, which logs it and returns no value.
    if (image.isNull())
        throw std::runtime_error(reader.errorString().toStdString());
    return image;
}

// One decimal, with NaN and infinity shown as zero: 87.46 gives "87.5", and a 0/0 accuracy gives
// "0.0" rather than "nan".
QString number(double value)
{
    return QString::number(std::isfinite(value) ? value : 0.0, 'f', 1);
}

} // namespace

// --- records -----------------------------------------------------------------------------------

QString SharePosterService::checkInDurationText(int minutes)
{
    // Clamped before the split, since C++ keeps the sign in the remainder: -5 would otherwise give
    // 0 hours and show "-5分钟". With the clamp, 45 gives "45分钟", 60 gives "1小时0分钟" and 135 gives
    // "2小时15分钟".
    minutes = std::max(0, minutes);
    const int hours = minutes / 60;
    const int rest = minutes % 60;
    if (hours == 0)
        return QString::number(rest) + QStringLiteral("分钟");
    return QString::number(hours) + QStringLiteral("小时") + QString::number(rest) + QStringLiteral("分钟");
}

// Decimal hours, unlike the check-in text: 90 minutes gives "1.5 小时" and 20 gives "0.3 小时".
// Dividing by 60.0 keeps the fraction that an integer division would drop.
QString SharePosterService::statisticsHoursText(int minutes)
{
    return number(std::max(0, minutes) / 60.0) + QStringLiteral(" 小时");
}

SharePosterData SharePosterService::learningRecord(int correctCount, bool isReview, const QString &title,
                                                   int learnedCount, double accuracy)
{
    SharePosterData data;
    data.type = SharePosterType::learningAchievement;
    data.title = title;
    data.subtitle = isReview ? QStringLiteral("复习完成") : QStringLiteral("学习完成");
    data.rows = {{QStringLiteral("学习数量"), QString::number(learnedCount) + QStringLiteral(" 个")},
                 {QStringLiteral("正确数量"), QString::number(correctCount) + QStringLiteral(" 个")},
                 {QStringLiteral("正确率"), number(accuracy) + QStringLiteral("%")}};
    return data;
}

// The invite code is read here, once, so the poster row shows the code as it was when the record
// was built; the share text reads it again later.
SharePosterData SharePosterService::dailyCheckInRecord(int streakDays, int wordsToday, int minutesToday)
{
    const QString code = currentInviteCode();
    SharePosterData data;
    data.type = SharePosterType::dailyCheckIn;
    data.title = QStringLiteral("📚 今日学习打卡");
    data.subtitle = QStringLiteral("连续学习 ") + QString::number(streakDays) + QStringLiteral(" 天");
    data.rows = {{QStringLiteral("今日学习"), QString::number(wordsToday) + QStringLiteral(" 个单词")},
                 {QStringLiteral("学习时长"), checkInDurationText(minutesToday)},
                 {QStringLiteral("邀请码"), code.isEmpty() ? QStringLiteral("暂无") : code}};
    data.footerText = QStringLiteral("和我一起学俄语吧！\n新用户注册时填写我的邀请码，一起领取学习奖励");
    return data;
}

// Carries just the type and title; subtitle, rows and footer keep their defaults.
SharePosterData SharePosterService::inviteRecord()
{
    SharePosterData data;
    data.type = SharePosterType::inviteFriend;
    data.title = QStringLiteral("邀请好友一起学俄语");
    return data;
}

// Five `int` parameters follow each other, so two swapped arguments still compile. The rows below
// use another order than the signature, so match them by name when changing either.
SharePosterData SharePosterService::statisticsRecord(const QString &levelText, int streakDays, int masteredWords,
                                                     int wordsToReview, int totalMinutes, int totalLearnedWords)
{
    SharePosterData data;
    data.type = SharePosterType::statistics;
    data.title = QStringLiteral("我的学习统计");
    data.subtitle = QStringLiteral("俄语学习进度报告");
    const QString words = QStringLiteral(" 个单词");
    data.rows = {{QStringLiteral("累计学习"), QString::number(totalLearnedWords) + words},
                 {QStringLiteral("已掌握"), QString::number(masteredWords) + words},
                 {QStringLiteral("连续学习"), QString::number(streakDays) + QStringLiteral(" 天")},
                 {QStringLiteral("待复习"), QString::number(wordsToReview) + words},
                 {QStringLiteral("学习时长"), statisticsHoursText(totalMinutes)},
                 {QStringLiteral("学习等级"), levelText}};
    data.footerText = QStringLiteral("继续加油，一起进步！");
    return data;
}

// The milestone type picks the subtitle: "continuousDays" with 30 gives "连续学习 30 天", "masteryRate"
// with 80 gives "掌握率达到 80%". An unknown type falls back to `description`, which then appears both
// as the subtitle and in the row below; `threshold` is not shown in that case.
SharePosterData SharePosterService::milestoneRecord(QRgb mainColor, QRgb secondColor, const QString &description,
                                                    const QString &iconName, const QString &title,
                                                    const QString &milestoneType, int threshold)
{
    SharePosterData data;
    data.type = SharePosterType::milestoneAchievement;
    data.title = title;
    const QString n = QString::number(threshold);
    if (milestoneType == QLatin1String("continuousDays"))
        data.subtitle = QStringLiteral("连续学习 ") + n + QStringLiteral(" 天");
    else if (milestoneType == QLatin1String("totalWords"))
        data.subtitle = QStringLiteral("累计学习 ") + n + QStringLiteral(" 个单词");
    else if (milestoneType == QLatin1String("masteryRate"))
        data.subtitle = QStringLiteral("掌握率达到 ") + n + QStringLiteral("%");
    else
        data.subtitle = description;
    data.rows = {{QStringLiteral("成就描述"), description}};
    data.footerText = QStringLiteral("🎉 解锁新成就，继续加油！");
    // The record builders for the other poster types leave the colours and the icon name at their
    // defaults.
    data.primaryColor = mainColor;
    data.secondaryColor = secondColor;
    data.iconName = iconName;
    return data;
}

QString SharePosterService::shareText(const SharePosterData &data)
{
    QString text;
    // Ends every piece with a newline, so `line({})` writes a blank line and the finished text
    // also ends in a newline.
    const auto line = [&text](const QString &content) { text += content + QLatin1Char('\n'); };
    line(QStringLiteral("🎉 ") + data.title);
    line({});
    // Subtitle and rows go into the text for learning results alone. The other types skip this
    // block, so their figures appear on the poster but not in the text.
    if (data.type == SharePosterType::learningAchievement) {
        line(QStringLiteral("📊 ") + data.subtitle);
        for (const auto &[label, value] : data.rows)
            line(QStringLiteral("• ") + label + QStringLiteral("：") + value);
    }
    line({});
    line(QStringLiteral("Zorvik｜一起高效学俄语！"));
    const QString code = currentInviteCode();
    if (!code.isEmpty()) {
        line({});
        line(QStringLiteral("🎁 我的邀请码：") + code);
        line(QStringLiteral("新用户注册时填写邀请码，一起领取学习奖励！"));
    }
    line({});
    line(QStringLiteral("下载体验：") + PosterAssets::downloadPageUrl());
    return text;
}

// --- entry points ------------------------------------------------------------------------------

QCoro::Task<> SharePosterService::shareLearningPoster(int correctCount, bool isReview, QString title,
                                                      int learnedCount, double accuracy)
{
    // The record is built before the pipeline starts, outside its `try`, so an exception thrown
    // while building it goes to the caller and does not lead to the text share.
    auto sharing = _generateAndSharePoster(learningRecord(correctCount, isReview, title, learnedCount, accuracy));
    co_await sharing;
}

QCoro::Task<> SharePosterService::shareDailyCheckInPoster(int streakDays, int wordsToday, int minutesToday)
{
    auto sharing = _generateAndSharePoster(dailyCheckInRecord(streakDays, wordsToday, minutesToday));
    co_await sharing;
}

QCoro::Task<> SharePosterService::shareInvitePoster()
{
    auto sharing = _generateAndSharePoster(inviteRecord());
    co_await sharing;
}

QCoro::Task<> SharePosterService::shareStatisticsPoster(QString levelText, int streakDays, int masteredWords,
                                                        int wordsToReview, int totalMinutes, int totalLearnedWords)
{
    // Arguments must keep the order of `statisticsRecord`; the compiler cannot tell the five
    // counts apart.
    auto sharing = _generateAndSharePoster(statisticsRecord(levelText, streakDays, masteredWords, wordsToReview, totalMinutes, totalLearnedWords));
    co_await sharing;
}

QCoro::Task<> SharePosterService::shareMilestonePoster(QRgb mainColor, QRgb secondColor, QString description,
                                                       QString iconName, QString title, QString milestoneType,
                                                       int threshold)
{
    auto sharing = _generateAndSharePoster(milestoneRecord(mainColor, secondColor, description, iconName, title, milestoneType, threshold));
    co_await sharing;
}

// Replaces the loader for later posters; an empty function brings the normal download back. The
// loader is a plain static without a lock, so set it on the thread that makes the posters.
void SharePosterService::setAvatarLoader(AvatarLoader loader)
{
    avatarLoader() = std::move(loader);
}

// --- pipeline ----------------------------------------------------------------------------------

QCoro::Task<> SharePosterService::_generateAndSharePoster(SharePosterData data)
{
    // C++ forbids `co_await` inside a catch handler, so the handler just stores the exception, and
    // the text share is awaited after the `try` block has ended.
    std::exception_ptr failure;
    bool fallBack = false;
    try {
        sharePosterServiceLog(QStringLiteral("开始生成分享海报"), "generate.start");
        sharePosterServiceLog(QStringLiteral("开始加载头像和二维码"), "generate.load");
        // Both loads start at once (tasks run eagerly) and are awaited together.
        auto avatarLoad = _loadAvatar(UserManager::instance().getAvatar());
        // `_loadQRCode` never suspends, so its result is ready when this call returns; the wait
        // below is in practice for the avatar.
        auto qrLoad = _loadQRCode();
        const std::optional<QByteArray> avatarBytes = co_await avatarLoad;
        const std::optional<QByteArray> qrBytes = co_await qrLoad;
        sharePosterServiceLog(QStringLiteral("资源加载完成 - 头像: ") + sizeText(avatarBytes)
                + QStringLiteral(", 二维码: ") + sizeText(qrBytes),
            "generate.loaded");

        // Stays null when the avatar did not load or did not decode, and goes to the poster widget
        // like that. The QR code below follows the same rule.
        QImage avatar;
        if (avatarBytes) {
            sharePosterServiceLog(QStringLiteral("开始解码头像"), "generate.decodeAvatar");
            auto decoding = _decodeImageToUiImage(*avatarBytes);
            const std::optional<QImage> decoded = co_await decoding;
            sharePosterServiceLog(
                QStringLiteral("头像解码") + (decoded ? QStringLiteral("成功") : QStringLiteral("失败")),
                "generate.avatarDecoded");
            if (decoded)
                avatar = *decoded;
        }
        QImage qrCode;
        if (qrBytes) {
            sharePosterServiceLog(QStringLiteral("开始解码二维码"), "generate.decodeQr");
            auto decoding = _decodeImageToUiImage(*qrBytes);
            const std::optional<QImage> decoded = co_await decoding;
            sharePosterServiceLog(
                QStringLiteral("二维码解码") + (decoded ? QStringLiteral("成功") : QStringLiteral("失败")),
                "generate.qrDecoded");
            if (decoded)
                qrCode = *decoded;
        }

        sharePosterServiceLog(QStringLiteral("开始创建海报Widget"), "generate.widget");
        sharePosterServiceLog(QStringLiteral("开始将Widget转换为图片"), "generate.render");
        // `data` is passed as a copy, not moved, because its title and text are still needed for
        // the share and for the fallback.
        auto rendering = _widgetToImage(data, avatar, qrCode);
        const std::optional<QByteArray> png = co_await rendering;
        // No image is an expected outcome and not an exception: it is logged as a warning and
        // leads to the text share.
        if (!png) {
            sharePosterServiceLog(QStringLiteral("海报图片生成失败，使用文本分享"), "generate.noImage", LogLevel::warn);
            fallBack = true;
        } else {
            sharePosterServiceLog(
                QStringLiteral("海报图片生成成功，大小: %1 bytes").arg(png->size()), "generate.image");
            // Throws when the file cannot be written, which ends in the handler below and so in
            // the text share.
            const QString path = _savePoster(*png);
            sharePosterServiceLog(QStringLiteral("海报已保存到: ") + path, "generate.saved");
            sharePosterServiceLog(QStringLiteral("开始分享海报图片"), "generate.share");
            // The file stays: the receiving side may read it after this call returns.
            const QStringList files{path};
            // The two callbacks capture nothing, so they stay valid even if they run after this
            // coroutine has ended. A failure reported here is logged and does not set `fallBack`;
            // an exception from the share does.
            const ShareUtils::OnError onError = [](const QString &error) {
                sharePosterServiceLog(QStringLiteral("海报分享失败: ") + error, "share.error", LogLevel::error);
            };
            const ShareUtils::OnSuccess onSuccess
                = [] { sharePosterServiceLog(QStringLiteral("海报分享成功"), "share.done"); };
            auto sharing = ShareUtils::shareFiles(files, onError, onSuccess, data.title, _getShareText(data));
            co_await sharing;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        sharePosterServiceLog(
            QStringLiteral("生成海报异常: ") + fw::describeException(failure) + QStringLiteral("\n堆栈: (无)"),
            "generate.error", LogLevel::error);
        fallBack = true;
    }
    // Runs outside the `try`, so an exception from the text share itself reaches the caller of the
    // entry point.
    if (fallBack)
        co_await _fallbackTextShare(data);
}

QCoro::Task<std::optional<QByteArray>> SharePosterService::_loadAvatar(QString url)
{
    // A replacement loader receives the URL as it is, even when blank; the blank check belongs to
    // `downloadImage`.
    if (avatarLoader()) {
        auto loading = avatarLoader()(url);
        co_return co_await loading;
    }
    auto loading = downloadImage(url);
    co_return co_await loading;
}

QCoro::Task<std::optional<QByteArray>> SharePosterService::_loadQRCode()
{
    sharePosterServiceLog(QStringLiteral("开始加载二维码图片"), "qr.start");
    const std::optional<QByteArray> bytes = PosterAssets::bytes(PosterAssets::Asset::qr);
    if (!bytes) {
        sharePosterServiceLog(
            QStringLiteral("加载二维码异常: 无法读取资源 ") + PosterAssets::name(PosterAssets::Asset::qr), "qr.error",
            LogLevel::warn);
        co_return std::nullopt;
    }
    sharePosterServiceLog(QStringLiteral("二维码加载成功，大小: %1 bytes").arg(bytes->size()), "qr.done");
    co_return bytes;
}

QCoro::Task<std::optional<QImage>> SharePosterService::_decodeImageToUiImage(QByteArray bytes)
{
    std::optional<QImage> result;
    QString failure;
    try {
        // Large avatars decode off the UI thread.
        QFuture<QImage> decoding = QtConcurrent::run(decodeFirstFrame, bytes);
        // `result` is assigned only when the decode succeeds, so an empty `result` after the `try`
        // means failure and `failure` holds the reason.
        result = co_await fw::afterWork(std::move(decoding));
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    } catch (...) {
        failure = QStringLiteral("未知错误");
    }
    if (!result) {
        sharePosterServiceLog(QStringLiteral("图片解码失败: ") + failure, "decode.error", LogLevel::warn);
        co_return std::nullopt;
    }
    sharePosterServiceLog(QStringLiteral("图片解码成功"), "decode.done");
    co_return result;
}

QCoro::Task<std::optional<QByteArray>> SharePosterService::_widgetToImage(SharePosterData data, QImage avatar,
                                                                         QImage qrCode)
{
    OffscreenRenderer::Settings settings;
    settings.logicalSize = QSize(SharePosterWidget::posterWidth, SharePosterWidget::posterHeight);
    settings.pixelRatio = posterPixelRatio;
    settings.waitMs = renderWaitMs;
    settings.tag = tag;
    // Data and images are moved out of this coroutine's own parameters, and the `unique_ptr` then
    // hands the widget over to the renderer; none of them may be used here afterwards.
    auto view = std::make_unique<SharePosterWidget>(std::move(data), std::move(avatar), std::move(qrCode));
    auto rendering = OffscreenRenderer::widgetToImage(std::move(view), settings);
    co_return co_await rendering;
}

QString SharePosterService::_savePoster(const QByteArray &png)
{
    const QString dir = fw::AppPaths::tempDir();
    // No folder (it could not be made): never fall back to the working directory or "/".
    if (dir.isEmpty())
        throw std::runtime_error("临时目录不可用");
    // The creation time in the name is what `removeStalePosterFiles` reads back, so a change to
    // this pattern must be made in its expression too. At 1700000000000 the first name ends in
    // "1700000000000.png" and a second in the same millisecond in "1700000000000_1.png".
    const QString stem = dir + QLatin1Char('/') + filePrefix + QString::number(fw::Clock::instance().nowMs());
    QString path = stem + QStringLiteral(".png");
    // Two shares within one millisecond must not write over each other's file.
    for (int n = 1; QFileInfo::exists(path); ++n)
        path = stem + QLatin1Char('_') + QString::number(n) + QStringLiteral(".png");
    // `QSaveFile` writes to a temporary file and puts it at `path` on `commit`, so a failed or
    // short write leaves no half-written PNG there.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(png) != png.size() || !file.commit())
        throw std::runtime_error(("无法保存海报: " + path + " " + file.errorString()).toStdString());
    return path;
}

QCoro::Task<> SharePosterService::_fallbackTextShare(SharePosterData data)
{
    // `shareText` takes the text first and the title second, the reverse of the last two arguments
    // of `shareFiles`.
    auto sharing = ShareUtils::shareText(_getShareText(data), data.title);
    co_await sharing;
}

// Deletes posters made before this call and returns how many went. One file that cannot be deleted
// is logged and skipped; an exception ends the pass, and the count so far is still returned.
int SharePosterService::removeStalePosterFiles()
{
    int removed = 0;
    try {
        // Taken before the folder is listed, so a poster saved while the loop runs carries a stamp
        // at or after the cutoff and is kept.
        const qint64 cutoffMs = fw::Clock::instance().nowMs();
        // Captures the milliseconds and ignores the optional counter:
        // "share_poster_1700000000000_1.png" gives 1700000000000.
        static const QRegularExpression name(QStringLiteral("^share_poster_(\\d+)(?:_\\d+)?\\.png$"));
        const QString temp = fw::AppPaths::tempDir();
        if (temp.isEmpty())
            return 0; // QDir("") would be the working directory
        QDir dir(temp);
        const QFileInfoList files =
            dir.entryInfoList({filePrefix + QStringLiteral("*.png")}, QDir::Files | QDir::Hidden | QDir::System);
        for (const QFileInfo &info : files) {
            const QRegularExpressionMatch match = name.match(info.fileName());
            bool parsed = false;
            const qint64 madeMs = match.hasMatch() ? match.captured(1).toLongLong(&parsed) : 0;
            // The time in the name wins over the file's own date. The modification time steps in
            // when the name does not match or its digits overflow 64 bits, so such a file is still
            // judged by age and not by a stamp of 0.
            const qint64 stamp = parsed ? madeMs : info.lastModified().toMSecsSinceEpoch();
            // A poster of this run (made after the call began) is still in use.
            if (stamp >= cutoffMs)
                continue;
            if (QFile::remove(info.absoluteFilePath()))
                ++removed;
            else
                sharePosterServiceLog(
                    QStringLiteral("删除旧海报失败: ") + info.absoluteFilePath(), "cleanup.error", LogLevel::warn);
        }
        if (removed > 0)
            sharePosterServiceLog(QStringLiteral("已删除旧海报文件: %1个").arg(removed), "cleanup.done");
    } catch (...) {
        sharePosterServiceLog(QStringLiteral("清理旧海报异常: ") + fw::describeException(std::current_exception()),
            "cleanup.exception", LogLevel::error);
    }
    return removed;
}
