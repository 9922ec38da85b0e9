/*
 * Fetches the list of past challenges and publishes the outcome through the observables
 * `isLoading`, `errorMessage` and `records`. The first load starts from onInit; refreshRecords
 * runs the same load again.
 */
#include "modules/check_in/past_records/past_activity_records_controller.h"

#include "framework/async.h"
#include "modules/check_in/models/check_in_model_factories.h"
#include "utils/log_utils.h"

#include <exception>

PastActivityRecordsController::PastActivityRecordsController(HttpUtils *http, QObject *parent)
    : BaseController(parent), m_api(http)
{
}

void PastActivityRecordsController::onInit()
{
    BaseController::onInit();
    fw::fireAndForget(loadRecords(), QStringLiteral("PastActivityRecordsController.loadRecords"));
}

QCoro::Task<> PastActivityRecordsController::loadRecords()
{
    // A call during a running load returns at once without waiting for that load.
    if (isLoading())
        co_return;
    // The controller can be destroyed while the coroutine is suspended, so `self` must be tested
    // after the await before any member is touched.
    QPointer<PastActivityRecordsController> self(this);
    isLoading.set(true);
    errorMessage.set(QString());
    std::exception_ptr error;
    try {
        auto call = m_api.getPastActivityStatusList();
        const auto response = co_await std::move(call);
        if (!self || closed())
            co_return;
        if (!response.data || response.data->success != true) {
            const QString message = response.data ? response.data->message.value_or(QString()) : QString();
            errorMessage.set(message.isEmpty() ? QStringLiteral("获取失败") : message);
        } else {
            // Success without data publishes an empty list, replacing older records.
            records.set(response.data->data.value_or(QList<PastActivityStatus>{}));
        }
    } catch (...) {
        // Only stored here, so that the check below guards the failure path too.
        error = std::current_exception();
    }
    if (!self || closed())
        co_return;
    if (error) {
        errorMessage.set(QStringLiteral("获取失败，请稍后重试"));
        LogUtils::printErrorStack(
            QStringLiteral("获取历史活动记录失败: ") + fw::describeException(error), QString(), logTag);
    }
    isLoading.set(false);
}

QCoro::Task<> PastActivityRecordsController::refreshRecords()
{
    QCoro::Task<> load = loadRecords();
    co_await std::move(load);
}
