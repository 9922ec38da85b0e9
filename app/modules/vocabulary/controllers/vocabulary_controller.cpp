/*
 * Keeps the user's wordbook plan for the selected learning mode and opens the learning pages. The
 * first load, a refresh, a mode switch and the reload after a deletion share one loading method,
 * whose answers fill a record cache per mode, the progress map and the observable list. Coroutines
 * can outlast both the controller and the signed-in user, so they hold a guarded pointer, and
 * record answers are applied only if m_session is still the one they started with. Starting a run
 * checks first whether its page is already open and may put a word preview before the navigation.
 */
#include "modules/vocabulary/controllers/vocabulary_controller.h"

#include "base/api/vocabulary_api.h"
#include "config/routes.h"
#include "framework/async.h"
#include "framework/clock.h"
#include "framework/container.h"
#include "framework/navigator.h"
#include "global/auth_service.h"
#include "global/services/learning_goal_service.h"
#include "global/services/study_settings_controller.h"
#include "global/session_handoffs.h"
#include "global/user_manager.h"
#include "modules/custom_wordbook/custom_wordbook_changed_flag.h"
#include "modules/study_plan/study_plan_api.h"
#include "modules/vocabulary/widgets/daily_learning_preview_page.h"
#include "utils/api_throttle_utils.h"
#include "utils/log_utils.h"
#include "utils/network_utils.h"
#include "utils/sp_service.h"
#include "utils/toast_utils.h"

#include <QTimer>

namespace {
const QString kVocabularyControllerTag = QStringLiteral("VocabularyController");

// The table belongs to no controller instance and is created on first use, so probes can be set
// before a controller exists and stay when it is destroyed.
QHash<QString, VocabularyController::SamePageProbe> &vocabularySamePageProbes()
{
    static QHash<QString, VocabularyController::SamePageProbe> probes;
    return probes;
}

// The preview is pushed as a page of its own, without a route name.
void vocabularyPushPreview(QList<TodayWordDto> words, std::function<void()> onStart)
{
    fw::PageBuilder page = [words, onStart](const fw::RouteContext &) -> QWidget * {
        return new DailyLearningPreviewPage(words, onStart);
    };
    fw::fireAndForget(fw::Navigator::instance().to(page), QStringLiteral("VocabularyController.preview"));
}

// The opener in use, replaceable through setPreviewOpener; it starts out as the one that pushes
// the preview page.
VocabularyController::PreviewOpener &vocabularyPreviewOpener()
{
    static VocabularyController::PreviewOpener opener = &vocabularyPushPreview;
    return opener;
}

// False means that no controller is registered. A failed load still gives true, because
// refreshData reports its failures itself and returns nothing.
QCoro::Task<bool> vocabularyRefreshRegistered()
{
    VocabularyController *vocabulary = fw::Container::instance().tryFind<VocabularyController>();
    if (!vocabulary)
        co_return false;
    QCoro::Task<> refresh = vocabulary->refreshData();
    co_await std::move(refresh);
    co_return true;
}

void vocabularyLog(const QString &message, const QString &secTag = {})
{
    LogUtils::printLog(kVocabularyControllerTag, message, secTag);
}

// An exception_ptr gives no access to what it holds, so the exception is thrown again to learn its
// type. Anything not derived from std::exception gets the message for "unknown".
QString vocabularyErrorMessage(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return NetworkUtils::getNetworkErrorMessage(e);
    } catch (...) {
        return NetworkUtils::getNetworkErrorMessage(QStringLiteral("unknown"));
    }
}
} // namespace

// The client is also kept on its own, because the preview builds a StudyPlanApi from it.
VocabularyController::VocabularyController(HttpUtils *http, QObject *parent)
    : BaseController(parent), m_api(std::make_shared<VocabularyApi>(http)), m_http(http)
{
}

VocabularyController::~VocabularyController() = default;

