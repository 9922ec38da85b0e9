/*
 * Coordinates dictionary lookups and publishes their state through observables. searchDictionary
 * fetches a list and picks from it, queryContent looks one word up directly, and the back and
 * forward steps restore a stack slot; a found entry then goes through _onEntryShown, which starts
 * the audio, favourite, morphology and case relation work. Three counters keep late replies out:
 * m_request numbers lookups, m_shownSlot names the stack slot on display, and m_caseRun numbers
 * case relation loads. m_busy counts overlapping lookups, so isSearching drops only when the last
 * one ends.
 */
#include "modules/dictionary/controllers/dictionary_controller.h"

#include "base/failure_text.h"
#include "config/server_config.h"
#include "framework/async.h"
#include "framework/clock.h"
#include "framework/container.h"
#include "framework/navigator.h"
#include "global/services/study_settings_controller.h"
#include "global/services/tts/tts_time_limit.h"
#include "global/services/tts_preload_manager.h"
#include "modules/dictionary/services/dictionary_service.h"
#include "utils/log_utils.h"
#include "utils/network_utils.h"
#include "utils/reroror_text.h"
#include "utils/toast_utils.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>

namespace {

void dictCtlLog(const QString &message)
{
    LogUtils::printLog(DictionaryController::logTag, message);
}

// Reports to both sinks: the ordinary log at error level, and the error record with an empty stack
// text.
void dictCtlError(const QString &message, const QString &secTag)
{
    LogUtils::printLog(DictionaryController::logTag, message, secTag, LogLevel::error);
    LogUtils::printErrorStack(message, QString(), secTag);
}

/// A lookup that got no answer reads as the network's own text; any other failure as the
/// lookup's prefix before the app's reason.
QString lookupFailureText(const QString &prefix, std::exception_ptr error)
{
    const QString reason = FailureText::forError(error);
    return FailureText::isTransport(FailureText::kindOf(error)) ? reason : prefix + reason;
}

QString dictCtlQuoted(const QString &text)
{
    return QStringLiteral("\"") + text + QStringLiteral("\"");
}

} // namespace

// The managers are QObject children of the controller and are deleted with it. The preload manager
// is only borrowed from the container and may be null, in which case the preloader does nothing.
DictionaryController::DictionaryController(QObject *parent)
    : BaseController(parent), dictionaryService(&DictionaryService::instance()),
      historyManager(new DictionaryHistoryManager(this)), favoriteManager(new DictionaryFavoriteManager(this)),
      morphologyManager(new DictionaryMorphologyManager(nullptr, this)),
      queryStackManager(new DictionaryQueryStackManager(this)),
      audioPreloader(fw::Container::instance().tryFind<TtsPreloadManager>())
{
    if (!audioPreloader.preloadManager)
        LogUtils::printLog(logTag, QStringLiteral(u"TtsPreloadManager 未注册，跳过音频预加载"), {}, LogLevel::warn);
    // What the pipeline brings for the shown entry stays with its stack slot.
    auto keep = [this] {
        // With both results null nothing is written, so a slot is marked as analysed only once
        // there is something to keep. The target is the slot on display at the moment of the
        // change, so m_shownSlot must be set before results are published.
        if (morphologyManager->morphologyAnalysis() || morphologyManager->rootAspectAnalysis())
            queryStackManager->keepMorphology(
                m_shownSlot, morphologyManager->morphologyAnalysis(), morphologyManager->rootAspectAnalysis());
    };
    fw::ever(morphologyManager->morphologyAnalysis, this, [keep](const auto &) { keep(); });
    fw::ever(morphologyManager->rootAspectAnalysis, this, [keep](const auto &) { keep(); });
}

DictionaryController::~DictionaryController() = default;

