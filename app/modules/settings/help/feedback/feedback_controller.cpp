/*
 * Holds the state behind the feedback form and the user's feedback list, and runs both requests as
 * coroutines. Starting the controller loads the list; a submission checks the form, collects
 * device and user data, sends the request and, on success, clears the form and loads the list
 * again. The controller may be gone when a coroutine resumes, so each one keeps a QPointer and
 * tests it before touching members. The flags isLoading and isSubmitting inform the views and also
 * keep a second run out.
 */
#include "modules/settings/help/feedback/feedback_controller.h"

#include "base/api/feedback_api_service.h"
#include "base/json.h"
#include "design/palette.h"
#include "framework/async.h"
#include "framework/container.h"
#include "global/services/device_info_service.h"
#include "global/user_manager.h"
#include "utils/log_utils.h"
#include "utils/toast_utils.h"

#include <QPointer>

#include <exception>

namespace {

const QString kFeedbackControllerTag = QStringLiteral("FeedbackController");

void feedbackControllerLog(const QString &message, LogLevel level = LogLevel::info)
{
    LogUtils::printLog(kFeedbackControllerTag, message, {}, level);
}

// Trims the text and gives nullopt when nothing is left, so a blank contact leaves the request's
// field unset: "  abc " becomes "abc", three spaces become nullopt.
std::optional<QString> nonBlank(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

} // namespace

FeedbackController::FeedbackController(QObject *parent)
    : fw::Controller(parent), m_api(fw::Container::instance().find<FeedbackApiService>())
{
}

void FeedbackController::onInit()
{
    fw::Controller::onInit();
    feedbackControllerLog(QStringLiteral("初始化反馈控制器"));
    // onInit does not wait for the answer; the entries arrive later through myFeedbacks.
    fw::fireAndForget(loadMyFeedbacks(), QStringLiteral("FeedbackController.loadMyFeedbacks"));
}

bool FeedbackController::isFormValid() const
{
    return !contentController.text().trimmed().isEmpty();
}

void FeedbackController::setSelectedCategory(FeedbackCategory category)
{
    selectedCategory.set(category);
    feedbackControllerLog(QStringLiteral("选择分类: ") + feedbackCategoryLabel(category));
}

// Called only after a successful submission, so a failed one keeps what the user typed.
void FeedbackController::_clearForm()
{
    contentController.clear();
    contactController.clear();
    selectedCategory.set(std::nullopt);
    feedbackControllerLog(QStringLiteral("表单已清空"));
}

// Replaces the list only on a successful answer; after an exception the old entries stay. Past the
// wait, isLoading falls on each path as long as the controller still exists.
QCoro::Task<> FeedbackController::loadMyFeedbacks()
{
    if (isLoading.value())
        co_return;
    isLoading.set(true);
    feedbackControllerLog(QStringLiteral("开始加载我的反馈列表"));
    QPointer<FeedbackController> self(this);
    FeedbackApiService *api = &m_api;
    std::optional<ResultResponseListFeedbackResponseDto> answer;
    bool failed = false;
    try {
        answer = co_await api->getMyFeedbacks();
    } catch (...) {
        feedbackControllerLog(
            QStringLiteral("加载反馈列表异常: ") + fw::describeException(std::current_exception()), LogLevel::error);
        // Only noted here: the toast waits for the check of self below, so a controller that is
        // gone shows none.
        failed = true;
    }
    if (!self)
        co_return;
    if (failed)
        ToastUtils::showError(QStringLiteral("加载反馈列表失败，请稍后重试"));
    else if (answer && answer->isSuccess()) {
        // A successful answer without data counts as an empty list, so old entries disappear.
        myFeedbacks.set(answer->data.value_or(QList<FeedbackResponseDto>{}));
        feedbackControllerLog(
            QStringLiteral("反馈列表加载成功，共 ") + QString::number(myFeedbacks.size()) + QStringLiteral(" 条"));
    }
    isLoading.set(false);
}

QCoro::Task<> FeedbackController::submitFeedback()
{
    // Checked before isSubmitting is set, so a refused form leaves the button usable.
    if (!isFormValid()) {
        ToastUtils::showWarning(QStringLiteral("请填写反馈内容"));
        co_return;
    }
    if (isSubmitting.value())
        co_return;
    isSubmitting.set(true);
    feedbackControllerLog(QStringLiteral("开始提交反馈"));
    QPointer<FeedbackController> self(this);
    FeedbackApiService *api = &m_api;
    FeedbackCreateRequest request;
    // The form's values are copied before the first wait, so typing during the request does not
    // change what is sent.
    request.content = contentController.text().trimmed();
    request.category = selectedCategory.value() ? std::optional(feedbackCategoryValue(*selectedCategory.value())) : std::nullopt;
    request.contactInfo = nonBlank(contactController.text());
    bool failed = false;
    try {
        // These defaults stay in use if the device query throws. The inner try keeps such a
        // failure from ending the submission.
        DeviceInfo device{QStringLiteral("Unknown Device"), QStringLiteral("1.0.0"), QStringLiteral("unknown")};
        try {
            device = co_await DeviceInfoService::to().getDeviceInfo();
        } catch (...) {
            feedbackControllerLog(
                QStringLiteral("获取设备信息失败，使用默认值: ") + fw::describeException(std::current_exception()),
                LogLevel::warn);
        }
        request.username = UserManager::instance().userInfo.value().nickname;
        request.device = device.deviceModel;
        request.version = device.appVersion;
        const auto answer = co_await api->createFeedback(request);
        if (self && answer && answer->isSuccess()) {
            feedbackControllerLog(QStringLiteral("反馈提交成功"));
            self->_clearForm();
            // isSubmitting stays true until this reload is over, and the success toast comes after
            // it. loadMyFeedbacks catches what the list request throws, so a failed reload does
            // not turn the submission into a failed one.
            co_await self->loadMyFeedbacks();
            ToastUtils::showSuccess(QStringLiteral("反馈提交成功，我们会尽快处理"));
        }
    } catch (...) {
        feedbackControllerLog(
            QStringLiteral("提交反馈异常: ") + fw::describeException(std::current_exception()), LogLevel::error);
        failed = true;
    }
    // This toast needs no member and is shown even if the controller is gone; only the flag below
    // needs the check.
    if (failed)
        ToastUtils::showError(QStringLiteral("提交反馈失败，请稍后重试"));
    if (self)
        self->isSubmitting.set(false);
}

QString FeedbackController::formatDateTime(const QString &text)
{
    const std::optional<QDateTime> parsed = jsonread::parseDateTime(text);
    if (!parsed || text.trimmed().isEmpty())
        return text;
    const QDate d = parsed->date();
    const QTime t = parsed->time();
    // Pads to two digits with a zero: 8 becomes "08", 12 stays "12".
    auto two = [](int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
    return QString::number(d.year()) + QLatin1Char('-') + two(d.month()) + QLatin1Char('-') + two(d.day()) + QLatin1Char(' ')
        + two(t.hour()) + QLatin1Char(':') + two(t.minute());
}

QColor FeedbackController::getStatusColor(const QString &status)
{
    const QString s = status.toLower();
    if (s == QLatin1String("pending"))
        return QColor::fromRgb(Palette::orange500);
    if (s == QLatin1String("processing"))
        return QColor::fromRgb(Palette::blue500);
    if (s == QLatin1String("rejected"))
        return QColor::fromRgb(Palette::red500);
    if (s == QLatin1String("completed"))
        return QColor::fromRgb(Palette::green500);
    return QColor::fromRgb(Palette::grey500);
}