// The steps look the controller up each time they run instead of capturing it, so they can be
// registered before it exists and never hold a dangling pointer. With no controller registered
// they answer false.
void VocabularyController::registerSessionHandoffs()
{
    SessionHandoffRegistry &registry = SessionHandoffRegistry::instance();
    registry.registerStep(SessionHandoffRegistry::resetVocabulary, [](const QString &) {
        VocabularyController *vocabulary = fw::Container::instance().tryFind<VocabularyController>();
        if (!vocabulary)
            return false;
        vocabulary->resetForUserSwitch();
        return true;
    });
    registry.registerAsyncStep(SessionHandoffRegistry::refreshVocabulary, &vocabularyRefreshRegistered);
}

// An empty probe takes the entry for the route out again. A route without a probe never counts as
// already open, so a start there always goes on.
void VocabularyController::setSamePageProbe(const QString &routeName, SamePageProbe probe)
{
    if (probe)
        vocabularySamePageProbes().insert(routeName, std::move(probe));
    else
        vocabularySamePageProbes().remove(routeName);
}

// An empty opener brings the default back, so the stored one can always be called.
void VocabularyController::setPreviewOpener(PreviewOpener opener)
{
    vocabularyPreviewOpener() = opener ? std::move(opener) : PreviewOpener(&vocabularyPushPreview);
}

// ---- state helpers --------------------------------------------------------------------------

QString VocabularyController::_userKey() const
{
    // The de-duplication key names the user, so a load for the user who just left is never
    // shared with the one who signed in.
    return UserManager::instance().getUserid();
}

// The two maps are emptied together, because records and timestamp describe the same load.
void VocabularyController::_clearCaches()
{
    m_recordsCache.clear();
    m_cacheTimestamps.clear();
}

// The text is set before the flag, so whoever reacts to the flag already finds the right message.
// An empty message stands for a failed connection.
void VocabularyController::_setNetworkError(const QString &message)
{
    networkErrorMessage.set(message.isEmpty() ? kConnectionFailed : message);
    hasNetworkError.set(true);
}

void VocabularyController::_clearNetworkError()
{
    if (!hasNetworkError.value())
        return;
    hasNetworkError.set(false);
    networkErrorMessage.set(QString());
}

// A mode without a timestamp counts as expired, and so does one whose age has reached
// cacheValidityMs exactly. The minutes in the log are rounded down: 150000 ms is logged as 2.
bool VocabularyController::_isCacheValid(LearningMode mode) const
{
    const auto it = m_cacheTimestamps.constFind(int(mode));
    if (it == m_cacheTimestamps.constEnd())
        return false;
    const qint64 ageMs = it.value().msecsTo(fw::Clock::instance().now());
    const bool valid = ageMs < cacheValidityMs;
    vocabularyLog(QStringLiteral("缓存检查: %1, %2分钟, %3")
                      .arg(learningModeDisplayName(mode))
                      .arg(ageMs / 60000)
                      .arg(valid ? QStringLiteral("有效") : QStringLiteral("过期")),
        QStringLiteral("cache"));
    return valid;
}

// Writes into the caller's copy of the map, so a whole list of records leads to one change of
// bookProgress instead of one per record. A record that yields no progress leaves an earlier entry
// for its book as it was.
void VocabularyController::_updateProgressFromRecord(
    const LearningRecordBean &record, QMap<QString, LearningProgress> &progress) const
{
    std::optional<LearningProgress> entry = LearningProgress::fromRecord(record, fw::Clock::instance().now());
    if (entry)
        progress.insert(entry->vocabularyBookId, *entry);
}