const QStringList &DictionaryController::dailyTips()
{
    static const QStringList tips = {
        QStringLiteral(u"俄语中的名词有三种性：阳性、阴性和中性。词尾通常决定了名词的性。"),
        QStringLiteral(u"俄语有6个格：一格、二格、三格、四格、五格和六格。"),
        QStringLiteral(u"在俄语中，重音的位置可能会改变单词的意思，例如：за\u0301мок (城堡) 和 замо\u0301к (锁)。"),
        QStringLiteral(u"俄语动词有两种体：未完成体和完成体。未完成体表示过程，完成体表示结果。"),
        QStringLiteral(u"俄语的颤音 \"Р\" 需要舌尖颤动，练习时可以尝试发 \"得-儿-Aa\" 的音。"),
        QStringLiteral(u"俄语中 \"你好\" (Здравствуйте) 比较正式，朋友之间常用 \"Привет\"。"),
        QStringLiteral(u"俄语的手写体（草书）和印刷体差别很大，建议初学者专门练习手写体。"),
        QStringLiteral(u"在俄语中，否定词 \"не\" 通常放在它所否定的词之前。"),
        QStringLiteral(u"俄语的语序比较灵活，但通常主语在谓语之前。"),
        QStringLiteral(u"俄语中有33个字母，其中10个元音，21个辅音，还有硬音符号和软音符号。"),
        QStringLiteral(u"软音符号 \"ь\" 不发音，但会使其前面的辅音变软。"),
        QStringLiteral(u"硬音符号 \"ъ\" 也不发音，用于在元音前分开辅音。"),
        QStringLiteral(u"俄语的数字 \"1\" 和 \"2\" 有性别的变化，例如：один стол (一张桌子), одна книга (一本书)。"),
        QStringLiteral(u"学习俄语变格时，可以先掌握单数变格，再学习复数变格。"),
        QStringLiteral(u"多听俄语歌曲和看俄语电影是培养语感的好方法。"),
    };
    return tips;
}

// The route word is read here and again in onReady, so arguments that become available only later
// are still found. The repeat guard in _triggerAutoSearchFromRoute keeps the same word from being
// searched twice.
void DictionaryController::onInit()
{
    BaseController::onInit();
    _initializeManagers();
    _triggerAutoSearchFromRoute();
    _updateDailyTip();
}

void DictionaryController::onReady()
{
    BaseController::onReady();
    _triggerAutoSearchFromRoute();
}

void DictionaryController::_initializeManagers()
{
    // The popular queries are passed to the history manager at start; loading runs detached so
    // that it does not hold up the page.
    fw::fireAndForget(historyManager->initialize(DictionaryService::getPopularQueries()),
        QStringLiteral("DictionaryController._initializeManagers"));
}

void DictionaryController::_updateDailyTip()
{
    const QStringList &tips = dailyTips();
    if (tips.isEmpty())
        return;
    // The millisecond part of the clock, 0 to 999, serves as a cheap random pick: 437 with 15 tips
    // gives 437 % 15 = 2, the third tip. The empty check above prevents a division by zero.
    dailyTip.set(tips.at(fw::Clock::instance().now().time().msec() % tips.size()));
}

// Looks first for a string under "searchWord" in the route arguments, then for the "q" parameter.
// An argument of another type is ignored rather than converted, and a blank one falls through to
// the parameter.
void DictionaryController::_triggerAutoSearchFromRoute()
{
    fw::Navigator &nav = fw::Navigator::instance();
    QString word;
    const QVariant arguments = nav.arguments();
    if (arguments.typeId() == QMetaType::QVariantMap) {
        const QVariant value = arguments.toMap().value(QStringLiteral("searchWord"));
        if (value.typeId() == QMetaType::QString)
            word = value.toString().trimmed();
    }
    if (word.isEmpty())
        word = nav.parameters().value(QStringLiteral("q")).trimmed();
    if (word.isEmpty())
        return;
    // Only an immediate repeat of the same word is skipped; a different word starts a new search.
    if (hasAutoSearched && lastAutoSearchWord == word)
        return;
    lastAutoSearchWord = word;
    hasAutoSearched = true;
    // The callback reads the member instead of a captured copy, so it looks up the latest word.
    // The controller as context object cancels the callback when it is destroyed.
    fw::Clock::instance().singleShot(routeSearchDelayMs, this, [this] {
        if (!lastAutoSearchWord || lastAutoSearchWord->isEmpty())
            return;
        searchQuery.set(*lastAutoSearchWord);
        fw::fireAndForget(
            queryContent(*lastAutoSearchWord), QStringLiteral("DictionaryController._triggerAutoSearchFromRoute"));
    });
}

bool DictionaryController::_isChineseText(const QString &text)
{
    return DictionaryService::_isChinese(text);
}

bool DictionaryController::_isRerororText(const QString &text)
{
    return RerororText::containsLetter(text);
}

// Exactly one of the two scripts must be present: "дом" passes, "дом 房子" fails because both are
// found, and "hello" or "123" fails because neither is. Other characters beside one accepted
// script do no harm.
bool DictionaryController::_isValidDictionaryInput(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    const bool chinese = _isChineseText(t);
    const bool reroror = _isRerororText(t);
    return chinese != reroror;
}

