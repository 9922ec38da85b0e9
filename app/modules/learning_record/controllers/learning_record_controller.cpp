/*
 * Keeps a filtered, sorted and paged list of learned words in step with the server, along with the
 * display mode and the current word. onInit() restores the stored mode, applies the opening
 * filter, starts the first load and then arranges to hear of completed learning. The filter
 * setters change their observables before they call _reload(), since buildRequest() reads them at
 * that moment. Where loads overlap, m_generation and m_moreSeq tell which answer may still change
 * the list.
 */
#include "modules/learning_record/controllers/learning_record_controller.h"

#include "base/failure_text.h"
#include "framework/async.h"
#include "framework/clock.h"
#include "framework/container.h"
#include "global/global.h"
#include "global/session_handoffs.h"
#include "utils/log_utils.h"
#include "utils/sp_service.h"

#include <QPointer>
#include <QVariantMap>

namespace {

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

void LearningRecordController::registerSessionHandoffs()
{
    SessionHandoffRegistry::instance().registerDeletion<LearningRecordController>(
        SessionHandoffRegistry::deleteLearningRecord, true);
}

LearningRecordController::LearningRecordController(QVariant arguments, HttpUtils *http, QObject *parent)
    : fw::Controller(parent), m_arguments(std::move(arguments)), m_api(http)
{
}

bool LearningRecordController::isHideMode(const QString &mode)
{
    return mode == noneMode || mode == chineseMode || mode == rerororMode;
}

void LearningRecordController::onInit()
{
    fw::Controller::onInit();
    LogUtils::printLog(tag, QStringLiteral("onInit: Controller initialized"));
    if (SpService *sp = SpService::ready()) {
        // The stored text is not taken as it is: an unknown mode falls back to noneMode, so that
        // hideMode holds one of the three known values.
        const QString stored = sp->getString(hideModeKey, noneMode);
        hideMode.set(isHideMode(stored) ? stored : noneMode);
    }
    // The observable is set directly, because setReviewOnly() would start a load of its own. It
    // must be set before _reload() for the first request to carry it.
    if (m_arguments.typeId() == QMetaType::QVariantMap
        && m_arguments.toMap().value(QStringLiteral("filter")) == QVariant(QStringLiteral("review")))
        reviewOnly.set(true);
    _reload();
    _listenToLearningEvents();
}

void LearningRecordController::onReady()
{
    LogUtils::printLog(tag, QStringLiteral("onReady: Controller is ready"));
}

// The subscription ends before the base class closes. A delayed callback that has not run yet
// tests closed() itself.
void LearningRecordController::onClose()
{
    if (!m_learningEvents.isDisposed())
        m_learningEvents.dispose();
    LogUtils::printLog(tag, QStringLiteral("onClose: Controller disposed"));
    fw::Controller::onClose();
}

// The next page is counted from the page the server last reported: after page 3, a further load
// asks for 4, while a reload asks for 1.
LearnedWordsRequestDto LearningRecordController::buildRequest(bool isLoadMore) const
{
    LearnedWordsRequestDto r;
    r.learningMode = learningModeFilter();
    r.wordbookId = wordbookIdFilter();
    r.masteredOnly = masteredOnly();
    r.reviewOnly = reviewOnly();
    r.page = isLoadMore ? currentPage() + 1 : 1;
    r.sortBy = sortBy();
    r.sortOrder = sortOrder();
    return r;
}

// A reload raises both counters, a further page only m_moreSeq. Say page 2 is under way with
// generation 5 and sequence 3 when a reload makes them 6 and 4. The answer for page 2 finds 5
// against 6 and is dropped, and with 3 against 4 it leaves isLoadingMore to the reload. A further
// page is refused while another is loading; a reload never is.
QCoro::Task<> LearningRecordController::loadLearnedWords(bool isLoadMore)
{
    if (isLoadMore) {
        if (!hasNext() || isLoadingMore())
            co_return;
        isLoadingMore.set(true);
    } else {
        // The newest reload ends any further page: the one in flight is dropped when it answers.
        ++m_moreSeq;
        ++m_generation;
        isLoading.set(true);
        hasError.set(false);
        errorMessage.set(QString());
        currentPage.set(1);
    }
    // Both numbers are copied before the co_await, since the members may have moved on by the time
    // the answer arrives.
    const quint64 generation = m_generation;
    const quint64 moreSeq = isLoadMore ? ++m_moreSeq : m_moreSeq;
    // The controller may be destroyed while the request is out. No member may be touched after the
    // co_await until this pointer has been tested.
    QPointer<LearningRecordController> self(this);
    std::optional<QString> failure;
    QString reason;
    bool stale = false;
    try {
        QCoro::Task<std::optional<LearnedWordsResponseDto>> call = m_api.getLearnedWords(buildRequest(isLoadMore));
        const std::optional<LearnedWordsResponseDto> page = co_await std::move(call);
        if (!self || closed())
            co_return;
        // A newer full reload owns the list now: this answer belongs to an older state.
        stale = generation != m_generation;
        if (stale) {
            // nothing to apply
        } else if (page)
            _applyPage(*page, isLoadMore);
        else {
            // An answer without a page counts as an error too. The words already in the list stay.
            hasError.set(true);
            errorMessage.set(failedText);
        }
    } catch (...) {
        // The controller may be gone at this point, so the texts go into locals and the members
        // wait for the test below.
        failure = fw::describeException(std::current_exception());
        reason = FailureText::forError(std::current_exception());
    }
    if (!self || closed())
        co_return;
    if (failure && !stale) {
        LogUtils::printLog(tag, QStringLiteral("加载学习记录异常: ") + *failure);
        hasError.set(true);
        errorMessage.set(QStringLiteral("加载失败: ") + reason);
    }
    // Only the newest further page (or a reload with none after it) ends the flag.
    if (moreSeq == m_moreSeq && (isLoadMore || !stale))
        isLoadingMore.set(false);
    if (!stale)
        isLoading.set(false);
}

// A reload replaces the list, a further page is added to its end. The page number and hasNext come
// from the answer, not from the request, and the next further load builds on them.
void LearningRecordController::_applyPage(const LearnedWordsResponseDto &page, bool isLoadMore)
{
    // A server may send any number of words for a page of 20: the list takes a bounded share.
    QList<LearnedWordDto> taken = page.learnedWords;
    if (taken.size() > maxWordsPerPage) {
        LogUtils::printLog(tag,
            QStringLiteral("一页返回 %1 个单词，只显示前 %2 个").arg(taken.size()).arg(maxWordsPerPage),
            QStringLiteral("page-bound"), LogLevel::warn);
        taken.resize(maxWordsPerPage);
    }
    if (isLoadMore)
        learnedWords.update([&taken](QList<LearnedWordDto> &words) { words.append(taken); });
    else
        learnedWords.set(taken);
    totalCount.set(page.totalCount);
    currentPage.set(page.currentPage);
    hasNext.set(page.hasNext);
    // One point in time serves both summaries, so a word falling due in between cannot make them
    // differ. The first counts the page as received, before the cut; the second counts the whole
    // list.
    const qint64 now = fw::Clock::instance().nowMs();
    const Summary inPage = summarise(page.learnedWords, now);
    LogUtils::printLog(QStringLiteral("LearningRecordApi"),
        QStringLiteral("✅ API返回: %1个/%2总数 (第%3页/共%4页) | 已掌握:%5 未掌握:%6 需复习:%7")
            .arg(page.learnedWords.size())
            .arg(page.totalCount)
            .arg(page.currentPage)
            .arg(page.totalPages)
            .arg(inPage.mastered)
            .arg(inPage.notMastered)
            .arg(inPage.due));
    const Summary all = summarise(learnedWords(), now);
    LogUtils::printLog(tag,
        QStringLiteral("📋 前端显示: %1个/%2总数 | 筛选:[已掌握:%3 需复习:%4] | 统计:[已掌握:%5 未掌握:%6 需复习:%7]")
            .arg(learnedWords.size())
            .arg(totalCount())
            .arg(boolText(masteredOnly()), boolText(reviewOnly()))
            .arg(all.mastered)
            .arg(all.notMastered)
            .arg(all.due));
}

// Due is counted apart from mastered, so three mastered and two other words may well include four
// due ones. A word without a review date, or with one exactly at nowMs, is not due.
LearningRecordController::Summary LearningRecordController::summarise(const QList<LearnedWordDto> &words, qint64 nowMs)
{
    Summary s;
    for (const LearnedWordDto &w : words) {
        if (w.isMastered)
            ++s.mastered;
        else
            ++s.notMastered;
        if (w.nextReviewDate && w.nextReviewDate->toMSecsSinceEpoch() < nowMs)
            ++s.due;
    }
    return s;
}

QCoro::Task<> LearningRecordController::loadMore()
{
    QCoro::Task<> load = loadLearnedWords(true);
    co_await std::move(load);
}

QCoro::Task<> LearningRecordController::refreshData()
{
    QCoro::Task<> load = loadLearnedWords(false);
    co_await std::move(load);
}

// Lets the plain setters start a load without waiting. Quick changes may overlap; the generation
// check keeps the list from an older answer.
void LearningRecordController::_reload()
{
    fw::fireAndForget(loadLearnedWords(false), QStringLiteral("LearningRecordController.reload"));
}

void LearningRecordController::setLearningModeFilter(std::optional<QString> mode)
{
    learningModeFilter.set(std::move(mode));
    _reload();
}

// Turning this on turns the review filter off, while turning it off leaves the other alone. Both
// are settled before the single reload.
void LearningRecordController::setMasteredOnly(bool value)
{
    masteredOnly.set(value);
    if (value)
        reviewOnly.set(false);
    _reload();
}

void LearningRecordController::setReviewOnly(bool value)
{
    reviewOnly.set(value);
    if (value)
        masteredOnly.set(false);
    _reload();
}

void LearningRecordController::clearMasteredAndReviewFilters()
{
    masteredOnly.set(false);
    reviewOnly.set(false);
    _reload();
}

// Resets the word book and the sorting as well, with one request for all six changes.
void LearningRecordController::clearFilters()
{
    learningModeFilter.set(std::nullopt);
    wordbookIdFilter.set(std::nullopt);
    masteredOnly.set(false);
    reviewOnly.set(false);
    sortBy.set(QStringLiteral("lastLearnedAt"));
    sortOrder.set(QStringLiteral("desc"));
    _reload();
}

// The view changes at once, before the write. The write's result is not looked at, so after a
// failed write the new mode still holds for this controller.
QCoro::Task<> LearningRecordController::_storeHideMode(QString mode)
{
    hideMode.set(mode);
    if (SpService *sp = SpService::ready()) {
        QCoro::Task<bool> write = sp->setString(hideModeKey, mode);
        co_await std::move(write);
    }
    LogUtils::printLog(tag, QStringLiteral("显示模式已更新: ") + mode);
}

QCoro::Task<> LearningRecordController::setHideMode(QString mode)
{
    if (!isHideMode(mode))
        co_return;
    QCoro::Task<> store = _storeHideMode(mode);
    co_await std::move(store);
}

QCoro::Task<> LearningRecordController::toggleHideMode()
{
    // This refers to the observable's own value, so the next mode is worked out before
    // _storeHideMode() changes it. The cycle is none, Chinese, rerororMode, then none again.
    const QString &mode = hideMode();
    const QString next = mode == noneMode ? chineseMode : mode == chineseMode ? rerororMode : noneMode;
    QCoro::Task<> store = _storeHideMode(next);
    co_await std::move(store);
}

QCoro::Task<> LearningRecordController::toggleHideTranslation()
{
    QCoro::Task<> toggle = toggleHideMode();
    co_await std::move(toggle);
}

void LearningRecordController::setCurrentWordIndex(int index)
{
    if (index < 0 || index >= learnedWords.size())
        return;
    currentWordIndex.set(index);
}

// The index is checked again because a reload can shorten the list without resetting it: index 30
// with 20 words left gives null.
std::optional<LearnedWordDto> LearningRecordController::getCurrentWord() const
{
    const int index = currentWordIndex();
    if (index < 0 || index >= learnedWords.size())
        return std::nullopt;
    return learnedWords()[index];
}

// The flag is looked up once, after the delay. If it is not registered by then, this controller
// does not listen at all.
void LearningRecordController::_listenToLearningEvents()
{
    try {
        fw::Clock::instance().singleShot(learningEventsDelayMs, this, [this] {
            if (closed())
                return;
            auto *flag = fw::Container::instance().tryFind<fw::Observable<bool>>(Global::learningCompletedTag);
            if (!flag) {
                LogUtils::printLog(tag, QStringLiteral("learning_completed 事件未注册，跳过监听"));
                return;
            }
            m_learningEvents = flag->subscribe(this, [this](const bool &value) { _onLearningCompleted(value); });
            LogUtils::printLog(tag, QStringLiteral("学习完成事件监听已设置"));
        });
    } catch (const std::exception &e) {
        LogUtils::printLog(tag, QStringLiteral("设置学习完成事件监听失败: ") + QString::fromUtf8(e.what()));
    }
}

// Only a change to true reloads; a return to false is just logged.
void LearningRecordController::_onLearningCompleted(bool value)
{
    if (closed())
        return;
    LogUtils::printLog(tag, QStringLiteral("学习完成事件状态变化: ") + boolText(value));
    if (!value)
        return;
    LogUtils::printLog(tag, QStringLiteral("收到学习完成事件，立即刷新学习记录"));
    _reload();
}