// Shows the cached records whatever their age; the callers decide whether an expired entry also
// needs a reload. Progress is merged into the present map, so books that are not in this list keep
// theirs.
void VocabularyController::_loadFromCache(LearningMode mode)
{
    const auto it = m_recordsCache.constFind(int(mode));
    if (it == m_recordsCache.constEnd()) {
        vocabularyLog(QStringLiteral("缓存数据为空: ") + learningModeDisplayName(mode), QStringLiteral("cache.empty"));
        learningRecords.clear();
        return;
    }
    QMap<QString, LearningProgress> progress = bookProgress.value();
    for (const LearningRecordBean &record : it.value())
        _updateProgressFromRecord(record, progress);
    // Progress goes first, so a view that rebuilds on the new list already finds the matching
    // values.
    bookProgress.set(std::move(progress));
    learningRecords.set(it.value());
}

std::optional<LearningProgress> VocabularyController::getBookProgress(const QString &wordbookId) const
{
    const auto it = bookProgress.value().constFind(wordbookId);
    if (it == bookProgress.value().constEnd())
        return std::nullopt;
    return it.value();
}

// ---- loading --------------------------------------------------------------------------------

QCoro::Task<bool> VocabularyController::_loadUserVocabularyBooks(LearningMode mode, bool light)
{
    _clearNetworkError();
    const QString wireName = learningModeWireName(mode);
    // Remembered before the request starts; a different value afterwards means that the user
    // changed while it was under way.
    const quint64 session = m_session;
    const QString key = QStringLiteral("learning_records_load_") + wireName + QLatin1Char('@') + _userKey();
    // The request holds its own share of the API object, so a call still running when the
    // controller is destroyed does not lose it.
    std::shared_ptr<VocabularyApi> api = m_api;
    ApiThrottleUtils::Request<RecordsResponse> request
        = [api, wireName]() { return api->getLearningRecords(wireName); };
    QPointer<VocabularyController> self(this);
    std::exception_ptr failure;
    std::optional<RecordsResponse> response;
    try {
        QCoro::Task<RecordsResponse> call = ApiThrottleUtils::deduplicateCall<RecordsResponse>(key, request);
        response = co_await std::move(call);
    } catch (...) {
        // Kept until after the check on self, because handling the failure uses members.
        failure = std::current_exception();
    }
    if (!self)
        co_return false;
    if (response)
        co_return _handleRecordsResponse(*response, mode, session);

    // A failure of the previous user's load must not appear as an error to the next one.
    if (session != m_session)
        co_return false;
    const QString error = fw::describeException(failure);
    vocabularyLog((light ? QStringLiteral("轻量级加载用户词书失败: ") : QStringLiteral("加载用户词书失败: ")) + error,
        QStringLiteral("load.failed"));
    _setNetworkError(vocabularyErrorMessage(failure));
    // A failed light load puts the cached records back on screen, even expired ones, while the
    // error stays set beside them.
    if (light && mode == currentMode.value() && m_recordsCache.contains(int(mode)))
        _loadFromCache(mode);
    co_return false;
}

// Applies an answer in two layers: the cache takes the records of whichever mode was asked for,
// while the list, the progress and the error change only if that mode is still selected. If the
// user goes from mode A to B while A loads, A's answer is cached for the way back and B's view
// stays untouched. True means that the server accepted the request, even if the plan is empty.
bool VocabularyController::_handleRecordsResponse(const RecordsResponse &response, LearningMode mode, quint64 session)
{
    if (session != m_session) {
        vocabularyLog(QStringLiteral("丢弃上一位用户的学习记录应答"), QStringLiteral("stale"));
        return false;
    }
    const bool isCurrent = mode == currentMode.value();
    // Without a status code no HTTP answer arrived, so this is treated as a connection failure and
    // not as a refusal by the server.
    if (!response.statusCode) {
        if (isCurrent)
            _setNetworkError(kConnectionFailed);
        return false;
    }
    const std::optional<ApiResponse<QList<LearningRecordBean>>> &envelope = response.data;
    if (envelope && envelope->isOk()) {
        const QList<LearningRecordBean> records = envelope->data.value_or(QList<LearningRecordBean>{});
        // An empty plan clears the list but writes no cache entry, so with no earlier entry the
        // next switch to this mode asks the server again.
        if (records.isEmpty()) {
            if (isCurrent)
                learningRecords.clear();
        } else {
            m_recordsCache.insert(int(mode), records);
            m_cacheTimestamps.insert(int(mode), fw::Clock::instance().now());
            if (isCurrent) {
                QMap<QString, LearningProgress> progress = bookProgress.value();
                for (const LearningRecordBean &record : records)
                    _updateProgressFromRecord(record, progress);
                bookProgress.set(std::move(progress));
                learningRecords.set(records);
            }
        }
        if (isCurrent)
            _clearNetworkError();
        return true;
    }
    const QString message
        = envelope && envelope->message && !envelope->message->isEmpty() ? *envelope->message : QString();
    vocabularyLog(QStringLiteral("获取学习记录失败: ") + (message.isEmpty() ? QStringLiteral("未知错误") : message),
        QStringLiteral("records.failed"));
    // With nothing on screen a refused load would read as an empty plan: say what went wrong.
    if (isCurrent && learningRecords.isEmpty())
        _setNetworkError(message);
    return false;
}