// Checks the mixed case first, then input made up of Latin letters, spaces and a few punctuation
// marks. "nihao" gets the pinyin hint, while "nihao1" does not match because of the digit and gets
// the general text.
QString DictionaryController::_invalidInputMessage(const QString &text)
{
    const QString t = text.trimmed();
    if (_isChineseText(t) && _isRerororText(t))
        return QStringLiteral(u"不能同时输入中文和俄语\n请只输入中文或只输入俄语");
    static const QRegularExpression pinyin(QStringLiteral("^[a-zA-Z\\s\\-,.!?;:]+$"));
    if (pinyin.match(t).hasMatch())
        return QStringLiteral(u"检测到拼音输入\n请选择中文后再搜索");
    return QStringLiteral(u"请输入中文或俄语进行查询\n仅支持中文、俄语字符和基本标点符号");
}

// Gate for both lookup paths: it shows the reason itself, so callers only have to return. Callers
// pass trimmed text, which makes input of spaces count as empty.
bool DictionaryController::_acceptInput(const QString &text)
{
    if (text.isEmpty()) {
        ToastUtils::showInfo(QStringLiteral(u"请输入查询内容"));
        return false;
    }
    if (!_isValidDictionaryInput(text)) {
        _showInvalidInputMessage(text);
        return false;
    }
    return true;
}

void DictionaryController::_showInvalidInputMessage(const QString &text)
{
    ToastUtils::showInfo(_invalidInputMessage(text));
}

QString DictionaryController::_hintFor(const QString &text)
{
    if (text.isEmpty())
        return QStringLiteral(u"输入俄语单词、句子或中文");
    if (_isChineseText(text) || _isRerororText(text))
        return QStringLiteral(u"正在搜索查询中...");
    return QStringLiteral(u"正在搜索...");
}

void DictionaryController::_updateSearchHint(const QString &text)
{
    searchHint.set(_hintFor(text));
}

// Only stores the typed text and its hint; no lookup starts until searchDictionary or queryContent
// is called.
void DictionaryController::updateSearchQuery(const QString &text)
{
    searchQuery.set(text);
    _updateSearchHint(text);
}

void DictionaryController::hideSuggestions()
{
    showingSearchResults.set(false);
    searchResults.clear();
}

void DictionaryController::switchTab(int index)
{
    // Valid tabs are 0 to 2; any other index leaves the selection as it was.
    if (index < 0 || index > 2)
        return;
    selectedTabIndex.set(index);
    dictCtlLog(QStringLiteral(u"切换到Tab: %1").arg(index));
}

bool DictionaryController::isBkrsTabEnabled() const
{
    StudySettingsController *settings = fw::Container::instance().tryFind<StudySettingsController>();
    // Without a settings controller the tab counts as enabled.
    return settings ? settings->isBkrsTabEnabled() : true;
}

bool DictionaryController::isQianyiXTabEnabled() const
{
    StudySettingsController *settings = fw::Container::instance().tryFind<StudySettingsController>();
    return settings ? settings->isQianyiXTabEnabled() : true;
}

namespace {
// The entry on display wins over the search field, so a Chinese query still leads to the entry's
// foreign word. The typed text is used only when it contains letters that _isRerororText accepts;
// otherwise the result is empty and callers return a home page address.
QString dictCtlWebWord(const DictionaryController &c)
{
    if (const auto &entry = c.dictionaryData(); entry && !entry->rerororWord().isEmpty())
        return entry->rerororWord();
    const QString query = c.searchQuery().trimmed();
    if (!query.isEmpty() && DictionaryController::_isRerororText(query))
        return query;
    return {};
}
} // namespace

QString DictionaryController::getBkrsUrl() const
{
    const QString word = dictCtlWebWord(*this);
    if (word.isEmpty()) {
        dictCtlLog(QStringLiteral(u"BKRS: 单词为空，返回首页"));
        return ServerConfig::bkrsBaseUrl() + QLatin1Char('/');
    }
    // The word is encoded as UTF-8 bytes, so "дом" becomes %D0%B4%D0%BE%D0%BC and characters such
    // as & cannot break the query string.
    const QString url = ServerConfig::bkrsBaseUrl() + QStringLiteral("/slovo.php?ch=")
        + QString::fromLatin1(QUrl::toPercentEncoding(word));
    dictCtlLog(QStringLiteral(u"BKRS URL: ") + url + QStringLiteral(u" (原始单词: ") + word + QStringLiteral(")"));
    return url;
}

QString DictionaryController::getQianyiXUrl() const
{
    const QString word = dictCtlWebWord(*this);
    if (word.isEmpty())
        return ServerConfig::qianyixHomeUrl() + QLatin1Char('/');
    return ServerConfig::qianyixSearchUrl() + QStringLiteral("/index.php?q=")
        + QString::fromLatin1(QUrl::toPercentEncoding(word));
}

