/*
 * Awaits one poster share from start to end: the sharer set through setPosterSharer runs if there
 * is one, otherwise SharePosterService does, with a log line before and after. An exception from
 * either is caught, logged and turned into a snackbar, so the awaiting caller sees a normal return
 * in both cases.
 */
#include "modules/learning_run/completion/learning_share_service.h"

#include "design/design_tokens.h"
#include "framework/async.h"
#include "utils/log_utils.h"
#include "widgets/share_poster/share_poster_service.h"
#include "widgets/toasts/app_snackbar.h"

#include <exception>

namespace {
LearningShareService::PosterSharer &learningPosterSharer()
{
    static LearningShareService::PosterSharer sharer;
    return sharer;
}

} // namespace

void LearningShareService::setPosterSharer(PosterSharer sharer)
{
    learningPosterSharer() = std::move(sharer);
}

QCoro::Task<> LearningShareService::shareAchievement(LearningCompletionData data)
{
    std::exception_ptr failure;
    try {
        LogUtils::printLog(tag, QStringLiteral("开始分享学习成就海报"));
        // The copy lives in the coroutine frame, so replacing the sharer while this share is
        // suspended can't destroy the callable whose task is still running.
        const PosterSharer sharer = learningPosterSharer();
        if (sharer) {
            QCoro::Task<> share = sharer(data.correctCount, data.isReview, data.title, data.totalWords, data.accuracy);
            co_await std::move(share);
        } else {
            QCoro::Task<> share = SharePosterService::shareLearningPoster(
                data.correctCount, data.isReview, data.title, data.totalWords, data.accuracy);
            co_await std::move(share);
        }
        LogUtils::printLog(tag, QStringLiteral("学习成就海报分享完成"));
    } catch (...) {
        failure = std::current_exception();
    }
    // The failure is handled outside the catch block, once the handler has ended; the
    // exception_ptr keeps the exception alive until it has been described.
    if (failure) {
        LogUtils::printLog(tag, QStringLiteral("分享异常: ") + fw::describeException(failure));
        _showShareError();
    }
}

void LearningShareService::_showShareError()
{
    SnackbarOptions options;
    options.title = QStringLiteral("分享失败");
    options.message = QStringLiteral("分享功能暂时不可用，请稍后重试");
    options.colour = DesignTokens::error();
    options.edge = fw::SnackbarEdge::Bottom;
    options.durationMs = 2000;
    AppSnackbar::show(options);
}
