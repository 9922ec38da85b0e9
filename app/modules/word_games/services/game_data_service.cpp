/*
 * Fetches a game's words in one request and turns each received entry into a GameWord, logging the
 * request and its outcome. Errors end up in the result's failed flag.
 */
#include "modules/word_games/services/game_data_service.h"

#include "utils/log_utils.h"

namespace {

void dataLog(const QString &message, const QString &kind)
{
    LogUtils::printLog(QStringLiteral("GameDataService"), message, kind);
}

} // namespace

// The strings are taken by value because the coroutine can suspend at co_await; its own copies
// outlive the caller's arguments.
QCoro::Task<GameWordsResult> GameDataService::getGameWords(QString wordbookId, QString mode, bool isReview, int count)
{
    GameWordsResult result;
    try {
        dataLog(QStringLiteral("获取游戏单词: wordbookId=%1, mode=%2, isReview=%3, count=%4")
                    .arg(wordbookId, mode, isReview ? QStringLiteral("true") : QStringLiteral("false"))
                    .arg(count),
            QStringLiteral("request"));
        QCoro::Task<TodayWordsPage> request = studyPlanApi.getWords(wordbookId, isReview, mode, 1, count);
        const TodayWordsPage page = co_await std::move(request);
        if (page.words.isEmpty()) {
            // An empty page can mean a failed request or simply no words; copying the flag keeps
            // the two apart for the caller.
            result.failed = page.failed;
            dataLog(QStringLiteral("未获取到单词数据"), QStringLiteral("empty"));
            co_return result;
        }
        for (const TodayWordDto &dto : page.words)
            result.words.append(GameWord::fromTodayWordDto(dto));
        dataLog(QStringLiteral("成功获取 %1 个单词").arg(result.words.size()), QStringLiteral("answer"));
    } catch (const std::exception &e) {
        LogUtils::printErrorStack(QStringLiteral("获取游戏单词失败: ") + QString::fromUtf8(e.what()), QString(),
            QStringLiteral("GameDataService"));
        // Starting from a fresh result drops words already converted before the exception, so a
        // failure never carries a partial list.
        result = {};
        result.failed = true;
    }
    co_return result;
}