// Counts instead of setting a flag because lookups overlap. A search raises the count to 1, the
// automatic pick it starts raises it to 2, the search's end brings it to 1, and only the end of
// the pick clears isSearching. Each call needs one matching _endBusy, for outdated replies too.
void DictionaryController::_beginBusy()
{
    ++m_busy;
    isSearching.set(true);
}

void DictionaryController::_endBusy()
{
    m_busy = std::max(0, m_busy - 1);
    if (m_busy == 0)
        isSearching.set(false);
}

// Sorts by marks in the text: a failure containing, say, "SocketException" is replaced by the
// network helper's message, and so is one that mentions 网络, 连接 or a lower-case "timeout". Text
// without a mark is returned unchanged.
QString DictionaryController::failureMessage(const QString &failure)
{
    static const char *const transport[]
        = { "SocketException", "TimeoutException", "HandshakeException", "HttpException", "Can not connect" };
    for (const char *mark : transport)
        if (failure.contains(QLatin1String(mark)))
            return NetworkUtils::getNetworkErrorMessage(failure);
    if (failure.contains(QStringLiteral(u"网络")) || failure.contains(QStringLiteral(u"连接"))
        || failure.contains(QStringLiteral("timeout")))
        return NetworkUtils::getNetworkErrorMessage(failure);
    return failure;
}

void DictionaryController::_clearCaseRelation()
{
    // Moving the run on drops a reply still on its way.
    ++m_caseRun;
    caseRelationResult.set(nullptr);
    isLoadingCaseRelation.set(false);
}

// Looks a single word up without a result list. The word is taken by value, so it lives in the
// coroutine frame across the await. The old entry, failure and case relation are cleared before
// the request, so the page does not show the previous word beside the new query.
QCoro::Task<> DictionaryController::queryContent(QString word)
{
    const QString trimmed = word.trimmed();
    if (!_acceptInput(trimmed))
        co_return;
    // Taken after the input check, so rejected input does not outdate a lookup that is still
    // running.
    const quint64 request = ++m_request;
    QPointer<DictionaryController> self(this);
    dictionaryData.set(nullptr);
    searchFailure.set(QString());
    _clearCaseRelation();
    _beginBusy();
    searchQuery.set(trimmed);
    showingSearchResults.set(false);
    // A lookup from a route, a sheet or a tapped word shows its entry, not the welcome view.
    showInitialView.set(false);
    dictCtlLog(QStringLiteral(u"快速查询单词: ") + trimmed);
    std::optional<DictionaryData> found;
    QString failure;
    std::exception_ptr error;
    try {
        auto lookup = dictionaryService->queryDictionaryByWord(trimmed);
        found = co_await std::move(lookup);
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
        // Kept for use after the try block, where FailureText picks a message by the kind of
        // error; the plain text goes only to the log.
        error = std::current_exception();
    }
    // When the controller is gone, neither its observables nor the busy count may be touched.
    if (!self)
        co_return;
    // A newer lookup or a step through the stack has moved m_request on. The late reply is then
    // dropped, success and failure alike, but it still has to release its busy count below.
    if (_isCurrentRequest(request)) {
        if (error) {
            dictCtlError(QStringLiteral(u"查询失败: ") + failure, QStringLiteral("DictionaryController.queryContent"));
            searchFailure.set(FailureText::forError(error));
            ToastUtils::showError(lookupFailureText(QStringLiteral(u"查询失败: "), error));
        } else if (!found) {
            dictionaryData.set(nullptr);
            _clearCaseRelation();
            ToastUtils::showInfo(QStringLiteral(u"未找到该词的详细信息"));
        } else {
            // Shared and constant from here on, so the stack, the deferred tasks and the display
            // can hold the same entry without copies.
            Entry entry = std::make_shared<const DictionaryData>(std::move(*found));
            dictionaryData.set(entry);
            historyManager->addToSearchHistory(trimmed);
            _onEntryShown(entry);
            dictCtlLog(QStringLiteral(u"快速查询成功: ") + entry->query + QStringLiteral(" -> ") + entry->translation);
        }
    } else {
        dictCtlLog(QStringLiteral(u"丢弃过期的查询结果: ") + trimmed);
    }
    _endBusy();
}