// Takes a guarded pointer because the debounce can start it after the controller is gone. An empty
// result means that nothing was loaded for that reason; false means that the load ran and failed.
QCoro::Task<std::optional<bool>> VocabularyController::_lightLoadOf(
    QPointer<VocabularyController> self, LearningMode mode)
{
    if (!self)
        co_return std::nullopt;
    QCoro::Task<bool> load = self->_loadUserVocabularyBooks(mode, true);
    const bool loaded = co_await std::move(load);
    co_return loaded;
}

// A failed request comes back as false and is already visible through the network error, so the
// result is not looked at here. The toast is for an exception that escapes the load.
QCoro::Task<> VocabularyController::_loadInitialData()
{
    QPointer<VocabularyController> self(this);
    showLoading(QStringLiteral("加载中..."));
    bool failed = false;
    try {
        QCoro::Task<bool> load = _loadUserVocabularyBooks(currentMode.value(), false);
        co_await std::move(load);
        if (self)
            vocabularyLog(QStringLiteral("初始数据加载完成"), QStringLiteral("initial"));
    } catch (const std::exception &e) {
        failed = true;
        LogUtils::printErrorStack(
            QStringLiteral("加载初始数据失败: ") + QString::fromUtf8(e.what()), {}, kVocabularyControllerTag);
    }
    // The loading indicator belongs to the controller, so nothing is left to hide once it is gone.
    if (!self)
        co_return;
    if (failed)
        ToastUtils::showError(QStringLiteral("加载数据失败，请稍后重试"));
    hideLoading();
}

// The caches of all modes go, not just that of the current one, so the other modes load afresh on
// their next switch too. The list on screen stays until the answer arrives.
QCoro::Task<> VocabularyController::refreshData()
{
    QPointer<VocabularyController> self(this);
    vocabularyLog(QStringLiteral("开始刷新数据"), QStringLiteral("refreshData"));
    showLoading(QStringLiteral("正在刷新数据..."));
    _clearCaches();
    vocabularyLog(QStringLiteral("已清除所有缓存"), QStringLiteral("refreshData.cache"));
    bool failed = false;
    try {
        QCoro::Task<bool> load = _loadUserVocabularyBooks(currentMode.value(), false);
        co_await std::move(load);
        if (self)
            vocabularyLog(QStringLiteral("数据刷新完成"), QStringLiteral("refreshData.done"));
    } catch (const std::exception &e) {
        failed = true;
        LogUtils::printErrorStack(
            QStringLiteral("刷新数据失败: ") + QString::fromUtf8(e.what()), {}, kVocabularyControllerTag);
    }
    if (!self)
        co_return;
    if (failed)
        ToastUtils::showError(QStringLiteral("数据刷新失败，请稍后重试"));
    hideLoading();
}

