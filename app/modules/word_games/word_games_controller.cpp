/*
 * Runs the hub's asynchronous work: loading the user's wordbooks, taking a choice from the
 * selector and loading a game's words. Results go into observables that the pages read. A
 * coroutine that goes on using the controller after an await checks a QPointer first, since the
 * controller may be gone by then. A wordbook and a game type must both be set before words are
 * requested. Overlapping startGame calls join the running one through m_waiters.
 */
#include "modules/word_games/word_games_controller.h"

#include "framework/async.h"
#include "modules/study_plan/wordbook_selector_controller.h"
#include "modules/study_plan/wordbook_selector_page.h"
#include "utils/log_utils.h"
#include "utils/toast_utils.h"

#include <QPointer>

namespace {

const QString hubLogTag = QStringLiteral("WordGamesController");

void hubLog(const QString &message, const QString &kind)
{
    LogUtils::printLog(hubLogTag, message, kind);
}

} // namespace

WordGamesController::WordGamesController(HttpUtils *http, SelectorOpener openSelector, QObject *parent)
    : BaseController(parent), gameDataService(http), studyPlanApi(http), m_openSelector(std::move(openSelector))
{
    // Filled in once here, so openWordbookSelector can call it without a check.
    if (!m_openSelector)
        m_openSelector = [] { return WordbookSelectorPage::show(); };
}

WordGamesController::~WordGamesController()
{
    // Covers a controller destroyed without onClose; if onClose has already emptied the list, this
    // does nothing.
    _finishWaiters(false);
}

void WordGamesController::onInit()
{
    BaseController::onInit();
    fw::fireAndForget(_loadUserWordbooks(), QStringLiteral("WordGamesController.loadWordbooks"));
    // The selector opens over the hub once the hub has shown itself.
    QPointer<WordGamesController> self(this);
    // The conditions are looked at when the task runs, as the controller may have closed or a book
    // been chosen since it was queued.
    fw::microtask(this, [self] {
        if (self && !self->closed() && !self->selectedWordbook().has_value())
            fw::fireAndForget(self->openWordbookSelector(), QStringLiteral("WordGamesController.selector"));
    });
}

void WordGamesController::onClose()
{
    _finishWaiters(false);
    BaseController::onClose();
}

QCoro::Task<> WordGamesController::_loadUserWordbooks()
{
    QPointer<WordGamesController> self(this);
    showLoading(QStringLiteral("加载词书中..."));
    try {
        QCoro::Task<QList<WordbookBrief>> request = studyPlanApi.getUserWordbooks();
        const QList<WordbookBrief> books = co_await std::move(request);
        if (!self)
            co_return;
        wordbooks.set(books);
        hubLog(QStringLiteral("加载了 %1 本词书").arg(books.size()), QStringLiteral("books"));
    } catch (const std::exception &e) {
        LogUtils::printErrorStack(
            QStringLiteral("加载词书列表失败: ") + QString::fromUtf8(e.what()), QString(), hubLogTag);
        ToastUtils::showError(QStringLiteral("加载词书失败"));
    }
    // Reached after success and failure alike, so a failed request does not leave the hub in its
    // loading state, in which openGame ignores taps.
    if (self)
        hideLoading();
}

QCoro::Task<> WordGamesController::openWordbookSelector()
{
    QPointer<WordGamesController> self(this);
    try {
        // The sheet applies its binding itself before it shows.
        QCoro::Task<std::optional<QVariantMap>> shown = m_openSelector();
        const std::optional<QVariantMap> result = co_await std::move(shown);
        if (!self || !result)
            co_return;
        // A missing mode or source reads as traditional and new words.
        const std::optional<WordbookSelection> selection = WordbookSelection::fromResult(QVariant(*result));
        if (!selection)
            co_return;
        // The selection carries an id, and the full book comes from the loaded list. An id not in
        // the list changes nothing, mode and source included.
        for (const WordbookBrief &book : wordbooks()) {
            if (book.bookId != selection->bookId)
                continue;
            // Mode and source are set before the book, so whoever reacts to the new book finds the
            // values that go with it.
            learningMode.set(selection->learningMode);
            dataSource.set(selection->dataSource);
            selectedWordbook.set(book);
            hubLog(QStringLiteral("选择了词书: %1, 模式: %2, 数据源: %3")
                       .arg(book.bookName, learningModeDisplayName(learningMode()),
                           dataSourceTypeName(dataSource()).section(QLatin1Char('.'), 1)),
                QStringLiteral("selected"));
            break;
        }
    } catch (const std::exception &e) {
        hubLog(QStringLiteral("打开词书选择器失败: ") + QString::fromUtf8(e.what()), QStringLiteral("selectorError"));
    }
}