// Puts the entry on the stack and starts its follow-up work. m_shownSlot is set first because the
// morphology listeners and the deferred checks below rely on it.
void DictionaryController::_onEntryShown(Entry entry)
{
    const quint64 slot = queryStackManager->addToStack(entry);
    m_shownSlot = slot;
    // A zero timer lets the current call finish before the preload begins. If another entry is
    // shown before the timer fires, the slots differ and the work is skipped. The morphology and
    // case relation steps below use the same check.
    QTimer::singleShot(0, this, [this, entry, slot] {
        if (slot == m_shownSlot)
            fw::fireAndForget(audioPreloader.preloadAudioForResult(entry), QStringLiteral("DictionaryAudioPreloader"));
    });
    fw::fireAndForget(favoriteManager->checkFavoriteStatus(entry), QStringLiteral("DictionaryFavoriteManager"));
    morphologyManager->clearMorphologyAnalysis();
    QTimer::singleShot(0, this, [this, entry, slot] {
        if (slot == m_shownSlot)
            fw::fireAndForget(
                morphologyManager->analyzeMorphology(*entry), QStringLiteral("DictionaryMorphologyManager"));
    });
    QTimer::singleShot(0, this, [this, entry, slot] {
        if (slot == m_shownSlot)
            fw::fireAndForget(_loadCaseRelation(entry, slot), QStringLiteral("DictionaryController._loadCaseRelation"));
    });
}

// Searches for a list of matches to the text in the field. The welcome view is left even when the
// input is then rejected. Unlike queryContent, it keeps the previous entry on display until the
// results decide what replaces it.
QCoro::Task<> DictionaryController::searchDictionary()
{
    showInitialView.set(false);
    const QString text = searchQuery().trimmed();
    if (!_acceptInput(text))
        co_return;
    const quint64 request = ++m_request;
    QPointer<DictionaryController> self(this);
    showingSearchResults.set(false);
    searchFailure.set(QString());
    _beginBusy();
    dictCtlLog(QStringLiteral(u"开始搜索: ") + text);
    QList<SearchResultItem> results;
    QString failure;
    bool failed = false;
    try {
        auto search = dictionaryService->searchDictionaryList(text);
        results = co_await std::move(search);
    } catch (const std::exception &e) {
        failed = true;
        failure = QString::fromUtf8(e.what());
    }
    if (!self)
        co_return;
    // A newer lookup owns the display now, so the results are dropped and only the busy count is
    // released.
    if (!_isCurrentRequest(request)) {
        _endBusy();
        co_return;
    }
    if (failed) {
        _handleSearchError(failure);
    } else if (!results.isEmpty()) {
        dictCtlLog(QStringLiteral(u"搜索成功: 找到 %1 个结果").arg(results.size()));
        historyManager->addToSearchHistory(text);
        // Published before the results are handled, so the list is already filled when
        // showingSearchResults turns true.
        searchResults.set(results);
        _handleSearchResults(results, request);
    } else {
        // Detached, so the busy state ends without waiting for a spell check.
        fw::fireAndForget(_handleNoResults(text, request), QStringLiteral("DictionaryController._handleNoResults"));
    }
    _endBusy();
}

// One result is opened directly. Two up to and including maxSuggestions open the list and also
// load the first entry. Above that limit only the list is shown and the old entry is removed,
// leaving the choice to the user. The automatic picks reuse the search's request number, so a
// newer lookup outdates them as well.
void DictionaryController::_handleSearchResults(const QList<SearchResultItem> &results, quint64 request)
{
    const qsizetype count = results.size();
    if (count == 1) {
        dictCtlLog(QStringLiteral(u"只有1个结果，直接查询详情"));
        showingSearchResults.set(false);
        fw::fireAndForget(_selectSearchResult(results.first(), false, request), QStringLiteral("DictionaryController"));
    } else if (count > maxSuggestions) {
        dictCtlLog(QStringLiteral(u"有 %1 个结果，显示前5个供用户选择").arg(count));
        showingSearchResults.set(true);
        dictionaryData.set(nullptr);
        _clearCaseRelation();
    } else {
        dictCtlLog(QStringLiteral(u"有 %1 个结果，显示下拉建议框并展示第一个结果").arg(count));
        showingSearchResults.set(true);
        fw::fireAndForget(_selectSearchResult(results.first(), false, request), QStringLiteral("DictionaryController"));
    }
}

// Clears the display, then tries the spell check only for text that contains the foreign script
// and no Chinese. Chinese text goes straight to a not-found message, since no check is made for
// it.
QCoro::Task<> DictionaryController::_handleNoResults(QString text, quint64 request)
{
    searchResults.clear();
    showingSearchResults.set(false);
    dictionaryData.set(nullptr);
    _clearCaseRelation();
    if (_isRerororText(text) && !_isChineseText(text)) {
        dictCtlLog(QStringLiteral(u"未找到结果，尝试拼写检查: ") + text);
        auto check = _checkSpellingAndShowSuggestions(text, request);
        co_await std::move(check);
    } else if (_isChineseText(text)) {
        ToastUtils::showInfo(QStringLiteral(u"抱歉，暂时没有找到") + dictCtlQuoted(text)
            + QStringLiteral(u"的俄语翻译，请尝试其他词汇"));
        dictCtlLog(QStringLiteral(u"搜索失败: 未找到结果"));
    }
}

