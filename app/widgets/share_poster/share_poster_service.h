#pragma once

#include "utils/share_poster/share_poster_data.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <QCoroTask>

#include <functional>
#include <optional>

/// Turns a learning result, a day of study, the invitation, the statistics or a milestone into a
/// 1125 × 1800 PNG poster (SharePosterWidget rendered off-screen at ratio 3), saves it in the
/// temporary folder as "share_poster_<epoch ms>.png" and shares it with a share text; when no
/// picture can be made the text alone is shared. Stateless; every entry point completes normally,
/// whatever failed (failures are only logged).
///
/// Poster files are never deleted right after the share call (the receiving side may still be
/// reading them): `removeStalePosterFiles` clears those of earlier runs at start-up.
class SharePosterService {
public:
    static constexpr int posterPixelRatio = 3;
    static constexpr qint64 renderWaitMs = 200;
    static inline const QString tag = QStringLiteral("SharePosterService");
    static inline const QString filePrefix = QStringLiteral("share_poster_");

    static QCoro::Task<> shareLearningPoster(int correctCount, bool isReview, QString title, int learnedCount,
                                             double accuracy);
    static QCoro::Task<> shareDailyCheckInPoster(int streakDays, int wordsToday, int minutesToday);
    static QCoro::Task<> shareInvitePoster();
    static QCoro::Task<> shareStatisticsPoster(QString levelText, int streakDays, int masteredWords,
                                               int wordsToReview, int totalMinutes, int totalLearnedWords);
    /// `milestoneType` is the last segment of the type's name ("continuousDays", "totalWords",
    /// "masteryRate").
    static QCoro::Task<> shareMilestonePoster(QRgb mainColor, QRgb secondColor, QString description,
                                              QString iconName, QString title, QString milestoneType,
                                              int threshold);

    /// The records the entry points share.
    static SharePosterData learningRecord(int correctCount, bool isReview, const QString &title, int learnedCount,
                                          double accuracy);
    static SharePosterData dailyCheckInRecord(int streakDays, int wordsToday, int minutesToday);
    static SharePosterData inviteRecord();
    static SharePosterData statisticsRecord(const QString &levelText, int streakDays, int masteredWords,
                                            int wordsToReview, int totalMinutes, int totalLearnedWords);
    static SharePosterData milestoneRecord(QRgb mainColor, QRgb secondColor, const QString &description,
                                           const QString &iconName, const QString &title,
                                           const QString &milestoneType, int threshold);

    /// "2小时15分钟", "59分钟".
    static QString checkInDurationText(int minutes);
    /// "1.5 小时".
    static QString statisticsHoursText(int minutes);
    /// The text shared with (or instead of) the picture.
    static QString shareText(const SharePosterData &data);

    /// Removes the poster files of earlier runs from the temporary folder: every
    /// "share_poster_*.png" made before this call. Returns how many went. Never throws.
    static int removeStalePosterFiles();

    /// How the avatar's bytes are fetched; the default downloads the address through HttpUtils
    /// (an address without a scheme is a path on the application server) with a 10 s limit.
    using AvatarLoader = std::function<QCoro::Task<std::optional<QByteArray>>(QString url)>;
    static void setAvatarLoader(AvatarLoader loader);

private:
    static QCoro::Task<> _generateAndSharePoster(SharePosterData data);
    static QCoro::Task<std::optional<QByteArray>> _loadQRCode();
    static QCoro::Task<std::optional<QByteArray>> _loadAvatar(QString url);
    static QCoro::Task<std::optional<QImage>> _decodeImageToUiImage(QByteArray bytes);
    static QCoro::Task<std::optional<QByteArray>> _widgetToImage(SharePosterData data, QImage avatar, QImage qrCode);
    static QString _savePoster(const QByteArray &png);
    static QCoro::Task<> _fallbackTextShare(SharePosterData data);
    static QString _getShareText(const SharePosterData &data) { return shareText(data); }
};