void WordGamesController::selectGameType(GameType type)
{
    selectedGameType.set(type);
    hubLog(QStringLiteral("选择了游戏类型: ") + gameTypeText(type), QStringLiteral("game"));
}

QCoro::Task<bool> WordGamesController::startGame(int count)
{
    // A joining caller's count is not used: startGame(12) during startGame(30) gets the outcome of
    // the load for 30 words.
    if (m_starting) {
        fw::Completion<bool> shared;
        m_waiters.push_back(shared);
        QCoro::Task<bool> waiting = fw::Completion<bool>::wait(shared);
        co_return co_await std::move(waiting);
    }
    m_starting = true;
    QPointer<WordGamesController> self(this);
    QCoro::Task<bool> load = _load(count);
    const bool result = co_await std::move(load);
    if (!self)
        co_return false;
    // Cleared before the waiters resume, so one that calls startGame again at once begins a new
    // load instead of joining the finished one.
    m_starting = false;
    _finishWaiters(result);
    co_return result;
}

void WordGamesController::_finishWaiters(bool result)
{
    // The list is emptied first: a resumed waiter may call startGame and add to m_waiters, which
    // would upset a loop over the member. It also keeps a waiter from being completed twice.
    std::vector<fw::Completion<bool>> waiters = std::exchange(m_waiters, {});
    for (fw::Completion<bool> &waiter : waiters)
        waiter.complete(result);
}

QCoro::Task<bool> WordGamesController::_load(int count)
{
    if (!selectedWordbook().has_value()) {
        ToastUtils::showWarning(QStringLiteral("请先选择词书"));
        co_return false;
    }
    if (!selectedGameType().has_value()) {
        ToastUtils::showWarning(QStringLiteral("请先选择游戏类型"));
        co_return false;
    }
    QPointer<WordGamesController> self(this);
    showLoading(QStringLiteral("加载单词中..."));
    bool loaded = false;
    try {
        // Kept from before the request, so the message about an empty result names the source that
        // was asked even if dataSource changes meanwhile.
        const bool isReview = dataSource() == DataSourceType::review;
        QCoro::Task<GameWordsResult> request = gameDataService.getGameWords(
            selectedWordbook()->bookId, learningModeWireNameForIndex(int(learningMode())), isReview, count);
        const GameWordsResult result = co_await std::move(request);
        if (!self)
            co_return false;
        if (result.failed) {
            ToastUtils::showError(QStringLiteral("加载单词失败"));
        } else if (result.words.isEmpty()) {
            ToastUtils::showInfo(QStringLiteral("该词书暂无")
                + (isReview ? QStringLiteral("待复习单词") : QStringLiteral("每日学习单词"))
                + QStringLiteral("，请选择其他词书或切换数据源"));
        } else {
            gameWords.set(result.words);
            hubLog(QStringLiteral("成功加载 %1 个单词，开始游戏").arg(result.words.size()), QStringLiteral("loaded"));
            loaded = true;
        }
    } catch (const std::exception &e) {
        LogUtils::printErrorStack(QStringLiteral("开始游戏失败: ") + QString::fromUtf8(e.what()), QString(), hubLogTag);
        if (self)
            ToastUtils::showError(QStringLiteral("加载单词失败"));
    }
    if (self)
        hideLoading();
    co_return loaded;
}