// Offers spelling suggestions in the same list that search results use. A failed check is logged
// only, and the user gets the ordinary not-found message.
QCoro::Task<> DictionaryController::_checkSpellingAndShowSuggestions(QString text, quint64 request)
{
    QPointer<DictionaryController> self(this);
    const QString notFound = QStringLiteral(u"抱歉，暂时没有找到") + dictCtlQuoted(text)
        + QStringLiteral(u"的中文翻译，请检查拼写或尝试其他词汇");
    std::optional<SpellCheckResult> result;
    try {
        auto check = checkSpelling(text);
        result = co_await std::move(check);
    } catch (const std::exception &e) {
        if (self)
            dictCtlLog(QStringLiteral(u"拼写检查失败: ") + QString::fromUtf8(e.what()));
        result.reset();
    }
    // Checked after the try block, so an outdated check neither replaces a newer list nor shows a
    // toast.
    if (!self || !_isCurrentRequest(request))
        co_return;
    // A word the checker knows is spelt correctly, so suggestions are not shown for it even when
    // some came back.
    if (result && !result->suggestions.isEmpty() && !result->isKnown) {
        dictCtlLog(QStringLiteral(u"拼写检查成功: 找到 %1 个建议").arg(result->suggestions.size()));
        QList<SearchResultItem> items;
        for (const QString &suggestion : result->suggestions) {
            SearchResultItem item;
            item.queryWord = suggestion;
            // A caption in the place of a translation; isSpellSuggestion marks the row as a
            // proposal rather than a found entry.
            item.translation = QStringLiteral(u"拼写建议");
            item.isSpellSuggestion = true;
            items.append(item);
        }
        searchResults.set(items);
        showingSearchResults.set(true);
        ToastUtils::showInfo(QStringLiteral(u"未找到结果，已为您显示拼写建议"));
        co_return;
    }
    ToastUtils::showInfo(notFound);
}

void DictionaryController::_handleSearchError(const QString &error)
{
    searchResults.clear();
    showingSearchResults.set(false);
    dictionaryData.set(nullptr);
    _clearCaseRelation();
    QString message = error;
    // The prefix has 11 characters, including the colon and the space, so "Exception: 搜索失败"
    // becomes "搜索失败".
    if (message.startsWith(QStringLiteral("Exception: ")))
        message = message.mid(11);
    // The service's general search failure gets a long toast with advice, while the page keeps
    // only the short sentence.
    if (message.contains(QStringLiteral(u"搜索失败"))) {
        ToastUtils::showError(QStringLiteral(u"抱歉，服务暂时不可用\n\n可能原因：\n• 服务正在维护\n• 网络连接不稳定\n• "
                                             u"服务器负载过高\n\n建议：\n• 稍后再试\n• 或搜索常用词汇"));
        searchFailure.set(QStringLiteral(u"抱歉，服务暂时不可用"));
    } else {
        // A request that got no answer says so in the app's network text, never as "no result".
        searchFailure.set(failureMessage(message));
        ToastUtils::showError(searchFailure());
    }
    dictCtlError(QStringLiteral(u"搜索异常: ") + message, logTag);
}

// A choice made by the user takes a new request number, which outdates a running search and any
// automatic pick, so neither can replace the chosen entry later.
QCoro::Task<> DictionaryController::selectSearchResult(SearchResultItem item)
{
    const quint64 request = ++m_request;
    auto pick = _selectSearchResult(std::move(item), true, request);
    co_await std::move(pick);
}

// Loads the details of one list item. hideList is true for the user's choice and false for
// automatic picks, where the caller has already decided about the list. The old entry stays
// visible until an answer arrives.
QCoro::Task<> DictionaryController::_selectSearchResult(SearchResultItem item, bool hideList, quint64 request)
{
    QPointer<DictionaryController> self(this);
    if (hideList)
        showingSearchResults.set(false);
    searchFailure.set(QString());
    _beginBusy();
    dictCtlLog(QStringLiteral(u"用户选择了: ") + item.queryWord);
    std::optional<DictionaryData> found;
    QString failure;
    std::exception_ptr error;
    try {
        auto lookup = dictionaryService->queryDictionaryByWord(item.queryWord);
        found = co_await std::move(lookup);
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
        error = std::current_exception();
    }
    if (!self)
        co_return;
    if (_isCurrentRequest(request)) {
        if (error) {
            dictionaryData.set(nullptr);
            _clearCaseRelation();
            searchFailure.set(FailureText::forError(error));
            ToastUtils::showError(lookupFailureText(QStringLiteral(u"获取详情失败: "), error));
            dictCtlError(QStringLiteral(u"查询详情异常: ") + failure, logTag);
        } else if (!found) {
            // Only a toast: the entry shown before stays on display, whereas a thrown error above
            // removes it.
            ToastUtils::showError(QStringLiteral(u"获取单词详情失败"));
        } else {
            Entry entry = std::make_shared<const DictionaryData>(std::move(*found));
            dictionaryData.set(entry);
            dictCtlLog(QStringLiteral(u"查询详情成功: ") + entry->translation);
            _onEntryShown(entry);
        }
    }
    _endBusy();
}

