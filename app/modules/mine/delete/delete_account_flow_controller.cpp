/*
 * Sends the deletion request as a feedback report and, once it is accepted, signs the user out and
 * opens the sign-in screen. submit checks the input and the busy flag, and _submitDeletionFeedback
 * gathers the user and device details, builds the report and reduces the outcome to a bool. A
 * refusal leaves the session as it was and frees the flag for another try.
 */
#include "modules/mine/delete/delete_account_flow_controller.h"

#include "base/api/feedback_api_service.h"
#include "config/routes.h"
#include "framework/async.h"
#include "framework/navigator.h"
#include "global/auth_service.h"
#include "global/services/device_info_service.h"
#include "global/user_manager.h"
#include "utils/log_utils.h"
#include "utils/toast_utils.h"

#include <QPointer>

#include <exception>

namespace {

const QString kDeleteAccountFlowControllerTag = QStringLiteral("DeleteAccountFlowPage");

void deleteAccountFlowShowSignIn()
{
    fw::fireAndForget(
        fw::Navigator::instance().offAllNamed(Routes::login), QStringLiteral("DeleteAccountFlowController.toLogin"));
}

} // namespace

QCoro::Task<DeleteAccountFlowController::SubmitResult> DeleteAccountFlowController::submit(DeleteAccountAnswers answers)
{
    if (isSubmitting.value())
        co_return SubmitResult::busy;
    // The page applies the same rule at its description step; testing it here too means that no
    // caller can send a report without a description.
    if (answers.problemDescription.trimmed().isEmpty()) {
        ToastUtils::showError(QStringLiteral("请先填写具体问题描述"));
        co_return SubmitResult::missingDescription;
    }
    // Raised before the first wait, so a second call arriving during the request gets `busy`.
    isSubmitting.set(true);
    // The controller may be destroyed during the request, so the flag is reset through this
    // pointer only if it is still there.
    QPointer<DeleteAccountFlowController> self(this);
    const bool delivered = co_await _submitDeletionFeedback(std::move(answers));
    if (!delivered) {
        // Nothing reached the people who delete accounts: staying signed in keeps the account usable.
        ToastUtils::showError(QStringLiteral("注销申请提交失败，账号未注销，请稍后重试"));
        if (self)
            isSubmitting.set(false);
        co_return SubmitResult::refused;
    }
    // Nothing below uses a member, so the accepted path also completes when the controller is
    // already gone. Exceptions are kept and logged, and the sign-in screen opens either way.
    std::exception_ptr failure;
    try {
        ToastUtils::showSuccess(
            QStringLiteral("你的账号将在7个工作日内完成注销。在此期间重新登录将自动取消注销申请。"));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) {
        // The session ends before the sign-in screen opens, so it never opens signed in.
        try {
            QCoro::Task<> signingOut = AuthService::to().signOut();
            co_await signingOut;
        } catch (...) {
            failure = std::current_exception();
        }
    }
    if (failure)
        LogUtils::printLog(kDeleteAccountFlowControllerTag,
            QStringLiteral("提交注销申请异常: ") + fw::describeException(failure), {}, LogLevel::error);
    deleteAccountFlowShowSignIn();
    co_return SubmitResult::accepted;
}

// Turns exceptions from building or sending the report into false, so submit has one kind of
// failure to handle.
QCoro::Task<bool> DeleteAccountFlowController::_submitDeletionFeedback(DeleteAccountAnswers answers)
{
    const QString secTag = QStringLiteral("DeleteAccountFlowPage._submitDeletionFeedback");
    bool delivered = false;
    try {
        LogUtils::printLog(kDeleteAccountFlowControllerTag, QStringLiteral("开始提交注销账号反馈"));
        const UserInfoBean user = UserManager::instance().userInfo.value();
        DeleteAccountReporter reporter;
        // The profile's ID is preferred; a missing or empty one falls back to the ID that the user
        // manager returns.
        reporter.userId = user.userId && !user.userId->isEmpty() ? *user.userId : UserManager::instance().getUserid();
        reporter.email = user.email.value_or(QString());
        reporter.nickname = user.nickname.value_or(QString());
        // These defaults are set before the lookup, so the report has its device section even when
        // the lookup fails.
        reporter.deviceModel = QStringLiteral("Unknown Device");
        reporter.appVersion = QStringLiteral("1.0.0");
        reporter.platform = QStringLiteral("unknown");
        // The inner try keeps a failed device lookup from stopping the request: it is logged as a
        // warning and sending goes on.
        try {
            QCoro::Task<DeviceInfo> lookup = DeviceInfoService::to().getDeviceInfo();
            const DeviceInfo device = co_await lookup;
            reporter.deviceModel = device.deviceModel;
            // A device answer without a version keeps the default set above.
            reporter.appVersion = device.appVersion.value_or(reporter.appVersion);
            reporter.platform = device.platform;
        } catch (...) {
            LogUtils::printLog(kDeleteAccountFlowControllerTag,
                QStringLiteral("获取设备信息失败，使用默认值: ") + fw::describeException(std::current_exception()), {},
                LogLevel::warn);
        }
        FeedbackCreateRequest request;
        request.content = DeleteAccountReport::build(answers, reporter);
        request.category = QStringLiteral("other");
        // The contact falls back to the user ID, so a user without an email can still be matched
        // to the request.
        request.contactInfo = reporter.email.isEmpty() ? reporter.userId : reporter.email;
        request.username = user.nickname;
        request.device = reporter.deviceModel;
        request.version = reporter.appVersion;
        FeedbackApiService &api = FeedbackApiService::findOrRegister();
        QCoro::Task<std::optional<ResultResponseUserFeedback>> sending = api.createFeedback(request);
        const auto answer = co_await sending;
        // Having no answer counts as not delivered, the same as an answer that reports failure.
        delivered = answer && answer->isSuccess();
        LogUtils::printLog(kDeleteAccountFlowControllerTag,
            delivered ? QStringLiteral("注销账号反馈提交成功") : QStringLiteral("注销账号反馈提交失败"));
    } catch (...) {
        const QString error = fw::describeException(std::current_exception());
        LogUtils::printErrorStack(QStringLiteral("提交注销账号反馈异常: ") + error, error, secTag);
        delivered = false;
    }
    co_return delivered;
}