// With cached records the new mode appears at once, and a request follows in the background only
// if they have expired. Without them the list is emptied and the loading indicator stays on until
// the debounced load has ended.
QCoro::Task<> VocabularyController::switchLearningMode(LearningMode mode)
{
    if (mode == currentMode.value()) {
        vocabularyLog(QStringLiteral("学习模式未变化，跳过切换: ") + learningModeDisplayName(mode),
            QStringLiteral("switchLearningMode"));
        co_return;
    }
    vocabularyLog(QStringLiteral("切换学习模式: ") + learningModeDisplayName(mode), QStringLiteral("switch"));
    // Set before a load begins, because the answer is compared with currentMode to decide whether
    // it may be shown.
    currentMode.set(mode);

    // The key names the mode, so loads for different modes are debounced separately.
    const QString key = QStringLiteral("learning_records_") + learningModeWireName(mode);
    QPointer<VocabularyController> self(this);
    // Captures the guarded pointer and not this, as the call runs only after the debounce delay.
    ApiThrottleUtils::Request<std::optional<bool>> load = [self, mode]() { return _lightLoadOf(self, mode); };

    if (m_recordsCache.contains(int(mode))) {
        _loadFromCache(mode);
        if (!_isCacheValid(mode))
            fw::fireAndForget(
                ApiThrottleUtils::debounceAndDeduplicate<std::optional<bool>>(key, load, switchDebounceMs),
                QStringLiteral("VocabularyController.backgroundLoad"));
        co_return;
    }

    // Counts the switches that wait without cached records. Two of them make 2; the first to
    // finish leaves 1 and the indicator stays, the second brings it to 0 and clears it.
    ++m_switchLoads;
    isLoading.set(true);
    learningRecords.clear();
    try {
        QCoro::Task<std::optional<std::optional<bool>>> debounced
            = ApiThrottleUtils::debounceAndDeduplicate<std::optional<bool>>(key, load, switchDebounceMs);
        // The result is not needed: the load has already applied its records or its error by the
        // time it returns.
        co_await std::move(debounced);
    } catch (const std::exception &e) {
        if (self)
            vocabularyLog(QStringLiteral("轻量级加载用户词书失败: ") + QString::fromUtf8(e.what()));
    }
    if (!self)
        co_return;
    // Several switches may wait at once; the indicator goes when the last of them is applied.
    if (--m_switchLoads <= 0) {
        m_switchLoads = 0;
        isLoading.set(false);
    }
}

void VocabularyController::resetForUserSwitch()
{
    try {
        vocabularyLog(QStringLiteral("用户切换，开始重置状态"), QStringLiteral("resetForUserSwitch"));
        // Makes the answers still under way stale. Without this, a late one would fill the emptied
        // caches with the previous user's records. m_switchLoads is left alone, since the waiting
        // switches still count themselves down.
        ++m_session;
        _clearCaches();
        learningRecords.clear();
        bookProgress.set({});
        isRemovingBook.set(false);
        _clearNetworkError();
        vocabularyLog(QStringLiteral("用户切换状态重置完成"), QStringLiteral("resetForUserSwitch.done"));
    } catch (const std::exception &e) {
        vocabularyLog(QStringLiteral("用户切换状态重置失败: ") + QString::fromUtf8(e.what()));
    }
}