void DictionaryController::goBackToPreviousQuery()
{
    std::optional<DictionaryStackEntry> slot = queryStackManager->goBack();
    // No slot in that direction, so the display stays unchanged.
    if (!slot)
        return;
    _restoreStackEntry(*slot);
    dictCtlLog(QStringLiteral(u"返回到上一个查询: ") + (slot->data ? slot->data->query : QString()));
}

void DictionaryController::goForwardToNextQuery()
{
    std::optional<DictionaryStackEntry> slot = queryStackManager->goForward();
    if (!slot)
        return;
    _restoreStackEntry(*slot);
    dictCtlLog(QStringLiteral(u"前进到下一个查询: ") + (slot->data ? slot->data->query : QString()));
}

// Shows a stored entry again without a dictionary lookup. Results kept with the slot are put back
// directly, and the others are requested as for a new entry. The audio preload is not repeated.
void DictionaryController::_restoreStackEntry(const DictionaryStackEntry &slot)
{
    // A lookup still on its way no longer replaces the entry stepped to.
    ++m_request;
    // Set before the stored analyses are published below: the listeners from the constructor write
    // them back to the slot named here, which must be this one.
    m_shownSlot = slot.serial;
    searchFailure.set(QString());
    Entry entry = slot.data;
    dictionaryData.set(entry);
    const QString query = entry ? entry->query : QString();
    searchQuery.set(query);
    _updateSearchHint(query);
    fw::fireAndForget(favoriteManager->checkFavoriteStatus(entry), QStringLiteral("DictionaryFavoriteManager"));
    morphologyManager->clearMorphologyAnalysis();
    // The kept flag, not a null check, decides whether the analysis is requested again.
    if (slot.morphologyKept) {
        morphologyManager->morphologyAnalysis.set(slot.morphology);
        morphologyManager->rootAspectAnalysis.set(slot.rootAspect);
    } else if (entry) {
        const quint64 serial = slot.serial;
        QTimer::singleShot(0, this, [this, entry, serial] {
            // Stepping quickly through several entries starts the analysis only for an entry still
            // on display when the timer fires.
            if (serial == m_shownSlot)
                fw::fireAndForget(
                    morphologyManager->analyzeMorphology(*entry), QStringLiteral("DictionaryMorphologyManager"));
        });
    }
    _clearCaseRelation();
    // A kept relation may be null, which records that the entry has none to show. The flag tells
    // that apart from an entry that was never asked about.
    if (slot.caseRelationKept) {
        caseRelationResult.set(slot.caseRelation);
    } else if (entry) {
        const quint64 serial = slot.serial;
        QTimer::singleShot(0, this, [this, entry, serial] {
            if (serial == m_shownSlot)
                fw::fireAndForget(
                    _loadCaseRelation(entry, serial), QStringLiteral("DictionaryController._loadCaseRelation"));
        });
    }
    // Sent last, when entry, query and restored results are in place for the listeners.
    Q_EMIT stackMoved();
}

