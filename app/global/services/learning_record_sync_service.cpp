/*
 * Sends the answers of a finished run to the server and reduces the outcome to one bool. Input is
 * checked first, then a single request is awaited, and an exception from it is logged and becomes
 * false. Nothing is queued or retried here, so a caller that gets false still holds the unsaved
 * answers.
 */
#include "global/services/learning_record_sync_service.h"

#include "framework/async.h"
#include "framework/container.h"
#include "utils/log_utils.h"

namespace {
const QString kLearningRecordSyncServiceTag = QStringLiteral("LearningRecordSyncService");
}

// The service owns its client; passing one in replaces the default built here.
LearningRecordSyncService::LearningRecordSyncService(std::unique_ptr<VocabularyApi> api, QObject *parent)
    : QObject(parent), m_api(api ? std::move(api) : std::make_unique<VocabularyApi>())
{
}

LearningRecordSyncService &LearningRecordSyncService::to()
{
    return fw::Container::instance().find<LearningRecordSyncService>();
}

QCoro::Task<bool> LearningRecordSyncService::saveLearningRecord(QString wordbookId, QList<bool> correctList,
                                                                bool review, QString learningMode,
                                                                QStringList wordIds)
{
    if (wordIds.isEmpty()) {
        LogUtils::printLog(kLearningRecordSyncServiceTag, QStringLiteral("跳过保存: 无学习记录"));
        co_return false;
    }
    if (wordIds.size() != correctList.size()) {
        // Answers would be credited to the wrong words.
        LogUtils::printLog(kLearningRecordSyncServiceTag,
            QStringLiteral("跳过保存: 单词与答题结果数量不一致 (%1/%2)").arg(wordIds.size()).arg(correctList.size()),
            {}, LogLevel::warn);
        co_return false;
    }
    // The exception is carried out of the handler as a pointer, so the message and the stack are
    // both taken from the same error below.
    std::exception_ptr error;
    bool saved = false;
    try {
        QCoro::Task<HttpResponse<ApiResponse<bool>>> request =
            m_api->updateLearningRecords(correctList, learningMode, review, wordIds, wordbookId);
        HttpResponse<ApiResponse<bool>> response = co_await std::move(request);
        // Each layer can be absent: the decoded body, then the value inside it. A missing layer or
        // a server answer of false yields false without an error log.
        saved = response.data && response.data->data && *response.data->data;
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        LogUtils::printErrorStack(QStringLiteral("保存学习记录失败: ") + fw::describeException(error),
                                  envelopelog::stackOf(error), QStringLiteral("LearningRecordSyncService.saveLearningRecord"));
        co_return false;
    }
    co_return saved;
}