// One deletion runs at a time: a second call returns false at once, without a toast. The result
// tells whether the server deleted the book, not whether the reload afterwards worked.
QCoro::Task<bool> VocabularyController::removeVocabularyBook(QString wordbookId)
{
    if (isRemovingBook.value())
        co_return false;
    QPointer<VocabularyController> self(this);
    isRemovingBook.set(true);
    bool removed = false;
    bool failed = false;
    QString message;
    try {
        QCoro::Task<HttpResponse<ApiResponse<Json>>> call = m_api->deleteWordbook(wordbookId);
        HttpResponse<ApiResponse<Json>> response = co_await std::move(call);
        if (!self)
            co_return false;
        if (response.data && response.data->isOk()) {
            // Takes the book off the screen right away instead of waiting for the reload, which
            // may also fail.
            learningRecords.update([&wordbookId](QList<LearningRecordBean> &records) {
                records.removeIf([&wordbookId](const LearningRecordBean &r) {
                    return r.wordbook && r.wordbook->wordbookId == wordbookId;
                });
            });
            // The cached lists of other modes may still contain the book.
            _clearCaches();
            QCoro::Task<bool> reload = _loadUserVocabularyBooks(currentMode.value(), false);
            co_await std::move(reload);
            removed = true;
        } else {
            message = response.data && response.data->message && !response.data->message->isEmpty()
                ? *response.data->message
                : QStringLiteral("删除失败");
        }
    } catch (const std::exception &e) {
        failed = true;
        LogUtils::printErrorStack(
            QStringLiteral("删除词书失败: ") + QString::fromUtf8(e.what()), {}, kVocabularyControllerTag);
    }
    // With the controller gone there is no flag to reset, but the caller still learns the true
    // outcome.
    if (!self)
        co_return removed;
    if (removed)
        ToastUtils::showSuccess(QStringLiteral("词书删除成功"));
    else
        ToastUtils::showError(failed ? QStringLiteral("删除失败，请稍后重试") : message);
    isRemovingBook.set(false);
    co_return removed;
}

// Fetches one book's record and puts it in place of the old one wherever it is held, without
// reloading the plan. The order of the list is kept, and a book that is not in it is not added.
QCoro::Task<> VocabularyController::updateSingleBookProgress(QString wordbookId)
{
    QPointer<VocabularyController> self(this);
    const LearningMode mode = currentMode.value();
    const quint64 session = m_session;
    try {
        QCoro::Task<HttpResponse<ApiResponse<LearningRecordBean>>> call
            = m_api->getSingleLearningRecord(wordbookId, learningModeWireName(mode));
        HttpResponse<ApiResponse<LearningRecordBean>> response = co_await std::move(call);
        // Any missing piece ends the update silently and leaves the old values on screen.
        if (!self || session != m_session || !response.data || !response.data->isOk() || !response.data->data)
            co_return;
        const LearningRecordBean record = *response.data->data;
        QMap<QString, LearningProgress> progress = bookProgress.value();
        _updateProgressFromRecord(record, progress);
        auto sameBook
            = [&wordbookId](const LearningRecordBean &r) { return r.wordbook && r.wordbook->wordbookId == wordbookId; };
        QList<LearningRecordBean> records = learningRecords.value();
        if (auto it = std::find_if(records.begin(), records.end(), sameBook); it != records.end()) {
            *it = record;
            learningRecords.set(records);
        }
        // The cached copy must change too, or coming back to this mode would show the old record
        // again. It belongs to the mode the request was made for, which need not be the current
        // one by now. The timestamp stays, because the other records are no newer.
        if (auto cached = m_recordsCache.find(int(mode)); cached != m_recordsCache.end()) {
            if (auto it = std::find_if(cached->begin(), cached->end(), sameBook); it != cached->end())
                *it = record;
        }
        bookProgress.set(std::move(progress));
    } catch (const std::exception &e) {
        LogUtils::printErrorStack(
            QStringLiteral("更新单个词书进度失败: ") + QString::fromUtf8(e.what()), {}, kVocabularyControllerTag);
    }
}

// ---- starting a run -------------------------------------------------------------------------

bool VocabularyController::_isAlreadyOnLearningPage(
    const QString &route, const QString &routeName, const QVariantMap &arguments) const
{
    // Being on the route is not enough: the page's own probe must also confirm that it shows the
    // same run.
    if (fw::Navigator::instance().currentRoute() != route)
        return false;
    // Looked up by the route's name, because the progressive route itself is built from the
    // wordbook id and differs for each book.
    const auto probe = vocabularySamePageProbes().constFind(routeName);
    if (probe == vocabularySamePageProbes().constEnd() || !probe.value())
        return false;
    return probe.value()(arguments);
}