// Loads the case relations of an entry and keeps them with its stack slot. Entries without a
// usable word, or with a part of speech known not to be a verb, are settled without a request.
QCoro::Task<> DictionaryController::_loadCaseRelation(Entry entry, quint64 slot)
{
    _clearCaseRelation();
    // Read after the clearing call, which advances m_caseRun; a copy taken earlier would make this
    // load look outdated to itself.
    const quint64 run = m_caseRun;
    if (!entry)
        co_return;
    const QString word = entry->rerororWord();
    if (word.isEmpty()) {
        // Storing null marks the slot as answered, so stepping back to it does not repeat the
        // check.
        queryStackManager->keepCaseRelation(slot, nullptr);
        co_return;
    }
    const QString pos = entry->grammar.partOfSpeech.value_or(QString());
    // Only a known part of speech can rule the request out; with an empty one the service is asked
    // anyway.
    if (!pos.isEmpty() && !CaseRelationPos::_isVerb(pos)) {
        dictCtlLog(QStringLiteral(u"跳过接格关系查询：单词不是动词（词性: ") + pos + QStringLiteral(u"）"));
        queryStackManager->keepCaseRelation(slot, nullptr);
        co_return;
    }
    if (pos.isEmpty())
        dictCtlLog(QStringLiteral(u"词性为空，尝试查询接格关系（让API判断）"));
    QPointer<DictionaryController> self(this);
    isLoadingCaseRelation.set(true);
    caseRelationResult.set(nullptr);
    dictCtlLog(QStringLiteral(u"开始查询接格关系: ") + word);
    std::optional<CaseRelationResult> result;
    QString failure;
    try {
        auto query = dictionaryService->queryCaseRelation(word);
        result = co_await std::move(query);
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    // A later clear or load has taken over the observables. It has also reset the loading flag
    // itself, so this run leaves without touching it.
    if (!self || run != m_caseRun)
        co_return;
    // Stays null after an error or an empty reply, so the page shows no relations in both cases.
    std::shared_ptr<const CaseRelationResult> shown;
    if (!failure.isEmpty()) {
        LogUtils::printLog(logTag, QStringLiteral(u"查询接格关系异常: ") + failure,
            QStringLiteral("DictionaryController._loadCaseRelation"), LogLevel::error);
    } else if (!result) {
        dictCtlLog(QStringLiteral(u"接格关系查询失败或无数据"));
    } else {
        shown = std::make_shared<const CaseRelationResult>(std::move(*result));
        dictCtlLog(QStringLiteral(u"接格关系查询成功: %1 个接格关系").arg(shown->caseRelations.size()));
    }
    caseRelationResult.set(shown);
    // A failed request is not kept, so a step back to the entry asks again.
    if (failure.isEmpty() && result)
        queryStackManager->keepCaseRelation(slot, shown);
    isLoadingCaseRelation.set(false);
}

QCoro::Task<> DictionaryController::removeSearchHistoryAt(int index)
{
    auto remove = historyManager->removeSearchHistoryAt(index);
    co_await std::move(remove);
}

QCoro::Task<> DictionaryController::clearSearchHistory()
{
    auto clear = historyManager->clearSearchHistory();
    co_await std::move(clear);
}

QCoro::Task<> DictionaryController::toggleFavorite()
{
    // The entry is null when nothing is shown; that case is left to the favourite manager.
    auto toggle = favoriteManager->toggleFavorite(dictionaryData());
    co_await std::move(toggle);
}

QCoro::Task<std::optional<SpellCheckResult>> DictionaryController::checkSpelling(QString word)
{
    auto check = morphologyManager->checkSpelling(word);
    co_return co_await std::move(check);
}

QCoro::Task<> DictionaryController::copyAllContent()
{
    // The shared pointer keeps the entry alive across the await, even if another entry is shown
    // meanwhile.
    const Entry entry = dictionaryData();
    if (!entry) {
        ToastUtils::showError(QStringLiteral(u"没有可复制的内容"));
        co_return;
    }
    // A second press while the stress lookup runs is ignored, so one copy does not overtake
    // another.
    if (isCopying())
        co_return;
    // The text is of the entry and analysis shown at the press, whatever comes meanwhile.
    const std::shared_ptr<const SmartAnalysisResult> analysis = morphologyAnalysis()();
    QPointer<DictionaryController> self(this);
    std::optional<StressResult> stress;
    const QString word = entry->rerororWord();
    // Stress marks are looked up only for a word in the foreign script; without one the copy
    // happens at once and isCopying is never raised.
    if (!word.isEmpty() && RerororText::containsLetter(word)) {
        isCopying.set(true);
        QString failure;
        try {
            // A slow stress server must not hold the copy: past the limit it goes without stress.
            auto lookup = tts::withTimeLimit(stressService.getStress(word), copyStressLimitMs);
            stress = co_await std::move(lookup);
        } catch (const std::exception &e) {
            failure = QString::fromUtf8(e.what());
        }
        if (!self)
            co_return;
        // Reset on success and failure alike; left at true, it would block every later copy.
        isCopying.set(false);
        if (!failure.isEmpty())
            dictCtlLog(QStringLiteral(u"复制时查询重音失败: ") + failure);
    }
    if (!self)
        co_return;
    // The raw analysis pointer is valid here because the shared pointer above is held to the end
    // of the coroutine. An empty stress value means the export goes without stress data.
    const QString text = buildExportText(*entry, analysis.get(), stress);
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
    ToastUtils::showSuccess(QStringLiteral(u"已复制所有内容到剪贴板"));
    dictCtlLog(QStringLiteral(u"复制所有内容: ") + (word.isEmpty() ? entry->query : word));
}