// Uses no member, so a stored navigation still works after the controller is destroyed.
void VocabularyController::performNavigation(const QString &route, const QVariantMap &arguments)
{
    fw::fireAndForget(
        fw::Navigator::instance().toNamed(route, arguments), QStringLiteral("VocabularyController.navigate"));
}

QCoro::Task<> VocabularyController::startTraditionalLearning(QString wordbookId, bool isReviewMode)
{
    vocabularyLog(QStringLiteral("开始传统学习: ") + wordbookId + QStringLiteral(", 复习模式: ")
        + (isReviewMode ? QStringLiteral("true") : QStringLiteral("false")));
    const QVariantMap arguments{ { QStringLiteral("bookId"), wordbookId },
        { QStringLiteral("isReviewMode"), isReviewMode } };
    if (_isAlreadyOnLearningPage(Routes::traditionalLearning, Routes::traditionalLearning, arguments)) {
        vocabularyLog(QStringLiteral("已经在学习页面，且是同一个词书和模式，无需重新加载"));
        co_return;
    }
    // Run by exactly one side: the preview's start action if a preview opened, or the end of this
    // method if none did.
    std::function<void()> navigation = [arguments] { performNavigation(Routes::traditionalLearning, arguments); };
    QCoro::Task<bool> preview
        = _checkAndShowPreview(wordbookId, isReviewMode, QStringLiteral("traditional"), navigation);
    const bool opened = co_await std::move(preview);
    if (!opened)
        navigation();
}

QCoro::Task<> VocabularyController::startProgressiveLearning(QString wordbookId, bool isReviewMode)
{
    vocabularyLog(QStringLiteral("开始渐进式学习: ") + wordbookId + QStringLiteral(", 复习模式: ")
        + (isReviewMode ? QStringLiteral("true") : QStringLiteral("false")));
    const QString route = Routes::progressiveLearningWithId(wordbookId);
    const QVariantMap arguments{ { QStringLiteral("isReviewMode"), isReviewMode } };
    // The page gets the book from the route, so the navigation passes only the review flag. The
    // probe sees no route and needs the id among its arguments.
    QVariantMap probeArguments = arguments;
    probeArguments.insert(QStringLiteral("vocabularyBookId"), wordbookId);
    if (_isAlreadyOnLearningPage(route, Routes::progressiveLearning, probeArguments)) {
        vocabularyLog(QStringLiteral("已经在学习页面，且是同一个词书和模式，无需重新加载"));
        co_return;
    }
    std::function<void()> navigation = [route, arguments] { performNavigation(route, arguments); };
    QCoro::Task<bool> preview
        = _checkAndShowPreview(wordbookId, isReviewMode, QStringLiteral("progressive"), navigation);
    const bool opened = co_await std::move(preview);
    if (!opened)
        navigation();
}

QCoro::Task<> VocabularyController::startFlashcardLearning(QString wordbookId, bool isReviewMode, bool isSentenceMode)
{
    vocabularyLog(QStringLiteral("开始") + (isSentenceMode ? QStringLiteral("句子") : QStringLiteral("单词"))
        + QStringLiteral("闪卡学习: ") + wordbookId + QStringLiteral(", 复习模式: ")
        + (isReviewMode ? QStringLiteral("true") : QStringLiteral("false")));
    const QVariantMap arguments{ { QStringLiteral("bookId"), wordbookId },
        { QStringLiteral("isSentenceMode"), isSentenceMode }, { QStringLiteral("isReviewMode"), isReviewMode } };
    if (_isAlreadyOnLearningPage(Routes::flashcardLearning, Routes::flashcardLearning, arguments)) {
        vocabularyLog(QStringLiteral("已经在学习页面，且是同一个词书和模式，无需重新加载"));
        co_return;
    }
    // Flashcards have no preview step, so the page opens directly.
    performNavigation(Routes::flashcardLearning, arguments);
    co_return;
}

// True means that the preview is up and now holds the navigation. False tells the caller to
// navigate itself; it covers a preview that is switched off, a failed request and an empty word
// list, so none of these keeps the user from learning.
QCoro::Task<bool> VocabularyController::_checkAndShowPreview(
    QString wordbookId, bool isReviewMode, QString wireName, std::function<void()> navigation)
{
    auto *settings = fw::Container::instance().tryFind<StudySettingsController>();
    // Without a settings controller the preview counts as switched on.
    if (settings && !settings->isPreviewPageEnabled.value()) {
        vocabularyLog(QStringLiteral("用户已关闭学习前单词预览功能，直接开始学习"), QStringLiteral("preview.off"));
        co_return false;
    }
    QPointer<VocabularyController> self(this);
    showLoading(QString());
    TodayWordsPage page;
    try {
        const int goal = LearningGoalService::getDailyGoal();
        // The preview lists the words the run will study: same goal, same order setting.
        bool randomMode = false;
        if (auto *prefs = fw::Container::instance().tryFind<SpService>())
            randomMode = prefs->getBool(StudySettingsController::keyFor(QStringLiteral("randomModeEnabled")), false);
        StudyPlanApi studyPlan(m_http);
        QCoro::Task<TodayWordsPage> words = studyPlan.getWords(wordbookId, isReviewMode, wireName, 1, goal, randomMode);
        page = co_await std::move(words);
    } catch (const std::exception &e) {
        if (self) {
            hideLoading();
            vocabularyLog(QStringLiteral("获取预览单词失败: ") + QString::fromUtf8(e.what()));
        }
        co_return false;
    }
    if (!self)
        co_return false;
    hideLoading();
    if (page.words.isEmpty())
        co_return false;
    // Leaves the preview first, so that going back from the learning page does not lead to it
    // again.
    std::function<void()> onStart = [navigation] {
        fw::Navigator::instance().back();
        navigation();
    };
    if (vocabularyPreviewOpener())
        vocabularyPreviewOpener()(page.words, onStart);
    co_return true;
}

// ---- lifecycle ------------------------------------------------------------------------------

void VocabularyController::onReady()
{
    BaseController::onReady();
    // Fresh records for the current mode spare the request, for example when a refresh finished
    // before this point.
    if (m_recordsCache.contains(int(currentMode.value())) && _isCacheValid(currentMode.value())) {
        vocabularyLog(QStringLiteral("使用预加载数据，跳过重新加载"), QStringLiteral("ready"));
        _loadFromCache(currentMode.value());
    } else if (auto *auth = fw::Container::instance().tryFind<AuthService>(); auth && auth->isLoggedInValue()) {
        // Signed out there is no plan to ask for: the tab shows its sign-in view, and the
        // sign-in itself refreshes the plan.
        fw::fireAndForget(_loadInitialData(), QStringLiteral("VocabularyController.initial"));
    }
    _setupCustomWordbookListener();
}

void VocabularyController::_setupCustomWordbookListener()
{
    // Runs on the next pass of the event loop; with this as context, the call is dropped if the
    // controller is destroyed before then.
    QTimer::singleShot(0, this, [this] {
        try {
            std::optional<fw::Worker> worker = CustomWordbookChangedFlag::listen(
                this, QStringLiteral("VocabularyController"), [this] {
                    vocabularyLog(QStringLiteral("收到自定义词书变化事件，刷新数据"), QStringLiteral("custom.changed"));
                    // Started without waiting, so the listener returns at once while the refresh
                    // goes on.
                    fw::fireAndForget(refreshData(), QStringLiteral("VocabularyController.customRefresh"));
                    return true;
                });
            if (!worker)
                return;
            m_listeningForCustomWordbooks = true;
            // Moved to a member because the local worker ends with this callback.
            workers.push_back(std::move(*worker));
        } catch (const std::exception &e) {
            vocabularyLog(QStringLiteral("设置自定义词书变化事件监听失败: ") + QString::fromUtf8(e.what()));
        }
    });
}
